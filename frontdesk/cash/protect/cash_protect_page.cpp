#include "cash/protect/cash_protect_page.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/edit.h>
#include <vexor/directui/label.h>
#include <vexor/directui/paint_manager.h>

#include <algorithm>
#include <cwchar>
#include <ctime>

#include "cash/overlay/cash_pic_ui.h"
#include "cash/protect/cash_protect_mark_dlg.h"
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

constexpr DWORD kCashProtectHint = 0xFFBBBBBB;
constexpr DWORD kCashProtectInk = 0xFF333333;
const wchar_t* const kCashProtectDates[] = {L"btnCashaDate", L"btnCasheDate", L"btnCashhDate"};
const wchar_t* const kCashProtectStores[] = {L"btnCashaStores", L"btnCasheStores", L"btnCashhStores"};
const wchar_t* const kCashProtectViews[] = {L"CashpAnalyPage", L"CashpStoreRankPage", L"CashpExceptPage",
                                            L"CashpHousePage", L"CashEventPage"};

struct CashProtectField {
  const wchar_t* name;
  const char* placeholder;
};
const CashProtectField kCashProtectFields[] = {{L"etCashePos", "STRING_INPUT_PLEASE"},
                                               {L"etCasheCard", "STRING_INPUT_PLEASE"},
                                               {L"etProductName", "STRING_PLEASE_ENTER_NAME_PRODUCT"}};
const CashProtectField kCashProtectHouseFields[] = {{L"etCashhPos", "STRING_INPUT_PLEASE"},
                                                    {L"etCashhCard", "STRING_INPUT_PLEASE"}};

const char* CashProtectPlaceholderOf(const std::wstring& name) {
  for (const CashProtectField& field : kCashProtectFields)
    if (name == field.name) return field.placeholder;
  for (const CashProtectField& field : kCashProtectHouseFields)
    if (name == field.name) return field.placeholder;
  return nullptr;
}

const CCashProtect_AppPage::PagerNames kCashProtectExceptPager{
    L"edCasheNum", L"lbCasheTotal", {L"btnCasheBegin", L"btnCashePre", L"btnCasheNext", L"btnCasheEnd"}};

std::u16string CashProtectU16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

std::vector<SdkCashExceptItem> CashProtectEntries(SdkCashPageInfo* paging) {
  std::vector<SdkCashExceptItem> entries;
  SdkCashPageInfo ignored{};
  if (HubletMain* main = GetMainPtr()) main->GetCashExceptListData(paging ? paging : &ignored, &entries);
  return entries;
}

}  // namespace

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
  range_ = cash_protect::DefaultRange(static_cast<int64_t>(std::time(nullptr)));
  launchHost_ = LaunchEventHost;
}

CCashProtect_AppPage::~CCashProtect_AppPage() = default;

DirectUICore::CControlUI* CCashProtect_AppPage::Find(const wchar_t* name) const {
  return m_pPaintManager ? m_pPaintManager->FindControl(name) : nullptr;
}

bool CCashProtect_AppPage::RootShown() const { return m_pRoot && m_pRoot->IsVisible(); }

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
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  HubletLogin* login = GetLoginPtr();
  if (DirectUICore::CControlUI* settings = Find(L"BtnCashpSetPage"))
    settings->SetVisible(login && login->HasRole101());
  currentTab_ = L"BtnCashpIntellectPage";
  shownView_ = L"CashEventPage";
  if (auto* status = dynamic_cast<DirectUICore::CComboUI*>(Find(L"cbCasheStatus"))) {
    status->AddItem(LangText("STRING_STATUS_PENDING"), 1);
    status->AddItem(LangText("STRING_STATUS_SOLVED"), 2);
    status->AddItem(LangText("STRING_STATUS_ALL"), 0);
    status->SelectItem(0, false, false);
  }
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

void CCashProtect_AppPage::OnShow() {
  selectedStore_ = 0;
  if (DirectUICore::CControlUI* current = Find(currentTab_)) current->SetEnabled(true);
  currentTab_ = L"BtnCashpIntellectPage";
  if (DirectUICore::CControlUI* analysis = Find(currentTab_)) analysis->SetEnabled(false);
  if (DirectUICore::CControlUI* view = Find(shownView_)) view->SetVisible(false);
  shownView_ = L"CashpAnalyPage";
  if (DirectUICore::CControlUI* view = Find(shownView_)) view->SetVisible(true);
  chosenStores_.clear();
  chosenGroups_.clear();
  widgetStores_.clear();
  widgetGroups_.clear();
  SetDateRange(cash_protect::DefaultRange(static_cast<int64_t>(std::time(nullptr))));
  if (HubletMain* main = GetMainPtr()) main->GetWidgetStoreList(kApplicationId);
}

bool CCashProtect_AppPage::Notify(DirectUICore::TNotifyUI& msg) {
  if (!RootShown() && msg.type != L"timer") return false;
  if (msg.sender && msg.sender->GetName() == L"CashExceptItem" && msg.sender != popup_) {
    if (msg.type == L"mouseenter" && !ShowExceptPopup(msg.sender)) return false;
    if (msg.type == L"mouseleave") msg.sender->SetBorderColor(0xFFF4F4F4);
  }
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

void CCashProtect_AppPage::SetDateRange(const cash_protect::DateRange& range) {
  range_ = range;
  const std::wstring text =
      vexbase::Utf8ToWide(cash_protect::RangeText(range, vexbase::WideToUtf8(LangText("STRING_CALENDAREX_FORMAT"))));
  for (const wchar_t* name : kCashProtectDates)
    if (DirectUICore::CControlUI* date = Find(name)) date->SetText(text);
}

// A range chosen in one calendar: the three always show the same range.
void CCashProtect_AppPage::OnDateSelect(DirectUICore::TNotifyUI&) { SetDateRange(range_); }

void CCashProtect_AppPage::SelectTab(const wchar_t* button, const wchar_t* view) {
  if (DirectUICore::CControlUI* previous = Find(currentTab_)) previous->SetEnabled(true);
  if (DirectUICore::CControlUI* next = Find(button)) next->SetEnabled(false);
  currentTab_ = button;
  if (DirectUICore::CControlUI* shown = Find(shownView_)) shown->SetVisible(false);
  shownView_ = view;
}

void CCashProtect_AppPage::OnTab(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender->GetName();
  if (name == currentTab_) return;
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
    if (DirectUICore::CControlUI* timerOwner = Find(L"BtnCashpExceptPage"))
      m_pPaintManager->SetTimer(timerOwner, kSettingsTimer, 500);
    return;
  }
  if (DirectUICore::CControlUI* shown = Find(shownView_)) shown->SetVisible(true);
}

void CCashProtect_AppPage::OnTimer(DirectUICore::TNotifyUI& msg) {
  if (msg.wParam == kPopupTimer) {
    if (popup_ && popup_->IsVisible()) {
      const RECT rc = popup_->GetPos();
      const POINT pt = msg.mouse;
      if (pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom) return;
    }
    HideExceptPopup();
    return;
  }
  if (msg.wParam != kSettingsTimer) return;
  m_pPaintManager->KillTimer(msg.sender, kSettingsTimer);
  if (DirectUICore::CControlUI* shown = Find(shownView_)) shown->SetVisible(true);
  if (pendingWebPage_ != 0 && launchHost_) launchHost_(pendingWebPage_, dynamic_cast<CEventDlg*>(Find(L"CashPWeb")));
  pendingWebPage_ = 0;
}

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
  chosenStores_ = widgetStores_;
  UpdateAllStoresButtons();
  if (std::wcscmp(currentTab_, L"BtnCashpIntellectPage") == 0) EnterAnalysis();
  return 0;
}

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

void CCashProtect_AppPage::UpdateStoresButton(const wchar_t* name) {
  auto* button = dynamic_cast<DirectUICore::CLabelUI*>(Find(name));
  if (!button) return;
  if (cash_protect::StoresButtonShowsAll(chosenStores_.size(), chosenGroups_.size(), widgetStores_.size(),
                                         widgetGroups_.size())) {
    button->SetText(LangText("STRING_ALL_STORES_AE"));
    button->SetTextColor(kCashProtectHint);
    return;
  }
  std::wstring names;
  for (int id : chosenStores_) {
    CGroup* store = OrgTreeCache::GetInstance()->FindStore(id);
    if (!store) continue;
    if (!names.empty()) names += L",";
    names += store->name;
  }
  if (names.empty()) return;
  button->SetText(names);
  button->SetToolTip(names);
  button->SetTextColor(kCashProtectInk);
}

void CCashProtect_AppPage::OnStores(DirectUICore::TNotifyUI& msg) {
  HWND owner = m_pOwner ? m_pOwner->GetHWND() : nullptr;
  if (widgetStores_.empty()) {
    ShowNotifyMsg(LangText("STRING_WIDGET_STORE_NONE"), owner);
    return;
  }
  std::vector<int> candidates = widgetGroups_;
  candidates.insert(candidates.end(), widgetStores_.begin(), widgetStores_.end());
  CStoreListDlg picker(L"DLG_STORES_LIST.xml");
  picker.SetMode(CStoreListDlg::kModePreset, candidates);
  picker.SetSelection(chosenStores_, chosenGroups_);
  if (picker.Create(owner, L"", WS_POPUP, 0)) {
    picker.CenterWindow();
    if (picker.ShowModal() == 1) {
      chosenStores_ = picker.chosenStores;
      chosenGroups_ = picker.chosenGroups;
      if (msg.sender->GetName() == L"btnCasheStores") selectedStore_ = 0;
    }
  }
  UpdateStoresButton(msg.sender->GetName().c_str());
}

int CCashProtect_AppPage::KindCount() const {
  std::vector<SdkCashAbnormalItem> kinds;
  if (HubletMain* main = GetMainPtr()) main->GetAbnormalList(&kinds);
  return static_cast<int>(kinds.size());
}

uint32_t CCashProtect_AppPage::KindMask() const {
  DirectUICore::CControlUI* button = Find(L"BtnCasheStateType");
  return button ? static_cast<uint32_t>(button->GetTag()) : 0;
}

void CCashProtect_AppPage::SetExceptKindFilter(int kind) {
  DirectUICore::CControlUI* button = Find(L"BtnCasheStateType");
  if (!button) return;
  ShowKindMask(button, kind == 0 ? cash_protect::AllKindsMask(KindCount()) : cash_protect::KindBit(kind));
}

void CCashProtect_AppPage::ShowKindMask(DirectUICore::CControlUI* button, uint32_t mask) {
  button->SetTag(mask);
  button->SetText(LangFormat("STRING_CASHP_SELECT_TYPE_FORMAT", cash_protect::CountKinds(mask)));
}

void CCashProtect_AppPage::ResetExceptFilters() {
  paging_ = {};
  if (auto* status = dynamic_cast<DirectUICore::CComboUI*>(Find(L"cbCasheStatus"))) status->SelectItem(0, false, false);
  for (const CashProtectField& field : kCashProtectFields) {
    if (auto* edit = dynamic_cast<DirectUICore::CLabelUI*>(Find(field.name))) {
      edit->SetText(LangText(field.placeholder));
      edit->SetTextColor(kCashProtectHint);
    }
  }
  SetExceptKindFilter(0);
  if (DirectUICore::CControlUI* sortRow = Find(L"htCasheSort")) sortRow->SetVisible(true);
  if (auto* byTime = dynamic_cast<DirectUICore::COptionUI*>(Find(L"btnCasheSortTime"))) byTime->Selected(true, false);
  if (auto* byNumber = dynamic_cast<DirectUICore::COptionUI*>(Find(L"btnCasheSortNum"))) byNumber->Selected(false, false);
  FillCountCombo();
  UpdateStoresButton(L"btnCasheStores");
  ResetPager(kCashProtectExceptPager);
}

void CCashProtect_AppPage::ResetPager(const PagerNames& names) {
  if (DirectUICore::CControlUI* page = Find(names.field)) page->SetText(L"1");
  if (DirectUICore::CControlUI* total = Find(names.total)) total->SetText(L"");
  for (const wchar_t* name : names.buttons)
    if (DirectUICore::CControlUI* button = Find(name)) button->SetEnabled(false);
}

void CCashProtect_AppPage::ShowExceptTab(int kind, bool byCount) {
  if (std::wcscmp(currentTab_, L"BtnCashpExceptPage") != 0) SelectTab(L"BtnCashpExceptPage", L"CashpExceptPage");
  if (DirectUICore::CControlUI* view = Find(shownView_)) view->SetVisible(true);
  ResetExceptFilters();
  if (kind != 0) {
    SetExceptKindFilter(kind);
    for (const wchar_t* name : {L"vtHaveCashe", L"htCasheSort", L"htCasheCount"})
      if (DirectUICore::CControlUI* control = Find(name)) control->SetVisible(false);
    if (DirectUICore::CControlUI* none = Find(L"htNoneCashe")) none->SetVisible(true);
  } else if (byCount) {
    DirectUICore::CControlUI* sortRow = Find(L"htCasheSort");
    if (sortRow && sortRow->IsVisible()) {
      if (auto* time = dynamic_cast<DirectUICore::COptionUI*>(Find(L"btnCasheSortTime"))) time->Selected(false, false);
      if (auto* number = dynamic_cast<DirectUICore::COptionUI*>(Find(L"btnCasheSortNum"))) number->Selected(true, false);
    }
  }
  QueryExceptList();
}

void CCashProtect_AppPage::FillCountCombo() {
  auto* counts = dynamic_cast<DirectUICore::CComboUI*>(Find(L"cbCasheCount"));
  if (!counts) return;
  if (counts->GetCount() == 0) {
    const int kinds = KindCount();
    const int n = kinds > 0 ? kinds + 1 : 8;
    counts->AddItem(LangText("STRING_SEL_PL_DGP"), 0);
    for (int k = 1; k < n; ++k) counts->AddItem(std::to_wstring(k), static_cast<uint64_t>(k));
  }
  if (DirectUICore::CControlUI* countRow = Find(L"htCasheCount")) countRow->SetVisible(true);
  counts->SelectItem(0, false, false);
}

SdkLossPreventParam CCashProtect_AppPage::BuildExceptQuery() const {
  SdkLossPreventParam query{};
  query.nPageSize = kExceptPageSize;
  DirectUICore::CControlUI* pageField = Find(L"edCasheNum");
  query.nPage = cash_protect::QueryPage(pageField ? std::wcstol(pageField->GetText().c_str(), nullptr, 10) : 1);
  query.nStartTime = static_cast<int32_t>(cash_protect::LocalMidnight(range_.first));
  query.nDayCount = cash_protect::DaySpan(range_.first, range_.last);
  const std::string kinds = cash_protect::KindText(KindMask(), KindCount());
  vexbase::CopyToField(kinds, query.achType, sizeof(query.achType));
  if (auto* status = dynamic_cast<DirectUICore::CComboUI*>(Find(L"cbCasheStatus"))) {
    DirectUICore::CControlUI* item = status->GetCurSel() >= 0 ? status->GetItemAt(status->GetCurSel()) : nullptr;
    query.nStatus = item ? static_cast<int32_t>(item->GetTag()) : 0;
  }
  DirectUICore::CControlUI* sortRow = Find(L"htCasheSort");
  auto* byNumber = dynamic_cast<DirectUICore::COptionUI*>(Find(L"btnCasheSortNum"));
  query.bOrder = sortRow && sortRow->IsVisible() && byNumber && byNumber->IsSelected() ? 1 : 0;
  DirectUICore::CControlUI* countRow = Find(L"htCasheCount");
  if (auto* counts = dynamic_cast<DirectUICore::CComboUI*>(Find(L"cbCasheCount"));
      counts && countRow && countRow->IsVisible() && counts->GetCurSel() >= 0)
    query.nCountType = static_cast<int32_t>(counts->GetItemAt(counts->GetCurSel())->GetTag());
  struct Target {
    const wchar_t* name;
    char* field;
    size_t bytes;
  };
  SdkLossPreventParam* out = &query;
  for (const Target& target : {Target{L"etCashePos", out->achTradeNo, 64}, Target{L"etCasheCard", out->achVipCardNo, 32},
                               Target{L"etProductName", out->achCommodityTitle, 1024}}) {
    DirectUICore::CControlUI* edit = Find(target.name);
    if (!edit) continue;
    const std::wstring text = edit->GetText();
    if (!cash_protect::FieldTextIsSent(CashProtectU16(text), CashProtectU16(LangText(CashProtectPlaceholderOf(target.name)))))
      continue;
    vexbase::CopyToField(cash_protect::CutUtf8(vexbase::WideToUtf8(text), target.bytes - 1), target.field, target.bytes);
  }
  query.nRequestTag = 0;
  return query;
}

void CCashProtect_AppPage::QueryExceptList() {
  HideExceptPopup();
  const SdkLossPreventParam query = BuildExceptQuery();
  const std::string stores = StoreIdText();
  if (HubletMain* main = GetMainPtr()) main->GetCashExceptList(&query, stores.c_str());
  EnableExceptControls(false);
}

void CCashProtect_AppPage::EnableExceptControls(bool on) {
  if (on) {
    if (auto* tiles = dynamic_cast<DirectUICore::CContainerUI*>(Find(L"TtCashe"))) tiles->RemoveAll();
  }
  for (const wchar_t* name : {L"cbCasheStatus", L"etCashePos", L"etCasheCard", L"btnCasheDate", L"btnCasheStores",
                              L"btnCasheQuery", L"TtCashe", L"edCasheNum", L"btnCasheBegin", L"btnCashePre",
                              L"btnCasheNext", L"btnCasheEnd"})
    if (DirectUICore::CControlUI* control = Find(name)) control->SetEnabled(on);
  for (const wchar_t* name : {L"btnCasheSortTime", L"btnCasheSortNum"})
    if (DirectUICore::CControlUI* control = Find(name)) control->SetMouseEnabled(on);
}

SdkCashPageInfo CCashProtect_AppPage::SetPager(const PagerNames& names, const SdkCashPageInfo& answered) {
  const cash_protect::Paging paging =
      cash_protect::ApplyPagingDefaults({answered.nPage, answered.nPageSize, answered.nTotal, answered.nPageCount});
  if (DirectUICore::CControlUI* page = Find(names.field)) page->SetText(std::to_wstring(paging.page));
  if (DirectUICore::CControlUI* total = Find(names.total))
    total->SetText(paging.pageCount == 0 ? L"" : std::to_wstring(paging.pageCount));
  const cash_protect::PagerButtons on = cash_protect::PagerEnables(paging.page, paging.pageCount);
  const bool enabled[4] = {on.first, on.previous, on.next, on.last};
  for (int b = 0; b < 4; ++b)
    if (DirectUICore::CControlUI* button = Find(names.buttons[b])) button->SetEnabled(enabled[b]);
  return SdkCashPageInfo{paging.page, paging.pageSize, paging.total, paging.pageCount};
}

void CCashProtect_AppPage::TurnPage(const PagerNames& names, const std::wstring& sender, const wchar_t* queryButton,
                                    int pageCount) {
  DirectUICore::CControlUI* pageField = Find(names.field);
  const int number = pageField ? static_cast<int>(std::wcstol(pageField->GetText().c_str(), nullptr, 10)) : 1;
  using cash_protect::PagerAction;
  PagerAction action = sender == names.field ? PagerAction::kEnter : PagerAction::kQuery;
  const PagerAction byButton[4] = {PagerAction::kFirst, PagerAction::kPrevious, PagerAction::kNext, PagerAction::kLast};
  for (int b = 0; b < 4; ++b)
    if (sender == names.buttons[b]) action = byButton[b];
  if (queryButton && sender == queryButton) action = PagerAction::kQuery;
  const int page = cash_protect::NewPage(action, number, pageCount);
  if (pageField) pageField->SetText(std::to_wstring(page));
}

void CCashProtect_AppPage::OnExceptPager(DirectUICore::TNotifyUI& msg) {
  TurnPage(kCashProtectExceptPager, msg.sender->GetName(), L"btnCasheQuery", paging_.nPageCount);
  QueryExceptList();
}

void CCashProtect_AppPage::OnExceptSort(DirectUICore::TNotifyUI& msg) {
  DirectUICore::CControlUI* sortRow = Find(L"htCasheSort");
  if (!sortRow || !sortRow->IsVisible()) return;
  const bool byNumber = msg.sender->GetName() == L"btnCasheSortNum";
  if (auto* time = dynamic_cast<DirectUICore::COptionUI*>(Find(L"btnCasheSortTime"))) time->Selected(!byNumber, false);
  if (auto* number = dynamic_cast<DirectUICore::COptionUI*>(Find(L"btnCasheSortNum"))) number->Selected(byNumber, false);
  if (DirectUICore::CControlUI* page = Find(L"edCasheNum")) page->SetText(L"1");
  QueryExceptList();
}

bool CCashProtect_AppPage::ChooseKinds(const wchar_t* buttonName) {
  if (KindCount() == 0) return false;
  DirectUICore::CControlUI* button = Find(buttonName);
  if (!button) return false;
  CDlgCashProtectTypes dialog;
  dialog.SetMask(static_cast<uint32_t>(button->GetTag()));
  if (!dialog.Create(m_pOwner ? m_pOwner->GetHWND() : nullptr, L"", WS_POPUP, 0)) return false;
  dialog.CenterWindow();
  if (dialog.ShowModal() != 1) return false;
  ShowKindMask(button, dialog.Mask());
  return true;
}

void CCashProtect_AppPage::OnExceptKinds(DirectUICore::TNotifyUI&) {
  if (!ChooseKinds(L"BtnCasheStateType")) return;
  const bool all = KindMask() == cash_protect::AllKindsMask(KindCount());
  for (const wchar_t* row : {L"htCasheSort", L"htCasheCount"})
    if (DirectUICore::CControlUI* control = Find(row)) control->SetVisible(all);
}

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

void CCashProtect_AppPage::OnFieldBlur(DirectUICore::TNotifyUI& msg) {
  auto* edit = dynamic_cast<DirectUICore::CLabelUI*>(msg.sender);
  const char* placeholder = CashProtectPlaceholderOf(msg.sender->GetName());
  if (!edit || !placeholder) return;
  if (!cash_protect::FieldTextIsSent(CashProtectU16(edit->GetText()), u"")) {
    edit->SetText(LangText(placeholder));
    edit->SetTextColor(kCashProtectHint);
  }
}

LRESULT CCashProtect_AppPage::OnExceptList(WPARAM wParam, LPARAM lParam, bool& handled) {
  if (lParam == 1) return OnPendingList(wParam, handled);
  if (lParam != 0) return 0;
  DirectUICore::CControlUI* view = Find(L"CashpExceptPage");
  if (!view || !view->IsVisible()) return 0;
  handled = true;
  EnableExceptControls(true);
  DirectUICore::CControlUI* list = Find(L"vtHaveCashe");
  DirectUICore::CControlUI* none = Find(L"htNoneCashe");
  SdkCashPageInfo paging{};
  const std::vector<SdkCashExceptItem> entries = wParam == 0 ? CashProtectEntries(&paging) : std::vector<SdkCashExceptItem>{};
  if (list) list->SetVisible(!entries.empty());
  if (none) none->SetVisible(entries.empty());
  if (entries.empty()) return 0;
  paging_ = SetPager(kCashProtectExceptPager, paging);
  FillExceptTiles();
  if (!popup_ && tilesBuilt_) {
    if (auto* holder = dynamic_cast<DirectUICore::CContainerUI*>(list)) {
      popup_ = tileBuilder_->Create(this, m_pPaintManager);
      if (popup_) {
        popup_->SetFloat(true);
        popup_->SetVisible(false);
        holder->Add(popup_);
      }
    }
  }
  return 0;
}

void CCashProtect_AppPage::FillExceptTiles() {
  auto* tiles = dynamic_cast<DirectUICore::CContainerUI*>(Find(L"TtCashe"));
  if (!tiles) return;
  const std::vector<SdkCashExceptItem> entries = CashProtectEntries(nullptr);
  for (size_t i = 0; i < entries.size(); ++i) {
    // The tile layout is parsed once; later tiles are built from it.
    DirectUICore::CControlUI* tile = tilesBuilt_ ? tileBuilder_->Create(this, m_pPaintManager)
                                                 : tileBuilder_->Create(kTileLayout, this, m_pPaintManager);
    tilesBuilt_ = tilesBuilt_ || tile != nullptr;
    if (!tile) return;
    tile->SetFixedWidth(310);
    tile->SetFixedHeight(320);
    tiles->Add(tile);
    FillExceptTile(tile, entries[i], static_cast<int>(i));
  }
}

void CCashProtect_AppPage::FillExceptTile(DirectUICore::CControlUI* tile, const SdkCashExceptItem& entry, int index) {
  tile->SetTag(static_cast<uint64_t>(index));
  const auto sub = [&](const wchar_t* name) { return m_pPaintManager->FindSubControlByName(tile, name); };
  const SdkCashUnusualInfo& head = entry.stHead;
  const std::string title = vexbase::FieldText(entry.achTitle, sizeof(entry.achTitle));
  const int cut = cash_protect::FirstLineEnd(title);
  tile->SetTagAt(1, static_cast<uint64_t>(cut));
  if (DirectUICore::CControlUI* state = sub(L"LbState")) {
    const std::wstring first = vexbase::Utf8ToWide(cut > 0 ? title.substr(0, size_t(cut)) : title);
    state->SetText(first);
    state->SetToolTip(first);
  }
  if (auto* picture = dynamic_cast<CCashProtectPicUI*>(sub(L"picCasheVideo"))) {
    const std::string url = vexbase::FieldText(head.achImgUrl, sizeof(head.achImgUrl));
    if (!url.empty()) {
      HubletCfg* config = GetConfigPtr();
      const std::string folder = config ? config->GetCashPicPath() : std::string();
      picture->SetUrl(url);
      picture->SetLocalFile(folder + cash_protect::ExceptPictureName(
                                         vexbase::FieldText(head.achTradeId, sizeof(head.achTradeId)), head.nType));
      picture->extra = head.nType == 6 ? 1 : 0;
    }
  }
  const int unusual = std::max(0, entry.nUnusualSubTradeCount);
  if (DirectUICore::CControlUI* count = sub(L"LbCount")) {
    count->SetVisible(unusual >= 2);
    if (unusual >= 2) count->SetText(LangFormat("STRING_EXCEPT_COUNT_FORMAT", unusual));
  }
  std::wstring storeName = vexbase::Utf8ToWide(vexbase::FieldText(head.achStoreName, sizeof(head.achStoreName)));
  if (storeName.empty())
    if (CGroup* store = OrgTreeCache::GetInstance()->FindStore(head.nStoreId)) storeName = store->name;
  if (DirectUICore::CControlUI* store = sub(L"LbStore")) {
    store->SetText(JoinWords({LangText("STRING_STORE_NAME_OKG"), storeName}));
    store->SetToolTip(storeName);
  }
  if (DirectUICore::CControlUI* time = sub(L"LbTime"))
    time->SetText(LangText("STRING_TRANS_TIME_CGP") + LangText("STRING_FIELD_COLON") +
                  vexbase::Utf8ToWide(vexbase::FieldText(head.achTradeTime, sizeof(head.achTradeTime))));
  if (DirectUICore::CControlUI* status = sub(L"LbEventStatus")) {
    const char* key = head.nStatus == 1 ? "STRING_STATUS_PENDING" : head.nStatus == 2 ? "STRING_STATUS_SOLVED" : "STRING_STATUS_ALL";
    status->SetText(LangText("STRING_PROCESS_STATE_AE") + LangText("STRING_FIELD_COLON") + LangText(key));
  }
  for (const wchar_t* name : {L"BtnCasheInfo", L"BtnCasheMark", L"btnCasheVideoOk"})
    if (DirectUICore::CControlUI* button = sub(name)) button->SetTag(static_cast<uint64_t>(index));
  if (DirectUICore::CControlUI* mark = sub(L"HtMark"))
    mark->SetVisible(KindMask() == cash_protect::AllKindsMask(KindCount()) && head.nStatus != 2);
}

void CCashProtect_AppPage::HideExceptPopup() {
  if (popup_) popup_->SetVisible(false);
  if (DirectUICore::CControlUI* tiles = Find(L"TtCashe")) m_pPaintManager->KillTimer(tiles, kPopupTimer);
}

bool CCashProtect_AppPage::ShowExceptPopup(DirectUICore::CControlUI* tile) {
  if (popup_) popup_->SetVisible(false);
  tile->SetBorderColor(0xFFFF860D);
  const std::vector<SdkCashExceptItem> entries = CashProtectEntries(nullptr);
  if (entries.empty()) return false;
  const size_t index = static_cast<size_t>(tile->GetTag());
  const int cut = static_cast<int>(tile->GetTagAt(1));
  if (index >= entries.size() || !popup_) return true;
  const SdkCashExceptItem& entry = entries[index];
  const int unusual = entry.nUnusualSubTradeCount;
  if (unusual < 1 || (unusual == 1 && cut < 1)) return false;
  FillExceptTile(popup_, entry, static_cast<int>(index));
  const auto sub = [&](const wchar_t* name) { return m_pPaintManager->FindSubControlByName(popup_, name); };
  if (DirectUICore::CControlUI* state = sub(L"LbState")) state->SetVisible(false);
  auto* lines = dynamic_cast<DirectUICore::CContainerUI*>(sub(L"vtTitle"));
  if (!lines) return true;
  lines->RemoveAll();
  int extra = 0;
  const int blocks = std::max(1, cash_protect::ClampedTradeCount(entry.nSubTradeCount));
  for (int b = 0; b < blocks; ++b) {
    const bool flagged = b == 0 ? entry.stHead.bUnusual == 1 : entry.stSubTrades[b - 1].bUnusual == 1;
    if (!flagged) continue;
    const std::string title = b == 0 ? vexbase::FieldText(entry.achTitle, sizeof(entry.achTitle))
                                     : vexbase::FieldText(entry.stSubTrades[b - 1].achTitle,
                                                          sizeof(entry.stSubTrades[b - 1].achTitle));
    bool first = true;
    for (const std::string& piece : cash_protect::TitleLines(title)) {
      auto* line = new DirectUICore::CLabelUI();
      line->ApplyAttributeList(L"height=\"20\" textcolor=\"#FF333333\" align=\"left\"");
      line->SetText(vexbase::Utf8ToWide(piece));
      line->SetToolTip(vexbase::Utf8ToWide(piece));
      if (!first) {
        line->SetTextPadding(RECT{70, 0, 0, 0});
        ++extra;
      }
      first = false;
      lines->Add(line);
    }
  }
  lines->SetVisible(true);
  const int height = cash_protect::PopupHeight(unusual, extra);
  DirectUICore::CControlUI* layout = Find(L"TtCashe");
  DirectUICore::CControlUI* holder = Find(L"vtHaveCashe");
  if (!layout || !holder) return true;
  const RECT area = layout->GetPos();
  const RECT at = tile->GetPos();
  RECT place{at.left, at.top, at.right, at.top + height};
  if (height > area.bottom - area.top) {
    place.top = area.top;
    place.bottom = area.bottom;
  } else if (place.bottom > area.bottom) {
    place.top = area.bottom - height;
    place.bottom = area.bottom;
  }
  const RECT origin = holder->GetPos();
  popup_->SetFloatPos(RECT{place.left - origin.left, place.top - origin.top, place.right - origin.left,
                           place.bottom - origin.top});
  popup_->SetBorderColor(0xFFFF860D);
  popup_->SetVisible(true);
  m_pPaintManager->SetTimer(layout, kPopupTimer, 200);
  return true;
}

void CCashProtect_AppPage::OnExceptMark(DirectUICore::TNotifyUI& msg) {
  const std::vector<SdkCashExceptItem> entries = CashProtectEntries(nullptr);
  const size_t index = static_cast<size_t>(msg.sender->GetTag());
  if (index >= entries.size()) return;
  ShowCashProtectMarkDlg(entries[index], m_pOwner ? m_pOwner->GetHWND() : nullptr);
}

LRESULT CCashProtect_AppPage::OnMarked(WPARAM wParam, LPARAM, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  if (wParam != 0) {
    ShowNotifyMsg(LangText("STRING_CASHE_MARK_FAIL"), m_pOwner ? m_pOwner->GetHWND() : nullptr);
    return 0;
  }
  QueryExceptList();
  return 0;
}

LRESULT CCashProtect_AppPage::OnEventCreated(WPARAM, LPARAM, bool& handled) {
  if (std::wcscmp(currentTab_, L"BtnCashpExceptPage") != 0) return 0;
  // Other pages act on a created event too: a hidden page lets it pass.
  handled = RootShown();
  ResetExceptFilters();
  QueryExceptList();
  return 0;
}

void CCashProtect_AppPage::OnOpenCommand(int command) {
  if (command != 4034) return;
  DirectUICore::CControlUI* settings = Find(L"BtnCashpSetPage");
  if (!settings || !settings->IsVisible()) return;
  DirectUICore::TNotifyUI click;
  click.type = L"click";
  click.sender = settings;
  OnTab(click);
}

std::unique_ptr<CCashProtect_AppPage> OpenCashProtectPage(DirectUICore::CContainerUI* parent,
                                                          DirectUICore::CAppWindow* owner) {
  if (!parent || !owner) return nullptr;
  return BuildHostedPage<CCashProtect_AppPage>(parent, owner, owner->GetPaintManager(), L"CashProtectPage");
}
