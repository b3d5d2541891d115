#include "cash/overlay/cash_overlay_page.h"

#include <apigate/sdk_records.h>
#include <apigate/sdk_result.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/calendar.h>
#include <vexor/directui/label.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/shell/shell.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>

#include "cash/overlay/cash_camera_tags.h"
#include "cash/overlay/cash_over_play_dlg.h"
#include "cash/overlay/cash_pic_ui.h"
#include "cash/overlay/cash_report_ui.h"
#include "ui/controls/cash_scale_ui.h"
#include "cash/overlay/dlg_cash_overlay_info.h"
#include "cash/overlay/dlg_cash_select_dev.h"
#include "cash/overlay/dlg_cash_store.h"
#include "base/stores/device_item.h"
#include "base/stores/org_group.h"
#include "base/stores/org_tree_cache.h"
#include "base/helpers/local_date.h"
#include "base/helpers/local_now.h"
#include "base/notify_boxes.h"
#include "ui/pickers/device_sel_dlg.h"
#include "ui/hosted_page.h"
#include "ui/pickers/store_list_dlg.h"
#include "base/upload_statistics.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

constexpr int kOverlayQueryEvent = 6000026;
constexpr const wchar_t* kCameraTileName = L"CashVideoPic";
constexpr const wchar_t* kOverlayDayControls[] = {L"BtnOverlayToday", L"BtnOverlayYester", L"btnOverlayCustom",
                                                  L"btnCashStore"};
constexpr const wchar_t* kOverlaySelectedDayImage = L"file='Human_Alarm/BTN_SELECTDATE.png'";

// The local midnight of the day that holds t.
int64_t OverlayLocalMidnight(int64_t t) {
  LocalSystemTime local;
  UnixTimeToLocalTime(t, &local);
  local.wHour = local.wMinute = local.wSecond = local.wMilliseconds = 0;
  return static_cast<int64_t>(LocalTimeToUnixTime(local));
}

// The same local time on the calendar day before: a day of 23 or 25 hours
// (a daylight-saving change) still gives the date before.
int64_t OverlayDayBefore(int64_t t) {
  const LocalSystemTime chosen = LocalTimeAt(t);
  LocalSystemTime before = LocalTimeAt(OverlayLocalMidnight(t) - 1);
  before.wHour = chosen.wHour;
  before.wMinute = chosen.wMinute;
  before.wSecond = chosen.wSecond;
  return static_cast<int64_t>(LocalTimeToUnixTime(before));
}

std::wstring OverlayField(const char* text, size_t size) {
  return Utf8ToCString(vexbase::FieldText(text, size).c_str());
}

// `key`'s text with its first two "%d" replaced by the values.
std::wstring OverlayFormatTwo(const char* key, int first, int second) {
  std::wstring text = LangText(key);
  for (int value : {first, second}) {
    const size_t at = text.find(L"%d");
    if (at == std::wstring::npos) break;
    text.replace(at, 2, std::to_wstring(value));
  }
  return text;
}

int OverlayNumberOf(const std::wstring& text) {
  wchar_t* end = nullptr;
  const long value = std::wcstol(text.c_str(), &end, 10);
  if (text.empty() || value < 0 || value > 1000000) return 0;
  return static_cast<int>(value);
}

// A tile or row keeps its camera as store, device id and channel, looked
// up again when used: a reload of the device list frees the entries.
}  // namespace

std::wstring FormatDayComparison(int a, int b) {
  if (b == 0) return L"<c #919191><f 0>\u221e</f></c>";
  if (a == b) return L"<c #919191><f 0>\u2190\u2192</f></c>";
  const double percent = std::abs(double(a) - double(b)) / double(b) * 100.0;
  wchar_t text[96];
  if (b < a)
    std::swprintf(text, 96, L"<c #fd0002><f 0>%.2f%%\u2191</f></c>", percent);
  else
    std::swprintf(text, 96, L"<c #47d946><f 0>%.2f%%\u2193</f></c>", percent);
  return text;
}

UI_BEGIN_EVENT_TABLE(CCashOverlay_AppPage, CBasePage)
UI_ON_NOTIFY(L"click", L"btnOpenCashStore", OnStoreCountClick)
UI_ON_NOTIFY(L"click", L"btnNoneCashStore", OnStoreCountClick)
UI_ON_NOTIFY(L"click", L"btnCloseCashStore", OnStoreCountClick)
UI_ON_NOTIFY(L"click", L"BtnOverlayToday", OnDayButtonClick)
UI_ON_NOTIFY(L"click", L"BtnOverlayYester", OnDayButtonClick)
UI_ON_NOTIFY(L"itemselect", L"btnOverlayCustom", OnDateSelect)
UI_ON_NOTIFY(L"click", L"btnQueryCash", OnQueryClick)
UI_ON_NOTIFY(L"click", L"btnCashStore", OnSelectStoresClick)
UI_ON_NOTIFY(L"click", L"BtnMoreCashVideo", OnMoreVideoClick)
UI_ON_NOTIFY(L"return", L"EditCashQueryNum", OnPageClick)
UI_ON_NOTIFY(L"click", L"BtnCashQueryBegin", OnPageClick)
UI_ON_NOTIFY(L"click", L"BtnCashQueryPre", OnPageClick)
UI_ON_NOTIFY(L"click", L"BtnCashQueryNext", OnPageClick)
UI_ON_NOTIFY(L"click", L"BtnCashQueryEnd", OnPageClick)
UI_ON_NOTIFY(L"click", L"BtnCashInfo", OnReceiptClick)
UI_ON_NOTIFY(L"click", L"BtnCashVideo", OnVideoClick)
UI_ON_MESSAGE(WM_UI_NO_BOUND_DEVICE, OnPosBinding)
UI_ON_MESSAGE(WM_UI_CASH_STORE_STATISTICS, OnStoreStatistics)
UI_ON_MESSAGE(WM_UI_CASH_STATISTICS, OnStatistics)
UI_ON_MESSAGE(WM_UI_CASH_ANALYSIS, OnAnalysis)
UI_ON_MESSAGE(WM_UI_CASH_OVERLAY_INFO, OnTradeVideoAsked)
UI_ON_MESSAGE(WM_UI_CASH_SELECT_DEVICE, OnDeviceChosen)
UI_ON_MESSAGE(WM_UI_POS_QUERY_FAILED, OnOrdersFailed)
UI_ON_MESSAGE(WM_UI_POS_DATA, OnOrdersDone)
UI_END_EVENT_TABLE()

CCashOverlay_AppPage::CCashOverlay_AppPage() = default;
CCashOverlay_AppPage::~CCashOverlay_AppPage() = default;

DirectUICore::CControlUI* CCashOverlay_AppPage::CreateControl(LPCWSTR className) {
  if (className && ::wcscasecmp(className, L"CashReport") == 0) return new CCashReportUI();
  return nullptr;
}

DirectUICore::CControlUI* CCashOverlay_AppPage::Find(const wchar_t* name) const {
  return m_pPaintManager && m_pRoot ? m_pPaintManager->FindSubControlByName(m_pRoot, name) : nullptr;
}

void CCashOverlay_AppPage::SetText(const wchar_t* name, const std::wstring& text) {
  if (DirectUICore::CControlUI* control = Find(name)) control->SetText(text);
}

void CCashOverlay_AppPage::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                                    DirectUICore::CPaintManagerUI* paintManager) {
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  // The chart is a control of this page's own class, built only with the
  // page as builder callback.
  chart_ = m_pPaintManager ? dynamic_cast<CCashReportUI*>(m_pPaintManager->FindSubControlByName(m_pRoot, L"cashReport"))
                           : nullptr;
  list_ = dynamic_cast<DirectUICore::CListUI*>(Find(L"overlayList"));
  ShowChart();
}

bool CCashOverlay_AppPage::Notify(DirectUICore::TNotifyUI& msg) {
  if (msg.type != L"timer" && !(m_pRoot && m_pRoot->IsVisible())) return false;
  if (msg.type == L"dbclick" && msg.sender && msg.sender->GetName() == L"LbOrder") CopyOrderNumber(msg.sender);
  // The camera tiles are built here, not read from a layout.
  if (msg.type == L"click" && msg.sender && msg.sender->GetName() == kCameraTileName) OnCameraPicClick(msg);
  return CBasePage::Notify(msg);
}

// --- day

void CCashOverlay_AppPage::SetQueryDate(int64_t t) {
  const int64_t today0 = OverlayLocalMidnight(ClockNowSeconds());
  const int64_t yesterday0 = OverlayLocalMidnight(today0 - 1);
  if (selectedDay_) {
    selectedDay_->SetBkImage(L"");
    selectedDay_->SetEnabled(true);
    selectedDay_ = nullptr;
  }
  std::wstring day;
  if (t >= today0 && t < OverlayLocalMidnight(today0 + 36 * 3600)) {
    selectedDay_ = Find(L"BtnOverlayToday");
    day = LangText("STRING_TODAY_AE");
  } else if (t >= yesterday0 && t < today0) {
    selectedDay_ = Find(L"BtnOverlayYester");
    day = LangText("STRING_YESTERDAY_AE");
  }
  if (selectedDay_) {
    selectedDay_->SetEnabled(false);
    selectedDay_->SetBkImage(kOverlaySelectedDayImage);
  }
  queryTime_ = t;
  const LocalSystemTime local = LocalTimeAt(t);
  wchar_t date[32];
  std::swprintf(date, 32, L"%4d-%02d-%02d", local.wYear, local.wMonth, local.wDay);
  SetText(L"btnOverlayCustom", date);
  // The date field opens on the day queried, also after Today or Yesterday.
  if (auto* field = dynamic_cast<DirectUICore::CCalendarUI*>(Find(L"btnOverlayCustom")))
    field->SetSelectedDate({local.wYear, local.wMonth, local.wDay});
  if (day.empty()) day = date;
  SetText(L"lbOverlayTimeName", LangFormatText("STRING_FORMAT_CASH_SY", day));
}

int64_t CCashOverlay_AppPage::GetQueryDay(bool currentDay) const {
  return currentDay ? queryTime_ : OverlayDayBefore(queryTime_);
}

void CCashOverlay_AppPage::OnDayButtonClick(DirectUICore::TNotifyUI& msg) {
  int64_t t = ClockNowSeconds();
  if (msg.sender && msg.sender->GetName() == L"BtnOverlayYester") t = OverlayDayBefore(t);
  SetQueryDate(t);
  ResetPaging(0, 1);
  RequestStatistics(true);
  QueryOrders();
}

void CCashOverlay_AppPage::OnDateSelect(DirectUICore::TNotifyUI& msg) {
  const auto* field = dynamic_cast<DirectUICore::CCalendarUI*>(msg.sender);
  if (!field) return;
  const DirectUICore::UIDate day = field->GetSelectedDate();
  LocalSystemTime chosen{};
  chosen.wYear = static_cast<uint16_t>(day.year);
  chosen.wMonth = static_cast<uint16_t>(day.month);
  chosen.wDay = static_cast<uint16_t>(day.day);
  SetQueryDate(static_cast<int64_t>(LocalTimeToUnixTime(chosen)));
  ResetPaging(0, 1);
  RequestStatistics(true);
  QueryOrders();
}

void CCashOverlay_AppPage::OnShow() {
  SetQueryDate(OverlayDayBefore(ClockNowSeconds()));
  if (HubletMain* main = GetMainPtr()) main->StatisticsCashStores();
  ResetPaging(0, 1);
  selectedStores_.clear();
  secondStores_.clear();
  ShowStoreSelection();
  RequestStatistics(true);
  QueryOrders();
}

// --- stores

std::string CCashOverlay_AppPage::StoreIdsText() const {
  std::string text;
  for (int32_t id : selectedStores_) {
    if (!text.empty()) text += ',';
    text += std::to_string(id);
  }
  return text;
}

void CCashOverlay_AppPage::SetSelectedStores(std::vector<int32_t> ids) {
  selectedStores_ = std::move(ids);
  ShowStoreSelection();
}

void CCashOverlay_AppPage::ShowStoreSelection() {
  SetText(L"lbCashStore", selectedStores_.empty()
                              ? LangText("STRING_NONE_SELECT_STORE_SY")
                              : LangFormat("STRING_HUMAN_SEL_STORE_AE", static_cast<int>(selectedStores_.size())));
}

void CCashOverlay_AppPage::OnSelectStoresClick(DirectUICore::TNotifyUI&) {
  CStoreListDlg picker;
  if (!picker.Create(m_pOwner ? m_pOwner->GetHWND() : nullptr, L"", WS_POPUP, 0)) return;
  picker.SetSelection(std::vector<int>(selectedStores_.begin(), selectedStores_.end()),
                      std::vector<int>(secondStores_.begin(), secondStores_.end()));
  picker.CenterWindow();
  if (picker.ShowModal() != 1) return;
  secondStores_.assign(picker.chosenGroups.begin(), picker.chosenGroups.end());
  SetSelectedStores(std::vector<int32_t>(picker.chosenStores.begin(), picker.chosenStores.end()));
  ResetPaging(0, 1);
  RequestStatistics(true);
  QueryOrders();
}

void CCashOverlay_AppPage::OnMoreVideoClick(DirectUICore::TNotifyUI&) {
  CDeviceSelDlg picker;
  for (const SdkCashAnalysisStoreRow& row : summary_.stores) picker.storeIds.push_back(row.nStoreId);
  if (!picker.Create(m_pOwner ? m_pOwner->GetHWND() : nullptr, L"", WS_POPUP, 0)) return;
  picker.CenterWindow();
  if (picker.ShowModal() == 1) PlayDeviceDay(picker.ChosenDevice());
}

void CCashOverlay_AppPage::OnStoreCountClick(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender ? msg.sender->GetName() : std::wstring();
  const int listNumber = name == L"btnOpenCashStore" ? 0 : name == L"btnNoneCashStore" ? 1 : 2;
  std::vector<int32_t> ids;
  if (HubletMain* main = GetMainPtr()) main->GetCashStoreList(listNumber, &ids);
  OpenStoreList(listNumber, ids);
}

LRESULT CCashOverlay_AppPage::OnStoreStatistics(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (wParam == 0) ShowStoreCounts();
  return 0;
}

void CCashOverlay_AppPage::ShowStoreCounts() {
  SdkCashStatisticsInfo counts{};
  if (HubletMain* main = GetMainPtr()) main->GetCashStatistics(&counts);
  const struct {
    const wchar_t* label;
    const wchar_t* button;
    int count;
  } rows[] = {{L"lbOpenCashStore", L"btnOpenCashStore", counts.nBoundStores},
              {L"lbNoneCashStore", L"btnNoneCashStore", counts.nBoundStoresWithoutTrades},
              {L"lbCloseCashStore", L"btnCloseCashStore", counts.nUnboundStores}};
  for (const auto& row : rows) {
    SetText(row.label, LangFormat("STRING_CASH_HTML_STORE_SY", row.count));
    if (DirectUICore::CControlUI* button = Find(row.button)) button->SetEnabled(row.count > 0);
  }
}

// --- statistics chain

void CCashOverlay_AppPage::EnableDayControls(bool on) {
  for (const wchar_t* name : kOverlayDayControls) {
    DirectUICore::CControlUI* control = Find(name);
    if (control && control != selectedDay_) control->SetEnabled(on);
  }
}

void CCashOverlay_AppPage::ShowChart() {
  if (!chart_) return;
  chart_->SetHourValues(summary_.periodCounts);
  chart_->Invalidate();
}

void CCashOverlay_AppPage::ShowError() {
  ShowNotifyMsg(LangText("STRING_CASH_OVERLAY_ERR_SY"), m_pOwner ? m_pOwner->GetHWND() : nullptr, 0, 0);
}

void CCashOverlay_AppPage::RequestStatistics(bool currentDay) {
  tradeId_.clear();
  const int64_t start = GetQueryDay(currentDay);
  HubletMain* main = GetMainPtr();
  if (!currentDay) {
    if (main) main->StatisticsCashOverlay(StoreIdsText().c_str(), 0, static_cast<int>(start), 0);
    return;
  }
  dayStats_ = SdkCashStatisticsInfo{};
  SetText(L"LbOverlayNum", L"");
  SetText(L"LbOverlayPresent", L"");
  summary_ = CashAnalysisSummary{};
  summary_.dayStart = static_cast<int32_t>(start);
  ShowChart();
  ShowTopStores();
  EnableDayControls(false);
  if (main) main->StatisticsCashOverlay(StoreIdsText().c_str(), 2, static_cast<int>(start), 0);
}

void CCashOverlay_AppPage::RequestAnalysis() {
  if (HubletMain* main = GetMainPtr())
    main->AnalysisCashOverlay(StoreIdsText().c_str(), 0, static_cast<int>(GetQueryDay(true)), 0);
}

LRESULT CCashOverlay_AppPage::OnStatistics(WPARAM wParam, LPARAM lParam, bool& handled) {
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  if (!result || result->nExtra == 1) return 0;
  handled = true;
  const auto* answer = reinterpret_cast<const SdkCashStatisticsInfo*>(lParam);
  if (result->nCode != 0 || !answer) {
    EnableDayControls(true);
    ShowError();
    return 0;
  }
  if (result->nExtra == 2) {
    dayStats_ = *answer;
    SetText(L"LbOverlayNum", LangFormat("STRING_CASH_HTML_NUM_SY", dayStats_.nTradeTotal));
    RequestStatistics(false);
  } else if (result->nExtra == 0) {
    SetText(L"LbOverlayPresent", FormatDayComparison(dayStats_.nTradeTotal, answer->nTradeTotal));
    RequestAnalysis();
  }
  return 0;
}

// The counts in the head are the service's: they are held to the limits
// of a day's periods and stores, so a wrong head cannot make the page read
// or allocate without bound.
// wParam is the answer's code (hublet tells the code, not the result
// record); lParam the analysis block.
LRESULT CCashOverlay_AppPage::OnAnalysis(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* head = reinterpret_cast<const SdkCashAnalysisInfo*>(lParam);
  EnableDayControls(true);
  if (wParam != 0 || !head) {
    ShowError();
    return 0;
  }
  const int periods = std::clamp(head->nSlotCount, 0, kMaxPeriods);
  const int stores = std::clamp(head->nStoreCount, 0, kMaxStores);
  const auto* counts = reinterpret_cast<const int32_t*>(head + 1);
  const auto* rows = reinterpret_cast<const SdkCashAnalysisStoreRow*>(counts + head->nSlotCount);
  summary_ = CashAnalysisSummary{};
  summary_.dayStart = head->nStartTime;
  summary_.dayCount = head->nDayCount;
  summary_.periodCounts.assign(counts, counts + periods);
  summary_.stores.assign(rows, rows + stores);
  ShowChart();
  ShowTopStores();
  return 0;
}

void CCashOverlay_AppPage::ShowTopStore(int storeId, int count, const wchar_t* nameLabel, const wchar_t* countLabel) {
  if (storeId == 0 || count == 0) return;
  std::wstring name;
  if (CGroup* store = OrgTreeCache::GetInstance()->FindStore(storeId)) name = store->name;
  if (DirectUICore::CControlUI* label = Find(nameLabel)) {
    label->SetText(name);
    label->SetToolTip(name);
  }
  SetText(countLabel, std::to_wstring(count));
}

void CCashOverlay_AppPage::ShowTopStores() {
  DirectUICore::CControlUI* tip = Find(L"NoneTipCashVt");
  DirectUICore::CControlUI* most = Find(L"MaxCashVt");
  DirectUICore::CControlUI* fewest = Find(L"MinCashVt");
  DirectUICore::CControlUI* more = Find(L"BtnMoreCashVideo");
  const int m = static_cast<int>(summary_.stores.size());
  if (m >= 1 && dayStats_.nTradeTotal != 0 && dayStats_.nStoresWithTrades != 0) {
    if (m > 2 && more) more->SetEnabled(true);
    const int c = summary_.stores[0].nTradeCount, s1 = summary_.stores[0].nStoreId;
    int i = 1;
    while (i < m && summary_.stores[size_t(i)].nTradeCount > 0) ++i;
    const bool hasFewest = c >= 1 && i >= 2;
    const int d = hasFewest ? summary_.stores[size_t(i - 1)].nTradeCount : 0;
    const int s2 = hasFewest ? summary_.stores[size_t(i - 1)].nStoreId : 0;
    if (tip) tip->SetVisible(false);
    if (most) most->SetVisible(true);
    if (fewest) fewest->SetVisible(hasFewest);
    if (c != 0) {
      std::string ids = std::to_string(s1);
      if (hasFewest) ids += "," + std::to_string(s2);
      if (HubletDevice* devices = GetDevicePtr()) devices->GetStoresPosBind(ids.c_str(), 1);
      if (most) most->SetTag(static_cast<uint64_t>(s1));
      if (fewest) fewest->SetTag(static_cast<uint64_t>(s2));
      ShowTopStore(s1, c, L"lbMaxCashName", L"lbMaxCashNum");
      ShowTopStore(s2, d, L"lbMinCashName", L"lbMinCashNum");
      return;
    }
  }
  if (tip) tip->SetVisible(true);
  if (most) most->SetVisible(false);
  if (fewest) fewest->SetVisible(false);
  if (more) more->SetEnabled(false);
}

// --- order list

int CCashOverlay_AppPage::PageEditNumber() const {
  DirectUICore::CControlUI* edit = Find(L"EditCashQueryNum");
  return edit ? OverlayNumberOf(edit->GetText()) : 0;
}

void CCashOverlay_AppPage::QueryOrders() {
  const LocalSystemTime day = LocalTimeAt(queryTime_);
  orderQuery_ = SdkTradeListParam{};
  orderQuery_.nKey = static_cast<int32_t>(VexHandleValue(m_pOwner ? m_pOwner->GetHWND() : nullptr));
  orderQuery_.nMode = 3;
  orderQuery_.nPage = std::max(1, PageEditNumber());
  orderQuery_.nCount = kPageSize;
  vexbase::CopyToField(LocalDayTimeText(day, 0, 0, 0), orderQuery_.achStartTime, sizeof(orderQuery_.achStartTime));
  vexbase::CopyToField(LocalDayTimeText(day, 23, 59, 59), orderQuery_.achEndTime, sizeof(orderQuery_.achEndTime));
  const std::string stores = StoreIdsText();
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetTradeList(&orderQuery_, stores.empty() ? nullptr : stores.c_str());
}

void CCashOverlay_AppPage::UpdatePageButtons(int totalPages, int page) {
  const bool all = page > 1 && page < totalPages;
  const bool none = totalPages <= 0;
  for (const wchar_t* name : {L"BtnCashQueryBegin", L"BtnCashQueryPre"})
    if (DirectUICore::CControlUI* button = Find(name)) button->SetEnabled(!none && (all || page != 1));
  for (const wchar_t* name : {L"BtnCashQueryNext", L"BtnCashQueryEnd"})
    if (DirectUICore::CControlUI* button = Find(name)) button->SetEnabled(!none && (all || page != totalPages));
}

void CCashOverlay_AppPage::ResetPaging(int totalPages, int page) {
  SetText(L"LbCashQueryCount", L"");
  SetText(L"EditCashQueryNum", std::to_wstring(page));
  SetText(L"LbCashQueryTotalPage", totalPages == 0 ? std::wstring() : std::to_wstring(totalPages));
  UpdatePageButtons(totalPages, page);
  if (list_) list_->RemoveAll();
}

void CCashOverlay_AppPage::OnPageClick(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender ? msg.sender->GetName() : std::wstring();
  int page = std::max(1, PageEditNumber());
  DirectUICore::CControlUI* totalLabel = Find(L"LbCashQueryTotalPage");
  const int total = totalLabel ? OverlayNumberOf(totalLabel->GetText()) : 0;
  if (name == L"BtnCashQueryEnd") {
    ResetPaging(total, total);
    QueryOrders();
    return;
  }
  if (name == L"BtnCashQueryBegin") page = 1;
  if (name == L"BtnCashQueryPre") page -= 1;
  if (name == L"BtnCashQueryNext") page += 1;
  if (page > total) page = total;
  ResetPaging(total, page);
  QueryOrders();
}

void CCashOverlay_AppPage::OnQueryClick(DirectUICore::TNotifyUI&) {
  ReportStatisticsEvent(kOverlayQueryEvent);
  ResetPaging(0, 1);
  RequestStatistics(true);
  QueryOrders();
}

LRESULT CCashOverlay_AppPage::OnOrdersFailed(WPARAM wParam, LPARAM, bool& handled) {
  if (wParam == 3) handled = true;
  return 0;
}

LRESULT CCashOverlay_AppPage::OnOrdersDone(WPARAM wParam, LPARAM lParam, bool& handled) {
  if (wParam != 3) return 0;
  handled = true;
  OnTradeListDone(reinterpret_cast<const SdkTradePageInfo*>(lParam));
  return 0;
}

void CCashOverlay_AppPage::OnTradeListDone(const SdkTradePageInfo* paging) {
  std::vector<TradeInfo> trades;
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetWindowTrades(m_pOwner ? m_pOwner->GetHWND() : nullptr, &trades);
  for (const TradeInfo& trade : trades) AddOrderRow(trade);
  if (!paging) return;
  UpdatePageButtons(paging->nPages, paging->nCurrentPage);
  SetText(L"LbCashQueryCount", OverlayFormatTwo("STRING_EXAM_PAGE_SHOW_AEP", paging->nTotalCount, paging->nPageSize));
  SetText(L"EditCashQueryNum", std::to_wstring(paging->nCurrentPage));
  SetText(L"LbCashQueryTotalPage", std::to_wstring(paging->nPages));
}

void CCashOverlay_AppPage::AddOrderRow(const TradeInfo& trade) {
  if (!list_ || !m_pPaintManager) return;
  DirectUICore::CControlUI* row = rowLayoutRead_ ? rowBuilder_.Create(this, m_pPaintManager)
                                                 : rowBuilder_.Create(kRowLayout, this, m_pPaintManager);
  if (!row) return;
  rowLayoutRead_ = true;
  list_->Add(row);  // its controls are found by name once the row is in the list
  auto in = [&](const wchar_t* name) { return m_pPaintManager->FindSubControlByName(row, name); };
  std::wstring store = OverlayField(trade.achStoreName, sizeof(trade.achStoreName));
  if (store.empty()) {
    SdkStoreInfo record{};
    HubletMain* main = GetMainPtr();
    if (main && main->GetStoreInfo(trade.nStoreId, &record) == 1)
      store = OverlayField(record.achStoreName, sizeof(record.achStoreName));
  }
  const std::wstring alias = OverlayField(trade.achAlias, sizeof(trade.achAlias));
  const std::pair<const wchar_t*, std::wstring> texts[] = {
      {L"LbStoreName", store},
      {L"LbDeviceName", alias},
      {L"LbOrder", OverlayField(trade.achTradeNo, sizeof(trade.achTradeNo))},
      {L"LbOverlayTime", OverlayField(trade.achTradeTime, sizeof(trade.achTradeTime))}};
  for (const auto& [name, text] : texts)
    if (DirectUICore::CControlUI* label = in(name)) label->SetText(text);
  if (DirectUICore::CControlUI* label = in(L"LbStoreName")) label->SetToolTip(store);
  if (DirectUICore::CControlUI* label = in(L"LbDeviceName")) label->SetToolTip(alias);
  if (DirectUICore::CControlUI* label = in(L"LbOrder")) label->SetToolTip(LangText("STRING_COPY_TIP_CLICK"));
  wchar_t amount[64];
  std::swprintf(amount, 64, L"%.2f", trade.dTotalPayment);
  if (DirectUICore::CControlUI* label = in(L"LbOrderAmount")) label->SetText(amount);
  for (const wchar_t* name : {L"BtnCashInfo", L"BtnCashVideo"}) {
    DirectUICore::CControlUI* button = in(name);
    if (!button) continue;
    button->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(trade.nStoreId)));
    button->SetUserData(OverlayField(trade.achTradeId, sizeof(trade.achTradeId)));
  }
}

// At most 255 bytes go to the clipboard, cut at a character boundary.
void CCashOverlay_AppPage::CopyOrderNumber(DirectUICore::CControlUI* label) {
  const std::wstring text = label->GetText();
  if (text.empty()) return;
  char bytes[256] = {};
  CStringToAnsi(text, bytes, sizeof(bytes));
  vexshell::SetClipboardText(bytes);
}

// --- receipt and video of an order

void CCashOverlay_AppPage::OnReceiptClick(DirectUICore::TNotifyUI& msg) { OnOrderClick(msg.sender, 2); }
void CCashOverlay_AppPage::OnVideoClick(DirectUICore::TNotifyUI& msg) { OnOrderClick(msg.sender, 3); }

void CCashOverlay_AppPage::OnOrderClick(DirectUICore::CControlUI* button, int purpose) {
  if (!button) return;
  char id[32] = {};
  CStringToUtf8(button->GetUserData(), id, sizeof(id));
  tradeId_ = id;
  const std::string store = std::to_string(static_cast<int32_t>(button->GetTag()));
  if (HubletDevice* devices = GetDevicePtr()) devices->GetStoresPosBind(store.c_str(), purpose);
}

// The trade is looked up among the page's own list first (the player
// module's look-up goes by trade number), then by the module.
bool CCashOverlay_AppPage::FindKeptTrade(TradeInfo* out) const {
  if (tradeId_.empty()) return false;
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return false;
  std::vector<TradeInfo> trades;
  player->GetWindowTrades(m_pOwner ? m_pOwner->GetHWND() : nullptr, &trades);
  for (const TradeInfo& trade : trades) {
    if (vexbase::FieldText(trade.achTradeId, sizeof(trade.achTradeId)) == tradeId_) {
      *out = trade;
      return true;
    }
  }
  return false;
}

LRESULT CCashOverlay_AppPage::OnPosBinding(WPARAM wParam, LPARAM, bool& handled) {
  if (wParam < 1 || wParam > 3) return 0;
  handled = true;
  if (wParam == 1) {
    const std::pair<const wchar_t*, const wchar_t*> sections[] = {{L"MaxCashVt", L"MaxCashPicHt"},
                                                                  {L"MinCashVt", L"MinCashPicHt"}};
    for (const auto& [section, row] : sections) {
      DirectUICore::CControlUI* box = Find(section);
      if (box && box->IsVisible()) FillStorePictures(static_cast<int>(box->GetTag()), row);
    }
    return 0;
  }
  if (wParam == 3) {
    OpenTradeVideo();
    return 0;
  }
  auto trade = std::make_unique<TradeInfo>();
  if (FindKeptTrade(trade.get())) OpenReceipt(*trade);
  return 0;
}

void CCashOverlay_AppPage::FillStorePictures(int storeId, const wchar_t* rowName) {
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(Find(rowName));
  if (!row) return;
  row->RemoveAll();
  std::vector<std::pair<int, int>> cameras;
  if (HubletDevice* devices = GetDevicePtr()) devices->GetPosMachineIds(storeId, &cameras, 0);
  for (const auto& [deviceId, channelId] : cameras) {
    CDeviceItem* device = OrgTreeCache::GetInstance()->FindStoreDevice(storeId, deviceId, channelId);
    if (!device) continue;
    auto* tile = new DirectUICore::CVerticalLayoutUI();
    tile->SetFixedWidth(100);
    tile->SetFixedHeight(90);
    auto* picture = new CCashPicUI();
    picture->SetName(kCameraTileName);
    std::string key;
    CStringToAnsiString(device->serial, key);
    if (key.size() > 127) key.resize(127);
    picture->SetPicture(key);
    SetCashCameraTags(picture, device->storeId, device->deviceId, device->channelId);
    auto* name = new DirectUICore::CLabelUI();
    name->SetFixedHeight(32);
    name->SetText(device->name);
    name->SetToolTip(device->name);
    name->SetAttribute(L"endellipsis", L"true");
    tile->Add(picture);
    tile->Add(name);
    row->Add(tile);
  }
}

void CCashOverlay_AppPage::OnCameraPicClick(DirectUICore::TNotifyUI& msg) { PlayDeviceDay(CashCameraOfTags(msg.sender)); }

LRESULT CCashOverlay_AppPage::OnTradeVideoAsked(WPARAM, LPARAM, bool& handled) {
  handled = true;
  OpenTradeVideo();
  return 0;
}

void CCashOverlay_AppPage::OpenTradeVideo() {
  auto trade = std::make_unique<TradeInfo>();
  if (!FindKeptTrade(trade.get())) return;
  const int posDevice = std::atoi(vexbase::FieldText(trade->achDeviceAutoId, sizeof(trade->achDeviceAutoId)).c_str());
  std::vector<std::pair<int, int>> cameras;
  if (HubletDevice* devices = GetDevicePtr()) devices->GetPosMachineIds(trade->nStoreId, &cameras, posDevice);
  if (cameras.empty()) {
    ShowNotifyMsg(LangText("STRING_NO_BIND_DEV_MRP"), m_pOwner ? m_pOwner->GetHWND() : nullptr, 0, 0);
  } else if (cameras.size() == 1) {
    CDeviceItem* device =
        OrgTreeCache::GetInstance()->FindStoreDevice(trade->nStoreId, cameras[0].first, cameras[0].second);
    if (device) PlayTradeOnDevice(*trade, *device);
  } else {
    OpenDeviceChoice(*trade);
  }
}

// The choice comes as store (wParam) and device id and channel (lParam:
// device id in the high and channel in the low 32 bits); the camera is
// looked up again here.
LRESULT CCashOverlay_AppPage::OnDeviceChosen(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto bits = static_cast<uint64_t>(lParam);
  CDeviceItem* device = OrgTreeCache::GetInstance()->FindStoreDevice(
      static_cast<int32_t>(wParam), static_cast<int32_t>(bits >> 32), static_cast<int32_t>(bits & 0xffffffffu));
  auto trade = std::make_unique<TradeInfo>();
  if (device && FindKeptTrade(trade.get())) PlayTradeOnDevice(*trade, *device);
  return 0;
}

void CCashOverlay_AppPage::PlayTradeOnDevice(const TradeInfo& trade, const CDeviceItem& device) {
  const uint32_t tradeTime = CashTradeSeconds(trade);
  if (tradeTime == 0) return;
  SdkTradeListParam query{};
  query.nStoreId = device.storeId;
  query.nMode = 2;
  query.nPage = 1;
  query.nCount = 20;
  query.anCallerValues[0] = device.deviceId;
  query.anCallerValues[1] = device.channelId;
  query.anCallerValues[2] = static_cast<int32_t>(tradeTime) - 1;
  OpenPlayback(query, &trade);
}

void CCashOverlay_AppPage::PlayDeviceDay(const CDeviceItem* device) {
  if (!device) return;
  SdkTradeListParam query{};
  query.nStoreId = device->storeId;
  query.nMode = 2;
  query.nPage = 1;
  query.nCount = 20;
  query.anCallerValues[0] = device->deviceId;
  query.anCallerValues[1] = device->channelId;
  query.anCallerValues[2] = static_cast<int32_t>(OverlayLocalMidnight(queryTime_));
  for (const SdkCashAnalysisStoreRow& row : summary_.stores) {
    if (row.nStoreId != device->storeId) continue;
    query.nCallerValue = row.nTradeCount;
    break;
  }
  OpenPlayback(query, nullptr);
}

// --- the windows the page opens

void CCashOverlay_AppPage::OpenStoreList(int listNumber, const std::vector<int32_t>& ids) {
  CDlgCashStore dialog;
  if (!dialog.Create(m_pOwner ? m_pOwner->GetHWND() : nullptr, L"", WS_POPUP, 0)) return;
  dialog.SetStores(listNumber, ids);
  dialog.CenterWindow();
  dialog.ShowModal();
}
void CCashOverlay_AppPage::OpenReceipt(const TradeInfo& trade) {
  OpenCashOverlayInfoDlg(m_pOwner ? m_pOwner->GetHWND() : nullptr, trade);
}
void CCashOverlay_AppPage::OpenDeviceChoice(const TradeInfo& trade) {
  OpenCashSelectDevDlg(m_pOwner ? m_pOwner->GetHWND() : nullptr, trade);
}
void CCashOverlay_AppPage::OpenPlayback(const SdkTradeListParam& query, const TradeInfo* trade) {
  HWND owner = m_pOwner ? m_pOwner->GetHWND() : nullptr;
  if (trade) {
    OpenCashOverPlayDlg(owner, query, *trade);
  } else {
    OpenCashOverPlayDlg(owner, query);
  }
}

CCashOverlay_AppPage* CreateCashOverlayPage(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                            DirectUICore::CPaintManagerUI& paintManager) {
  return BuildHostedPage<CCashOverlay_AppPage>(parent, owner, paintManager).release();
}

