// The human-alarm page's alarm tab: the date, store and state filters, the
// query, the pager and the answer's rows.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cwchar>

#include "alarms/human_alarms/human_alarm_dates.h"
#include "alarms/human_alarms/human_alarm_page.h"
#include "alarms/human_alarms/human_alarm_page_parts.h"
#include "base/upload_statistics.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_tiles.h"
#include "ui/pickers/store_list_dlg.h"

namespace {

using human_alarm::QuickRange;

// "processed" or "unsettled" in the current language.
std::wstring AlarmStateText(const SdkHumanAlarmInfo& alarm) {
  return LangText(alarm.is_deal != 0 ? "STRING_TREATED_MD" : "STRING_UNTREATED_MD");
}

// Pairs a button with its range and is read both ways: OnAlarmQuick goes from the name to the
// range, ApplyAlarmRange from the range to the name to highlight.
struct HumanQuickButton {
  const wchar_t* name;
  QuickRange range;
};
const HumanQuickButton kHumanAlarmQuick[] = {
    {L"btnHumanOne", QuickRange::kToday},          {L"btnHumanSeven", QuickRange::kSevenDays},
    {L"btnHumanWeek", QuickRange::kThisWeek},      {L"btnHumanMonth", QuickRange::kThisMonth},
    {L"btnHumanPreMonth", QuickRange::kLastMonth}, {L"btnHumanThrMonth", QuickRange::kThreeMonths}};
const wchar_t* const kHumanAlarmPager[] = {L"btnFaceAlarmBegin", L"btnFaceAlarmPre", L"btnFaceAlarmNext",
                                           L"btnFaceAlarmEnd"};
// Locked by QueryAlarms and opened again by OnAlarmList. The quick buttons and the pager are not
// in this table, since EnableAlarmFilters handles them in loops of their own.
const wchar_t* const kHumanAlarmFilterControls[] = {L"editHumanTimeS", L"editHumanTimeE",    L"btnHumanStores",
                                                    L"chkUnprocess",   L"chkProcess",        L"btnQueryAlarm",
                                                    L"listFaceAlarm",  L"chkAlarmSelectAll", L"btnFaceBatch",
                                                    L"edFaceAlarmNum"};

// Rounds up, so a part-filled page counts. If kPageSize were 10, 21 alarms would give (21 + 9) /
// 10 = 3 pages; no alarms give 0.
int HumanLastPage(int total) { return total <= 0 ? 0 : (total + CHumanAlarm_AppPage::kPageSize - 1) / CHumanAlarm_AppPage::kPageSize; }

}  // namespace

// Both dates are read with the same `now`, so they carry the same time of day and can be compared
// as dates. Equal dates are accepted. With focusOnError the focus goes to the edit that failed; an
// end before the start counts as a failure of the end edit. The outputs count only when true is
// returned, as the start may already be written when the end fails.
bool CHumanAlarm_AppPage::ReadDateEdits(const wchar_t* startName, const wchar_t* endName, bool focusOnError,
                                        int64_t* start, int64_t* end) {
  const int64_t now = human_alarm_parts::NowSeconds();
  DirectUICore::CControlUI* startEdit = Find(startName);
  DirectUICore::CControlUI* endEdit = Find(endName);
  if (!startEdit || !human_alarm::ReadLocalDate(startEdit->GetText(), now, start)) {
    if (focusOnError && startEdit) startEdit->SetFocus();
    return false;
  }
  if (!endEdit || !human_alarm::ReadLocalDate(endEdit->GetText(), now, end) || *end < *start) {
    if (focusOnError && endEdit) endEdit->SetFocus();
    return false;
  }
  return true;
}

// Builds the query from what the controls show; with unreadable dates it returns false and leaves
// *out untouched.
bool CHumanAlarm_AppPage::ReadAlarmQuery(SdkHumanAlarmQueryParam* out, bool focusOnError) {
  int64_t start = 0;
  int64_t end = 0;
  if (!ReadDateEdits(L"editHumanTimeS", L"editHumanTimeE", focusOnError, &start, &end)) return false;
  *out = SdkHumanAlarmQueryParam{};
  out->start_time = static_cast<int32_t>(start);
  // The day count leaves out the first day: 10 to 16 June is 518400 seconds, or 6, although seven
  // dates are covered. A single day is 0.
  out->days = static_cast<int32_t>((end - start) / 86400);
  out->page_size = kPageSize;
  auto* untreated = dynamic_cast<DirectUICore::COptionUI*>(Find(L"chkUnprocess"));
  // Only a selected chkUnprocess asks for unprocessed alarms; if the option is missing, the query
  // asks for processed ones.
  out->is_deal = untreated && untreated->IsSelected() ? 0 : 1;
  // Lifts an empty or zero page to 1. A page beyond the end passes here and is put right in
  // OnAlarmList, once the total is known.
  const int page = NumberIn(L"edFaceAlarmNum");
  out->page_num = page < 1 ? 1 : page;
  return true;
}

// Everything is read back from the controls, so callers must write the dates and the page number
// into them first. A date that cannot be read takes the focus and no query goes out.
void CHumanAlarm_AppPage::QueryAlarms() {
  SetShown(L"vtHaveHuman", true);
  SetShown(L"htNoneHuman", false);
  SdkHumanAlarmQueryParam query{};
  if (!ReadAlarmQuery(&query, true)) return;
  // Comes before the filters are locked, because EnableAlarmFilters needs the current
  // alarmHighlight_. It also rewrites the edits in full form, such as 2024-6-1 to 2024-06-01.
  ApplyAlarmRange(query.start_time, query.days);
  std::string stores;
  // The comma goes in front of each id but the first: stores 4 and 9 give "4,9".
  for (int id : chosenStores_) stores += (stores.empty() ? "" : ",") + std::to_string(id);
  if (HubletMain* main = GetMainPtr()) main->QueryHumanAlarm(&query, stores.c_str());
  EnableAlarmFilters(false);
}

// Brings the highlighted button and both date edits in line with one range. When no quick range
// matches, chosen stays null and goes to HighlightDate as such.
void CHumanAlarm_AppPage::ApplyAlarmRange(int64_t start, int32_t days) {
  const QuickRange match = human_alarm::MatchQuickRange(start, days, human_alarm_parts::NowSeconds());
  const wchar_t* chosen = nullptr;
  for (const HumanQuickButton& button : kHumanAlarmQuick)
    if (button.range == match) chosen = button.name;
  HighlightDate(human_alarm_parts::kAlarmQuickNames, chosen, &alarmHighlight_);
  SetText(L"editHumanTimeS", human_alarm::LocalDateText(start));
  // The day count is widened before the multiplication; in 32 bits anything above 24855 days would
  // overflow.
  SetText(L"editHumanTimeE", human_alarm::LocalDateText(start + static_cast<int64_t>(days) * 86400));
}

// Goes back to the last seven days (518400 seconds are 6 days, plus today), no chosen stores,
// unprocessed alarms and page 1. It changes the controls only; the query is left to the caller.
void CHumanAlarm_AppPage::ResetAlarmFilters() {
  chosenStores_.clear();
  chosenGroups_.clear();
  ApplyAlarmRange(human_alarm_parts::NowSeconds() - 518400, 6);
  if (DirectUICore::CControlUI* label = Find(L"lbHumanStores")) {
    label->SetText(L"");
    label->SetToolTip(L"");
  }
  if (auto* untreated = dynamic_cast<DirectUICore::COptionUI*>(Find(L"chkUnprocess"))) untreated->Selected(true, false);
  if (auto* processed = dynamic_cast<DirectUICore::COptionUI*>(Find(L"chkProcess"))) processed->Selected(false, false);
  SetAlarmPaging(0, 1);
}

// The page written into edFaceAlarmNum is also the input of the next query, since ReadAlarmQuery
// takes its page number from there. With no pages the total is left blank rather than shown as 0.
void CHumanAlarm_AppPage::SetAlarmPaging(int totalPages, int page) {
  SetText(L"edFaceAlarmNum", std::to_wstring(page));
  SetText(L"lbFaceAlarmTotalPage", totalPages > 0 ? std::to_wstring(totalPages) : std::wstring());
  human_alarm_parts::SetPagerButtons(kHumanAlarmPager, totalPages, page,
                                     [this](const wchar_t* name, bool on) { SetEnabled(name, on); });
}

// Switching on belongs to the arrival of an answer and therefore also empties the list. While a
// query is under way the old rows stay visible but disabled.
void CHumanAlarm_AppPage::EnableAlarmFilters(bool on) {
  if (on) {
    // The rows go before OnAlarmList replaces alarmEntry_, so that no row is left whose tag names
    // an alarm of the former page.
    if (auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listFaceAlarm"))) list->RemoveAll();
  }
  // The highlighted button stays disabled even when the rest is switched on, as its range is
  // already the chosen one.
  for (const HumanQuickButton& button : kHumanAlarmQuick)
    SetEnabled(button.name, on && (!alarmHighlight_ || std::wcscmp(alarmHighlight_, button.name) != 0));
  for (const wchar_t* name : kHumanAlarmFilterControls) SetEnabled(name, on);
  // Turns on all four buttons regardless of the page; OnAlarmList calls SetAlarmPaging afterwards
  // to set them for the page it received.
  for (const wchar_t* name : kHumanAlarmPager) SetEnabled(name, on);
}

// The range and page 1 are put into the edits before QueryAlarms, which reads both from there; the
// other way round the old range would be asked for.
void CHumanAlarm_AppPage::OnAlarmQuick(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender->GetName();
  for (const HumanQuickButton& button : kHumanAlarmQuick) {
    if (name != button.name) continue;
    const human_alarm::DayRange range = human_alarm::QuickRangeAt(button.range, human_alarm_parts::NowSeconds());
    ApplyAlarmRange(range.start, range.days);
    SetAlarmPaging(0, 1);
    QueryAlarms();
    return;
  }
}

// Corrects one typed date in place, then reads the whole range again to refresh the highlight. If
// the two dates do not form a range, for instance with the end before the start, only the
// corrected text changes. No query is sent here. opLog picks the operation log's filters instead
// of the alarm tab's.
void CHumanAlarm_AppPage::TypedDate(const wchar_t* edit, bool opLog) {
  DirectUICore::CControlUI* control = Find(edit);
  if (!control) return;
  control->SetText(human_alarm::TypedDateText(human_alarm::CorrectTypedDate(control->GetText(), human_alarm_parts::NowSeconds())));
  if (opLog) {
    SdkHumanAlarmOpQueryParam query{};
    if (ReadOpQuery(&query, false)) ApplyOpRange(query.start_time, query.span);
    return;
  }
  SdkHumanAlarmQueryParam query{};
  if (ReadAlarmQuery(&query, false)) ApplyAlarmRange(query.start_time, query.days);
}

void CHumanAlarm_AppPage::OnAlarmDateBlur(DirectUICore::TNotifyUI& msg) { TypedDate(msg.sender->GetName().c_str(), false); }

void CHumanAlarm_AppPage::OnStores(DirectUICore::TNotifyUI&) {
  // The picker's tree is filled by SetSelection, which needs its window.
  CStoreListDlg picker(L"DLG_STORES_LIST.xml");
  if (!picker.Create(OwnerWindow(), L"", WS_POPUP, 0)) return;
  picker.SetMode(CStoreListDlg::kModeAlarm, planStores_);
  picker.SetSelection(chosenStores_, chosenGroups_);
  picker.CenterWindow();
  // Anything but 1 leaves the chosen stores, the page and the list as they were.
  if (picker.ShowModal() != 1) return;
  chosenStores_ = picker.chosenStores;
  chosenGroups_ = picker.chosenGroups;
  ShowChosenStores();
  // A page number of the former choice means nothing in the new list, so it starts at page 1.
  SetAlarmPaging(0, 1);
  QueryAlarms();
}

// Shows just the number of chosen stores, and nothing when none is chosen. It is called again on a
// language change, because the text around the number is translated.
void CHumanAlarm_AppPage::ShowChosenStores() {
  if (DirectUICore::CControlUI* label = Find(L"lbHumanStores"))
    label->SetText(chosenStores_.empty() ? std::wstring()
                                         : LangFormat("STRING_HUMAN_SEL_STORE_AE", static_cast<int>(chosenStores_.size())));
}

void CHumanAlarm_AppPage::OnStateFilter(DirectUICore::TNotifyUI&) {
  SetAlarmPaging(0, 1);
  QueryAlarms();
}

// Keeps the page number in the edit, unlike the other filters, which return to page 1.
void CHumanAlarm_AppPage::OnQueryButton(DirectUICore::TNotifyUI&) {
  ReportStatisticsEvent(6000024);
  QueryAlarms();
}

// Counts from the page and total of the last answer, not from the edit. On page 3 of 5, Next gives
// 4 and a typed 9 becomes 5. The begin button matches no branch and keeps page 1. A typed 0 passes
// through here and is lifted to 1 by ReadAlarmQuery.
void CHumanAlarm_AppPage::OnAlarmPager(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender->GetName();
  const int current = alarmEntry_.nPageNo;
  const int last = HumanLastPage(alarmEntry_.nTotal);
  int page = 1;
  if (name == L"btnFaceAlarmPre") page = current - 1;
  else if (name == L"btnFaceAlarmNext") page = current + 1;
  else if (name == L"btnFaceAlarmEnd") page = last;
  else if (name == L"edFaceAlarmNum") page = std::min(NumberIn(L"edFaceAlarmNum"), last);
  SetText(L"edFaceAlarmNum", std::to_wstring(page));
  QueryAlarms();
}

// ---- alarm tab: the answer and the rows ----

const SdkHumanAlarmInfo* CHumanAlarm_AppPage::FindAlarm(int id) const {
  // The result points into the records of the current page and must not be kept past the next list
  // answer. Null means that the id is not on this page.
  const auto* records = static_cast<const SdkHumanAlarmInfo*>(alarmEntry_.pRecords);
  for (int i = 0; records && i < alarmEntry_.nCount; ++i)
    if (records[i].id == id) return &records[i];
  return nullptr;
}

// Picks one of two tips. The one that asks to open the function needs chkUnprocess selected and no
// plan among the stores looked at: the chosen ones, or all plan stores when none is chosen. With
// stores 4 and 9 chosen and a plan for 9 only, the plain "no data" tip appears.
void CHumanAlarm_AppPage::ShowAlarmEmpty() {
  SetShown(L"vtHaveHuman", false);
  SetShown(L"htNoneHuman", true);
  auto* untreated = dynamic_cast<DirectUICore::COptionUI*>(Find(L"chkUnprocess"));
  bool anyPlan = false;
  if (chosenStores_.empty()) {
    anyPlan = !planStores_.empty();
  } else {
    for (int id : chosenStores_)
      anyPlan = anyPlan || std::find(planStores_.begin(), planStores_.end(), id) != planStores_.end();
  }
  const bool askToOpen = untreated && untreated->IsSelected() && !anyPlan;
  ShowNoneTip(askToOpen ? "STRING_HUMAN_ALARM_TIP_AE" : "STRING_HUMAN_NONE_DATA");
}

// Keeps the key and not the text, so the tip can be looked up again in another language. Only the
// pointer is stored: pass string literals or keys that live as long as the page.
void CHumanAlarm_AppPage::ShowNoneTip(const char* key) {
  noneTipKey_ = key;
  SetText(L"lbNoneHumanTip", LangText(key));
}

// Rewrites the translated texts in place without a new query, so the page, the ticked rows and the
// scroll position need not be rebuilt. Each row finds its record through its tag; names and times
// come from the record and stay as they are.
void CHumanAlarm_AppPage::ShowAlarmsInNewLanguage() {
  if (countsKnown_) RenderCaption();
  ShowChosenStores();
  if (noneTipKey_) ShowNoneTip(noneTipKey_);
  auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listFaceAlarm"));
  for (int i = 0; list && i < list->GetCount(); ++i) {
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(i));
    const SdkHumanAlarmInfo* alarm = row ? FindAlarm(static_cast<int>(row->GetTag())) : nullptr;
    DirectUICore::CControlUI* state = alarm ? row->FindSubControl(L"LbProcessState") : nullptr;
    if (!state) continue;
    const std::wstring text = AlarmStateText(*alarm);
    state->SetText(text);
    state->SetToolTip(text);
  }
}

// Takes the answer to QueryAlarms: wParam is the index under which the page is fetched, or
// negative when the query failed. The filters are opened first, so they are usable again on the
// empty and failed paths too.
LRESULT CHumanAlarm_AppPage::OnAlarmList(WPARAM wParam, LPARAM, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  EnableAlarmFilters(true);
  // WPARAM is unsigned; the step through intptr_t brings a failure such as -1 back as a negative
  // number.
  const int index = static_cast<int>(static_cast<intptr_t>(wParam));
  // Cleared before fetching, so that after a failure FindAlarm finds nothing instead of an alarm
  // of the former page.
  alarmEntry_ = HumanAlarmPage{};
  if (index >= 0) {
    if (HubletMain* main = GetMainPtr()) main->GetHumanAlarmPage(index, &alarmEntry_);
  }
  if (index < 0 || alarmEntry_.nTotal <= 0) {
    ShowAlarmEmpty();
    // "No data" after a failed query would tell the user the stores had
    // no alarms.
    if (index < 0) ShowNoneTip("STRING_ERR_RSP");
    return 0;
  }
  // Handling the last alarms of the last page leaves the page asked again
  // beyond the list's end: an empty page that counted past the last one.
  // The list's last page is asked for instead.
  const int last = HumanLastPage(alarmEntry_.nTotal);
  // If kPageSize were 10 and 20 alarms were left, last would be 2 and an answer for page 3 would
  // ask again for page 2.
  if (alarmEntry_.nPageNo > last) {
    SetText(L"edFaceAlarmNum", std::to_wstring(last));
    QueryAlarms();
    return 0;
  }
  if (auto* all = dynamic_cast<DirectUICore::CCheckBoxUI*>(Find(L"chkAlarmSelectAll"))) all->SetCheck(false, false);
  auto* untreated = dynamic_cast<DirectUICore::COptionUI*>(Find(L"chkUnprocess"));
  // Batch handling is for unprocessed alarms. This has to follow EnableAlarmFilters(true), which
  // switched the button on whatever the state filter.
  SetEnabled(L"btnFaceBatch", untreated && untreated->IsSelected());
  SetAlarmPaging(last, alarmEntry_.nPageNo);
  auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listFaceAlarm"));
  const auto* records = static_cast<const SdkHumanAlarmInfo*>(alarmEntry_.pRecords);
  for (int i = 0; list && records && i < alarmEntry_.nCount; ++i) {
    DirectUICore::CControlUI* row = NewRow(alarmRows_, alarmRowsBuilt_, kAlarmRowLayout);
    if (!row) break;
    list->Add(row);
    // The number runs on across pages: with a page size of 10, the first row of page 3 is (3 - 1)
    // * 10 + 0 + 1 = 21.
    FillAlarmRow(row, records[i], (alarmEntry_.nPageNo - 1) * kPageSize + i + 1);
  }
  return 0;
}

// The first row is built from the named layout, later ones from what the builder already holds.
// built turns true only after a success, so a failed first attempt names the layout again next
// time.
DirectUICore::CControlUI* CHumanAlarm_AppPage::NewRow(std::unique_ptr<DirectUICore::CDialogBuilder>& builder,
                                                       bool& built, const wchar_t* layout) {
  DirectUICore::CControlUI* row =
      built ? builder->Create(this, m_pPaintManager) : builder->Create(layout, this, m_pPaintManager);
  built = built || row != nullptr;
  return row;
}

void CHumanAlarm_AppPage::FillAlarmRow(DirectUICore::CControlUI* row, const SdkHumanAlarmInfo& alarm, int number) {
  auto* box = dynamic_cast<DirectUICore::CContainerUI*>(row);
  if (!box) return;
  row->SetTag(static_cast<uint64_t>(alarm.id));
  auto sub = [box](const wchar_t* name) { return box->FindSubControl(name); };
  auto textAndTip = [&](const wchar_t* name, const std::wstring& text) {
    if (DirectUICore::CControlUI* label = sub(name)) {
      label->SetText(text);
      label->SetToolTip(text);
    }
  };
  // The row's handlers know their alarm only by these tags; a new button that acts on the row
  // needs its name in this list.
  for (const wchar_t* name : {L"BtnChoose", L"btnVideoOk", L"btnCreateEvent", L"btnDeal", L"btnLookUp"})
    if (DirectUICore::CControlUI* control = sub(name)) control->SetTag(static_cast<uint64_t>(alarm.id));
  if (DirectUICore::CControlUI* index = sub(L"LbIndex")) index->SetText(std::to_wstring(number));
  textAndTip(L"LbStoreName", human_alarm_parts::FieldText(alarm.store_name, sizeof(alarm.store_name)));
  textAndTip(L"LbDeviceAddr", human_alarm_parts::FieldText(alarm.alias, sizeof(alarm.alias)));
  textAndTip(L"LbAlarmTime", human_alarm_parts::FieldText(alarm.alarm_time, sizeof(alarm.alarm_time)));
  textAndTip(L"LbProcessState", AlarmStateText(alarm));
  // The buttons exclude each other: with is_deal at 1 only the look-up shows, otherwise only
  // creating an event and handling do.
  for (const wchar_t* name : {L"btnCreateEvent", L"btnDeal"})
    if (DirectUICore::CControlUI* control = sub(name)) control->SetVisible(alarm.is_deal != 1);
  if (DirectUICore::CControlUI* look = sub(L"btnLookUp")) look->SetVisible(alarm.is_deal == 1);
  if (auto* picture = dynamic_cast<CHumanPicUI*>(sub(L"hpicInvosion"))) {
    picture->SetPictureId(alarm.id);
    picture->SetUrl(vexbase::FieldText(alarm.pic, sizeof(alarm.pic)));
    HumanPicFrame frames[kHumanAlarmMaxRects] = {};
    // The count comes with the record, so it is held between 0 and kHumanAlarmMaxRects; a larger
    // one would write past frames.
    const int count = std::max(0, std::min(alarm.rect_count, kHumanAlarmMaxRects));
    for (int k = 0; k < count; ++k)
      frames[k] = HumanPicFrame{alarm.rects[k].x, alarm.rects[k].y, alarm.rects[k].w, alarm.rects[k].h};
    picture->SetFrames(frames, count);
    // Comes last, when the id, the URL and the frames of this alarm are already set.
    picture->QueueDownload();
  }
}
