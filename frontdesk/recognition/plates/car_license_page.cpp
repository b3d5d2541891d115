/*
 * Runs the plate page: a statistics tab filled by a launched host page, and a records tab with
 * filters, a paged list and row buttons that open arrivals, tags and the detail. Opening the
 * records tab resets the filters and asks for the stores; the answers with parking places and tags
 * then fill the filters, and the tag answer sends the first query. Filters stay locked from a
 * request until its answer or a failed step. Row buttons find their record by index in the
 * business layer's list 0, which is read again at each click. Answers are ignored while the page
 * is hidden.
 */
#include "recognition/plates/car_license_page.h"

#include <hublet/hublet.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/edit.h>
#include <vexor/directui/list.h>
#include <vexor/directui/button.h>
#include <vexor/directui/label.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string_view>

#include "base/helpers/local_date.h"
#include "recognition/plates/car_arrive_dlg.h"
#include "recognition/plates/car_detail_dlg.h"
#include "recognition/plates/car_license_rows.h"
#include "recognition/plates/car_merge_dlg.h"
#include "recognition/faces/face_tag_dlg.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/pictures/download_pic_ui.h"
#include "ui/lang_text.h"
#include "ui/pickers/store_list_dlg.h"
#include "base/helpers/text_convert.h"
#include "video/snapshots/event_dlg.h"
#include "video/snapshots/event_host_launch.h"

namespace {

constexpr int64_t kCarDaySeconds = 86400;
// The row buttons the page answers come from the rows' layout.
constexpr std::wstring_view kCarPageRowLayout = L"Car_License/WIDGET_CARLICENSE_ITEM.xml";
// The build fails if the rows come from another layout, since the button names in the event table
// belong to this one.
static_assert(kCarPageRowLayout == carlicense::kCarRowLayout);
constexpr DWORD kCarPlainRangeColour = 0xFF919191;
constexpr DWORD kCarChosenRangeColour = 0xFFFFFFFF;
constexpr const wchar_t* kCarChosenRangeImage = L"file='Human_Alarm/BTN_SELECTDATE.png'";
constexpr const wchar_t* kCarQuickDates[] = {L"btnCarOne",   L"btnCarSeven",    L"btnCarWeek",
                                             L"btnCarMonth", L"btnCarPreMonth", L"btnCarThrMonth"};
constexpr const wchar_t* kCarFilterControls[] = {L"btnCarTimeCustom", L"btnCarStores", L"cbCarArrive",
                                                 L"cbCarRegco",       L"cbCarTag",     L"edCarPlate",
                                                 L"btnCarMerge",      L"btnQueryCar",  L"listCar",
                                                 L"edCarNum"};

LocalSystemTime CarLocal(int64_t t) {
  LocalSystemTime local;
  UnixTimeToLocalTime(t, &local);
  return local;
}

// Turns a calendar date into local time in seconds; only year, month and day are filled, so the
// result does not depend on the present time of day.
int64_t CarMidnightOf(const DirectUICore::UIDate& date) {
  LocalSystemTime local;
  local.wYear = static_cast<uint16_t>(date.year);
  local.wMonth = static_cast<uint16_t>(date.month);
  local.wDay = static_cast<uint16_t>(date.day);
  return static_cast<int64_t>(LocalTimeToUnixTime(local));
}

DirectUICore::UIDate CarDateOf(int64_t t) {
  const LocalSystemTime local = CarLocal(t);
  return DirectUICore::UIDate{local.wYear, local.wMonth, local.wDay};
}

int CarMonthDays(int year, int month) {
  // Stays 0 if GetMonthDays does not write a value.
  int days = 0;
  GetMonthDays(year, month, &days);
  return days;
}

// Days of the month before `local`'s.
int CarPreviousMonthDays(const LocalSystemTime& local) {
  // The month before January is December with 31 days, so the year need not be stepped back.
  return local.wMonth == 1 ? 31 : CarMonthDays(local.wYear, local.wMonth - 1);
}

// The span of "nearly 3 months": from the first day of the month two months back.
int CarThreeMonthSpan(const LocalSystemTime& local) {
  // January and February reach into the year before, so their sums are fixed: 15 January gives 75
  // days, back to 1 November, and 10 February gives 71, back to 1 December. Neither span contains
  // a February of unknown length.
  if (local.wMonth == 1) return local.wDay + 60;
  if (local.wMonth == 2) return local.wDay + 61;
  // On 10 May this is 9 + 30 for April + 31 for March = 70 days, which leads to 1 March.
  return local.wDay - 1 + CarMonthDays(local.wYear, local.wMonth - 1) + CarMonthDays(local.wYear, local.wMonth - 2);
}

int CarComboTag(DirectUICore::CControlUI* control, int fallback) {
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(control);
  // The fallback covers a control that is no combo, a combo without a selection and a selected
  // index without an item.
  if (!combo || combo->GetCurSel() < 0) return fallback;
  DirectUICore::CControlUI* item = combo->GetItemAt(combo->GetCurSel());
  return item ? static_cast<int>(item->GetTag()) : fallback;
}

int CarNumberOf(const std::wstring& text) {
  wchar_t* end = nullptr;
  const long value = std::wcstol(text.c_str(), &end, 10);
  // Text that does not start with a number gives 0, while "12x" gives 12.
  if (text.empty() || end == text.c_str()) return 0;
  // The clamp keeps the value well inside int, so a page step of one can't overflow.
  return static_cast<int>(std::clamp<long>(value, -1000000, 1000000));
}

void CarFillCombo(DirectUICore::CControlUI* control, std::initializer_list<std::pair<const char*, int>> items) {
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(control);
  if (!combo) return;
  combo->RemoveAll();
  for (const auto& [key, tag] : items) {
    const int at = combo->AddItem(LangKey(key), static_cast<uint64_t>(tag));
    if (DirectUICore::CControlUI* item = combo->GetItemAt(at)) item->SetFixedHeight(30);
  }
  // The first entry becomes the choice, so callers put the "all" entry first.
  combo->SelectItem(0, false, false);
}

// A translated text with its "%d" and "%02d" filled in order; the text is
// never handed to printf.
std::wstring CarFillNumbers(const char* key, std::initializer_list<int> values) {
  const std::wstring format = LangText(key);
  std::wstring text;
  auto next = values.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    // With "%d-%02d" and the values 2024 and 5 the result is "2024-05". Once the values run out,
    // further placeholders are copied as plain text.
    const bool plain = format.compare(i, 2, L"%d") == 0;
    const bool padded = format.compare(i, 4, L"%02d") == 0;
    if ((plain || padded) && next != values.end()) {
      std::wstring number = std::to_wstring(*next++);
      if (padded && number.size() < 2) number.insert(0, L"0");
      text += number;
      // The loop adds one more step itself, so these skip the rest of a two- or four-character
      // placeholder.
      i += plain ? 1 : 3;
    } else {
      text += format[i];
    }
  }
  return text;
}

HWND CarMainWindow() {
  AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CCarLicense_AppPage, CBasePage)
UI_ON_NOTIFY(L"click", L"BtnCarStatistics", OnBtnCarStatistics)
UI_ON_NOTIFY(L"click", L"BtnCarRegco", OnBtnCarRegco)
UI_ON_NOTIFY(L"timer", L"BtnCarStatistics", OnStatisticsTimer)
UI_ON_NOTIFY(L"click", L"btnCarOne", OnQuickDate)
UI_ON_NOTIFY(L"click", L"btnCarSeven", OnQuickDate)
UI_ON_NOTIFY(L"click", L"btnCarWeek", OnQuickDate)
UI_ON_NOTIFY(L"click", L"btnCarMonth", OnQuickDate)
UI_ON_NOTIFY(L"click", L"btnCarPreMonth", OnQuickDate)
UI_ON_NOTIFY(L"click", L"btnCarThrMonth", OnQuickDate)
UI_ON_NOTIFY(L"itemselect", L"btnCarTimeCustom", OnCustomDate)
UI_ON_NOTIFY(L"click", L"btnCarStores", OnBtnCarStores)
UI_ON_NOTIFY(L"itemselect", L"cbCarTag", OnTagSelected)
UI_ON_NOTIFY(L"click", L"btnCarMerge", OnBtnCarMerge)
UI_ON_NOTIFY(L"click", L"btnQueryCar", OnPageCommand)
UI_ON_NOTIFY(L"click", L"btnCarBegin", OnPageCommand)
UI_ON_NOTIFY(L"click", L"btnCarPre", OnPageCommand)
UI_ON_NOTIFY(L"click", L"btnCarNext", OnPageCommand)
UI_ON_NOTIFY(L"click", L"btnCarEnd", OnPageCommand)
UI_ON_NOTIFY(L"click", L"opt_car_full_data", OnPageCommand)
UI_ON_NOTIFY(L"click", L"opt_car_dedu_data", OnPageCommand)
UI_ON_NOTIFY(L"return", L"edCarNum", OnPageCommand)
UI_ON_NOTIFY(L"click", L"btnCarArrive", OnBtnCarArrive)
UI_ON_NOTIFY(L"click", L"btnCarTag", OnBtnCarTag)
UI_ON_NOTIFY(L"click", L"btnCarVideo", OnBtnCarVideo)
UI_ON_MESSAGE(WM_UI_PAGE_REFRESH, OnPageRefresh)
UI_ON_MESSAGE(WM_UI_CAR_PARK_LIST, OnParkList)
UI_ON_MESSAGE(WM_UI_CAR_TAG_LIST, OnTagList)
UI_ON_MESSAGE(WM_UI_CAR_FILTER, OnFilter)
UI_ON_MESSAGE(WM_UI_CAR_FILTERED, OnFiltered)
UI_ON_MESSAGE(WM_UI_CAR_LIST, OnCarList)
UI_END_EVENT_TABLE()

CCarLicense_AppPage::CCarLicense_AppPage() : launchHost_(LaunchEventHost) {}

CCarLicense_AppPage::~CCarLicense_AppPage() = default;

DirectUICore::CControlUI* CCarLicense_AppPage::Find(const wchar_t* name) const {
  // Searches below the page's own root and gives null until InitPage has stored root and paint
  // manager, so callers test every result.
  return m_pPaintManager && m_pRoot ? m_pPaintManager->FindSubControlByName(m_pRoot, name) : nullptr;
}

// Message handlers ask this first and leave handled untouched when the page is hidden, so another
// receiver may still take the message.
bool CCarLicense_AppPage::PageVisible() const { return m_pRoot && m_pRoot->IsVisible(); }

DirectUICore::CControlUI* CCarLicense_AppPage::CreateControl(LPCWSTR className) {
  const std::wstring name = className ? className : L"";
  if (name == L"DownLoadPic") return new CDownLoadPicUI();
  if (name == L"EventDlg") return new CEventDlg();
  return nullptr;
}

void CCarLicense_AppPage::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                                   DirectUICore::CPaintManagerUI* paintManager) {
  // These three come first because Find, used by the rest of the method, depends on them.
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  list_ = dynamic_cast<DirectUICore::CListUI*>(Find(L"listCar"));
  if (auto* plate = dynamic_cast<DirectUICore::CEditUI*>(Find(L"edCarPlate"))) plate->SetRefusedChars(L"&#%");
  CarFillCombo(Find(L"cbCarArrive"),
               {{"STRING_ALL_MD", 0}, {"STRING_CAR_ARRIVE_FIRST", 1}, {"STRING_CAR_ARRIVE_MORE", 2}});
  // Here the "all" entry has tag 2, not 0 as in the arrival filter; QueryInputs uses the same two
  // values as its fallbacks.
  CarFillCombo(Find(L"cbCarRegco"), {{"STRING_ALL_MD", 2}, {"STRING_CAR_REGCO_NONE", 0}, {"STRING_CAR_REGCO_HAVE", 1}});
}

// The chosen tab's button is disabled and the old container hidden, but the new one is only
// remembered. The caller shows it, at once or from the timer.
void CCarLicense_AppPage::SelectTab(const wchar_t* button, const wchar_t* container) {
  if (DirectUICore::CControlUI* previous = Find(currentTab_.c_str())) previous->SetEnabled(true);
  if (DirectUICore::CControlUI* next = Find(button)) next->SetEnabled(false);
  currentTab_ = button;
  if (DirectUICore::CControlUI* shown = Find(shownContainer_.c_str())) shown->SetVisible(false);
  shownContainer_ = container;
}

void CCarLicense_AppPage::ShowStatisticsTab() {
  SelectTab(L"BtnCarStatistics", L"CarEventPage");
  // Noted for OnStatisticsTimer, which launches the host page after the delay; switching to the
  // records tab before that sets it back to 0.
  pendingHostPage_ = kStatisticsHostPage;
  if (DirectUICore::CControlUI* timerOwner = Find(L"BtnCarStatistics"))
    m_pPaintManager->SetTimer(timerOwner, kStatisticsTimer, kStatisticsDelayMs);
}

void CCarLicense_AppPage::OnShow() { ShowStatisticsTab(); }

// The filter choices keep their keys; the range, the places chosen and the
// records' rows are written again.
void CCarLicense_AppPage::ShowInNewLanguage() {
  // An empty text means no range has been written yet, so there is nothing to translate.
  DirectUICore::CControlUI* calendar = RangeCalendar();
  if (calendar && !calendar->GetText().empty()) {
    const DirectUICore::UIDateRange range = ChosenRange();
    ShowRangeText(range.first, range.last);
  }
  DirectUICore::CControlUI* places = Find(L"lbCarStores");
  if (places && !places->GetText().empty()) UpdateSelectionLabel();
  if (list_ && list_->GetCount() > 0) {
    // ShowCarList appends rows, so the old ones go first. The rows come from the list already
    // received, without a new request.
    list_->RemoveAll();
    ShowCarList();
  }
}

void CCarLicense_AppPage::OnBtnCarStatistics(DirectUICore::TNotifyUI&) {
  if (currentTab_ == L"BtnCarStatistics") return;
  ShowStatisticsTab();
}

void CCarLicense_AppPage::OnStatisticsTimer(DirectUICore::TNotifyUI& msg) {
  if (msg.wParam != kStatisticsTimer) return;
  // Paint manager timers repeat, so this one is stopped at its first tick.
  m_pPaintManager->KillTimer(msg.sender, kStatisticsTimer);
  if (DirectUICore::CControlUI* shown = Find(shownContainer_.c_str())) shown->SetVisible(true);
  if (pendingHostPage_ != 0 && launchHost_) launchHost_(pendingHostPage_, dynamic_cast<CEventDlg*>(Find(L"CarWeb")));
  // Reset so that another tick can't launch the same host page twice.
  pendingHostPage_ = 0;
}

void CCarLicense_AppPage::OnBtnCarRegco(DirectUICore::TNotifyUI&) {
  if (currentTab_ == L"BtnCarRegco") return;
  // The statistics tab may still be waiting for its delay; stopping the timer and clearing the
  // pending page keeps the host page from being launched behind this tab.
  if (DirectUICore::CControlUI* timerOwner = Find(L"BtnCarStatistics"))
    m_pPaintManager->KillTimer(timerOwner, kStatisticsTimer);
  pendingHostPage_ = 0;
  SelectTab(L"BtnCarRegco", L"CarRegcoPage");
  if (DirectUICore::CControlUI* shown = Find(shownContainer_.c_str())) shown->SetVisible(true);
  ResetQuery();
}

// Puts the filters back to their start and begins the chain of requests with the store list. The
// filters are locked before the request and come back with the list's answer or with a failed
// step.
void CCarLicense_AppPage::ResetQuery() {
  currentPage_ = totalPages_ = 0;
  tagId_ = 0;
  stores_.clear();
  cameras_.clear();
  spaces_.clear();
  const int64_t now = vexbase::Clock().WallTimeMs() / 1000;
  // Six days back plus today makes a range of seven days, both ends included.
  ApplyDateRange(now - 6 * kCarDaySeconds, 6, kRangeReset);
  if (DirectUICore::CControlUI* label = Find(L"lbCarStores")) {
    label->SetText(L"");
    label->SetToolTip(L"");
  }
  if (auto* full = dynamic_cast<DirectUICore::COptionUI*>(Find(L"opt_car_full_data"))) full->Selected(true, false);
  UpdatePager(0, 1);
  EnableFilters(false);
  if (HubletMain* main = GetMainPtr()) main->GetStoreListEx();
}

std::wstring CCarLicense_AppPage::HighlightedRange() const {
  return highlighted_ ? std::wstring(highlighted_->GetName()) : std::wstring();
}

// Gives the button back its plain look and its mouse input, which Highlight had taken away so that
// the chosen range can't be clicked again.
void CCarLicense_AppPage::Unhighlight() {
  if (!highlighted_) return;
  highlighted_->SetBkImage(L"");
  if (auto* label = dynamic_cast<DirectUICore::CLabelUI*>(highlighted_)) label->SetTextColor(kCarPlainRangeColour);
  highlighted_->SetMouseEnabled(true);
  highlighted_ = nullptr;
}

void CCarLicense_AppPage::Highlight(const wchar_t* name) {
  DirectUICore::CControlUI* button = name ? Find(name) : nullptr;
  // A null or unknown name changes nothing, so callers clear the old highlight first.
  if (!button) return;
  button->SetMouseEnabled(false);
  button->SetBkImage(kCarChosenRangeImage);
  if (auto* label = dynamic_cast<DirectUICore::CLabelUI*>(button)) label->SetTextColor(kCarChosenRangeColour);
  highlighted_ = button;
}

void CCarLicense_AppPage::OnQuickDate(DirectUICore::TNotifyUI& msg) {
  Unhighlight();
  const std::wstring name = msg.sender->GetName();
  const LocalSystemTime now = CarLocal(vexbase::Clock().WallTimeMs() / 1000);
  int64_t base = static_cast<int64_t>(LocalTimeToUnixTime(now));
  int days = 0;
  if (name == L"btnCarSeven") {
    days = 6;
  } else if (name == L"btnCarWeek") {
    // Goes back to the day numbered 0, so on day 3 the range covers that day, the two between and
    // today.
    days = now.wDayOfWeek;
  } else if (name == L"btnCarMonth") {
    days = now.wDay - 1;
  } else if (name == L"btnCarPreMonth") {
    // On 15 May this steps back 15 days to 30 April, the last day of the month before; the span of
    // 30 - 1 = 29 days then starts on 1 April.
    base -= now.wDay * kCarDaySeconds;
    days = CarPreviousMonthDays(now) - 1;
  } else if (name == L"btnCarThrMonth") {
    days = CarThreeMonthSpan(now);
  } else if (name != L"btnCarOne") {
    return;
  }
  Highlight(name.c_str());
  // The base is the last day, so the start lies the span before it. The button is already
  // highlighted, which is why the quick mode skips the search for one.
  ApplyDateRange(base - days * kCarDaySeconds, days, kRangeQuick);
}

void CCarLicense_AppPage::ShowRangeText(const DirectUICore::UIDate& first, const DirectUICore::UIDate& last) {
  DirectUICore::CControlUI* calendar = Find(L"btnCarTimeCustom");
  if (!calendar) return;
  calendar->SetText(CarFillNumbers("STRING_CALENDAREX_FORMAT",
                                   {first.year, first.month, first.day, last.year, last.month, last.day}));
}

// Makes the highlighted button, the range text and the calendar agree, with the mode saying which
// of them are already right. A quick date keeps its highlight and writes text and calendar, a
// reset does everything, and a range chosen in the calendar only needs its highlight worked out.
void CCarLicense_AppPage::ApplyDateRange(int64_t start, int spanDays, RangeMode mode) {
  const DirectUICore::UIDate first = CarDateOf(start);
  const DirectUICore::UIDate last = CarDateOf(start + spanDays * kCarDaySeconds);
  if (mode != kRangeQuick) {
    Unhighlight();
    const LocalSystemTime now = CarLocal(vexbase::Clock().WallTimeMs() / 1000);
    const int64_t today = CarMidnightOf(DirectUICore::UIDate{now.wYear, now.wMonth, now.wDay});
    const int64_t end = start + spanDays * kCarDaySeconds;
    const wchar_t* chosen = nullptr;
    // The five ranges below end today, so the end must fall between today's midnight and the next
    // one.
    if (today <= end && end < today + kCarDaySeconds) {
      // The order decides when spans coincide: on the 7th, six days fit both "seven days" and
      // "this month", and the former wins; on the 1st, "today" wins over "this month".
      if (spanDays == 0)
        chosen = L"btnCarOne";
      else if (spanDays == 6)
        chosen = L"btnCarSeven";
      else if (spanDays == now.wDayOfWeek)
        chosen = L"btnCarWeek";
      else if (spanDays == now.wDay - 1)
        chosen = L"btnCarMonth";
      else if (spanDays == CarThreeMonthSpan(now))
        chosen = L"btnCarThrMonth";
    } else {
      const int previous = CarPreviousMonthDays(now);
      // On 15 May with 30 days in April the start must lie from 44 to just under 43 days before
      // today's midnight, which is 1 April, and the span must be 29 days.
      if (start >= today - (now.wDay + previous - 1) * kCarDaySeconds &&
          start < today - (now.wDay + previous - 2) * kCarDaySeconds && spanDays == previous - 1)
        chosen = L"btnCarPreMonth";
    }
    Highlight(chosen);
  }
  // The user has just set this range in the calendar, and OnCustomDate has written its text.
  if (mode == kRangeChosen) return;
  ShowRangeText(first, last);
  if (DirectUICore::CCalendarExUI* calendar = RangeCalendar()) calendar->SetDateRange(first, last);
}

DirectUICore::CCalendarExUI* CCarLicense_AppPage::RangeCalendar() const {
  return dynamic_cast<DirectUICore::CCalendarExUI*>(Find(L"btnCarTimeCustom"));
}

DirectUICore::UIDateRange CCarLicense_AppPage::ChosenRange() const {
  const DirectUICore::CCalendarExUI* calendar = RangeCalendar();
  // Without the calendar control the range is a default-constructed one.
  return calendar ? calendar->GetDateRange() : DirectUICore::UIDateRange{};
}

void CCarLicense_AppPage::OnCustomDate(DirectUICore::TNotifyUI&) {
  const DirectUICore::UIDateRange range = ChosenRange();
  ShowRangeText(range.first, range.last);
  const carlicense::CarQueryInputs inputs = QueryInputs();
  // Both days are midnights in seconds, so the division gives the span in days: 518400 / 86400 =
  // 6.
  ApplyDateRange(inputs.firstDay, (inputs.lastDay - inputs.firstDay) / static_cast<int>(kCarDaySeconds),
                 kRangeChosen);
}

// Lets the user pick stores, cameras and parking spaces. The three vectors are read as the present
// choice and rewritten only after a confirmed dialog; on false they are unchanged.
bool CCarLicense_AppPage::ChoosePlatePlaces(std::vector<int32_t>* stores, std::vector<int32_t>* cameras,
                                            std::vector<int32_t>* spaces) {
  HubletMain* main = GetMainPtr();
  if (!main || !m_pOwner) return false;
  // The picker keeps cameras and spaces by id; the page keeps list positions.
  std::vector<SdkCheliuDeviceInfo> cameraList;
  std::vector<SdkCheliuParkingInfo> spaceList;
  main->GetCheliuDevlistData(&cameraList);
  main->GetCheliuPacklistData(nullptr, &spaceList);
  auto spaceId = [](const SdkCheliuParkingInfo& space) {
    // A space is named by its camera's id and its sort number, so sort 3 under camera "A7" becomes
    // "A7#3"; the same text is built again below to find it.
    return vexbase::FieldText(space.cardevice_id) + "#" + std::to_string(space.sort);
  };
  CStoreListDlg dialog;
  dialog.SetMode(CStoreListDlg::kModeCarPark, {});
  // Positions count from 1, so position p is element p - 1; positions outside the current list are
  // skipped.
  for (int32_t p : *cameras)
    if (p >= 1 && p <= static_cast<int>(cameraList.size()))
      dialog.chosenDeviceIds.push_back(vexbase::FieldText(cameraList[p - 1].cardevice_id));
  for (int32_t q : *spaces)
    if (q >= 1 && q <= static_cast<int>(spaceList.size())) dialog.chosenCarPortIds.push_back(spaceId(spaceList[q - 1]));
  dialog.chosenStores.assign(stores->begin(), stores->end());
  if (!dialog.Create(m_pOwner->GetHWND(), LangText("STRING_SELECT_CAR").c_str(), WS_POPUP, 0)) return false;
  dialog.RefreshList();
  dialog.CenterWindow();
  if (dialog.ShowModal() != 1) return false;
  stores->assign(dialog.chosenStores.begin(), dialog.chosenStores.end());
  cameras->clear();
  spaces->clear();
  // Ids are turned back into positions with the same copies of the lists that were read before the
  // dialog opened, so both directions use one numbering.
  for (size_t i = 0; i < cameraList.size(); ++i)
    if (std::count(dialog.chosenDeviceIds.begin(), dialog.chosenDeviceIds.end(),
                   vexbase::FieldText(cameraList[i].cardevice_id)))
      cameras->push_back(static_cast<int32_t>(i + 1));
  for (size_t i = 0; i < spaceList.size(); ++i)
    if (std::count(dialog.chosenCarPortIds.begin(), dialog.chosenCarPortIds.end(), spaceId(spaceList[i])))
      spaces->push_back(static_cast<int32_t>(i + 1));
  return true;
}

void CCarLicense_AppPage::OnBtnCarStores(DirectUICore::TNotifyUI&) {
  // The picker works on copies, so cancelling leaves the page's choice as it was.
  std::vector<int32_t> stores = stores_, cameras = cameras_, spaces = spaces_;
  if (!ChoosePlatePlaces(&stores, &cameras, &spaces)) return;
  stores_ = std::move(stores);
  cameras_ = std::move(cameras);
  spaces_ = std::move(spaces);
  UpdateSelectionLabel();
}

void CCarLicense_AppPage::UpdateSelectionLabel() {
  int stores = static_cast<int>(stores_.size());
  // kPlacesMark is an entry in the store list that is no store, so it is left out of the number
  // shown.
  if (std::find(stores_.begin(), stores_.end(), kPlacesMark) != stores_.end()) --stores;
  const std::wstring text = CarFillNumbers(
      "STRING_CAR_SELECT_FORMAT", {stores, static_cast<int>(cameras_.size()), static_cast<int>(spaces_.size())});
  if (DirectUICore::CControlUI* label = Find(L"lbCarStores")) {
    label->SetText(text);
    label->SetToolTip(text);
  }
}

// The choice is kept in tagId_ and not read from the combo at query time, because FillTagCombo
// empties the combo and selects again by this id.
void CCarLicense_AppPage::OnTagSelected(DirectUICore::TNotifyUI&) { tagId_ = CarComboTag(Find(L"cbCarTag"), 0); }

// Gathers the filter controls into plain values for BuildQuery. Absent controls give the "all"
// choices, 0 for arrivals and 2 for plates.
carlicense::CarQueryInputs CCarLicense_AppPage::QueryInputs() const {
  carlicense::CarQueryInputs inputs;
  const DirectUICore::UIDateRange range = ChosenRange();
  inputs.firstDay = static_cast<int32_t>(CarMidnightOf(range.first));
  inputs.lastDay = static_cast<int32_t>(CarMidnightOf(range.last));
  if (DirectUICore::CControlUI* number = Find(L"edCarNum")) inputs.page = CarNumberOf(number->GetText());
  inputs.arrivalKind = CarComboTag(Find(L"cbCarArrive"), 0);
  inputs.plateKind = CarComboTag(Find(L"cbCarRegco"), 2);
  inputs.tagId = tagId_;
  if (DirectUICore::CControlUI* plate = Find(L"edCarPlate")) inputs.plate = plate->GetText();
  auto* full = dynamic_cast<DirectUICore::COptionUI*>(Find(L"opt_car_full_data"));
  inputs.fullData = full && full->IsSelected();
  return inputs;
}

std::string CCarLicense_AppPage::LaneFilter() const {
  HubletMain* main = GetMainPtr();
  // An empty filter stands for no restriction by camera or space; Query then passes null.
  if (!main || (cameras_.empty() && spaces_.empty())) return {};
  std::vector<SdkCheliuDeviceInfo> cameraList;
  std::vector<SdkCheliuParkingInfo> spaceList;
  main->GetCheliuDevlistData(&cameraList);
  main->GetCheliuPacklistData(nullptr, &spaceList);
  return carlicense::BuildLaneFilter(
      std::vector<int>(cameras_.begin(), cameras_.end()), std::vector<int>(spaces_.begin(), spaces_.end()), cameraList,
      spaceList, [main](const std::string& cameraId) {
        std::vector<SdkCheliuParkingInfo> own;
        // BuildLaneFilter gets what this call returns for the one camera; the list it fills is not
        // used.
        return main->GetCheliuPacklistData(cameraId.c_str(), &own);
      });
}

// Sends the filters as they stand, with the page taken from the page box, so handlers that change
// the page write the box first. Query and filter text are locals and end with this method.
void CCarLicense_AppPage::Query() {
  const SdkCheliuListParam query = carlicense::BuildQuery(QueryInputs());
  const std::string filter = LaneFilter();
  if (HubletMain* main = GetMainPtr()) main->GetCheliuList(&query, filter.empty() ? nullptr : filter.c_str());
  EnableFilters(false);
}

void CCarLicense_AppPage::OnPageCommand(DirectUICore::TNotifyUI& msg) {
  DirectUICore::CControlUI* number = Find(L"edCarNum");
  int page = number ? CarNumberOf(number->GetText()) : 1;
  const std::wstring name = msg.sender ? std::wstring(msg.sender->GetName()) : std::wstring();
  if (name == L"btnCarBegin")
    page = 1;
  else if (name == L"btnCarPre")
    page -= 1;
  else if (name == L"btnCarNext")
    page += 1;
  else if (name == L"btnCarEnd")
    page = totalPages_;
  else if (name == L"edCarNum")
    page = std::min(page, totalPages_);
  else
    page = 1;
  if (number) number->SetText(std::to_wstring(page));
  Query();
}

void CCarLicense_AppPage::EnableFilters(bool on) {
  // Unlocking empties the list, because its rows belong to the previous answer; rows must
  // therefore be added after this call, as OnCarList does.
  if (on && list_) list_->RemoveAll();
  for (const wchar_t* name : kCarQuickDates)
    if (DirectUICore::CControlUI* button = Find(name)) {
      button->SetEnabled(on);
      // The button of the chosen range stays closed to the mouse even when the filters are enabled
      // again.
      if (button == highlighted_) button->SetMouseEnabled(false);
    }
  for (const wchar_t* name : kCarFilterControls)
    if (DirectUICore::CControlUI* control = Find(name)) control->SetEnabled(on);
  // The arrows follow the pages of the list shown, which a reset or a
  // failed chain step leaves without any.
  EnablePagerArrows(on ? totalPages_ : 0, currentPage_);
}

void CCarLicense_AppPage::UpdatePager(int total, int page) {
  if (DirectUICore::CControlUI* number = Find(L"edCarNum")) number->SetText(std::to_wstring(page));
  // A total of 0 is shown as a blank, not as a number.
  if (DirectUICore::CControlUI* label = Find(L"lbCarTotalPage"))
    label->SetText(total == 0 ? std::wstring() : std::to_wstring(total));
  EnablePagerArrows(total, page);
}

void CCarLicense_AppPage::EnablePagerArrows(int total, int page) {
  // On page 3 of 3 the back pair is enabled and the forward pair is not; without pages neither is.
  const bool back = total >= 1 && page != 1;
  const bool forward = total >= 1 && page != total;
  for (const wchar_t* name : {L"btnCarBegin", L"btnCarPre"})
    if (DirectUICore::CControlUI* button = Find(name)) button->SetEnabled(back);
  for (const wchar_t* name : {L"btnCarNext", L"btnCarEnd"})
    if (DirectUICore::CControlUI* button = Find(name)) button->SetEnabled(forward);
}

void CCarLicense_AppPage::ShowTip(const char* key) { ShowNotifyMsg(LangText(key), CarMainWindow()); }

LRESULT CCarLicense_AppPage::OnPageRefresh(WPARAM, LPARAM, bool& handled) {
  handled = true;
  return 0;
}

LRESULT CCarLicense_AppPage::OnParkList(WPARAM wParam, LPARAM, bool& handled) {
  if (!PageVisible()) return 0;
  handled = true;
  if (wParam != 0) {
    // The chain ends at this failure, so the filters have to be unlocked here; no list answer will
    // follow to do it.
    EnableFilters(true);
    ShowTip("STRING_CAR_PARKLIST_FAIL");
    return 0;
  }
  HubletMain* main = GetMainPtr();
  if (!main) return 0;
  std::vector<SdkCheliuDeviceInfo> cameraList;
  std::vector<SdkCheliuParkingInfo> spaceList;
  main->GetCheliuDevlistData(&cameraList);
  main->GetCheliuPacklistData(nullptr, &spaceList);
  // Everything is chosen at first: the mark, then each camera's store once, and the cameras and
  // spaces by position counted from 1.
  stores_.assign(1, kPlacesMark);
  cameras_.clear();
  spaces_.clear();
  for (size_t i = 0; i < cameraList.size(); ++i) {
    cameras_.push_back(static_cast<int32_t>(i + 1));
    // Several cameras can share a store, so a store already in the list is not added again.
    if (std::find(stores_.begin(), stores_.end(), cameraList[i].store_id) == stores_.end())
      stores_.push_back(cameraList[i].store_id);
  }
  for (size_t i = 0; i < spaceList.size(); ++i) spaces_.push_back(static_cast<int32_t>(i + 1));
  UpdateSelectionLabel();
  return 0;
}

LRESULT CCarLicense_AppPage::OnTagList(WPARAM wParam, LPARAM, bool& handled) {
  if (!PageVisible()) return 0;
  handled = true;
  if (wParam != 0) {
    EnableFilters(true);
    ShowTip("STRING_CAR_TAGLIST_FAIL");
    return 0;
  }
  // Must come before the query: if the chosen tag no longer exists, FillTagCombo sets tagId_ to 0,
  // and Query sends that value.
  FillTagCombo();
  Query();
  return 0;
}

void CCarLicense_AppPage::FillTagCombo() {
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(Find(L"cbCarTag"));
  if (!combo) return;
  combo->RemoveAll();
  combo->AddItem(LangKey("STRING_ALL_MD"), 0);
  std::vector<SdkCheliuTagInfo> tags;
  if (HubletMain* main = GetMainPtr()) main->GetCheliuTagListData(&tags);
  int selected = 0;
  for (const SdkCheliuTagInfo& tag : tags) {
    const int at = combo->AddItem(carlicense::RecordText(tag.tag_name), static_cast<uint64_t>(tag.tag_id));
    // The tag is found again by its id, as its position may have changed with the new list; id 0
    // is the "all" entry and needs no search.
    if (tag.tag_id == tagId_ && tagId_ != 0) selected = at;
  }
  for (int i = 0; i < combo->GetCount(); ++i)
    if (DirectUICore::CControlUI* item = combo->GetItemAt(i)) item->SetFixedHeight(30);
  combo->SelectItem(selected, false, false);
  // With "all" selected the stored id must be 0 too, or queries would go on filtering by a tag
  // that the combo no longer shows.
  if (selected == 0) tagId_ = 0;
}

LRESULT CCarLicense_AppPage::OnCarList(WPARAM wParam, LPARAM lParam, bool& handled) {
  // An answer with a nonzero lParam is left unhandled, as this page asks for list 0.
  if (!PageVisible() || lParam != 0) return 0;
  handled = true;
  // Comes before both outcomes: it unlocks the filters and empties the list that ShowCarList then
  // fills.
  EnableFilters(true);
  if (wParam != 0) {
    // The list is gone with the failed answer, and with it every page to
    // step to; the search asks the shown page again.
    totalPages_ = 0;
    DirectUICore::CControlUI* number = Find(L"edCarNum");
    // Keeps the page the user asked for, but at least 1, so the box never shows 0 or less after a
    // failure.
    UpdatePager(0, std::max(1, number ? CarNumberOf(number->GetText()) : 1));
    ShowTip("STRING_CAR_LIST_FAIL");
    return 0;
  }
  ShowCarList();
  return 0;
}

// Fills the list and the pager from the answer held by the business layer. It appends, so the
// caller empties the list first.
void CCarLicense_AppPage::ShowCarList() {
  HubletMain* main = GetMainPtr();
  if (!main) return;
  SdkCheliuListPage paging{};
  std::vector<SdkCheliuRecordInfo> records;
  main->GetCheliuListData(&paging, &records, 0);
  DirectUICore::CControlUI* have = Find(L"vtHaveCar");
  DirectUICore::CControlUI* none = Find(L"htNoneCar");
  // No records swaps the list panel for the "none" panel and ends here, before paging is read.
  if (records.empty()) {
    if (have) have->SetVisible(false);
    if (none) none->SetVisible(true);
    return;
  }
  if (none) none->SetVisible(false);
  if (have) have->SetVisible(true);
  currentPage_ = paging.page == 0 ? 1 : paging.page;
  const int limit = paging.limit == 0 ? 20 : paging.limit;
  // The sum is made in 64 bits, so a count near the int limit can't overflow; 45 records at 20 a
  // page give 64 / 20 = 3 pages. The limit was made nonzero above.
  totalPages_ = static_cast<int>((static_cast<int64_t>(paging.count) + limit - 1) / limit);
  UpdatePager(totalPages_, currentPage_);
  for (size_t i = 0; i < records.size(); ++i) {
    std::vector<SdkCheliuTagInfo> tags;
    // Tags are not part of the record, so they are looked up by its id for each row.
    main->GetCheliuListItem(vexbase::FieldText(records[i].id).c_str(), &tags);
    carlicense::AddCarRow(list_, rowBuilder_, rowLayoutRead_, this, records[i], tags, static_cast<int>(i));
  }
}

// Finds the record behind a clicked row button, whose tag is the index into list 0. It copies the
// record out, because the fetched list ends with this call, and returns false when the index no
// longer fits.
bool CCarLicense_AppPage::RowRecord(const DirectUICore::TNotifyUI& msg, SdkCheliuRecordInfo* out) const {
  HubletMain* main = GetMainPtr();
  if (!main || !msg.sender) return false;
  std::vector<SdkCheliuRecordInfo> records;
  main->GetCheliuListData(nullptr, &records, 0);
  const uint64_t index = msg.sender->GetTag();
  if (index >= records.size()) return false;
  *out = records[index];
  return true;
}

void CCarLicense_AppPage::OnBtnCarArrive(DirectUICore::TNotifyUI& msg) {
  SdkCheliuRecordInfo record{};
  if (RowRecord(msg, &record)) OpenArrivals(record);
}

void CCarLicense_AppPage::OpenArrivals(const SdkCheliuRecordInfo& record) {
  CCarArriveDlg* dialog = CCarArriveDlg::ShowCarArrive(m_pOwner ? m_pOwner->GetHWND() : nullptr);
  // RequestArrivals also runs when the window already exists, so a second plate replaces the first
  // in the same window.
  if (dialog) dialog->RequestArrivals(record);
}

void CCarLicense_AppPage::OnBtnCarTag(DirectUICore::TNotifyUI& msg) {
  SdkCheliuRecordInfo record{};
  if (!RowRecord(msg, &record)) return;
  int changed = 0;
  // The two outcomes are separate: a result of 1 asks for the list again, while a nonzero changed
  // value makes the tag filter reload its entries.
  if (OpenPlateTags(record, &changed) == 1) Query();
  if (changed) FillTagCombo();
}

int CCarLicense_AppPage::OpenPlateTags(const SdkCheliuRecordInfo& record, int* tagsChanged) {
  CFaceTagDlg dialog;
  dialog.SetPlateRecord(record, tagsChanged);
  dialog.SetPlateTags();
  // Returns 2 when the window can't be created, which the caller, testing for 1, takes as no
  // reason to query.
  if (!dialog.Create(CarMainWindow(), LangText("STRING_CAR_TAG_EX").c_str(), WS_POPUP, 0)) return 2;
  dialog.CenterWindow();
  return static_cast<int>(dialog.ShowModal());
}

void CCarLicense_AppPage::OnBtnCarVideo(DirectUICore::TNotifyUI& msg) {
  SdkCheliuRecordInfo record{};
  if (RowRecord(msg, &record)) OpenDetail(record);
}

void CCarLicense_AppPage::OpenDetail(const SdkCheliuRecordInfo& record) {
  // Opening a detail closes the one already open, so the page need not keep track of it.
  CCarDetailDlg::ShowCarDetail(m_pOwner ? m_pOwner->GetHWND() : nullptr, record);
}

void CCarLicense_AppPage::OnBtnCarMerge(DirectUICore::TNotifyUI&) {
  // The merge dialog is not opened here: OnFilter does that when the answer arrives, as it brings
  // the interval the dialog starts with.
  if (HubletMain* main = GetMainPtr()) main->GetCheliuFilter();
}

LRESULT CCarLicense_AppPage::OnFilter(WPARAM wParam, LPARAM lParam, bool& handled) {
  if (!PageVisible()) return 0;
  handled = true;
  if (wParam != 0) {
    ShowTip("STRING_CAR_FILTER_FAIL");
    return 0;
  }
  OpenMerge(static_cast<int>(lParam));
  return 0;
}

void CCarLicense_AppPage::OpenMerge(int interval) {
  // The dialog lives on the stack, so ShowModal has to finish before this method returns and the
  // object ends.
  CCarMergeDlg dialog(interval);
  if (!dialog.Create(CarMainWindow(), LangText("STRING_CAR_MERGE").c_str(), WS_POPUP, 0)) return;
  dialog.CenterWindow();
  dialog.ShowModal();
}

LRESULT CCarLicense_AppPage::OnFiltered(WPARAM wParam, LPARAM, bool& handled) {
  if (!PageVisible()) return 0;
  handled = true;
  // Reports the outcome only; the list on the page is not asked for again.
  ShowTip(wParam != 0 ? "STRING_FILTER_CAR_FAIL" : "STRING_FILTER_CAR_SUC");
  return 0;
}

CCarLicense_AppPage* CreateCarLicensePage(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                          DirectUICore::CPaintManagerUI& paintManager) {
  auto page = std::make_unique<CCarLicense_AppPage>();
  DirectUICore::CDialogBuilder builder;
  auto* root = dynamic_cast<DirectUICore::CContainerUI*>(
      builder.Create(CCarLicense_AppPage::kLayout, page.get(), &paintManager, parent));
  // On failure the unique_ptr deletes the page and the caller gets null.
  if (!root) return nullptr;
  HostPage(*page, root, owner, paintManager);
  // Ownership passes to the caller through the plain pointer.
  return page.release();
}
