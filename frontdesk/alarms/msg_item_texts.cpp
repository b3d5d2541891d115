/*
 * Turns one alarm message record into the strings and tags that a message-centre item shows and a
 * click reads. ComposeMsgItemTexts hands the record to TextItem or ImageItem, which first set
 * general content and a tag from relation_id and then let a switch on the category replace what
 * differs. The tooltip is derived last, from the finished content. Fixed-size record fields go
 * through MsgItemField to become wide text, while labels come from the language tables.
 */
#include "alarms/msg_item_texts.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>

#include <cstring>

#include "alarms/msg_center_dlg.h"
#include "ui/html_escape.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

constexpr size_t kMsgTooltipCutLength = 500;
constexpr size_t kMsgTooltipCommaFrom = 100;
constexpr size_t kMsgTaskTitleBytes = 1004;
constexpr int32_t kMsgExamOpensNothing = 43;
constexpr int32_t kMsgBurglarWidget = 2;
constexpr int32_t kMsgBuildingWidget = 0;

std::wstring MsgItemField(const char* text, size_t size) {
  return Utf8ToCString(vexbase::FieldText(text, size).c_str());
}

// The time of day: the last eight characters of the create time.
std::wstring MsgItemClock(const SdkMsgInfo& message) {
  // "2024-05-01 08:30:15" gives "08:30:15". A time of eight characters or fewer is returned whole,
  // which also keeps the subtraction from wrapping below zero.
  const std::wstring time = MsgItemField(message.time, sizeof(message.time));
  return time.size() > 8 ? time.substr(time.size() - 8) : time;
}

// Cut before the last "," beyond character 100 of the first `limit`
// characters (at `limit` without one), with "...".
std::wstring CutAtComma(const std::wstring& text, size_t limit) {
  // With limit 500, commas at 90 and 450 leave 450 characters plus "...", the comma itself
  // dropped; a lone comma at 90 leaves all 500. A text shorter than the limit still gets "...", so
  // callers decide beforehand whether to cut.
  const std::wstring head = text.substr(0, limit);
  const size_t comma = head.rfind(L',');
  const size_t end = comma != std::wstring::npos && comma > kMsgTooltipCommaFrom ? comma : head.size();
  return text.substr(0, end) + L"...";
}

std::wstring ExamTitle(const SdkMsgInfo& message) {
  // ExamContent branches on the same field, so title and content agree on whether this is a report
  // or a task.
  return LangText(message.relation_id != 0 ? "STRING_EXAM_REPORT_MGP" : "STRING_EXAM_TASK_MGP");
}

std::wstring ExamContent(const SdkMsgInfo& message) {
  const std::wstring text = MsgCenterText(message);
  if (message.relation_id != 0) {
    SdkStoreInfo store{};
    HubletMain* main = GetMainPtr();
    // Only a return of 1 counts as found. Without the store's record the message's own text is
    // shown instead of a sentence with no store name.
    if (!main || main->GetStoreInfo(message.store_id, &store) != 1) return text;
    return LangFormatText("STRING_EXAM1_ALARM_PRE_MGP", MsgItemField(store.achStoreName, sizeof(store.achStoreName))) +
           LangText("STRING_EXAM1_ALARM_END_MGP");
  }
  std::wstring title = MsgItemField(message.title, sizeof(message.title));
  // The length is taken in UTF-8 bytes, so 335 three-byte characters (1005 bytes) are already
  // over. Passing the title's full length as limit means it ends before its last comma beyond 100,
  // or stays whole and gains "...".
  if (vexbase::FieldText(message.title, sizeof(message.title)).size() > kMsgTaskTitleBytes)
    title = CutAtComma(title, title.size());
  std::wstring content = JoinWords({title, LangText("STRING_EXAM3_ALARM_END_MGP")});
  // The service may have written the validity period into the text itself,
  // in its own (Chinese) words whatever the client's language; the line is
  // also not added twice when the text holds the language's own name for it.
  const std::wstring period = LangText("STRING_EXAM_TASK_PERIOD_MGP");
  const std::wstring servicePeriod = ServiceLangText("STRING_EXAM_TASK_PERIOD_MGP");
  if (text.find(servicePeriod) == std::wstring::npos && text.find(period) == std::wstring::npos) {
    // For an exam task, group_name and alias are printed as the two ends of the period.
    content += L"\r\n" + period + L":" +
               MsgItemField(message.group_name, sizeof(message.group_name)) + L" - " +
               MsgItemField(message.alias, sizeof(message.alias));
  }
  return content;
}

int32_t MsgAreaNumber(const SdkMsgInfo& message, int offset) {
  int32_t value = 0;
  // Copying the bytes reads the number without any demand on its alignment. The offset must leave
  // four bytes inside category_area.
  std::memcpy(&value, message.category_area + offset, sizeof(value));
  return value;
}

// A building alarm's address, time, code with its title and kind with its
// text, one to a line.
std::wstring BuildingAlarmContent(const SdkMsgInfo& message) {
  return LangFormat("STRING_HOUSE_ADDRESS_MGP", MsgAreaNumber(message, kMsgAlarmAddress)) + L"\r\n" +
         JoinWords({LangText("STRING_ALARM_TIME_MGP"), MsgItemField(message.time, sizeof(message.time))}) + L"\r\n" +
         LangFormat("STRING_ALARM_MSG_MGP", MsgAreaNumber(message, kMsgAlarmCode)) + L"--" +
         MsgItemField(message.title, sizeof(message.title)) + L"\r\n" +
         LangFormat("STRING_ALARM_TYPE_MGP", MsgAreaNumber(message, kMsgAlarmKind)) + L"--" +
         MsgItemField(message.text, sizeof(message.text));
}

// The kinds of the categories whose text item is titled by the time of day.
struct ClockTitled {
  int category;
  const wchar_t* kind;
};
constexpr ClockTitled kClockTitled[] = {{5, L"blackmsg"},           {6, L"faceshopmsg"},
                                        {7, L"detachmentmsg"},      {9, L"expirationeventmsg"},
                                        {10, L"expirationeventmsg"}, {11, L"expirationeventmsg"},
                                        {12, L"checkoverduemsg"},   {13, L"spotinspectionmsg"}};

std::wstring ClockTitledKind(int category) {
  for (const ClockTitled& entry : kClockTitled)
    if (entry.category == category) return entry.kind;
  // An empty kind makes a click open nothing, so a category handled by TextItem's default branch
  // needs an entry in kClockTitled before its item can open anything.
  return std::wstring();
}

MsgItemTexts TextItem(const SdkMsgInfo& message) {
  MsgItemTexts item;
  const std::wstring clock = MsgItemClock(message);
  const std::wstring title = MsgItemField(message.title, sizeof(message.title));
  item.content = MsgCenterText(message);
  // Going through uint32_t keeps a negative id from being sign-extended: -1 becomes 4294967295,
  // not a full 64-bit value.
  item.firstTag = static_cast<uint32_t>(message.relation_id);
  switch (message.category) {
    case 1:
      item.title = title + L"  " + clock;
      break;
    case 2:
      item.title = LangText("STRING_EVENT_CENTER_SPACE_MGP") + L"  " + clock;
      // For this category the title field is the content, replacing the text set above, and the
      // title line is a fixed label.
      item.content = title;
      break;
    case 3:
      item.title = LangText("STRING_FACE_ALARM_AE") + L"  " + clock;
      break;
    case 4:
      item.title = ExamTitle(message) + L"  " + clock;
      item.content = ExamContent(message);
      // Sub type 43 keeps its title and content but leaves the kind empty.
      if (message.sub_type != kMsgExamOpensNothing) item.kind = L"exammsg";
      break;
    case 8:
      item.title =
          (message.widget_id == kMsgBurglarWidget ? LangText("STRING_KEEP_ALARM_SPACE_MGP") : title) + L"  " + clock;
      // Widget 0 replaces the general text with the lines read from category_area; other widgets
      // keep it.
      if (message.widget_id == kMsgBuildingWidget) item.content = BuildingAlarmContent(message);
      break;
    default:
      item.title = clock;
      item.kind = ClockTitledKind(message.category);
      // A detachment opens by its record.
      if (message.category == 7) item.firstTag = static_cast<uint32_t>(message.local_id);
      break;
  }
  return item;
}

MsgItemTexts ImageItem(const SdkMsgInfo& message) {
  MsgItemTexts item;
  const std::wstring clock = MsgItemClock(message);
  const uint64_t id = static_cast<uint32_t>(message.relation_id);
  item.content = MsgCenterText(message);
  item.firstTag = id;
  // Sets the click kind of the item and of its content control together; the two groups of
  // categories using it differ only in kind and content tag.
  const auto titled = [&](const char* key, const wchar_t* kind, uint64_t contentTag) {
    item.title = LangText(key) + L"  " + clock;
    item.kind = kind;
    item.contentKind = kind;
    item.contentTag = contentTag;
  };
  switch (message.category) {
    case 2:
    case 10:
      titled("STRING_EVENT_CENTER_SPACE_MGP", L"eventmsg", 1);
      break;
    case 3:
      item.title = JoinWords({LangText("STRING_FACE_ALARM_AE"), clock});
      item.kind = item.contentKind = L"humanmsg";
      item.contentTag = id;
      break;
    case 4:
      item.title = ExamTitle(message) + clock;
      item.kind = item.contentKind = L"exammsg";
      item.contentTag = id;
      break;
    case 5:
      // Categories 5, 6 and 7 set only the item's kind: their title stays empty and the content
      // control gets no kind of its own.
      item.kind = L"blackmsg";
      break;
    case 6:
      item.kind = L"faceshopmsg";
      break;
    case 7:
      item.kind = L"detachmentmsg";
      break;
    case 9:
    case 11:
      titled("STRING_EVENT_CENTER_SPACE_MGP", L"expirationeventmsg", id);
      break;
    case 12:
      item.kind = item.contentKind = L"checkoverduemsg";
      break;
    default:
      item.title = LangText("STRING_KEEP_ALARM_SPACE_MGP") + L"  " + clock;
      // The text goes into link markup: escaped, so it shows as written.
      item.content = LangFormatText("STRING_LOOK_INFO_MGP", EscapeHtmlText(MsgCenterText(message)));
      item.contentIsMarkup = true;
      item.plainContent = MsgCenterText(message);
      // The item's own kind stays empty here; the content control's kind and tag identify the
      // click instead.
      item.firstTag = 0;
      item.contentKind = L"othermsg";
      item.contentTag = 2;
      break;
  }
  return item;
}

}  // namespace

std::wstring MsgItemTooltip(const std::wstring& content) {
  // Exactly 500 characters pass unchanged; 501 are cut.
  return content.size() > kMsgTooltipCutLength ? CutAtComma(content, kMsgTooltipCutLength) : content;
}

MsgItemTexts ComposeMsgItemTexts(const SdkMsgInfo& message, bool image) {
  MsgItemTexts item = image ? ImageItem(message) : TextItem(message);
  // This must follow the builders, which may replace the content they set first. For markup the
  // plain text is used, so the cut cannot split a tag or an escape.
  item.tooltip = MsgItemTooltip(item.contentIsMarkup ? item.plainContent : item.content);
  return item;
}
