// The details of one inspection or draft: the complete form, kept in the
// library's detail cache for the host to copy out, and the lean form sent
// with its result.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "apigate/apigate.h"
#include "apigate/inspection_records.h"
#include "apigate/result_ids.h"
#include "core/main_manager.h"
#include "core/web_log.h"
#include "exports/export_support.h"
#include "requests/account_steps.h"
#include "requests/inspection/webinterface_inspection.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"

namespace {

// Kind values as the caller passes them in the second parameter. Any other kind, 0 included, is
// read as an inspection: it goes to /store/examine and takes its id from examine_id.
constexpr int kDraftKind = 3;
constexpr int kDraftOfExamineKind = 2;
// Category or item type whose positive scores are turned negative by DeductionSign.
constexpr int kDeductionItem = 3;
// Value type under which each item brings its own item_type, red_scope and red_limit; ReadItem
// then lets these replace what it took from the category.
constexpr int kRedLineScoring = 3;
// Replaces the answer's success code when a draft reports mission_store_status 1, so the host gets
// a failed result although the service accepted the request.
constexpr int32_t kMissionStoreClosedCode = 267;
constexpr size_t kShortPictureName = 64;

// A key holding JSON null counts as absent, the same as a missing key. Callers use this to keep a
// field's initial value instead of overwriting it with 0.
bool Present(const Json::Value& object, const char* key) { return !Member(object, key).isNull(); }

// A text member; anything but a JSON string reads as empty.
template <size_t N>
void CopyString(const Json::Value& value, char (&field)[N]) {
  // Other types leave the field untouched, so the empty reading depends on the record having been
  // initialised beforehand. N is deduced from the array, which keeps the copy limit tied to the
  // field's real size.
  if (value.isString()) CopyJsonText(value, field, N);
}

// Numbers and texts both come out as text, so 3.5 and "3.5" read alike further on. Null, objects
// and arrays give an empty text; asking JsonCpp for the string of an array or object would throw.
std::string AsText(const Json::Value& value) {
  return value.isString() || value.isNumeric() ? value.asString() : std::string();
}

// These three go through AsText, so a missing value ends as 0. Whole stops at the first character
// that is no digit: "80.5" gives 80 and "abc" gives 0. Long keeps 64 bits, which picture ids above
// 2147483647 need.
float Fraction(const Json::Value& value) { return static_cast<float>(std::atof(AsText(value).c_str())); }
int32_t Whole(const Json::Value& value) { return std::atoi(AsText(value).c_str()); }
int64_t Long(const Json::Value& value) { return std::strtoll(AsText(value).c_str(), nullptr, 10); }

// Flips positive values alone, so applying it twice is harmless: 5 becomes -5, and -5 stays -5.
// ReadItem relies on this, since it can run the same score through here once for the category's
// type and again for the item's.
float DeductionSign(float value, int32_t itemType) { return itemType == kDeductionItem && value > 0 ? -value : value; }

// File name and address of a picture from its address: the last segment
// becomes the name (a made-up one when it is too long for the field), and
// the address keeps its path with the segment encoded.
void NamePicture(const std::string& url, SdkExamItemPicture& picture) {
  // For "/a/b c.jpg" the head is "/a/" and the segment is "b c.jpg". Only the segment is encoded
  // further down, because encoding the whole address would also change its slashes.
  const size_t slash = url.rfind('/');
  std::string segment = slash == std::string::npos ? url : url.substr(slash + 1);
  if (segment.empty()) segment = url;
  std::string name = segment;
  // The limit is reached at 64 characters, not 65, because the terminating zero needs a place too.
  // Shorter segments are used as the file name unchanged.
  if (segment.size() >= kShortPictureName) {
    const size_t dot = url.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : url.substr(dot);
    // The same picture gets the same name at every fetch of the details (a
    // name from the clock differed between the details dialog, whose tiles
    // cache the file, and the export, which looks for it): the first part is
    // a hash of the address instead of the time.
    uint32_t hash = 2166136261u;
    // Going through unsigned char makes bytes above 127 hash the same whether or not the
    // platform's char is signed. The multiplication wraps modulo 2^32, which is well defined for
    // uint32_t. Changing either step would give already cached pictures new names.
    for (const unsigned char c : url) hash = (hash ^ c) * 16777619u;
    char made[kShortPictureName * 2];
    // Masking the top bit keeps the number non-negative, so no extra minus sign appears in the
    // name. At its longest the result has 3 + 10 + 1 + 11 + 16 = 41 characters, which stays below
    // the 64-character limit that led here; cutting the extension at 16 is what guarantees that.
    std::snprintf(made, sizeof(made), "pc_%d_%d%s", static_cast<int32_t>(hash & 0x7FFFFFFF), picture.nPicId,
                  extension.substr(0, 16).c_str());
    name = made;
  }
  std::snprintf(picture.achFileName, sizeof(picture.achFileName), "%s", name.c_str());
  const std::string head = slash == std::string::npos ? std::string() : url.substr(0, slash + 1);
  std::snprintf(picture.achUrl, sizeof(picture.achUrl), "%s", (head + EncodeFormValue(segment)).c_str());
}

// Keeps the first three images and drops the rest. The count doubles as the index of the next free
// slot, so it has to start at 0. An image without a text path still takes up a slot.
void ReadCriterionImages(const Json::Value& item, SdkExamResultItem& entry) {
  const Json::Value& images = Member(item, "criterion_image");
  if (!images.isArray()) return;
  for (const Json::Value& image : images) {
    if (entry.nCriterionImageCount == 3) break;
    CopyString(Member(image, "image_path"), entry.achCriterionImages[entry.nCriterionImageCount]);
    ++entry.nCriterionImageCount;
  }
}

// Builds one item from three sources: its own JSON, the raw category element for the id, and the
// already read category head for title and types. ReadContent must therefore fill the head before
// it reads the items. The lean form leaves the fields under "complete" at their initial values.
SdkExamResultItem ReadItem(const Json::Value& item, const Json::Value& category, const SdkExamCategory& head,
                           int32_t valueType, bool complete) {
  SdkExamResultItem entry;
  const std::string score = AsText(Member(item, "score"));
  // Tells an empty score text from a real zero, since both give fScore 0. A score of "" sets 1,
  // while "0", the number 0 and a missing score set 0.
  if (complete) entry.nScoreEmpty = Member(item, "score").isString() && score.empty() ? 1 : 0;
  entry.fScore = Fraction(Member(item, "score"));
  entry.fTotalScore = Fraction(Member(item, "total_score"));
  entry.nIgnore = TextNumber(Member(item, "ignore"));
  if (complete && Member(category, "categories_id").isString()) {
    entry.nCategoryId = TextNumber(Member(category, "categories_id"));
  }
  entry.nItemId = Whole(Member(item, "items_id"));
  entry.nValueType = valueType;
  const std::string eventId = AsText(Member(item, "event_id"));
  // An absent or empty event id keeps the record's initial value instead of turning into 0.
  if (!eventId.empty()) entry.nEventId = static_cast<int32_t>(std::strtoll(eventId.c_str(), nullptr, 10));
  if (complete) {
    entry.nRedLine = head.nRedLine;
    entry.nItemType = head.nItemType;
    entry.nRedScope = head.nRedScope;
    // The category's type decides the sign first. With item type 3 a score of 5 out of 10 becomes
    // -5 out of -10.
    entry.fScore = DeductionSign(entry.fScore, head.nItemType);
    entry.fTotalScore = DeductionSign(entry.fTotalScore, head.nItemType);
    const std::string status = AsText(Member(item, "event_status"));
    if (!status.empty()) entry.nEventStatus = std::atoi(status.c_str());
    entry.nSeriousType = Whole(Member(item, "serious_type"));
    // Copies as many bytes as the destination holds, so the category's title field must be at
    // least as large as the item's. Keep the two sizes in step when changing either.
    std::memcpy(entry.achCategoryTitle, head.achTitle, sizeof(entry.achCategoryTitle));
    CopyString(Member(item, "explanation"), entry.achExplanation);
  }
  // This has to follow the block above: here the item's own type and scope replace the category's,
  // and the sign is applied again for the new type. It also runs for the lean form, which has no
  // category types to fall back on.
  if (valueType == kRedLineScoring) {
    entry.nItemType = Whole(Member(item, "item_type"));
    entry.nRedScope = Whole(Member(item, "red_scope"));
    entry.fRedLimit = Fraction(Member(item, "red_limit"));
    entry.fScore = DeductionSign(entry.fScore, entry.nItemType);
    entry.fTotalScore = DeductionSign(entry.fTotalScore, entry.nItemType);
  }
  CopyString(Member(item, "remark"), entry.achRemark);
  CopyString(Member(item, "title"), entry.achTitle);
  const Json::Value& pictures = Member(item, "pic_list");
  if (pictures.isArray()) {
    for (const Json::Value& pic : pictures) {
      SdkExamItemPicture picture;
      picture.nExaminePicId = Long(Member(pic, "examine_pic_id"));
      picture.nChannelId = Whole(Member(pic, "channel_id"));
      picture.nPicId = TextNumber(Member(pic, "pic_id"));
      picture.nDeviceAutoId = TextNumber(Member(pic, "device_auto_id"));
      // The picture id must already be set, because NamePicture puts it into a made-up file name.
      NamePicture(AsText(Member(pic, "url")), picture);
      entry.lstPictures.push_back(picture);
    }
  }
  ReadCriterionImages(item, entry);
  return entry;
}

// Appends categories, videos and assessors to the detail in the order of the answer; a list that
// is missing or no array adds nothing. detail.nValueType must be set before the call, as it is
// handed to every item and decides whether the item's own type is read.
void ReadContent(const Json::Value& data, SdkStoreExamDetail& detail, bool complete) {
  const Json::Value& content = Member(data, "content");
  if (content.isArray()) {
    for (const Json::Value& element : content) {
      SdkExamCategory category;
      CopyString(Member(element, "title"), category.achTitle);
      if (complete) {
        category.nItemType = Whole(Member(element, "item_type"));
        category.nRedLine = Whole(Member(element, "red_line"));
        category.nRedScope = Whole(Member(element, "red_scope"));
      }
      const Json::Value& items = Member(element, "items");
      if (items.isArray()) {
        for (const Json::Value& item : items) {
          category.lstItems.push_back(ReadItem(item, element, category, detail.nValueType, complete));
        }
      }
      // The category is moved with its items only after the item loop, since ReadItem still reads
      // its title and types during that loop.
      detail.lstCategories.push_back(std::move(category));
    }
  }
  const Json::Value& videos = Member(data, "video_list");
  if (videos.isArray()) {
    for (const Json::Value& element : videos) {
      SdkExamVideo video;
      video.nExaminePicId = Long(Member(element, "examine_pic_id"));
      CopyString(Member(element, "url"), video.achUrl);
      detail.lstVideos.push_back(video);
    }
  }
  const Json::Value& assessors = Member(data, "assess_user_list");
  if (assessors.isArray()) {
    for (const Json::Value& element : assessors) {
      SdkUserInfo user{};
      user.dwUserId = TextNumber(Member(element, "user_id"));
      CopyString(Member(element, "real_name"), user.achUserName);
      detail.lstAssessors.push_back(user);
    }
  }
}

// Gives 0 when the service names no platform, 1 for "pc" and 2 for any other text.
int32_t PlatformOf(const Json::Value& value) {
  const std::string platform = AsText(value).substr(0, 32);
  if (platform.empty()) return 0;
  return platform == "pc" ? 1 : 2;
}

// Without an audit_level the whole audit part is skipped and keeps its initial values, the audit
// type included. MayAudit tests that type, so this must run before it.
void ReadAudit(const Json::Value& data, SdkStoreExamDetail& detail) {
  if (!Present(data, "audit_level")) return;
  detail.nAuditLevel = TextNumber(Member(data, "audit_level"));
  detail.nAuditType = TextNumber(Member(data, "audit_type"));
  detail.nLastDenyLevel = TextNumber(Member(data, "last_deny_level"));
  const Json::Value& users = Member(data, "audit_users");
  if (!users.isArray()) return;
  // Stops at the end of the list or at the last slot, whichever comes first, because the name and
  // status arrays have a fixed size. Further auditors are dropped.
  for (Json::ArrayIndex i = 0; i < users.size() && i < kExamAuditorSlots; ++i) {
    CopyString(Member(users[i], "user_name"), detail.achAuditUserNames[i]);
    CopyString(Member(users[i], "real_name"), detail.achAuditRealNames[i]);
    detail.anAuditStatus[i] = Whole(Member(users[i], "audit_status"));
    CopyString(Member(users[i], "roles_name"), detail.achAuditRoleNames[i]);
  }
}

// The fields both forms read after the kind-specific ones.
void ReadCommonTail(const Json::Value& data, SdkStoreExamDetail& detail, int kind) {
  // Takes the raw score cut to a whole number, not the percentage worked out for fScore. For 17.5
  // points out of 20 with value type 1 this holds 17 while fScore holds 87.5.
  detail.nIntScore = Whole(Member(data, "score"));
  CopyString(Member(data, "real_name"), detail.achInspectorName);
  detail.nKind = kind;
  detail.nMissionId = TextNumber(Member(data, "mission_id"));
  CopyString(Member(data, "hash"), detail.achHash);
  CopyString(Member(data, "mission_title"), detail.achMissionTitle);
  CopyString(Member(data, "title"), detail.achTitle);
  detail.nPlatform = PlatformOf(Member(data, "platform"));
}

// The complete form also takes kind 2 from the draft address, but looks it up by examine_id; the
// lean form fetches kind 2 from /store/examine like an inspection. Only kind 3 passes the id as
// draft_id.
std::string DetailUrl(int32_t id, int kind, bool complete) {
  if (kind == kDraftKind || (complete && kind == kDraftOfExamineKind)) {
    RequestUrl url(kServiceExamine, "/examine/draft");
    url.Token().Key(kind == kDraftKind ? "draft_id" : "examine_id", id).Key("av", 2).RawKey("platform", "pc");
    return url.Text();
  }
  RequestUrl url(kServiceExamine, "/store/examine");
  url.Token().Key("examine_id", id).Key("av", 2).RawKey("platform", "pc").Key("event_link", 1);
  return url.Text();
}

// A follow-up GET whose answer is a JSON object; null otherwise.
Json::Value FollowUp(const char* tag, const std::string& url) {
  std::string answer;
  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  // A failed transfer and an unreadable answer both end as JSON null, so callers need no error
  // path: the flag they look for is missing and they fall back to their default. The main result
  // is not touched by such a failure.
  if (!SendRequest(WebCall::Get(tag, url), answer)) return Json::Value();
  if (!ParseEnvelope(nullptr, answer, result, root, serviceCode, false)) return Json::Value();
  return root;
}

int32_t ExamineConfigUpSource() {
  RequestUrl url(kServiceExamine, "/examine/config");
  url.Key("av", 3).RawKey("platform", "pc").Token();
  // The answer is held in a local because the references taken from it below may point into it. A
  // refused request or an empty list gives 0, and of several configurations the first one counts.
  const Json::Value root = FollowUp("[OnGetExamConfig]", url.Text());
  const Json::Value& data = Member(root, "data");
  // The code as the envelope read it: a number or a decimal text.
  if (CWebInterface::JsonToInt(Member(root, "code")) != 0 || !data.isArray() || data.empty()) return 0;
  const Json::Value& flag = Member(Member(data[0], "examine_config"), "is_up_source");
  return flag.isNull() ? 0 : std::atoi(AsText(flag).substr(0, 15).c_str());
}

// Looks for the flag in a fixed order: the answer itself, then the mission for a draft that
// belongs to one, then the general configuration for a draft without one. Other kinds get 0
// without a request. The mission and store ids must already be in the detail, as they choose the
// branch and fill the mission request.
int32_t UpSource(const Json::Value& data, const SdkStoreExamDetail& detail, int kind) {
  if (Present(data, "is_up_source")) return std::atoi(AsText(Member(data, "is_up_source")).substr(0, 16).c_str());
  if (detail.nMissionId != 0 && kind == kDraftKind) {
    RequestUrl url(kServiceExamine, "/business/mission");
    url.Standard(2).Key("mission_id", detail.nMissionId).Key("event_link", 1).Key("store_id", detail.nStoreId);
    const Json::Value root = FollowUp("[OnGetExamTaskDetailsReq]", url.Text());
    const Json::Value& flag = Member(Member(root, "data"), "is_up_source");
    return flag.isNull() ? 0 : std::atoi(AsText(flag).substr(0, 64).c_str());
  }
  if (detail.nMissionId == 0 && kind == kDraftKind) return ExamineConfigUpSource();
  return 0;
}

// Gives 1 without asking unless the audit type is 2 and the kind is 0 or 2. Once the service is
// asked, nothing but a check value of 1, as number or text, permits the audit; a failed request or
// a missing value gives 0.
int32_t MayAudit(const SdkStoreExamDetail& detail, int kind) {
  if (detail.nAuditType != 2 || (kind != 0 && kind != kDraftOfExamineKind)) return 1;
  RequestUrl url(kServiceExamine, "/examine/audit/check");
  url.Standard(2);
  if (detail.nExamineId != 0) url.Key("examine_id", detail.nExamineId);
  const Json::Value root = FollowUp("[BuildExamAuditCheckUrl]", url.Text());
  const Json::Value& check = Member(Member(root, "data"), "check");
  return !check.isNull() && AsText(check) == "1" ? 1 : 0;
}

// Searches the raw text rather than the parsed tree, so a key at any depth counts, and the colon
// must follow the closing quote directly.
bool HasQuotedKey(const std::string& answer, const char* key) {
  return answer.find(std::string("\"") + key + "\":") != std::string::npos;
}

// Fills the complete form in an order the later steps depend on: value type before scores and
// content, ids and mission before UpSource, audit fields before MayAudit. Those last two may each
// send a request of their own, so the host's notification waits for them.
void ReadCompleteHeader(const Json::Value& data, SdkStoreExamDetail& detail, int kind, SdkResult& result) {
  if (Present(data, "store_id")) detail.nStoreId = TextNumber(Member(data, "store_id"));
  detail.nValueType = Whole(Member(data, "value_type"));
  if (Present(data, "store_name")) CopyString(Member(data, "store_name"), detail.achStoreName);
  if (Present(data, "store_code")) CopyString(Member(data, "store_code"), detail.achStoreCode);
  if (Present(data, "score")) detail.fScore = Fraction(Member(data, "score"));
  if (Present(data, "total_score")) detail.fTotalScore = Fraction(Member(data, "total_score"));
  if (Present(data, "item_count")) {
    detail.nItemCount = TextNumber(Member(data, "item_count"));
    // For value type 0 the full mark is the number of items. For type 1 it is the total cut to a
    // whole number, and the score becomes a percentage: 17.5 of 20 gives 87.5, and a total of 0
    // gives 0 instead of a division by zero. Both scores must be read above this point.
    if (detail.nValueType == 0) detail.nFullMark = detail.nItemCount;
    if (detail.nValueType == 1) {
      detail.nFullMark = static_cast<int32_t>(detail.fTotalScore);
      detail.fScore = detail.fTotalScore != 0 ? detail.fScore / detail.fTotalScore * 100 : 0;
    }
  }
  if (Present(data, "ignore_item_count")) detail.nIgnoreItemCount = TextNumber(Member(data, "ignore_item_count"));
  if (Present(data, "pic_item_count")) detail.nPicItemCount = TextNumber(Member(data, "pic_item_count"));
  if (Present(data, "start_examine")) detail.nStartExamine = TextNumber(Member(data, "start_examine"));
  if (Present(data, "end_examine")) detail.nEndExamine = TextNumber(Member(data, "end_examine"));
  if (Present(data, "create_time")) detail.nCreateTime = TextNumber(Member(data, "create_time"));
  detail.nTemplateId = TextNumber(Member(data, "template_id"));
  if (kind == kDraftKind) {
    detail.nDraftId = TextNumber(Member(data, "draft_id"));
    detail.nVideoType = TextNumber(Member(data, "video_type"));
    // A draft's own id also serves as its examine id, so code that reads nExamineId finds the
    // record whatever its kind.
    detail.nExamineId = detail.nDraftId;
    // Ends the reading early: common fields, audit data and content stay at their initial values
    // and no follow-up request is sent. The caller still stores what was read so far and reports
    // code 267.
    if (TextNumber(Member(data, "mission_store_status")) == 1) {
      result.nCode = kMissionStoreClosedCode;
      return;
    }
  } else if (kind == kDraftOfExamineKind) {
    detail.nExamineId = TextNumber(Member(data, "examine_id"));
    detail.nVideoType = TextNumber(Member(data, "video_type"));
    detail.nDraftId = TextNumber(Member(data, "draft_id"));
  } else {
    detail.nExamineId = TextNumber(Member(data, "examine_id"));
    CopyString(Member(data, "audit_real_name"), detail.achAuditorName);
  }
  ReadCommonTail(data, detail, kind);
  ReadAudit(data, detail);
  ReadContent(data, detail, true);
  detail.nIsUpSource = UpSource(data, detail, kind);
  if (Present(data, "is_link_event_audit")) detail.nIsLinkEventAudit = TextNumber(Member(data, "is_link_event_audit"));
  detail.nMayAudit = MayAudit(detail, kind);
}

// Stores the detail first and notifies afterwards, so a host that reacts to the message by calling
// Sdk_Get_Query_ExamDetails finds the new record. The store also happens after a failure, so an
// empty or partly read detail then takes the place of the earlier one.
void ParseStoreExamDetails(CWebInterface& self, const std::string& answer, int kind) {
  static constexpr char kTag[] = "[ParseStoreExamDetails]";
  SdkResult result{};
  SdkStoreExamDetail detail;
  Json::Value root;
  int serviceCode = 0;
  if (ParseEnvelope(kTag, answer, result, root, serviceCode)) {
    if (!HasQuotedKey(answer, "msg") || !HasQuotedKey(answer, "code")) {
      // Drops whatever the envelope put into the result and reports code 3 when either key is
      // missing from the raw text; the data is then not read at all.
      result = SdkResult{};
      result.nCode = 3;
    } else if (result.nCode == 0) {
      ReadCompleteHeader(Member(root, "data"), detail, kind, result);
    }
    // Placed after the reading so that it also logs codes set here, such as 3 and 267, and not
    // just those from the service.
    if (result.nCode != 0) WEB_LOG_ERROR("%s achReserved=%s, code=%d", kTag, result.achReserved, serviceCode);
  }
  if (CMainManager* manager = CMainManager::GetInstance()) manager->SetStoreExamDetail(&detail);
  NotifyResult(self, SDKMSG_GET_EXAM_DETAILS, result);
}

void ParseStoreExamDetails2(CWebInterface& self, const std::string& answer, int32_t id, int kind) {
  static constexpr char kTag[] = "[ParseStoreExamDetails2]";
  SdkResult result{};
  SdkStoreExamDetail detail;
  // Set before parsing, so a refused or unreadable answer still tells the host which record it
  // belongs to. A good answer replaces it with the id it carries.
  detail.nExamineId = id;
  Json::Value root;
  int serviceCode = 0;
  if (ParseEnvelope(kTag, answer, result, root, serviceCode)) {
    if (result.nCode == 0) {
      const Json::Value& data = Member(root, "data");
      detail.nTemplateId = TextNumber(Member(data, "template_id"));
      if (kind == kDraftKind) {
        detail.nExamineId = TextNumber(Member(data, "draft_id"));
        detail.nVideoType = TextNumber(Member(data, "video_type"));
      } else {
        detail.nExamineId = TextNumber(Member(data, "examine_id"));
        CopyString(Member(data, "audit_real_name"), detail.achAuditorName);
      }
      ReadCommonTail(data, detail, kind);
      // Must come before ReadContent, which passes the value type on to the items.
      detail.nValueType = Whole(Member(data, "value_type"));
      ReadContent(data, detail, false);
      ReadAudit(data, detail);
    } else {
      WEB_LOG_ERROR("%s achReserved=%s, code=%d", kTag, result.achReserved, serviceCode);
    }
  }
  // The detail travels with the result here and does not touch the manager's cache. It is a local,
  // so the pointer is good only until this function returns.
  NotifyResult(self, SDKMSG_GET_EXAM_DETAILS_2, result, &detail, sizeof(detail));
}

}  // namespace

void OnGetStoreExamDetails(CWebInterface& self, void* param1, void* param2) {
  const int32_t id = IntParam(param1);
  const int kind = IntParam(param2);
  const std::string url = DetailUrl(id, kind, true);
  LogRequestLine("[OnGetStoreExamDetails] url=", url);
  WebCall call = WebCall::Get("[OnGetStoreExamDetails]", url);
  // The address has just been logged above, so the call's own request line is switched off.
  call.logRequest = false;
  call.failureLine = SendFailureLine::TimeoutSpaced;
  std::string answer;
  if (!SendRequest(call, answer)) {
    // Returns before the cache is written, so after a failed transfer the previously stored detail
    // stays available.
    NotifyTransportFailure(self, SDKMSG_GET_EXAM_DETAILS);
    return;
  }
  ParseStoreExamDetails(self, answer, kind);
}

void OnGetStoreExamDetails2(CWebInterface& self, void* param1, void* param2) {
  const int32_t id = IntParam(param1);
  const int kind = IntParam(param2);
  const std::string url = DetailUrl(id, kind, false);
  LogRequestLine("[OnGetStoreExamDetails2] url=", url);
  WebCall call = WebCall::Get("[OnGetStoreExamDetails2]", url);
  call.logRequest = false;
  call.failureLine = SendFailureLine::TimeoutSpaced;
  std::string answer;
  if (!SendRequest(call, answer)) {
    // Unlike the cached form, a failed transfer still delivers a detail, empty but for the
    // requested id, so the host can match it to its request.
    SdkResult result{};
    MarkTransportFailure(result);
    SdkStoreExamDetail detail;
    detail.nExamineId = id;
    NotifyResult(self, SDKMSG_GET_EXAM_DETAILS_2, result, &detail, sizeof(detail));
    return;
  }
  ParseStoreExamDetails2(self, answer, id, kind);
}

// Gives 0 when there is no place to copy to or no manager yet; otherwise the manager's own return
// value is passed through.
extern "C" int Sdk_Get_Query_ExamDetails(SdkStoreExamDetail* out) {
  if (out == nullptr) return 0;
  CMainManager* manager = CMainManager::GetInstance();
  if (manager == nullptr) return 0;
  return manager->GetStoreExamDetail(out);
}
