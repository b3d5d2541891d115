// The cash-overlay page object: creation, the day and the stores chosen,
// and the windows the page opens. The statistics chain with the chart and
// the top stores is in cash_overlay_statistics.cpp, the order list in
// cash_overlay_orders.cpp, an order's receipt and video and the camera
// tiles in cash_overlay_videos.cpp.
#include "cash/overlay/cash_overlay_page.h"
#include "ui/calendar_day.h"

#include <hublet/hublet.h>
#include <vexor/directui/calendar.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <cwchar>

#include "base/helpers/local_date.h"
#include "base/helpers/local_now.h"
#include "base/upload_statistics.h"
#include "base/wm_ui_ids.h"
#include "cash/overlay/cash_over_play_dlg.h"
#include "cash/overlay/cash_overlay_parts.h"
#include "cash/overlay/cash_report_ui.h"
#include "cash/overlay/dlg_cash_overlay_info.h"
#include "cash/overlay/dlg_cash_select_dev.h"
#include "cash/overlay/dlg_cash_store.h"
#include "ui/hosted_page.h"
#include "ui/lang_text.h"
#include "ui/pickers/device_sel_dlg.h"
#include "ui/pickers/store_list_dlg.h"

namespace {

constexpr int kOverlayQueryEvent = 6000026;
constexpr const wchar_t* kOverlaySelectedDayImage = L"file='Human_Alarm/BTN_SELECTDATE.png'";

// The same local time on the calendar day before: a day of 23 or 25 hours
// (a daylight-saving change) still gives the date before.
int64_t OverlayDayBefore(int64_t t) {
  const LocalSystemTime chosen = LocalTimeAt(t);
  // One second before the day's midnight is 23:59:59 of the day before, whatever that day's
  // length. For 15 March 14:30 this gives 14 March 23:59:59, and the clock fields copied below
  // turn it into 14 March 14:30.
  LocalSystemTime before = LocalTimeAt(cash_overlay_parts::LocalMidnight(t) - 1);
  before.wHour = chosen.wHour;
  before.wMinute = chosen.wMinute;
  before.wSecond = chosen.wSecond;
  return static_cast<int64_t>(LocalTimeToUnixTime(before));
}

}  // namespace

// Several controls share a handler, which tells them apart by the sender's name, so renaming one
// in the layout means changing both the table and the handler. Double clicks on an order number
// and clicks on camera tiles are not listed; Notify picks them out before it passes the message to
// this table.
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

// Called by the layout builder for class names it asks the page about. The comparison ignores
// case, and null is returned for every name but the chart's.
DirectUICore::CControlUI* CCashOverlay_AppPage::CreateControl(LPCWSTR className) {
  if (className && ::wcscasecmp(className, L"CashReport") == 0) return new CCashReportUI();
  return nullptr;
}

// Gives null before InitPage has set the root and the paint manager, and when the page has no
// control of that name, so callers test the result.
DirectUICore::CControlUI* CCashOverlay_AppPage::Find(const wchar_t* name) const {
  return m_pPaintManager && m_pRoot ? m_pPaintManager->FindSubControlByName(m_pRoot, name) : nullptr;
}

void CCashOverlay_AppPage::SetText(const wchar_t* name, const std::wstring& text) {
  if (DirectUICore::CControlUI* control = Find(name)) control->SetText(text);
}

void CCashOverlay_AppPage::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                                    DirectUICore::CPaintManagerUI* paintManager) {
  // These three are set first because Find, used further down, needs the root and the paint
  // manager.
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  // The chart is a control of this page's own class, built only with the
  // page as builder callback.
  chart_ = m_pPaintManager ? dynamic_cast<CCashReportUI*>(m_pPaintManager->FindSubControlByName(m_pRoot, L"cashReport"))
                           : nullptr;
  // A missing or differently typed control leaves null here. ResetPaging and AddOrderRow test for
  // it, as ShowChart does for the chart.
  list_ = dynamic_cast<DirectUICore::CListUI*>(Find(L"overlayList"));
  ShowChart();
}

bool CCashOverlay_AppPage::Notify(DirectUICore::TNotifyUI& msg) {
  // A hidden page ignores everything but timers, so that clicks meant for another page in the same
  // window do not reach these handlers.
  if (msg.type != L"timer" && !(m_pRoot && m_pRoot->IsVisible())) return false;
  // The copy does not end the message's way: it still goes on to the event table.
  if (msg.type == L"dbclick" && msg.sender && msg.sender->GetName() == L"LbOrder") CopyOrderNumber(msg.sender);
  // The camera tiles are built here, not read from a layout.
  if (msg.type == L"click" && msg.sender && msg.sender->GetName() == cash_overlay_parts::kCameraTileName) OnCameraPicClick(msg);
  return CBasePage::Notify(msg);
}

// --- day

void CCashOverlay_AppPage::SetQueryDate(int64_t t) {
  const int64_t today0 = cash_overlay_parts::LocalMidnight(ClockNowSeconds());
  // One second before today's midnight lies in yesterday, and its own midnight is yesterday's
  // start, also when yesterday had 23 or 25 hours.
  const int64_t yesterday0 = cash_overlay_parts::LocalMidnight(today0 - 1);
  // The button of the day shown before is released first. Without this it would stay disabled and
  // highlighted after a change to another day.
  if (selectedDay_) {
    selectedDay_->SetBkImage(L"");
    selectedDay_->SetEnabled(true);
    selectedDay_ = nullptr;
  }
  std::wstring day;
  // 36 hours after midnight is always some time tomorrow, whether today has 23, 24 or 25 hours, so
  // its midnight is the exact end of today. Adding 24 hours would still be today, at 23:00, on a
  // day of 25 hours.
  if (t >= today0 && t < cash_overlay_parts::LocalMidnight(today0 + 36 * 3600)) {
    selectedDay_ = Find(L"BtnOverlayToday");
    day = LangText("STRING_TODAY_AE");
  } else if (t >= yesterday0 && t < today0) {
    selectedDay_ = Find(L"BtnOverlayYester");
    day = LangText("STRING_YESTERDAY_AE");
  }
  // The chosen day's button is disabled so that it cannot be clicked again. EnableDayControls
  // compares against selectedDay_ and leaves it disabled when a request chain ends. Any day other
  // than today and yesterday has no button and leaves this null.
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
  // A day that is neither today nor yesterday is named by its date in the caption.
  if (day.empty()) day = date;
  SetText(L"lbOverlayTimeName", LangFormatText("STRING_FORMAT_CASH_SY", day));
}

// The result keeps the time of day of queryTime_ and is not cut to midnight. RequestStatistics
// uses both days, RequestAnalysis only the chosen one.
int64_t CCashOverlay_AppPage::GetQueryDay(bool currentDay) const {
  return currentDay ? queryTime_ : OverlayDayBefore(queryTime_);
}

void CCashOverlay_AppPage::OnDayButtonClick(DirectUICore::TNotifyUI& msg) {
  int64_t t = ClockNowSeconds();
  if (msg.sender && msg.sender->GetName() == L"BtnOverlayYester") t = OverlayDayBefore(t);
  // The order matters: the date first, because both requests read queryTime_; then the paging,
  // because QueryOrders reads its page from the edit that ResetPaging writes. The statistics chain
  // and the order query then run independently of each other.
  SetQueryDate(t);
  ResetPaging(0, 1);
  RequestStatistics(true);
  QueryOrders();
}

void CCashOverlay_AppPage::OnDateSelect(DirectUICore::TNotifyUI& msg) {
  const auto* field = dynamic_cast<DirectUICore::CCalendarUI*>(msg.sender);
  if (!field) return;
  // The date picked becomes queryTime_, from which both requests take their day. A sender that is
  // not a calendar has already been ignored above.
  SetQueryDate(static_cast<int64_t>(LocalTimeToUnixTime(CalendarDay(field->GetSelectedDate()))));
  ResetPaging(0, 1);
  RequestStatistics(true);
  QueryOrders();
}

void CCashOverlay_AppPage::OnShow() {
  // The page opens on yesterday, not today.
  SetQueryDate(OverlayDayBefore(ClockNowSeconds()));
  // Asks for fresh store counts; OnStoreStatistics writes them when the answer comes.
  if (HubletMain* main = GetMainPtr()) main->StatisticsCashStores();
  ResetPaging(0, 1);
  // Every showing starts with no store selected. Both lists are emptied before the requests below,
  // since those build their store list from selectedStores_.
  selectedStores_.clear();
  secondStores_.clear();
  ShowStoreSelection();
  RequestStatistics(true);
  QueryOrders();
}

// The day's label, the stores chosen, the store counts, the day's trades
// and the paging line are written again; a page never shown has none.
void CCashOverlay_AppPage::ShowInNewLanguage() {
  if (queryTime_ == 0) return;
  SetQueryDate(queryTime_);
  ShowStoreSelection();
  ShowStoreCounts();
  DirectUICore::CControlUI* trades = Find(L"LbOverlayNum");
  // The count is written only over an existing one. An empty label means the day's answer has not
  // come yet, and a 0 would look like a result.
  if (trades && !trades->GetText().empty()) SetText(L"LbOverlayNum", LangFormat("STRING_CASH_HTML_NUM_SY", dayStats_.nTradeTotal));
  // The page size is 0 after ResetPaging and until an order answer is stored, so there is no count
  // line to translate then.
  if (shownPaging_.nPageSize != 0) ShowPagingCount();
}

// --- stores

std::string CCashOverlay_AppPage::StoreIdsText() const {
  // The result is empty when nothing is selected. QueryOrders turns that into a null pointer,
  // while the statistics requests pass the empty string on.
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
  // The picker opens with the stores and groups of the last choice marked. Closing it without a
  // result of 1 changes nothing and starts no request.
  picker.SetSelection(std::vector<int>(selectedStores_.begin(), selectedStores_.end()),
                      std::vector<int>(secondStores_.begin(), secondStores_.end()));
  picker.CenterWindow();
  if (picker.ShowModal() != 1) return;
  // The groups are kept only to mark them again next time; the requests use the stores alone.
  secondStores_.assign(picker.chosenGroups.begin(), picker.chosenGroups.end());
  SetSelectedStores(std::vector<int32_t>(picker.chosenStores.begin(), picker.chosenStores.end()));
  ResetPaging(0, 1);
  RequestStatistics(true);
  QueryOrders();
}

void CCashOverlay_AppPage::OnMoreVideoClick(DirectUICore::TNotifyUI&) {
  CDeviceSelDlg picker;
  // The stores offered are those of the last analysis answer, not the stores selected, so the list
  // is empty while a statistics chain is still running.
  for (const SdkCashAnalysisStoreRow& row : summary_.stores) picker.storeIds.push_back(row.nStoreId);
  if (!picker.Create(m_pOwner ? m_pOwner->GetHWND() : nullptr, L"", WS_POPUP, 0)) return;
  picker.CenterWindow();
  // PlayDeviceDay gets the chosen device while the picker still exists.
  if (picker.ShowModal() == 1) PlayDeviceDay(picker.ChosenDevice());
}

void CCashOverlay_AppPage::OnStoreCountClick(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender ? msg.sender->GetName() : std::wstring();
  // The number picks the list in hublet and is also handed to the dialog: 0 for the open button, 1
  // for the none button, 2 for any other sender. When hublet is not there the dialog opens with an
  // empty list.
  const int listNumber = name == L"btnOpenCashStore" ? 0 : name == L"btnNoneCashStore" ? 1 : 2;
  std::vector<int32_t> ids;
  if (HubletMain* main = GetMainPtr()) main->GetCashStoreList(listNumber, &ids);
  OpenStoreList(listNumber, ids);
}

void CCashOverlay_AppPage::OnQueryClick(DirectUICore::TNotifyUI&) {
  ReportStatisticsEvent(kOverlayQueryEvent);
  // Repeats both requests for the day and stores already chosen, from page 1 again.
  ResetPaging(0, 1);
  RequestStatistics(true);
  QueryOrders();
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
  // With a trade, playback opens on that order; a null trade opens it from the query alone.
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

