// The loss-prevention page's frame: its message map, the tabs and views,
// the date range and store choice of each tab, and the placeholder fields.
// The tabs' own work is in cash_protect_analysis.cpp, cash_protect_except.cpp
// and cash_protect_house.cpp, the trades' actions in
// cash_protect_trade_actions.cpp.
#include "cash/protect/cash_protect_page.h"

#include <apigate/sdk_result.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/button.h>
#include <vexor/directui/calendar_ex.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/edit.h>
#include <vexor/directui/label.h>
#include <vexor/directui/paint_manager.h>

#include <algorithm>
#include <cwchar>
#include <ctime>

#include "cash/overlay/cash_pic_ui.h"
#include "cash/protect/cash_protect_fields.h"
#include "cash/protect/cash_protect_sized_views.h"
#include "cash/protect/cash_protect_types_dlg.h"
#include "cash/protect/cashp_ring_map_ui.h"
#include "cash/protect/cashp_store_report_ui.h"
#include "base/stores/org_group.h"
#include "base/stores/org_tree_cache.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/hosted_page.h"
#include "ui/lang_text.h"
#include "ui/pickers/store_list_dlg.h"
#include "video/snapshots/event_dlg.h"
#include "video/snapshots/event_host_launch.h"

namespace {

// The calendars that SetDateRange keeps in step; the names must match the itemselect bindings
// below.
const wchar_t* const kCashProtectDates[] = {L"btnCashaDate", L"btnCasheDate", L"btnCashhDate"};
const wchar_t* const kCashProtectStores[] = {L"btnCashaStores", L"btnCasheStores", L"btnCashhStores"};
const wchar_t* const kCashProtectViews[] = {L"CashpAnalyPage", L"CashpStoreRankPage", L"CashpExceptPage",
                                            L"CashpHousePage", L"CashEventPage"};

}  // namespace

// Looks through the exception fields, then the house fields, and returns the language key of the
// hint, not its text. Null means the field has no hint, and the focus and blur handlers then leave
// it alone.
const char* CashProtectPlaceholderOf(const std::wstring& name) {
  for (const CashProtectField& field : kCashProtectFields)
    if (name == field.name) return field.placeholder;
  for (const CashProtectField& field : kCashProtectHouseFields)
    if (name == field.name) return field.placeholder;
  return nullptr;
}

// Copies unit by unit, which keeps surrogate pairs intact because wchar_t is 16 bits wide on
// Windows.
std::u16string CashProtectU16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

// In the order of the page's bindings.
UI_BEGIN_EVENT_TABLE(CCashProtect_AppPage, CBasePage)
UI_ON_NOTIFY(L"click", L"BtnCashpExceptPage", OnTab)
UI_ON_NOTIFY(L"click", L"BtnCashpIntellectPage", OnTab)
UI_ON_NOTIFY(L"click", L"BtnCashpHousePage", OnTab)
UI_ON_NOTIFY(L"click", L"BtnCashpSetPage", OnTab)
UI_ON_NOTIFY(L"timer", L"BtnCashpExceptPage", OnTimer)
UI_ON_NOTIFY(L"timer", L"TtCashe", OnTimer)
UI_ON_NOTIFY(L"itemselect", L"btnCashaDate", OnDateSelect)
UI_ON_NOTIFY(L"click", L"btnCashaStores", OnStores)
UI_ON_NOTIFY(L"click", L"btnCashaQuery", OnAnalysisQuery)
UI_ON_NOTIFY(L"click", L"btnCashaDLAllNum", OnAnalysisNumber)
UI_ON_NOTIFY(L"click", L"btnCashaDLExceptNum", OnAnalysisNumber)
UI_ON_NOTIFY(L"click", L"btnCashaDLSimpleNum", OnAnalysisNumber)
UI_ON_NOTIFY(L"click", L"btnCashaDLSimpleAINum", OnAnalysisNumber)
UI_ON_NOTIFY(L"click", L"btnCashaDLAINum", OnAnalysisNumber)
UI_ON_NOTIFY(L"click", L"btnCashpESLook", OnPendingReceipt)
UI_ON_NOTIFY(L"click", L"btnCashaESMore", OnAnalysisNumber)
UI_ON_NOTIFY(L"click", L"opCashaSESort", OnRankSort)
UI_ON_NOTIFY(L"click", L"btnCashpTypeInfo", OnRankRow)
UI_ON_NOTIFY(L"click", L"btnCashaASMore", OnStoreRankMore)
UI_ON_NOTIFY(L"click", L"btnCashpAnalyseBack", OnStoreRankBack)
UI_ON_NOTIFY(L"click", L"btnCashpSRStore", OnRankRow)
UI_ON_NOTIFY(L"return", L"edCashpasNum", OnStoreRankPager)
UI_ON_NOTIFY(L"click", L"btnCashpasBegin", OnStoreRankPager)
UI_ON_NOTIFY(L"click", L"btnCashpasPre", OnStoreRankPager)
UI_ON_NOTIFY(L"click", L"btnCashpasNext", OnStoreRankPager)
UI_ON_NOTIFY(L"click", L"btnCashpasEnd", OnStoreRankPager)
UI_ON_NOTIFY(L"itemselect", L"btnCasheDate", OnDateSelect)
UI_ON_NOTIFY(L"click", L"btnCasheStores", OnStores)
UI_ON_NOTIFY(L"setfocus", L"etCashePos", OnFieldFocus)
UI_ON_NOTIFY(L"killfocus", L"etCashePos", OnFieldBlur)
UI_ON_NOTIFY(L"textchanged", L"etCashePos", OnConsumed)
UI_ON_NOTIFY(L"setfocus", L"etCasheCard", OnFieldFocus)
UI_ON_NOTIFY(L"killfocus", L"etCasheCard", OnFieldBlur)
UI_ON_NOTIFY(L"textchanged", L"etCasheCard", OnConsumed)
UI_ON_NOTIFY(L"setfocus", L"etProductName", OnFieldFocus)
UI_ON_NOTIFY(L"killfocus", L"etProductName", OnFieldBlur)
UI_ON_NOTIFY(L"textchanged", L"etProductName", OnConsumed)
UI_ON_NOTIFY(L"click", L"btnCasheSortTime", OnExceptSort)
UI_ON_NOTIFY(L"click", L"btnCasheSortNum", OnExceptSort)
UI_ON_NOTIFY(L"click", L"BtnCasheStateType", OnExceptKinds)
UI_ON_NOTIFY(L"click", L"btnCasheQuery", OnExceptPager)
UI_ON_NOTIFY(L"click", L"btnCasheBegin", OnExceptPager)
UI_ON_NOTIFY(L"click", L"btnCashePre", OnExceptPager)
UI_ON_NOTIFY(L"click", L"btnCasheNext", OnExceptPager)
UI_ON_NOTIFY(L"click", L"btnCasheEnd", OnExceptPager)
UI_ON_NOTIFY(L"return", L"edCasheNum", OnExceptPager)
UI_ON_NOTIFY(L"click", L"btnCasheVideoOk", OnTileVideo)
UI_ON_NOTIFY(L"click", L"BtnCasheInfo", OnTileReceipt)
UI_ON_NOTIFY(L"click", L"BtnCasheMark", OnExceptMark)
UI_ON_NOTIFY(L"itemselect", L"btnCashhDate", OnDateSelect)
UI_ON_NOTIFY(L"setfocus", L"etCashhPos", OnFieldFocus)
UI_ON_NOTIFY(L"killfocus", L"etCashhPos", OnFieldBlur)
UI_ON_NOTIFY(L"textchanged", L"etCashhPos", OnConsumed)
UI_ON_NOTIFY(L"setfocus", L"etCashhCard", OnFieldFocus)
UI_ON_NOTIFY(L"killfocus", L"etCashhCard", OnFieldBlur)
UI_ON_NOTIFY(L"textchanged", L"etCashhCard", OnConsumed)
UI_ON_NOTIFY(L"click", L"btnCashhStores", OnStores)
UI_ON_NOTIFY(L"click", L"BtnCashhAll", OnHouseState)
UI_ON_NOTIFY(L"click", L"BtnCashhNoraml", OnHouseState)
UI_ON_NOTIFY(L"click", L"BtnCashhExcept", OnHouseState)
UI_ON_NOTIFY(L"click", L"BtnCashhStateType", OnHouseKinds)
UI_ON_NOTIFY(L"click", L"btnCashhQuery", OnHousePager)
UI_ON_NOTIFY(L"click", L"btnCashhBegin", OnHousePager)
UI_ON_NOTIFY(L"click", L"btnCashhPre", OnHousePager)
UI_ON_NOTIFY(L"click", L"btnCashhNext", OnHousePager)
UI_ON_NOTIFY(L"click", L"btnCashhEnd", OnHousePager)
UI_ON_NOTIFY(L"return", L"edCashhNum", OnHousePager)
UI_ON_NOTIFY(L"click", L"btnCashHInfo", OnHouseReceipt)
UI_ON_NOTIFY(L"click", L"btnCashHVideo", OnHouseVideo)
UI_ON_NOTIFY(L"click", L"btnCashHDownload", OnHouseVideo)
UI_ON_NOTIFY(L"click", L"BtnOldCardId", OnHouseReceipt)
UI_ON_NOTIFY(L"click", L"btnCashhChoose", OnHouseChooser)
UI_ON_NOTIFY(L"killfocus", L"vtCashhChoose", OnHouseChooserBlur)
UI_ON_NOTIFY(L"click", L"BtnCashChoose0", OnHouseColumn)
UI_ON_NOTIFY(L"click", L"BtnCashChoose1", OnHouseColumn)
UI_ON_NOTIFY(L"click", L"BtnCashChoose2", OnHouseColumn)
UI_ON_NOTIFY(L"click", L"BtnCashChoose3", OnHouseColumn)
UI_ON_NOTIFY(L"click", L"BtnCashChoose4", OnHouseColumn)
UI_ON_NOTIFY(L"click", L"BtnCashChoose5", OnHouseColumn)
UI_ON_NOTIFY(L"click", L"BtnCashChoose6", OnHouseColumn)
UI_ON_NOTIFY(L"click", L"BtnCashChoose7", OnHouseColumn)
UI_ON_NOTIFY(L"click", L"BtnCashChoose8", OnHouseColumn)
UI_ON_MESSAGE(WM_UI_CASH_EXCEPT_LIST, OnExceptList)
UI_ON_MESSAGE(WM_UI_CASH_HOUSE_LIST, OnHouseList)
UI_ON_MESSAGE(WM_UI_CASH_INFO, OnTradeInfo)
UI_ON_MESSAGE(WM_UI_CASH_MARKED, OnMarked)
UI_ON_MESSAGE(WM_UI_NO_BOUND_DEVICE, OnBoundDevices)
UI_ON_MESSAGE(WM_UI_DEVICE_TOKEN, OnDeviceToken)
UI_ON_MESSAGE(WM_UI_CASH_DEVICE_SELECTED, OnDeviceSelected)
UI_ON_MESSAGE(WM_UI_EVENT_CREATED, OnEventCreated)
UI_ON_MESSAGE(WM_UI_WIDGET_STORE_LIST, OnWidgetStores)
UI_ON_MESSAGE(WM_UI_CASH_OVERVIEW, OnOverview)
UI_ON_MESSAGE(WM_UI_CASH_RANK_STORE, OnStoreRank)
UI_ON_MESSAGE(WM_UI_CASH_STORE_ANALYSIS, OnStoreAnalysis)
UI_END_EVENT_TABLE()

CCashProtect_AppPage::CCashProtect_AppPage()
    : tileBuilder_(std::make_unique<DirectUICore::CDialogBuilder>()),
      houseRowBuilder_(std::make_unique<DirectUICore::CDialogBuilder>()),
      pendingRowBuilder_(std::make_unique<DirectUICore::CDialogBuilder>()),
      rankRowBuilder_(std::make_unique<DirectUICore::CDialogBuilder>()),
      storeRankRowBuilder_(std::make_unique<DirectUICore::CDialogBuilder>()) {
  // Gives range_ a usable value from the start; OnShow works it out again each time the page is
  // shown.
  range_ = cash_protect::DefaultRange(static_cast<int64_t>(std::time(nullptr)));
  launchHost_ = LaunchEventHost;
}

CCashProtect_AppPage::~CCashProtect_AppPage() = default;

// Null before InitPage has stored the paint manager as well as for a name the layout lacks, so
// callers test the result.
DirectUICore::CControlUI* CCashProtect_AppPage::Find(const wchar_t* name) const {
  return m_pPaintManager ? m_pPaintManager->FindControl(name) : nullptr;
}

// An answer with kSdkCodeUnknownServiceCode is not counted as a failure, so the user sees the
// plain empty-list tip for it, as for code 0. Any other non-zero code is a failure.
bool CCashProtect_AppPage::ListAnswerFailed(WPARAM code) {
  return code != 0 && code != static_cast<WPARAM>(kSdkCodeUnknownServiceCode);
}

void CCashProtect_AppPage::ShowEmptyListTip(const wchar_t* tipName, const wchar_t* emptyKey, WPARAM code) {
  // The keys themselves are set, so the tip follows a change of language.
  if (DirectUICore::CControlUI* tip = Find(tipName)) tip->SetText(ListAnswerFailed(code) ? L"STRING_ERR_RSP" : emptyKey);
}

// Also false before InitPage, when there is no root yet.
bool CCashProtect_AppPage::RootShown() const { return m_pRoot && m_pRoot->IsVisible(); }

// Supplies the page's own control classes by the class name given, and null for a name that is not
// one of them. InitPage and OnTimer later find controls by name and cast them to some of these
// types; a control of another type is skipped or passed on as null.
DirectUICore::CControlUI* CCashProtect_AppPage::CreateControl(LPCWSTR className) {
  const std::wstring name = className ? className : L"";
  if (name == L"CashProtectPic") return new CCashProtectPicUI();
  if (name == L"CashpRingMap") return new CCashpRingMapUI();
  if (name == L"CashpStoreReport") return new CCashpStoreReportUI();
  if (name == L"EventDlg") return new CEventDlg();
  if (name == L"CashpTiles") return new CCashpTilesUI();
  if (name == L"CashpHouseView") return new CCashpHouseViewUI();
  return nullptr;
}

void CCashProtect_AppPage::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                                    DirectUICore::CPaintManagerUI* paintManager) {
  // The three pointers come first because Find, used throughout the rest of this method, depends
  // on the paint manager.
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  HubletLogin* login = GetLoginPtr();
  // Without a login object or role 101 the settings tab stays hidden. OnOpenCommand relies on this
  // visibility to refuse the same users.
  if (DirectUICore::CControlUI* settings = Find(L"BtnCashpSetPage"))
    settings->SetVisible(login && login->HasRole101());
  // Starting values for OnShow, which enables the button of currentTab_ and hides shownView_
  // before it switches to the analysis tab.
  currentTab_ = L"BtnCashpIntellectPage";
  shownView_ = L"CashEventPage";
  if (auto* status = dynamic_cast<DirectUICore::CComboUI*>(Find(L"cbCasheStatus"))) {
    status->AddItem(LangKey("STRING_STATUS_PENDING"), 1);
    status->AddItem(LangKey("STRING_STATUS_SOLVED"), 2);
    status->AddItem(LangKey("STRING_STATUS_ALL"), 0);
    // Selects by index, not by value: index 0 is the pending item, whose value is 1. The item for
    // all states has value 0 and stands last.
    status->SelectItem(0, false, false);
  }
  // The number in the control's name becomes its tag. The event table binds these boxes one by one
  // by name, so a further box needs a binding there too.
  for (int box = 0; box < cash_protect::kCashCheckOptions; ++box)
    if (DirectUICore::CControlUI* chooser = Find((L"BtnCashChoose" + std::to_wstring(box)).c_str()))
      chooser->SetTag(static_cast<uint64_t>(box));
  ApplyHouseHeader();
  for (const wchar_t* field : {L"etCashePos", L"etCasheCard", L"etProductName", L"etCashhPos", L"etCashhCard"})
    if (auto* edit = dynamic_cast<DirectUICore::CEditUI*>(Find(field))) edit->SetRefusedChars(kRefusedFieldChars);
  // Only a shown page follows its size.
  if (auto* tiles = dynamic_cast<CCashpTilesUI*>(Find(L"TtCashe")))
    tiles->SetSizeFollowing([this] { return m_pRoot && m_pRoot->IsVisible(); });
  if (auto* house = dynamic_cast<CCashpHouseViewUI*>(Find(L"CashpHousePage")))
    house->SetOnResize([this] {
      if (m_pRoot && m_pRoot->IsVisible()) HideHouseChooser();
    });
}

// Puts the page back to the analysis tab with no stores chosen and the default dates. Nothing is
// queried here: the store list is requested last, and its answer in OnWidgetStores fills the store
// choice and starts the analysis.
void CCashProtect_AppPage::OnShow() {
  selectedStore_ = 0;
  // The open tab is the one whose button is disabled, so the old button has to be enabled before
  // currentTab_ is overwritten.
  if (DirectUICore::CControlUI* current = Find(currentTab_)) current->SetEnabled(true);
  currentTab_ = L"BtnCashpIntellectPage";
  if (DirectUICore::CControlUI* analysis = Find(currentTab_)) analysis->SetEnabled(false);
  if (DirectUICore::CControlUI* view = Find(shownView_)) view->SetVisible(false);
  shownView_ = L"CashpAnalyPage";
  if (DirectUICore::CControlUI* view = Find(shownView_)) view->SetVisible(true);
  chosenStores_.clear();
  chosenGroups_.clear();
  // Until the answer arrives these lists stay empty, and OnStores shows a message instead of the
  // picker.
  widgetStores_.clear();
  widgetGroups_.clear();
  SetDateRange(cash_protect::DefaultRange(static_cast<int64_t>(std::time(nullptr))));
  if (HubletMain* main = GetMainPtr()) main->GetWidgetStoreList(kApplicationId);
}

// Handles what the event table cannot bind to a fixed control name and passes the rest on to the
// base class. The order matters: a hidden page drops its events before any of the later tests.
bool CCashProtect_AppPage::Notify(DirectUICore::TNotifyUI& msg) {
  // Timers pass even while the page is hidden, because OnTimer is where the settings timer is
  // stopped and the popup is closed.
  if (!RootShown() && msg.type != L"timer") return false;
  // The pointer reaches a tile over its parts as much as over its margin
  // (a pointer moved fast lands straight on its middle): any crossing in a
  // tile or the popup looks at the tile under the pointer now.
  if ((msg.type == L"mouseenter" || msg.type == L"mouseleave") && InExceptTile(msg.sender) &&
      !FollowHoveredTile(msg.mouse))
    return false;
  // These cells are recognised by name here, as the event table has no binding for double clicks.
  if (msg.type == L"dbclick" && msg.sender &&
      (msg.sender->GetName() == L"LbCashId" || msg.sender->GetName() == L"LbCardId")) {
    CopyCellText(msg.sender);
    return true;
  }
  if (msg.type == L"CashpRingSelect" || msg.type == L"CashpReportSelect") {
    OnChartSelect(msg);
    return true;
  }
  return CBasePage::Notify(msg);
}

// Every change of the range goes through here, so range_ and the three calendars agree. The text
// is built with the date format of the current language, and a calendar missing from the layout is
// skipped.
void CCashProtect_AppPage::SetDateRange(const cash_protect::DateRange& range) {
  range_ = range;
  const std::wstring text =
      vexbase::Utf8ToWide(cash_protect::RangeText(range, vexbase::WideToUtf8(LangText("STRING_CALENDAREX_FORMAT"))));
  for (const wchar_t* name : kCashProtectDates) {
    auto* date = dynamic_cast<DirectUICore::CCalendarExUI*>(Find(name));
    if (!date) continue;
    date->SetText(text);
    date->SetDateRange({range.first.year, range.first.month, range.first.day},
                       {range.last.year, range.last.month, range.last.day});
  }
}

// The hints, the store buttons and the count choice keep their keys; the
// range, the kinds chosen and the tiles' lines are made again.
void CCashProtect_AppPage::ShowInNewLanguage() {
  // Setting the unchanged range again rebuilds the calendars' text in the new language's format.
  SetDateRange(range_);
  for (const wchar_t* name : {L"BtnCasheStateType", L"BtnCashhStateType"}) {
    DirectUICore::CControlUI* button = Find(name);
    // The chosen kinds are read back from the button's tag, so the selection survives the change.
    // A button with empty text is left as it is.
    if (button && !button->GetText().empty()) ShowKindMask(button, static_cast<uint32_t>(button->GetTag()));
  }
  ShowExceptTilesInNewLanguage();
}

// A range chosen in one calendar: the three always show the same range.
void CCashProtect_AppPage::OnDateSelect(DirectUICore::TNotifyUI& msg) {
  // The message carries a pointer to the calendar's range; the dates are copied out at once and
  // the pointer is not kept.
  const auto* chosen = reinterpret_cast<const DirectUICore::UIDateRange*>(msg.wParam);
  if (!chosen) return;
  SetDateRange({{chosen->first.year, chosen->first.month, chosen->first.day},
                {chosen->last.year, chosen->last.month, chosen->last.day}});
}

// Switches the buttons and hides the old view but does not show the new one, so that the settings
// tab can delay it. The two pointers are stored as they are, not copied, so pass string literals
// or other text that outlives the page.
void CCashProtect_AppPage::SelectTab(const wchar_t* button, const wchar_t* view) {
  if (DirectUICore::CControlUI* previous = Find(currentTab_)) previous->SetEnabled(true);
  if (DirectUICore::CControlUI* next = Find(button)) next->SetEnabled(false);
  currentTab_ = button;
  if (DirectUICore::CControlUI* shown = Find(shownView_)) shown->SetVisible(false);
  shownView_ = view;
}

void CCashProtect_AppPage::OnTab(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender->GetName();
  // OnOpenCommand calls this directly, without a real click, so the disabled button alone would
  // not stop a repeat.
  if (name == currentTab_) return;
  // Leaving the settings tab within its half second cancels the waiting launch. If the user
  // presses settings and then another tab 200 ms later, the page number is cleared and the timer
  // stopped before it fires.
  if (name != L"BtnCashpSetPage") {
    pendingWebPage_ = 0;
    if (DirectUICore::CControlUI* timerOwner = Find(L"BtnCashpExceptPage"))
      m_pPaintManager->KillTimer(timerOwner, kSettingsTimer);
  }
  if (name == L"BtnCashpIntellectPage") {
    SelectTab(L"BtnCashpIntellectPage", L"CashpAnalyPage");
    if (DirectUICore::CControlUI* shown = Find(shownView_)) shown->SetVisible(true);
    EnterAnalysis();
    return;
  } else if (name == L"BtnCashpExceptPage") {
    SelectTab(L"BtnCashpExceptPage", L"CashpExceptPage");
    ResetExceptFilters();
    QueryExceptList();
  } else if (name == L"BtnCashpHousePage") {
    ShowHouseTab();
    return;
  } else {
    SelectTab(L"BtnCashpSetPage", L"CashEventPage");
    pendingWebPage_ = 6;
    // The timer hangs on the exception tab's button because that is the name the event table binds
    // to OnTimer. The view stays hidden until it fires, 500 ms later.
    if (DirectUICore::CControlUI* timerOwner = Find(L"BtnCashpExceptPage"))
      m_pPaintManager->SetTimer(timerOwner, kSettingsTimer, 500);
    return;
  }
  // Only the exception tab arrives here; the other branches return on their own.
  if (DirectUICore::CControlUI* shown = Find(shownView_)) shown->SetVisible(true);
}

// Serves two timers, told apart by their id in wParam. The popup timer closes the tile popup once
// the pointer has left it; the settings timer finishes the switch that OnTab began.
void CCashProtect_AppPage::OnTimer(DirectUICore::TNotifyUI& msg) {
  if (msg.wParam == kPopupTimer) {
    if (popup_ && popup_->IsVisible()) {
      const RECT rc = popup_->GetPos();
      const POINT pt = msg.mouse;
      // The right and bottom edges count as outside: for a popup from 100 to 300, x = 299 keeps it
      // open and x = 300 closes it. The timer is left running here, so the test is made again at
      // the next tick.
      if (pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom) return;
    }
    HideExceptPopup();
    return;
  }
  if (msg.wParam != kSettingsTimer) return;
  // Stopped before the launch so that one press of the settings tab launches once.
  m_pPaintManager->KillTimer(msg.sender, kSettingsTimer);
  if (DirectUICore::CControlUI* shown = Find(shownView_)) shown->SetVisible(true);
  // A page number of 0 means the launch was cancelled or already done. The number is cleared
  // afterwards for the same reason.
  if (pendingWebPage_ != 0 && launchHost_) launchHost_(pendingWebPage_, dynamic_cast<CEventDlg*>(Find(L"CashPWeb")));
  pendingWebPage_ = 0;
}

// Takes the answer to the request made in OnShow. A non-zero code is reported and leaves the lists
// as they were, which after OnShow means empty.
LRESULT CCashProtect_AppPage::OnWidgetStores(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (wParam != 0) {
    ShowNotifyMsg(LangText("STRING_WIDGET_STORE_FAIL"), m_pOwner ? m_pOwner->GetHWND() : nullptr);
    return 0;
  }
  widgetGroups_.clear();
  widgetStores_.clear();
  if (HubletMain* main = GetMainPtr()) main->GetStoreIdLists(&widgetGroups_, &widgetStores_);
  chosenGroups_ = cash_protect::DefaultChosenGroups(widgetGroups_);
  // The choice starts with every store of the widget, so the first analysis covers them all.
  chosenStores_ = widgetStores_;
  UpdateAllStoresButtons();
  // The user may have changed tabs while the request was running; the analysis then waits until
  // OnTab enters it. The names are compared as text, since currentTab_ is a plain character
  // pointer.
  if (std::wcscmp(currentTab_, L"BtnCashpIntellectPage") == 0) EnterAnalysis();
  return 0;
}

// Used both when the tab is opened and when the store list arrives. The selected store and the
// sort option are reset before the query, and the sort picture is set along with the option's
// state so that the two match.
void CCashProtect_AppPage::EnterAnalysis() {
  selectedStore_ = 0;
  UpdateStoresButton(L"btnCashaStores");
  if (auto* sort = dynamic_cast<DirectUICore::COptionUI*>(Find(L"opCashaSESort"))) {
    sort->Selected(false, false);
    sort->SetBkImage(L"file='Cash_Protect/sort_big_little.png'");
  }
  QueryAnalysis();
}

void CCashProtect_AppPage::UpdateAllStoresButtons() {
  for (const wchar_t* name : kCashProtectStores) UpdateStoresButton(name);
}

// Shows the "all stores" text in the hint colour or the chosen names joined by commas in the
// normal one. Whether all are chosen is decided from the four counts alone, not by comparing ids.
void CCashProtect_AppPage::UpdateStoresButton(const wchar_t* name) {
  auto* button = dynamic_cast<DirectUICore::CLabelUI*>(Find(name));
  if (!button) return;
  if (cash_protect::StoresButtonShowsAll(chosenStores_.size(), chosenGroups_.size(), widgetStores_.size(),
                                         widgetGroups_.size())) {
    button->SetText(LangKey("STRING_ALL_STORES_AE"));
    button->SetTextColor(kCashProtectHint);
    return;
  }
  std::wstring names;
  for (int id : chosenStores_) {
    CGroup* store = OrgTreeCache::GetInstance()->FindStore(id);
    // An id the tree cache does not know is left out: of three chosen stores with the second
    // unknown, the first and third are shown.
    if (!store) continue;
    if (!names.empty()) names += L",";
    names += store->name;
  }
  // If no name was found, the button keeps its previous text and colour.
  if (names.empty()) return;
  button->SetText(names);
  button->SetToolTip(names);
  button->SetTextColor(kCashProtectInk);
}

void CCashProtect_AppPage::OnStores(DirectUICore::TNotifyUI& msg) {
  HWND owner = m_pOwner ? m_pOwner->GetHWND() : nullptr;
  // Covers an account without stores as well as a list that has not arrived or has failed.
  if (widgetStores_.empty()) {
    ShowNotifyMsg(LangText("STRING_WIDGET_STORE_NONE"), owner);
    return;
  }
  // Groups and stores go to the picker as one list, groups first.
  std::vector<int> candidates = widgetGroups_;
  candidates.insert(candidates.end(), widgetStores_.begin(), widgetStores_.end());
  // The picker's tree is filled by SetSelection, which needs its window.
  CStoreListDlg picker(L"DLG_STORES_LIST.xml");
  if (picker.Create(owner, L"", WS_POPUP, 0)) {
    picker.SetMode(CStoreListDlg::kModePreset, candidates);
    picker.SetSelection(chosenStores_, chosenGroups_);
    picker.CenterWindow();
    // Only result 1 takes the choice over; with any other result both lists keep their earlier
    // content.
    if (picker.ShowModal() == 1) {
      chosenStores_ = picker.chosenStores;
      chosenGroups_ = picker.chosenGroups;
      // A new choice on the exception tab also drops selectedStore_. Accepting one on the other
      // two tabs leaves it unchanged here.
      if (msg.sender->GetName() == L"btnCasheStores") selectedStore_ = 0;
    }
  }
  // Runs after a cancelled picker as well, where it just writes the unchanged choice again. Only
  // the pressed button is updated, although the choice is shared by the three tabs.
  UpdateStoresButton(msg.sender->GetName().c_str());
}

// Empties the field when it holds its hint and switches to the normal text colour. The hint is
// recognised by comparing with the text in the current language, so input the user typed earlier
// stays when the field is entered again.
void CCashProtect_AppPage::OnFieldFocus(DirectUICore::TNotifyUI& msg) {
  auto* edit = dynamic_cast<DirectUICore::CLabelUI*>(msg.sender);
  const char* placeholder = CashProtectPlaceholderOf(msg.sender->GetName());
  if (!edit || !placeholder) return;
  if (!cash_protect::FieldTextIsSent(CashProtectU16(edit->GetText()), CashProtectU16(LangText(placeholder))) &&
      !edit->GetText().empty()) {
    edit->SetText(L"");
    edit->SetTextColor(kCashProtectInk);
  }
}

// The counterpart of OnFieldFocus. The comparison uses an empty hint, so it only asks whether the
// field holds input worth sending; if not, the hint returns as a language key, which lets it
// follow a later change of language.
void CCashProtect_AppPage::OnFieldBlur(DirectUICore::TNotifyUI& msg) {
  auto* edit = dynamic_cast<DirectUICore::CLabelUI*>(msg.sender);
  const char* placeholder = CashProtectPlaceholderOf(msg.sender->GetName());
  if (!edit || !placeholder) return;
  if (!cash_protect::FieldTextIsSent(CashProtectU16(edit->GetText()), u"")) {
    edit->SetText(LangKey(placeholder));
    edit->SetTextColor(kCashProtectHint);
  }
}

// Opens the settings tab as if its button had been clicked, but only while that button is visible.
// The made-up click fills in just type and sender, which is enough because OnTab reads only the
// sender's name; a change there has to keep this caller in mind.
void CCashProtect_AppPage::OnOpenCommand(int command) {
  if (command != 4034) return;
  DirectUICore::CControlUI* settings = Find(L"BtnCashpSetPage");
  if (!settings || !settings->IsVisible()) return;
  DirectUICore::TNotifyUI click;
  click.type = L"click";
  click.sender = settings;
  OnTab(click);
}

// Returns null when the parent or owner is missing. Otherwise the page works with the owner
// window's paint manager, and the caller holds the page through the returned pointer.
std::unique_ptr<CCashProtect_AppPage> OpenCashProtectPage(DirectUICore::CContainerUI* parent,
                                                          DirectUICore::CAppWindow* owner) {
  if (!parent || !owner) return nullptr;
  return BuildHostedPage<CCashProtect_AppPage>(parent, owner, owner->GetPaintManager(), L"CashProtectPage");
}
