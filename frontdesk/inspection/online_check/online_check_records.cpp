/*
 * Converts the dialog's values and the check list's result into the records sent to the service,
 * and decides what may be sent. BuildCheckRecord fills the header from a CheckSendContext,
 * FillExamDetail and FillExamUserIds fill the detail, and BuildItemEvents derives store events
 * from the same result. The save and material checks return message keys and show nothing
 * themselves. The functions keep no state between calls, so the result depends on the values the
 * caller gathers beforehand, such as the scores and the current time.
 */
#include "inspection/online_check/online_check_records.h"

#include <vexor/base/text.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

namespace inspection {

namespace {

bool IsTemplateSend(CheckSend how) { return how == CheckSend::kByTemplate || how == CheckSend::kAutoSaveByTemplate; }
bool IsAutoSave(CheckSend how) { return how == CheckSend::kAutoSaveByTask || how == CheckSend::kAutoSaveByTemplate; }

// The user's sends carry the loaded check's second id, an autosave by task the id from the cached
// draft, and an autosave by template 0.
int DraftIdOfSend(CheckSend how, const CheckSendContext& context) {
  switch (how) {
    case CheckSend::kByTask:
    case CheckSend::kByTemplate: return context.loadedSecondId;
    case CheckSend::kAutoSaveByTask: return context.cachedDraftDraftId;
    case CheckSend::kAutoSaveByTemplate: return 0;
  }
  return 0;
}

SdkExamItemPicture DetailPictureOf(const ExamResultPicture& picture) {
  SdkExamItemPicture out;
  out.nExaminePicId = picture.pictureId;
  out.nDeviceAutoId = picture.pictureKind;
  out.nChannelId = picture.channel;
  out.nScreenshotTime = picture.takenAt;
  vexbase::CopyToField(vexbase::FieldText(picture.fileName), out.achFileName, sizeof(out.achFileName));
  vexbase::CopyToField(vexbase::FieldText(picture.url), out.achUrl, sizeof(out.achUrl));
  return out;
}

SdkExamResultItem DetailItemOf(const ExamResultItem& item) {
  SdkExamResultItem out;
  out.nScoreEmpty = item.unscored;
  out.fScore = item.score;
  out.fTotalScore = item.totalScore;
  out.nIgnore = item.excluded;
  out.nItemId = item.itemId;
  out.nState = item.passed;
  out.nValueType = item.checkKind;
  out.nItemType = item.itemType;
  vexbase::CopyToField(vexbase::FieldText(item.remark), out.achRemark, sizeof(out.achRemark));
  vexbase::CopyToField(vexbase::FieldText(item.itemName), out.achTitle, sizeof(out.achTitle));
  for (const ExamResultPicture& picture : item.pictures) out.lstPictures.push_back(DetailPictureOf(picture));
  return out;
}

// Unlike the detail's picture, the event's also carries the local path, the file size and the
// owner id. nPicNumber takes the index of the item's group, not the picture's place in the item.
ExamPicture EventPictureOfResult(const ExamResultPicture& picture, int groupIndex) {
  ExamPicture out;
  vexbase::CopyToField(vexbase::FieldText(picture.fileName), out.achFileName, sizeof(out.achFileName));
  vexbase::CopyToField(vexbase::FieldText(picture.localPath), out.achLocalPath, sizeof(out.achLocalPath));
  vexbase::CopyToField(vexbase::FieldText(picture.url), out.achUrl, sizeof(out.achUrl));
  out.nFileSize = picture.fileSize;
  out.nPicId = picture.pictureId;
  out.nDeviceAutoId = picture.pictureKind;
  out.nChannelId = picture.channel;
  out.nScreenshotTime = picture.takenAt;
  out.nCarried3 = picture.pictureOwnerId;
  out.nPicNumber = groupIndex;
  return out;
}

}  // namespace

CheckFigures ComputeCheckFigures(int kind, float checkScore, float checkTotal, int eligible, int valid) {
  switch (kind) {
    case kCheckScored:
    // A sum of 105 with a total of 100 is sent as 100 of 100; the mixed kind below is not capped.
    case kCheckTaboo: return {std::min(checkScore, checkTotal), checkTotal};
    case kCheckMixed: return {checkScore, checkTotal};
    default:
      // 3 eligible of 4 valid rows give a score of 75 and a total of 3. Zero valid rows give a
      // score of 0 without dividing.
      return {valid > 0 ? static_cast<float>(eligible) * 100.0f / static_cast<float>(valid) : 0.0f,
              static_cast<float>(eligible)};
  }
}

int KindForSend(CheckSend how, const CheckSendContext& context) {
  return IsTemplateSend(how) ? context.headerKind : context.checkKind;
}

SdkStoreExamInfo BuildCheckRecord(CheckSend how, int state, bool final, const CheckSendContext& context,
                                  const StoreExamRecord& counters) {
  SdkStoreExamInfo record;
  // Clears the whole record, so a field not set below goes out as zero.
  std::memset(&record, 0, sizeof(record));
  const bool byTemplate = IsTemplateSend(how);
  const bool autoSave = IsAutoSave(how);
  record.nType = KindForSend(how, context);
  record.nReserved1 = byTemplate ? context.headerTemplateId : context.dialogTemplateId;
  // An autosave addresses the draft and a user's send the inspection itself, so the two ids must
  // not be swapped.
  record.nExamineId = autoSave ? context.draftId : context.examId;
  record.nReserved2 = DraftIdOfSend(how, context);
  // Autosaves ignore the caller's state and final: they go out as kStateDraft with nAuditOnSave 0,
  // even when final is true.
  record.nAuditStatus = autoSave ? kStateDraft : state;
  record.nAuditOnSave = !autoSave && final ? 1 : 0;
  record.fScore = context.score;
  record.fTotalScore = context.total;
  record.nStoreId = context.storeId;
  record.nVideoType = context.videoType;
  // Keeps the low 32 bits of the start time, as the record's field is 32 bits wide.
  record.nStartExamine = static_cast<int32_t>(context.startTime & 0xFFFFFFFF);
  record.nEndExamine = static_cast<int32_t>(context.now);
  vexbase::CopyToField(context.storeCode, record.achStoreCode, sizeof(record.achStoreCode));
  record.bWithExamineTimes = byTemplate ? 1 : 0;
  record.bAutoSave = autoSave ? 1 : 0;
  record.nItemCount = counters.itemCount;
  record.nFullMark = counters.validItemCount;
  record.nPicItemCount = counters.pictureCount;
  return record;
}

// Appends to the detail's categories and videos without clearing them, so filling the same detail
// twice would list them twice. Groups, items and pictures keep their order.
void FillExamDetail(const ExamResultDetail& result, SdkStoreExamDetail* detail) {
  if (!detail) return;
  for (const ExamResultGroup& group : result.groups) {
    SdkExamCategory category;
    vexbase::CopyToField(vexbase::FieldText(group.name), category.achTitle, sizeof(category.achTitle));
    category.nItemType = group.groupKind;
    category.nRedLine = group.redLineCount;
    category.nRedScope = group.redLineScope;
    for (const ExamResultItem& item : group.items) category.lstItems.push_back(DetailItemOf(item));
    detail->lstCategories.push_back(std::move(category));
  }
  for (const ExamResultVideo& video : result.videos) {
    SdkExamVideo out;
    out.nExaminePicId = video.tileTag;
    vexbase::CopyToField(vexbase::FieldText(video.videoPath), out.achUrl, sizeof(out.achUrl));
    detail->lstVideos.push_back(out);
  }
}

void FillExamUserIds(bool assessedUsersSelected, const std::vector<SdkUserInfo>& chosen,
                     SdkStoreExamDetail* detail) {
  if (!assessedUsersSelected || !detail) return;
  // Replaces the earlier list; a selected button with nobody chosen therefore leaves no assessors.
  detail->lstAssessors.assign(chosen.begin(), chosen.end());
}

// The first failing check decides the message, so an unfinished download is reported before a
// running upload. Without rows the answer is no, with an empty key.
SaveCheck CanSaveCheck(bool hasRows, bool picturesDownloaded, bool uploading) {
  if (!hasRows) return {false, ""};
  if (!picturesDownloaded) return {false, "STRING_DOWNLOAD_UNFINISHED"};
  if (uploading) return {false, "STRING_PICTURE_UPLOAD_TIP"};
  return {true, ""};
}

int MaterialRuleOf(int submitTag, CheckWay way, bool taskRuleKnown, int taskRule, int templateRule, int recordRule) {
  // Tag 3 is settled before the way is looked at, so a loaded record's rule applies even with
  // kNone. A task rule counts only when it is known.
  if (submitTag == 3) return recordRule;
  if (submitTag != 1) return 0;
  switch (way) {
    case CheckWay::kByTask: return taskRuleKnown ? taskRule : 0;
    case CheckWay::kByTemplate: return templateRule;
    case CheckWay::kNone: return 0;
  }
  return 0;
}

std::string CheckMaterialRule(int rule, const std::function<bool(int)>& holds) {
  // Other rules, 2 among them, have no key, so the list is not asked and the result is empty.
  const char* key = rule == 1 ? "STRING_NEED_UP_SOURCE_TIP1" : rule == 3 ? "STRING_NEED_UP_SOURCE_TIP2" : nullptr;
  if (!key || !holds || holds(rule)) return std::string();
  return key;
}

std::vector<SdkStoreEventInfo> BuildItemEvents(const ExamResultDetail& result, const ItemEventContext& context) {
  std::vector<SdkStoreEventInfo> events;
  int groupIndex = 0;
  for (const ExamResultGroup& group : result.groups) {
    for (const ExamResultItem& item : group.items) {
      // An item needs all three: passed is 0, createEvent is 1 and at least one picture. Remarks
      // and scores play no part.
      if (item.passed != 0 || item.createEvent != 1 || item.pictures.empty()) continue;
      SdkStoreEventInfo event;
      // An item without its own appointees goes to the store's manager; the followers have no such
      // fallback.
      event.user_ids = item.appointeeIds.empty() ? context.managerUserId : item.appointeeIds;
      event.concern_ids = item.secondAppointeeIds;
      event.store_id = context.storeId;
      event.property_id = item.itemId;
      event.event_type = kCheckEventSource;
      event.examine_id = context.examId;
      // Grades below 1 become the default: 0 is sent as 2, while 3 stays 3.
      event.priority = item.batchTag < 1 ? kCheckEventDefaultGrade : item.batchTag;
      vexbase::CopyToField(vexbase::FieldText(item.remark), event.description, sizeof(event.description));
      event.got_score = item.score;
      event.total_score = item.totalScore;
      event.score_mode = item.checkKind;
      event.template_id = context.templateId;
      event.event_kind = item.itemType;
      for (const ExamResultPicture& picture : item.pictures)
        event.pictures.push_back(EventPictureOfResult(picture, groupIndex));
      events.push_back(std::move(event));
    }
    // Counts groups that gave no event as well, so the index matches the group's position in the
    // result: a picture from the third group gets 2 even if the first two had no events.
    ++groupIndex;
  }
  return events;
}

std::string LocalEventTime(int64_t seconds) {
  const auto moment = static_cast<std::time_t>(seconds);
  std::tm local{};
  // A time that cannot be converted gives an empty text. localtime_r fills the caller's own
  // struct, so no shared buffer is involved.
  if (!localtime_r(&moment, &local)) return std::string();
  char text[80];  // the 19 characters of a real date, room for any int
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// "YYYY-MM-DD hh:mm:ss": digits with the separators where they belong.
static bool IsLocalEventTimeText(const std::string& text) {
  static constexpr char kShape[] = "dddd-dd-dd dd:dd:dd";
  // sizeof counts the closing zero, so the text must have exactly 19 characters.
  if (text.size() != sizeof(kShape) - 1) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // A "d" in the shape asks for a digit, and other characters must match exactly. Only the shape
    // is compared, not whether the month or hour exists.
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
  }
  return true;
}

// Takes the first item with the id and reads its start text in one of two forms, the finished
// local time first. On false the range is left untouched.
bool RelatedEventRange(const std::vector<SdkExamItem>& items, int itemId, int64_t now, EventTimeRange* range) {
  if (!range) return false;
  const auto item = std::find_if(items.begin(), items.end(), [itemId](const SdkExamItem& i) { return i.nItemId == itemId; });
  if (item == items.end()) return false;
  const std::string text = vexbase::FieldText(item->achLastExamineTime);
  // A task start the service already wrote as local time stands as it is.
  if (IsLocalEventTimeText(text)) {
    range->start = text;
    range->end = LocalEventTime(now);
    return true;
  }
  // At most 18 digits always fit the 64-bit number std::stoll returns, and the digit test rules
  // out text it would throw on. Signs and spaces are refused as well.
  if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  range->start = LocalEventTime(std::stoll(text));
  range->end = LocalEventTime(now);
  return true;
}

// Writes *id only on success, so the caller's value survives a refused text. Leading zeros are
// accepted within the ten characters: "0000000012" gives 12.
bool ParseInspectionId(const char* text, size_t capacity, int32_t* id) {
  if (!text || !id) return false;
  const std::string digits = vexbase::FieldText(text, capacity);
  // Ten digits are enough for the largest int32 and cannot overflow the 64-bit sum.
  if (digits.empty() || digits.size() > 10) return false;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // 2147483647 is still taken and 2147483648 refused, before the narrowing cast could change the
  // value.
  if (value > std::numeric_limits<int32_t>::max()) return false;
  *id = static_cast<int32_t>(value);
  return true;
}

}  // namespace inspection
