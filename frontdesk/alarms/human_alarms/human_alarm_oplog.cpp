// The human-alarm page's operation log: who changed the plans and when,
// by date range and user name, on the settings tab's second sub-page.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>

#include <cwchar>

#include "alarms/human_alarms/human_alarm_dates.h"
#include "alarms/human_alarms/human_alarm_page.h"
#include "alarms/human_alarms/human_alarm_page_parts.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

using human_alarm::QuickRange;

const wchar_t* const kHumanOpPager[] = {L"btnFaceSetBegin", L"btnFaceSetPre", L"btnFaceSetNext", L"btnFaceSetEnd"};
// Paired by index with kOpQuickNames: entry i is the range of button i, so both must keep the same
// order, and the loops over six entries must match their length.
const QuickRange kHumanOpRanges[] = {QuickRange::kToday,     QuickRange::kSevenDays, QuickRange::kThisWeek,
                                     QuickRange::kThisMonth, QuickRange::kLastMonth, QuickRange::kThreeMonths};

}  // namespace

bool CHumanAlarm_AppPage::ReadOpQuery(SdkHumanAlarmOpQueryParam* out, bool focusOnError) {
  int64_t start = 0;
  int64_t end = 0;
  // Nothing is written to out when the dates cannot be read, so the caller must drop the query on
  // false.
  if (!ReadDateEdits(L"editHumanOpTimeS", L"editHumanOpTimeE", focusOnError, &start, &end)) return false;
  *out = SdkHumanAlarmOpQueryParam{};
  out->page_size = kPageSize;
  out->start_time = static_cast<int32_t>(start);
  // The end is sent as a distance in seconds from the start: dates six 24-hour days apart give
  // 518400.
  out->span = static_cast<int32_t>(end - start);
  const int page = NumberIn(L"edFaceSetNum");
  out->page_num = page < 1 ? 1 : page;
  if (DirectUICore::CControlUI* search = Find(L"EditHumanOpSearch")) {
    const std::wstring text = search->GetText();
    // The hint text shown in the box counts as no name; without this test it would be sent as a
    // user to search for.
    if (!text.empty() && text != LangText("STRING_HUUMAN_OP_SEARCH"))
      CStringToUtf8(text, out->user_name, static_cast<int>(sizeof(out->user_name)));
  }
  return true;
}

// The page field is the one source of the page number: a nonzero page is written there and
// ReadOpQuery reads it back, while 0 keeps what the field holds. The controls stay off until
// OnOperations brings the answer.
void CHumanAlarm_AppPage::QueryOpLog(int page) {
  if (page != 0) SetText(L"edFaceSetNum", std::to_wstring(page));
  SdkHumanAlarmOpQueryParam query{};
  if (!ReadOpQuery(&query, true)) return;
  if (HubletMain* main = GetMainPtr()) main->QueryHumanAlarmOp(&query);
  EnableOpControls(false);
}

void CHumanAlarm_AppPage::ResetOpFilters() {
  // 518400 seconds are six days, so the two date fields, both counted, cover seven dates ending
  // today.
  ApplyOpRange(human_alarm_parts::NowSeconds() - 518400, 518400);
  SetText(L"EditHumanOpSearch", LangKey("STRING_HUUMAN_OP_SEARCH"));
  SetText(L"edFaceSetNum", L"1");
  SetText(L"lbFaceSetTotalPage", L"");
  for (const wchar_t* name : kHumanOpPager) SetEnabled(name, false);
}

// Switching on also empties the list, so it must come before new rows are added. Switching off
// leaves the old rows in view while a query runs.
void CHumanAlarm_AppPage::EnableOpControls(bool on) {
  if (on) {
    if (auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listHumanOp"))) list->RemoveAll();
  }
  for (int i = 0; human_alarm_parts::kOpQuickNames[i]; ++i) {
    const wchar_t* name = human_alarm_parts::kOpQuickNames[i];
    // The button of the range already chosen stays disabled even when the rest come back;
    // opHighlight_ is kept up to date by ApplyOpRange.
    SetEnabled(name, on && (!opHighlight_ || std::wcscmp(opHighlight_, name) != 0));
  }
  for (const wchar_t* name : {L"editHumanOpTimeS", L"editHumanOpTimeE", L"EditHumanOpSearch", L"edFaceSetNum"})
    SetEnabled(name, on);
  for (const wchar_t* name : kHumanOpPager) SetEnabled(name, on);
}

void CHumanAlarm_AppPage::ApplyOpRange(int64_t start, int64_t span) {
  // The division drops a part day, so the remainder is tested below: 561600 seconds would count as
  // 6 days but leaves 43200 and highlights no button. The date fields are filled either way.
  const QuickRange match = human_alarm::MatchQuickRange(start, static_cast<int32_t>(span / 86400), human_alarm_parts::NowSeconds());
  const wchar_t* chosen = nullptr;
  for (int i = 0; i < 6; ++i)
    if (kHumanOpRanges[i] == match && span % 86400 == 0) chosen = human_alarm_parts::kOpQuickNames[i];
  HighlightDate(human_alarm_parts::kOpQuickNames, chosen, &opHighlight_);
  SetText(L"editHumanOpTimeS", human_alarm::LocalDateText(start));
  SetText(L"editHumanOpTimeE", human_alarm::LocalDateText(start + span));
}

void CHumanAlarm_AppPage::OnOpenLog(DirectUICore::TNotifyUI&) {
  SetShown(L"FaceAlarmSetMainPage", false);
  SetShown(L"FaceAlarmRecordPage", true);
  // The filters are reset before the query because QueryOpLog reads its dates, name and page from
  // these fields.
  ResetOpFilters();
  QueryOpLog(1);
}

void CHumanAlarm_AppPage::OnLogBack(DirectUICore::TNotifyUI&) {
  SetShown(L"FaceAlarmSetMainPage", true);
  SetShown(L"FaceAlarmRecordPage", false);
  ResetPlanFilters();
  QueryPlans(0);
}

void CHumanAlarm_AppPage::OnOpQuick(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender->GetName();
  for (int i = 0; i < 6; ++i) {
    if (name != human_alarm_parts::kOpQuickNames[i]) continue;
    const human_alarm::DayRange range = human_alarm::QuickRangeAt(kHumanOpRanges[i], human_alarm_parts::NowSeconds());
    // The range goes into the date fields first, since QueryOpLog takes its dates from there. It
    // starts at page 1 because the old page number belonged to another range.
    ApplyOpRange(range.start, static_cast<int64_t>(range.days) * 86400);
    QueryOpLog(1);
    return;
  }
}

void CHumanAlarm_AppPage::OnOpDateBlur(DirectUICore::TNotifyUI& msg) { TypedDate(msg.sender->GetName().c_str(), true); }

void CHumanAlarm_AppPage::OnOpSearch(DirectUICore::TNotifyUI&) { QueryOpLog(1); }

LRESULT CHumanAlarm_AppPage::OnOperations(WPARAM wParam, LPARAM, bool& handled) {
  // While the page is hidden the message is left unhandled and nothing is touched.
  if (!RootShown()) return 0;
  handled = true;
  // Done before the result is looked at, so that a failed or empty answer also clears the old rows
  // and gives the controls back.
  EnableOpControls(true);
  // Going through the signed pointer-sized type keeps a negative wParam negative; such an index
  // means there is no page to fetch.
  const int index = static_cast<int>(static_cast<intptr_t>(wParam));
  HumanAlarmPage entry{};
  if (index >= 0) {
    if (HubletMain* main = GetMainPtr()) main->GetHumanAlarmOpPage(index, &entry);
  }
  // entry starts zeroed, so without a main object nTotal stays 0 and the empty state is shown.
  const bool withData = index >= 0 && entry.nTotal > 0;
  ShowSetData(withData);
  if (!withData) return 0;
  ShowSetPaging(entry);
  auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listHumanOp"));
  const auto* entries = static_cast<const SdkHumanAlarmOp*>(entry.pRecords);
  // nCount is the number of records in this page, whereas nTotal above tells whether there are any
  // at all. A missing list or record pointer ends the loop before its first turn.
  for (int i = 0; list && entries && i < entry.nCount; ++i) {
    DirectUICore::CControlUI* row = NewRow(opRows_, opRowsBuilt_, kOpRowLayout);
    if (!row) break;
    list->Add(row);
    FillOpRow(row, entries[i]);
  }
  return 0;
}

void CHumanAlarm_AppPage::FillOpRow(DirectUICore::CControlUI* row, const SdkHumanAlarmOp& entry) {
  auto* box = dynamic_cast<DirectUICore::CContainerUI*>(row);
  if (!box) return;
  row->SetTag(static_cast<uint64_t>(entry.id));
  // Returns the label, or null when the row has none of that name, so that the caller can go on to
  // set the tip's width.
  auto put = [box](const wchar_t* name, const std::wstring& text, const std::wstring& tip) {
    DirectUICore::CControlUI* label = box->FindSubControl(name);
    if (!label) return label;
    label->SetText(text);
    if (!tip.empty()) label->SetToolTip(tip);
    return label;
  };
  const std::wstring user = human_alarm_parts::FieldText(entry.user_name, sizeof(entry.user_name)) + L"(" +
                            human_alarm_parts::FieldText(entry.real_name, sizeof(entry.real_name)) + L")";
  put(L"LbOpUser", user, user);
  put(L"LbOpTime", human_alarm_parts::FieldText(entry.create_time, sizeof(entry.create_time)), L"");
  put(L"LbOpModule", human_alarm_parts::FieldText(entry.module, sizeof(entry.module)), L"");
  put(L"LbOpIp", human_alarm_parts::FieldText(entry.ip, sizeof(entry.ip)), L"");
  const std::wstring contents = human_alarm_parts::FieldText(entry.contents, sizeof(entry.contents));
  std::string whole;
  // The cell shows the contents carried by the record, and the tip shows the text looked up by the
  // entry's id. When that lookup gives nothing, the tip falls back to the cell's own text.
  if (HubletDevice* device = GetDevicePtr()) whole = device->GetOperateLogContent(entry.id);
  DirectUICore::CControlUI* label = put(L"LbOpContent", contents, whole.empty() ? contents : Utf8ToCString(whole.c_str()));
  if (label) label->SetToolTipWidth(512);
}
