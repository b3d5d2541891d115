/*
 * Runs the query side of the scan page: it keeps a date range and a set of stores, and sends them
 * to the business layer as statistics and export requests. The range can come from a quick button,
 * the two calendars or the year and month boxes, and each of these writes fromDate_ and toDate_,
 * which the requests read. InitPage has to come first, since control lookups need the root and
 * paint manager it stores; OnShow then resets the page and sets today as the range. Answers return
 * as window messages, which the event table passes to their handlers.
 */
#include "cash/scan_code/scan_code_overlay_page.h"
#include "ui/calendar_day.h"

#include <hublet/hublet.h>
#include <vexor/directui/calendar.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <utility>

#include "cash/scan_code/scan_report_ui.h"
#include "ui/empty_list_notice.h"
#include "base/stores/org_tree_cache.h"
#include "base/helpers/local_date.h"
#include "base/helpers/local_now.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/hosted_page.h"
#include "ui/lang_text.h"
#include "ui/pickers/store_list_dlg.h"
#include "base/helpers/text_convert.h"

namespace {

constexpr const wchar_t* kScanQuickButtons[] = {L"BtnToday",     L"BtnSevenDays",  L"BtnThisWeek",
                                                L"BtnThisMonth", L"BtnLastMonth", L"BtnThreeMonths"};
constexpr const wchar_t* kScanChosenDateImage = L"file='Human_Alarm/BTN_SELECTDATE.png'";
constexpr int kScanExportModule = 1015;
constexpr int kScanExportOperation = 1001;
// The current year counts as one of them: in 2024 the box offers 2024, 2023 and 2022.
constexpr int kScanYearsOffered = 3;

// OnCalendarPicked reads this text back from a calendar as a query date, so it has to keep the
// year-month-day form with leading zeros.
std::wstring ScanShownDate(int year, int month, int day) {
  wchar_t text[16];
  std::swprintf(text, 16, L"%.4d-%.2d-%.2d", year, month, day);
  return text;
}

int ScanMonthDays(int year, int month) {
  int days = 0;
  GetMonthDays(year, month, &days);
  return days;
}

// The date `days` whole days of 86400 s before `now`.
std::string ScanDaysBefore(int64_t now, int days) {
  // The product is taken in 64 bits, as a 32-bit int would overflow from 24856 days on.
  const LocalSystemTime d = LocalTimeAt(now - int64_t(days) * 86400);
  return LocalDayText(d.wYear, d.wMonth, d.wDay);
}

}  // namespace

namespace scancode {

// Rounds up, so a part-filled last page counts: 16 records give (16 + 15) / 16 = 1 page and 17
// give 2. Zero or a negative total gives 0.
int PageCountOf(int64_t total) {
  if (total <= 0) return 0;
  return static_cast<int>((total + CScanCodeOverlay_AppPage::kPageSize - 1) / CScanCodeOverlay_AppPage::kPageSize);
}

// Both ends of the range are included. *to is set to today before the name is looked at, so a
// caller must not use it when the result is false; *from is then left alone.
bool QuickDateRange(const std::wstring& button, int64_t now, std::string* from, std::string* to) {
  const LocalSystemTime today = LocalTimeAt(now);
  *to = LocalDayText(today.wYear, today.wMonth, today.wDay);
  int previousYear = today.wYear;
  int previousMonth = today.wMonth - 1;
  // In January the month before is December of the year before.
  if (previousMonth == 0) {
    previousMonth = 12;
    --previousYear;
  }
  // Seven days means today and the 6 days before it. The week goes back wDayOfWeek days, to the
  // day numbered 0, and the month goes back wDay - 1 days, to the 1st. Only the last month ends on
  // another day than today.
  if (button == L"BtnToday") {
    *from = ScanDaysBefore(now, 0);
  } else if (button == L"BtnSevenDays") {
    *from = ScanDaysBefore(now, 6);
  } else if (button == L"BtnThisWeek") {
    *from = ScanDaysBefore(now, today.wDayOfWeek);
  } else if (button == L"BtnThisMonth") {
    *from = ScanDaysBefore(now, today.wDay - 1);
  } else if (button == L"BtnLastMonth") {
    *from = LocalDayText(previousYear, previousMonth, 1);
    *to = LocalDayText(previousYear, previousMonth, ScanMonthDays(previousYear, previousMonth));
  } else if (button == L"BtnThreeMonths") {
    // Three months are this month so far and the two whole months before it. On 10 February 2024
    // the previous month is 1, so the one before is December 2023, and 9 + 31 + 31 = 71 days back
    // is 1 December 2023.
    const int twoBackYear = previousMonth == 1 ? previousYear - 1 : previousYear;
    const int twoBackMonth = previousMonth == 1 ? 12 : previousMonth - 1;
    *from = ScanDaysBefore(now, today.wDay - 1 + ScanMonthDays(previousYear, previousMonth) +
                                    ScanMonthDays(twoBackYear, twoBackMonth));
  } else {
    return false;
  }
  return true;
}

}  // namespace scancode

// The handler, not the message name, decides how lParam is read, and the two do not always match:
// WM_UI_SCAN_STATISTICS brings a scan's details and WM_UI_SCAN_DETAIL a device list. Check the
// handler's cast before changing a pairing. The quick buttons share one handler that goes by the
// control's name, so a new button also needs a branch in QuickDateRange.
UI_BEGIN_EVENT_TABLE(CScanCodeOverlay_AppPage, CBasePage)
UI_ON_NOTIFY(L"click", L"BtnToday", OnDateButton)
UI_ON_NOTIFY(L"click", L"BtnSevenDays", OnDateButton)
UI_ON_NOTIFY(L"click", L"BtnThisWeek", OnDateButton)
UI_ON_NOTIFY(L"click", L"BtnThisMonth", OnDateButton)
UI_ON_NOTIFY(L"click", L"BtnLastMonth", OnDateButton)
UI_ON_NOTIFY(L"click", L"BtnThreeMonths", OnDateButton)
UI_ON_NOTIFY(L"itemselect", L"CldarFrom", OnFromDateSelected)
UI_ON_NOTIFY(L"itemselect", L"CldarTo", OnToDateSelected)
UI_ON_NOTIFY(L"itemselect", L"CbYear", OnMonthSelected)
UI_ON_NOTIFY(L"itemselect", L"CbMonth", OnMonthSelected)
UI_ON_NOTIFY(L"click", L"BtnSelect", OnSelectStores)
UI_ON_NOTIFY(L"click", L"BtnSearch", OnSearch)
UI_ON_NOTIFY(L"click", L"BtnExport", OnExport)
UI_ON_NOTIFY(L"click", L"BtnOk", OnCountFilter)
UI_ON_NOTIFY(L"click", L"BtnAS", OnSortAscending)
UI_ON_NOTIFY(L"click", L"BtnDS", OnSortDescending)
UI_ON_NOTIFY(L"click", L"BtnViewDetail", OnViewDetail)
UI_ON_NOTIFY(L"click", L"BtnDetailBack", OnDetailBack)
UI_ON_NOTIFY(L"click", L"BtnScanInfo", OnScanInfo)
UI_ON_NOTIFY(L"click", L"BtnScanVideo", OnScanVideo)
UI_ON_NOTIFY(L"click", L"BtnDestroyInfo", OnUndoScan)
UI_ON_NOTIFY(L"click", L"BtnBeginPage", OnFirstPage)
UI_ON_NOTIFY(L"click", L"BtnPrePage", OnPrevPage)
UI_ON_NOTIFY(L"click", L"BtnNextPage", OnNextPage)
UI_ON_NOTIFY(L"click", L"BtnEndPage", OnLastPage)
UI_ON_MESSAGE(WM_UI_SCAN_STATISTICS, OnCommodityDetail)
UI_ON_MESSAGE(WM_UI_SCAN_COMPARE, OnHourlyStatistics)
UI_ON_MESSAGE(WM_UI_SCAN_LIST, OnStoreStatistics)
UI_ON_MESSAGE(WM_UI_SCAN_TREND, OnDailyStatistics)
UI_ON_MESSAGE(WM_UI_SCAN_EXPORT, OnExportData)
UI_ON_MESSAGE(WM_UI_SCAN_STORES, OnCommodityCursorList)
UI_ON_MESSAGE(WM_UI_SCAN_PAGE, OnCommodityPage)
UI_ON_MESSAGE(WM_UI_SCAN_DETAIL, OnScanDeviceList)
UI_ON_MESSAGE(WM_UI_SCAN_UNDONE, OnCommodityUndone)
UI_END_EVENT_TABLE()

CScanCodeOverlay_AppPage::CScanCodeOverlay_AppPage() = default;
CScanCodeOverlay_AppPage::~CScanCodeOverlay_AppPage() = default;

// Called while the layout is being built, for class names the page may supply. ScanReport is
// matched without regard to case, and null means the page has no control for that name.
DirectUICore::CControlUI* CScanCodeOverlay_AppPage::CreateControl(LPCWSTR className) {
  if (className && ::wcscasecmp(className, L"ScanReport") == 0) return new CScanReportUI();
  return nullptr;
}

bool CScanCodeOverlay_AppPage::Notify(DirectUICore::TNotifyUI& msg) {
  // A page without a root counts as hidden, so notices arriving before InitPage are refused too.
  if (msg.type != L"timer" && !(m_pRoot && m_pRoot->IsVisible())) return false;
  return CBasePage::Notify(msg);
}

void CScanCodeOverlay_AppPage::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                                        DirectUICore::CPaintManagerUI* paintManager) {
  // Find works on the root and the paint manager, so both are stored before the lookups below. A
  // control that is missing or of another type leaves its pointer null, which the users of these
  // fields check for.
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  chart_ = dynamic_cast<CScanReportUI*>(Find(L"ScanReport"));
  storeList_ = dynamic_cast<DirectUICore::CListUI*>(Find(L"scanList"));
  goodsList_ = dynamic_cast<DirectUICore::CListUI*>(Find(L"detailList"));
}

// Searches below this page's root only, so a control of the same name on another page of the
// window is not picked up.
DirectUICore::CControlUI* CScanCodeOverlay_AppPage::Find(const wchar_t* name) const {
  return m_pPaintManager && m_pRoot ? m_pPaintManager->FindSubControlByName(m_pRoot, name) : nullptr;
}

void CScanCodeOverlay_AppPage::SetText(const wchar_t* name, const std::wstring& text) {
  if (DirectUICore::CControlUI* control = Find(name)) control->SetText(text);
}

void CScanCodeOverlay_AppPage::Enable(const wchar_t* name, bool on) {
  if (DirectUICore::CControlUI* control = Find(name)) control->SetEnabled(on);
}

// The chosen button shows its white disabled text on the image, and cannot
// be clicked twice.
void CScanCodeOverlay_AppPage::Highlight(DirectUICore::CControlUI* button) {
  // Only one button is highlighted at a time. A null button still takes the highlight off the old
  // one, and the same button again is simply set anew.
  if (highlighted_ && highlighted_ != button) RemoveHighlight();
  if (!button) return;
  button->SetEnabled(true);
  button->SetBkImage(kScanChosenDateImage);
  button->SetEnabled(false);
  highlighted_ = button;
}

// Also called when the range comes from a calendar or the month boxes, as no quick button
// describes it then.
void CScanCodeOverlay_AppPage::RemoveHighlight() {
  if (!highlighted_) return;
  highlighted_->SetEnabled(true);
  highlighted_->SetBkImage(L"");
  highlighted_ = nullptr;
}

// Keeps the calendar's selection, its shown text and the stored query date in step. The stored
// date is written even when the layout has no such calendar.
void CScanCodeOverlay_AppPage::SetCalendarDate(const wchar_t* name, int year, int month, int day,
                                               std::string* stored) {
  if (auto* calendar = dynamic_cast<DirectUICore::CCalendarUI*>(Find(name))) {
    calendar->SetSelectedDate(DirectUICore::UIDate{year, month, day});
    calendar->SetText(ScanShownDate(year, month, day));
  }
  *stored = LocalDayText(year, month, day);
}

void CScanCodeOverlay_AppPage::OnShow() {
  // Has to come first: it empties the year and month boxes, which would otherwise gain a second
  // set of items on the next show, and it clears the dates that are set at the end.
  ResetPage();
  if (DirectUICore::CControlUI* overview = Find(L"overlay")) overview->SetVisible(true);
  if (DirectUICore::CControlUI* detail = Find(L"overlayDetail")) detail->SetVisible(false);
  Highlight(Find(L"BtnToday"));
  const LocalSystemTime today = LocalTimeAt(ClockNowSeconds());
  // The boxes show the current year and month. Selecting them here is no
  // month choice: the boxes are off while it happens, so their
  // notifications change nothing.
  if (auto* years = dynamic_cast<DirectUICore::CComboUI*>(Find(L"CbYear"))) {
    years->SetEnabled(false);
    for (int i = 0; i < kScanYearsOffered; ++i) {
      // Items are added without text and carry their number as the tag; NameYearsAndMonths writes
      // the text, so it runs after both boxes are filled.
      years->AddItem(std::wstring(), static_cast<uint64_t>(today.wYear - i));
    }
    years->SelectItem(0);
    years->SetEnabled(true);
  }
  if (auto* months = dynamic_cast<DirectUICore::CComboUI*>(Find(L"CbMonth"))) {
    months->SetEnabled(false);
    for (int month = 1; month <= 12; ++month) {
      months->AddItem(std::wstring(), static_cast<uint64_t>(month));
    }
    // Positions start at 0 and months at 1, so March (3) is item 2.
    months->SelectItem(today.wMonth - 1);
    months->SetEnabled(true);
  }
  NameYearsAndMonths();
  SetCalendarDate(L"CldarFrom", today.wYear, today.wMonth, today.wDay, &fromDate_);
  SetCalendarDate(L"CldarTo", today.wYear, today.wMonth, today.wDay, &toDate_);
}

// Each year and month item is named by its number (its tag) in the
// language shown.
void CScanCodeOverlay_AppPage::NameYearsAndMonths() {
  for (const auto& [box, key] :
       {std::pair{L"CbYear", "STRING_SCAN_YEAR_N"}, std::pair{L"CbMonth", "STRING_SCAN_MONTH_N"}}) {
    auto* combo = dynamic_cast<DirectUICore::CComboUI*>(Find(box));
    if (!combo) continue;
    for (int i = 0; i < combo->GetCount(); ++i) {
      DirectUICore::CControlUI* item = combo->GetItemAt(i);
      // The text is made from the tag alone, so this can run again after a language change without
      // touching the selection.
      item->SetText(LangFormat(key, static_cast<int>(item->GetTag())));
    }
    combo->Invalidate();
  }
}

void CScanCodeOverlay_AppPage::ShowInNewLanguage() {
  ShowSelectedStores();
  NameYearsAndMonths();
}

void CScanCodeOverlay_AppPage::ResetPage() {
  fromDate_.clear();
  toDate_.clear();
  for (const wchar_t* name : {L"CbYear", L"CbMonth"})
    if (auto* box = dynamic_cast<DirectUICore::CComboUI*>(Find(name))) box->RemoveAll();
  SetText(L"LblSelectedStores", L"");
  storeIdsText_.clear();
  selectedStores_.clear();
  selectedGroups_.clear();
  ClearResults();
}

// What a search starts from: no counts, an empty hourly chart, no stores
// and no cached goods pages.
void CScanCodeOverlay_AppPage::ClearResults() {
  // The store statistics and cached goods pages go together with the rows made from them, so
  // nothing of the last search can be looked up after a new one starts. The empty notice is
  // updated after the list is emptied.
  SetText(L"LblOverlayNum", L"");
  SetText(L"LblChain", L"");
  if (chart_) chart_->Clear();
  if (storeList_) storeList_->RemoveAll();
  SetText(L"LbScanStoresNothing", LangKey("STRING_LIST_NOTHING_HERE"));
  ShowListOrItsEmptyNotice(storeList_, Find(L"LbScanStoresNothing"));
  storeStats_.clear();
  pageCache_.clear();
}

void CScanCodeOverlay_AppPage::OnDateButton(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  std::string from;
  std::string to;
  // An unknown button leaves the highlight and both dates as they were.
  if (!scancode::QuickDateRange(msg.sender->GetName(), ClockNowSeconds(), &from, &to)) return;
  Highlight(msg.sender);
  int year = 0, month = 0, day = 0;
  // The range comes back as text and is split into numbers here, because the calendars take year,
  // month and day. A date that does not give three numbers leaves its calendar and stored value
  // unchanged.
  if (std::sscanf(from.c_str(), "%d-%d-%d", &year, &month, &day) == 3)
    SetCalendarDate(L"CldarFrom", year, month, day, &fromDate_);
  if (std::sscanf(to.c_str(), "%d-%d-%d", &year, &month, &day) == 3)
    SetCalendarDate(L"CldarTo", year, month, day, &toDate_);
}

// No date later than today can be chosen: a future day becomes today.
void CScanCodeOverlay_AppPage::OnCalendarPicked(DirectUICore::TNotifyUI& msg, std::string* picked,
                                                const wchar_t* other, std::string* otherStored) {
  auto* calendar = dynamic_cast<DirectUICore::CCalendarUI*>(msg.sender);
  if (!calendar) return;
  const LocalSystemTime chosen = CalendarDay(calendar->GetSelectedDate());
  const int64_t now = ClockNowSeconds();
  // With today the 10th, picking the 11th gives a moment after now, so the day of now is kept and
  // the calendar is set back to the 10th.
  const int64_t moment = static_cast<int64_t>(LocalTimeToUnixTime(chosen));
  const LocalSystemTime kept = LocalTimeAt(moment > now ? now : moment);
  SetCalendarDate(calendar->GetName().c_str(), kept.wYear, kept.wMonth, kept.wDay, picked);
  // The other end is taken from what its calendar shows, not from the stored value, because a
  // month choice changes the stored dates without moving the calendars. If March was chosen while
  // both calendars show 10 May, picking 2 May as the start gives 2 to 10 May, not 2 May to 31
  // March.
  if (DirectUICore::CControlUI* otherCalendar = Find(other)) {
    std::string shown;
    CStringToUtf8String(otherCalendar->GetText(), shown);
    *otherStored = shown.substr(0, 31);
  }
  RemoveHighlight();
}

void CScanCodeOverlay_AppPage::OnFromDateSelected(DirectUICore::TNotifyUI& msg) {
  OnCalendarPicked(msg, &fromDate_, L"CldarTo", &toDate_);
}

void CScanCodeOverlay_AppPage::OnToDateSelected(DirectUICore::TNotifyUI& msg) {
  OnCalendarPicked(msg, &toDate_, L"CldarFrom", &fromDate_);
}

void CScanCodeOverlay_AppPage::OnMonthSelected(DirectUICore::TNotifyUI&) {
  auto* years = dynamic_cast<DirectUICore::CComboUI*>(Find(L"CbYear"));
  auto* months = dynamic_cast<DirectUICore::CComboUI*>(Find(L"CbMonth"));
  // OnShow turns a box off while it fills it, so a disabled box means the selection was not made
  // by the user.
  if (!years || !months || !years->IsEnabled() || !months->IsEnabled()) return;
  if (years->GetCurSel() < 0 || months->GetCurSel() < 0) return;
  const int year = static_cast<int>(years->GetItemAt(years->GetCurSel())->GetTag());
  const int month = static_cast<int>(months->GetItemAt(months->GetCurSel())->GetTag());
  // The range is the whole month: February 2024 gives 2024-02-01 to 2024-02-29. The calendars keep
  // their old days, which OnCalendarPicked relies on.
  fromDate_ = LocalDayText(year, month, 1);
  toDate_ = LocalDayText(year, month, month == 1 ? 31 : ScanMonthDays(year, month));
  RemoveHighlight();
}

void CScanCodeOverlay_AppPage::SetSelectedStores(std::vector<int32_t> storeIds, std::vector<int32_t> groupIds) {
  selectedStores_ = std::move(storeIds);
  selectedGroups_ = std::move(groupIds);
  // The requests send this comma-separated text, such as 12,7, and StoresChosen tests it, so it
  // must be rebuilt whenever selectedStores_ changes.
  storeIdsText_.clear();
  for (int32_t id : selectedStores_) storeIdsText_ += (storeIdsText_.empty() ? "" : ",") + std::to_string(id);
  ShowSelectedStores();
}

void CScanCodeOverlay_AppPage::ShowSelectedStores() {
  DirectUICore::CControlUI* label = Find(L"LblSelectedStores");
  if (!label) return;
  std::wstring text;
  if (!selectedStores_.empty()) {
    std::wstring names;
    for (int32_t id : selectedStores_) {
      const CGroup* store = OrgTreeCache::GetInstance()->FindStore(id);
      // A store missing from the cached tree is left out of the line only; its id is still part of
      // the query.
      if (!store) continue;
      names += (names.empty() ? L"" : L",") + store->name;
    }
    text = JoinWords({LangText("STRING_SELECTED"), names});
  }
  label->SetText(text);
  label->SetToolTip(text);
}

// The vectors bring in the present choice and take out the new one. They are written only when the
// picker closes with 1, so a failed or cancelled picker leaves them as they were.
bool CScanCodeOverlay_AppPage::ChooseStores(std::vector<int32_t>* storeIds, std::vector<int32_t>* groupIds) {
  CStoreListDlg picker;
  if (!picker.Create(m_pOwner ? m_pOwner->GetHWND() : nullptr, L"", WS_POPUP, 0)) return false;
  picker.SetSelection(std::vector<int>(storeIds->begin(), storeIds->end()),
                      std::vector<int>(groupIds->begin(), groupIds->end()));
  picker.CenterWindow();
  if (picker.ShowModal() != 1) return false;
  storeIds->assign(picker.chosenStores.begin(), picker.chosenStores.end());
  groupIds->assign(picker.chosenGroups.begin(), picker.chosenGroups.end());
  return true;
}

void CScanCodeOverlay_AppPage::OnSelectStores(DirectUICore::TNotifyUI&) {
  // The picker works on copies, and the page's own lists change only through SetSelectedStores,
  // which also updates the id text and the label.
  std::vector<int32_t> stores = selectedStores_;
  std::vector<int32_t> groups = selectedGroups_;
  if (!ChooseStores(&stores, &groups)) return;
  SetSelectedStores(std::move(stores), std::move(groups));
}

// A query without stores would answer nothing: the user is told to pick them.
bool CScanCodeOverlay_AppPage::StoresChosen() const {
  if (!storeIdsText_.empty()) return true;
  ShowNotifyMsg(LangText("STRING_NONE_SELECT_STORE_SY"), m_pOwner ? m_pOwner->GetHWND() : nullptr, 0, 0);
  return false;
}

void CScanCodeOverlay_AppPage::OnSearch(DirectUICore::TNotifyUI&) {
  // Old results go even when the checks below stop the search, so the page never shows counts
  // beside a query that was not sent.
  ClearResults();
  if (!StoresChosen() || fromDate_.empty() || toDate_.empty()) return;
  HubletMain* main = GetMainPtr();
  if (!main) return;
  // Turned off before the requests go out, so a second click cannot send them again.
  Enable(L"BtnSearch", false);
  // Both dates have the same text form, so comparing the strings compares the days. A single day
  // is counted by hour, a longer range by day; the counts per store are requested in both cases.
  if (fromDate_ != toDate_)
    main->ScanGetStatisticsDaily(storeIdsText_.c_str(), fromDate_.c_str(), toDate_.c_str());
  else
    main->ScanGetStatisticsHourly(storeIdsText_.c_str(), fromDate_.c_str());
  main->ScanGetStoreStatistics(storeIdsText_.c_str(), fromDate_.c_str(), toDate_.c_str());
}

// Exports the range and stores chosen now, without needing a search first, and leaves the results
// on display alone. The button is turned off before the request, so the export is not asked for
// twice.
void CScanCodeOverlay_AppPage::OnExport(DirectUICore::TNotifyUI&) {
  if (!StoresChosen() || fromDate_.empty() || toDate_.empty()) return;
  HubletMain* main = GetMainPtr();
  if (!main) return;
  Enable(L"BtnExport", false);
  main->ScanGetStatisticsExport(storeIdsText_.c_str(), fromDate_.c_str(), toDate_.c_str());
  main->ReportLogOperation(kScanExportModule, kScanExportOperation);
}

CScanCodeOverlay_AppPage* CreateScanCodeOverlayPage(DirectUICore::CContainerUI* parent,
                                                    DirectUICore::CAppWindow* owner,
                                                    DirectUICore::CPaintManagerUI& paintManager) {
  // release() hands the page over to the caller, who has to delete it.
  return BuildHostedPage<CScanCodeOverlay_AppPage>(parent, owner, paintManager).release();
}
