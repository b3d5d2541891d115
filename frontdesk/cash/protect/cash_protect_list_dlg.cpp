/*
 * Runs a modal window that lists, page by page, the trades of one cash entry, with a tab for each
 * kind flagged in that entry. Init builds the tabs and sends the first request; after that a tab,
 * sub-kind, commodity or pager action updates the controls, and Query reads its parameters back
 * from those same controls. Requests go through HubletMain, the controls are locked, and the
 * results arrive later as window messages that unlock them and fill the rows. Because the controls
 * hold the query state, they must be set before Query runs. The free functions at the end allow
 * one such window at a time and let other code find or close it.
 */
#include "cash/protect/cash_protect_list_dlg.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "cash/protect/cash_protect_page.h"
#include "cash/protect/cash_protect_play_dlg.h"
#include "cash/protect/dlg_cash_protect_info.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"

namespace {

HWND cashProtectListWindow = nullptr;
bool cashProtectListOpen = false;

// FillRows pairs this array by index with its enabled flags, so the order begin, previous, next,
// end must stay.
constexpr const wchar_t* kListPagerButtons[] = {L"btnCashpBegin", L"btnCashpPre", L"btnCashpNext", L"btnCashpEnd"};
// The tab buttons are not in this list, so another tab can be clicked while a request is pending.
// That is why OnViewList and OnSkus compare the answer with what is shown now.
constexpr const wchar_t* kListLocked[] = {L"edCashpNum", L"btnCashpBegin", L"btnCashpPre", L"btnCashpNext",
                                          L"btnCashpEnd", L"listCashp",  L"cbCashpSub",    L"cbCashpSku"};
// For this kind and sub-kind pair the commodities are requested first, and the trades are then
// queried for one chosen commodity.
constexpr int kListSkuKind = 1;
constexpr int kListSkuSubKind = 7;

// The language keys of a kind's sub-kinds, digit 1 first; empty for a
// kind without sub-kinds.
std::vector<const char*> ListSubKindKeys(int kind) {
  switch (kind) {
    case 1:
      return {"STRING_OVER_VIP_1", "STRING_OVER_VIP_2", "STRING_OVER_VIP_3", "STRING_OVER_VIP_4",
              "STRING_OVER_VIP_5", "STRING_OVER_VIP_6", "STRING_OVER_VIP_7"};
    case 2: return {"STRING_OVER_LARGE_1", "STRING_OVER_LARGE_2"};
    case 3: return {"STRING_OVER_RELATE_1", "STRING_OVER_RELATE_2"};
    case 4: return {"STRING_OVER_SALE_1", "STRING_OVER_SALE_2"};
    case 5:
      return {"STRING_OVER_BACK_1", "STRING_OVER_BACK_2", "STRING_OVER_BACK_3", "STRING_OVER_BACK_4",
              "STRING_OVER_BACK_5", "STRING_OVER_BACK_6", "STRING_OVER_BACK_7"};
    case 7: return {"STRING_OVER_PAY_1", "STRING_OVER_PAY_2", "STRING_OVER_PAY_3"};
    default: return {};
  }
}

std::wstring ListField(const char* field, size_t size) { return vexbase::Utf8ToWide(vexbase::FieldText(field, size)); }

// Two decimals are always printed, so 12.5 becomes "12.50".
std::wstring ListMoney(double value) {
  wchar_t text[64];
  std::swprintf(text, 64, L"%.2f", value);
  return text;
}

}  // namespace

// Tabs share one control name, as do the info buttons of the rows, so their handlers tell the
// senders apart by tag. OnPager serves five controls and tells them apart by name.
UI_BEGIN_EVENT_TABLE(CCashProtectListDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnCashpListPre", OnTabPrevious)
UI_ON_NOTIFY(L"click", L"BtnCashpList", OnTabClick)
UI_ON_NOTIFY(L"click", L"BtnCashpListNext", OnTabNext)
UI_ON_NOTIFY(L"click", L"BtnTitleClose", OnClose)
UI_ON_NOTIFY(L"itemselect", L"cbCashpSub", OnSubKindSelect)
UI_ON_NOTIFY(L"itemselect", L"cbCashpSku", OnSkuSelect)
UI_ON_NOTIFY(L"click", L"btnCashInfo", OnRowInfo)
UI_ON_NOTIFY(L"return", L"edCashpNum", OnPager)
UI_ON_NOTIFY(L"click", L"btnCashpBegin", OnPager)
UI_ON_NOTIFY(L"click", L"btnCashpPre", OnPager)
UI_ON_NOTIFY(L"click", L"btnCashpNext", OnPager)
UI_ON_NOTIFY(L"click", L"btnCashpEnd", OnPager)
UI_ON_MESSAGE(WM_UI_CASH_VIEW_LIST, OnViewList)
UI_ON_MESSAGE(WM_UI_CASH_SKU, OnSkus)
UI_ON_MESSAGE(WM_UI_CASH_INFO, OnCashInfo)
UI_ON_MESSAGE(WM_UI_CASH_DEVICE_SELECTED, OnDeviceSelected)
UI_END_EVENT_TABLE()

CCashProtectListDlg::CCashProtectListDlg(const SdkCashExceptItem& entry) : CAppWindow(kLayout, 255, true), entry_(entry) {}

CCashProtectListDlg::~CCashProtectListDlg() { tabMap_.clear(); }

// ShowTabs has to run before TabOfKind, because it replaces a currentKind_ of 0 with the first
// mapped kind. ready_ is set last so that selections raised during the setup send no extra query.
void CCashProtectListDlg::Init() {
  if (HubletMain* main = GetMainPtr()) main->GetAbnormalList(&kinds_);
  if (kinds_.size() > static_cast<size_t>(kMaxKinds)) kinds_.resize(kMaxKinds);
  BuildTabs();
  ShowTabs();
  currentTab_ = TabOfKind(currentKind_);
  if (currentTab_) currentTab_->SetEnabled(false);
  QueryAfterSubKind(true);
  ready_ = true;
}

// Creates a hidden tab for each entry of kinds_, so tabs_ and kinds_ share their indexes, then
// records in tabMap_ which positions this entry uses. ShowTabs makes the recorded ones visible.
void CCashProtectListDlg::BuildTabs() {
  auto* strip = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"htExceptList"));
  if (!strip) return;
  // The entry's kinds: its sub-trades in order, the head trade last.
  const int count = std::clamp(entry_.nSubTradeCount, 1, kCashSubTrades);
  // With nSubTradeCount 3, indexes 0 and 1 read stSubTrades and index 2 reads stHead. A count of 0
  // is raised to 1, which leaves just the head.
  int flagged = 0;
  for (int i = 0; i < count; ++i) {
    const bool head = i == count - 1;
    if ((head ? entry_.stHead.bUnusual : entry_.stSubTrades[i].bUnusual) == 1) ++flagged;
  }
  // The arrows wait in the strip's layout, one at each end; beyond 7
  // kinds they show.
  const bool arrows = flagged > kTabsWithoutArrows;
  // The arrow pointers are looked up here and nowhere else; when they stay null, ShowTabs skips
  // the arrow handling.
  if (arrows) {
    previousArrow_ = FindControl(L"BtnCashpListPre");
    nextArrow_ = FindControl(L"BtnCashpListNext");
  }
  for (DirectUICore::CControlUI* arrow : {previousArrow_, nextArrow_})
    if (arrow) arrow->SetVisible(true);
  // If the strip already has children, the tabs go in after the first one, which keeps the left
  // arrow in front and pushes the right arrow to the end.
  const int firstTab = strip->GetCount() > 0 ? 1 : 0;
  for (const SdkCashAbnormalItem& kind : kinds_) {
    auto* tab = new DirectUICore::CButtonUI();
    tab->SetName(L"BtnCashpList");
    tab->SetText(ListField(kind.achTypeName, sizeof(kind.achTypeName)));
    // Tag 1 holds the kind code. The step through uint32_t, undone by int32_t in OnTabClick,
    // brings a negative code back unchanged: -1 is stored as 4294967295 and read as -1.
    tab->SetTagAt(1, static_cast<uint64_t>(static_cast<uint32_t>(kind.nAbnormalType)));
    tab->SetAttribute(L"font", L"1");
    tab->SetAttribute(L"align", L"center");
    tab->SetFixedWidth(80);
    // The current tab is the disabled one, so the disabled colour and image are what mark it as
    // selected.
    tab->SetAttribute(L"disabledtextcolor", L"#FFFF860D");
    tab->SetAttribute(L"hottextcolor", L"#FFFF860D");
    tab->SetAttribute(L"disabledimage", L"file='BTN_UNDERLINE_BK.png' dest='15,0,55,40'");
    tab->SetVisible(false);
    strip->AddAt(tab, firstTab + static_cast<int>(tabs_.size()));
    tabs_.push_back(tab);
  }
  for (int i = 0; i < count; ++i) {
    const bool head = i == count - 1;
    if ((head ? entry_.stHead.bUnusual : entry_.stSubTrades[i].bUnusual) != 1) continue;
    const int code = head ? entry_.stHead.nType : entry_.stSubTrades[i].nType;
    // A code that is not in kinds_ stays at position 0, the same tab TabOfKind falls back to.
    int position = 0;
    for (size_t p = 0; p < kinds_.size(); ++p) {
      if (kinds_[p].nAbnormalType == code) {
        position = static_cast<int>(p);
        break;
      }
    }
    // The plain tag holds the trade's index within the entry, which FillSubKinds needs to find the
    // title keys. When two flagged trades have the same kind, the later index replaces the earlier
    // one.
    if (static_cast<size_t>(position) < tabs_.size()) tabs_[position]->SetTag(static_cast<uint64_t>(i));
    tabMap_[position] = code;
  }
}

// Makes the mapped tabs visible according to scroll_ and sets the arrows to match. It also picks
// the starting kind, so it must run after BuildTabs.
void CCashProtectListDlg::ShowTabs() {
  const int mapped = static_cast<int>(tabMap_.size());
  int n = 0;
  for (const auto& [position, code] : tabMap_) {
    if (static_cast<size_t>(position) >= tabs_.size()) continue;
    // n counts mapped tabs, not positions in kinds_, so scrolling steps over kinds this entry
    // doesn't have.
    const bool shown = mapped <= kTabsWithoutArrows || (scroll_ <= n && n <= scroll_ + kTabsWithoutArrows);
    tabs_[position]->SetVisible(shown);
    ++n;
  }
  if (previousArrow_ && nextArrow_) {
    previousArrow_->SetEnabled(scroll_ != 0);
    nextArrow_->SetEnabled(scroll_ + kTabsWithoutArrows < mapped);
  }
  if (currentKind_ == 0 && !tabMap_.empty()) currentKind_ = tabMap_.begin()->second;
}

// An unknown kind gives the first tab, and null is returned just when there are no tabs at all.
DirectUICore::CControlUI* CCashProtectListDlg::TabOfKind(int kind) const {
  for (size_t p = 0; p < kinds_.size() && p < tabs_.size(); ++p)
    if (kinds_[p].nAbnormalType == kind) return tabs_[p];
  return tabs_.empty() ? nullptr : tabs_[0];
}

int CCashProtectListDlg::EntryIndexOfTab(const DirectUICore::CControlUI* tab) const {
  return tab ? static_cast<int>(tab->GetTag()) : 0;
}

// Fills the sub-kind combo for trade m of the entry and returns the first sub-kind, or 0 if there
// is none. The title keys are a run of digit characters: for kind 1 with "37" the combo gets the
// third and seventh texts, tagged 3 and 7, and the result is 3.
int CCashProtectListDlg::FillSubKinds(int m) {
  const int count = std::clamp(entry_.nSubTradeCount, 1, kCashSubTrades);
  // Uses the same indexing as BuildTabs, where the last index means the head trade.
  m = std::clamp(m, 0, count - 1);
  const bool head = m == count - 1;
  const int code = head ? entry_.stHead.nType : entry_.stSubTrades[m].nType;
  const char* digits = head ? entry_.achTitleKeys : entry_.stSubTrades[m].achTitleKeys;
  const int digitCount = std::clamp(head ? entry_.nTitleKeyCount : entry_.stSubTrades[m].nTitleKeyCount, 0, 8);
  const std::vector<const char*> keys = ListSubKindKeys(code);
  // A kind without sub-kinds hides the row but leaves the old items in the combo, so readers of
  // the combo must check the row first.
  if (DirectUICore::CControlUI* row = FindControl(L"htCashpSub")) row->SetVisible(!keys.empty());
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"cbCashpSub"));
  if (keys.empty() || !combo) return 0;
  combo->RemoveAll();
  for (int d = 0; d < digitCount; ++d) {
    const int digit = digits[d] - '0';
    // A digit without a text adds an empty item.
    const bool known = digit >= 1 && static_cast<size_t>(digit) <= keys.size();
    // The tag carries the digit itself, not the item's position, since the digits can come in any
    // order and with gaps. A digit from 1 to 9 keeps its tag even when it has no text.
    combo->AddItem(known ? LangText(keys[digit - 1]) : std::wstring(), digit >= 1 && digit <= 9 ? digit : 0);
  }
  // The selection is made without an event, because the caller sends the query itself.
  if (combo->GetCount() > 0) combo->SelectItem(0, false, false);
  return digitCount > 0 && digits[0] >= '1' && digits[0] <= '9' ? digits[0] - '0' : 0;
}

// Returns the digit stored in the selected item's tag. The row's visibility is tested because a
// hidden row can still hold the items of an earlier kind; without the test their sub-kind would go
// into the query.
int CCashProtectListDlg::SelectedSubKind() const {
  DirectUICore::CControlUI* row = FindControl(L"htCashpSub");
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"cbCashpSub"));
  if (!row || !row->IsVisible() || !combo || combo->GetCurSel() < 0) return 0;
  DirectUICore::CControlUI* item = combo->GetItemAt(combo->GetCurSel());
  return item ? static_cast<int>(item->GetTag()) : 0;
}

// Puts the pager back to page 1 for a new set of results. It must come before Query, which takes
// the page number from this field.
void CCashProtectListDlg::ResetPager() {
  if (DirectUICore::CControlUI* page = FindControl(L"edCashpNum")) page->SetText(L"1");
  if (DirectUICore::CControlUI* total = FindControl(L"lbCashpTotal")) total->SetText(L"");
  for (const wchar_t* name : kListPagerButtons)
    if (DirectUICore::CControlUI* button = FindControl(name)) button->SetEnabled(false);
}

// Starts loading after the kind (rebuild true) or the sub-kind (rebuild false) has changed. Most
// choices query the trades at once. For kind 1 with sub-kind 7 it requests the commodities
// instead, and the trade query follows when OnSkus selects the first one.
void CCashProtectListDlg::QueryAfterSubKind(bool rebuild) {
  const int sub = rebuild ? FillSubKinds(EntryIndexOfTab(currentTab_)) : SelectedSubKind();
  if (currentKind_ == kListSkuKind && sub == kListSkuSubKind) {
    if (HubletMain* main = GetMainPtr())
      main->GetCashSku(entry_.stHead.achTradeId, static_cast<int>(VexHandleValue(GetHWND())));
  } else {
    // Hiding the combo also keeps an old commodity out of the request, because Query ignores it
    // while it is invisible.
    if (DirectUICore::CControlUI* sku = FindControl(L"cbCashpSku")) sku->SetVisible(false);
    ResetPager();
    Query();
  }
  Lock(true);
}

// Builds the request from currentKind_, the entry's trade id and the present state of the
// controls. Fields without a value keep the zeros of the initializer.
void CCashProtectListDlg::Query() {
  SdkLossPreventParam query{};
  query.nPageSize = kPageSize;
  DirectUICore::CControlUI* page = FindControl(L"edCashpNum");
  // Text that is not a number parses as 0 and is raised to page 1, as are negative numbers.
  query.nPage = std::max(1, page ? static_cast<int>(std::wcstol(page->GetText().c_str(), nullptr, 10)) : 1);
  vexbase::CopyToField(std::to_string(currentKind_), query.achType, sizeof(query.achType));
  vexbase::CopyToField(vexbase::FieldText(entry_.stHead.achTradeId, sizeof(entry_.stHead.achTradeId)),
                       query.achTradeId, sizeof(query.achTradeId));
  // The service reads the sub-kind and the commodity from these two fields.
  query.nStatus = std::max(0, SelectedSubKind());
  auto* sku = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"cbCashpSku"));
  // The combo index is also the index into skus_, as OnSkus adds the items in that order. The
  // bounds check covers a selection that no longer fits the vector.
  if (sku && sku->IsVisible() && sku->GetCurSel() >= 0 && static_cast<size_t>(sku->GetCurSel()) < skus_.size()) {
    std::string text = vexbase::FieldText(skus_[sku->GetCurSel()].achSku, sizeof(skus_[0].achSku));
    if (text.size() > kSkuChars) text.resize(kSkuChars);
    vexbase::CopyToField(text, query.achTradeType, sizeof(query.achTradeType));
  }
  // The window handle serves as the request tag. Windows handles have at most 32 significant bits
  // even in 64-bit processes, so the narrowing loses nothing.
  query.nRequestTag = static_cast<int32_t>(VexHandleValue(GetHWND()));
  if (HubletMain* main = GetMainPtr()) main->ViewTradeList(&query);
}

void CCashProtectListDlg::Lock(bool locked) {
  for (const wchar_t* name : kListLocked)
    if (DirectUICore::CControlUI* control = FindControl(name)) {
      // The eight compared characters match the four pager buttons but not the page field, the
      // list or the combos.
      const bool pagerButton = std::wcsncmp(name, L"btnCashp", 8) == 0;
      // The pager buttons come back as the answer's paging allows.
      if (locked || !pagerButton) control->SetEnabled(!locked);
    }
}

void CCashProtectListDlg::OnClose(DirectUICore::TNotifyUI&) { Close(1); }

void CCashProtectListDlg::OnTabPrevious(DirectUICore::TNotifyUI&) {
  scroll_ = std::max(0, scroll_ - 1);
  ShowTabs();
}

// There is no upper limit here; ShowTabs disables the arrow once scroll_ has reached the end.
void CCashProtectListDlg::OnTabNext(DirectUICore::TNotifyUI&) {
  ++scroll_;
  ShowTabs();
}

void CCashProtectListDlg::OnTabClick(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  const int kind = static_cast<int>(static_cast<int32_t>(msg.sender->GetTagAt(1)));
  if (kind == currentKind_) return;
  // The old tab has to be enabled before currentTab_ moves on, and currentTab_ has to be set
  // before QueryAfterSubKind, which reads the trade index from it.
  if (currentTab_) currentTab_->SetEnabled(true);
  currentKind_ = kind;
  currentTab_ = TabOfKind(kind);
  if (currentTab_) currentTab_->SetEnabled(false);
  QueryAfterSubKind(true);
}

void CCashProtectListDlg::OnSubKindSelect(DirectUICore::TNotifyUI&) {
  if (ready_) QueryAfterSubKind(false);
}

// Reached by the user's choice and by the selection OnSkus makes. A new commodity starts again at
// page 1.
void CCashProtectListDlg::OnSkuSelect(DirectUICore::TNotifyUI&) {
  ResetPager();
  Query();
  Lock(true);
}

// Works out the target page, writes it to the page field and lets Query read it from there. With 5
// pages and 3 in the field, next gives 4 and end gives 5; typing 9 and pressing return gives 5.
void CCashProtectListDlg::OnPager(DirectUICore::TNotifyUI& msg) {
  DirectUICore::CControlUI* field = FindControl(L"edCashpNum");
  if (!field || !msg.sender) return;
  const int n = static_cast<int>(std::wcstol(field->GetText().c_str(), nullptr, 10));
  const std::wstring name = msg.sender->GetName();
  int page = n;
  if (name == L"btnCashpBegin") page = 1;
  else if (name == L"btnCashpPre") page = n - 1;
  else if (name == L"btnCashpNext") page = n + 1;
  else if (name == L"btnCashpEnd") page = paging_.nPageCount;
  else page = std::min(n, paging_.nPageCount);
  field->SetText(std::to_wstring(page));
  Query();
  Lock(true);
}

// wParam is 0 on success, and lParam names the kind the answer belongs to. For an outdated answer
// the controls stay locked, since the request for the shown kind is still to be answered.
LRESULT CCashProtectListDlg::OnViewList(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // An answer for a kind no longer shown changes nothing.
  if (static_cast<int>(lParam) != currentKind_) return 0;
  // This leaves the pager buttons disabled; FillRows then enables those the paging allows.
  Lock(false);
  DirectUICore::CControlUI* have = FindControl(L"vtHaveCashp");
  DirectUICore::CControlUI* none = FindControl(L"htNoneCashp");
  if (wParam != 0) {
    if (have) have->SetVisible(false);
    if (none) none->SetVisible(true);
    return 0;
  }
  if (none) none->SetVisible(false);
  if (have) have->SetVisible(true);
  FillRows();
  return 0;
}

// Fetches the page that HubletMain holds and rebuilds the list and pager from it.
void CCashProtectListDlg::FillRows() {
  SdkCashPageInfo paging{};
  std::vector<SdkCashHouseItem> rows;
  if (HubletMain* main = GetMainPtr()) main->GetCashHouseListData(&paging, &rows);
  // An empty page keeps what the list and the pager showed.
  if (rows.empty()) return;
  // Missing paging values get defaults, so the comparisons below work on a page and a page count
  // of at least 1 when the service sends zeros.
  if (paging.nPage == 0) paging.nPage = 1;
  if (paging.nPageSize == 0) paging.nPageSize = kPageSize;
  paging.nPageCount = std::max(1, paging.nPageCount);
  // OnPager needs this copy for the end button and for limiting typed page numbers.
  paging_ = paging;
  if (DirectUICore::CControlUI* page = FindControl(L"edCashpNum")) page->SetText(std::to_wstring(paging.nPage));
  if (DirectUICore::CControlUI* total = FindControl(L"lbCashpTotal")) total->SetText(std::to_wstring(paging.nPageCount));
  const bool first = paging.nPage <= 1;
  const bool last = paging.nPage >= paging.nPageCount;
  // On page 1 of 3 the first two buttons are off and the last two on; with a single page all four
  // are off.
  const bool enabled[] = {!first, !first, !last, !last};
  for (int b = 0; b < 4; ++b)
    if (DirectUICore::CControlUI* button = FindControl(kListPagerButtons[b])) button->SetEnabled(enabled[b]);
  auto* list = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"listCashp"));
  if (!list) return;
  list->RemoveAll();
  for (size_t i = 0; i < rows.size(); ++i) {
    // The row layout is named until a row has been created once; after that the builder creates
    // rows from what it has already read. The flag is a member, so this also holds for later
    // pages.
    DirectUICore::CControlUI* row = rowLayoutRead_ ? rowBuilder_.Create(this, &pm_) : rowBuilder_.Create(kRowLayout, this, &pm_);
    rowLayoutRead_ = rowLayoutRead_ || row != nullptr;
    if (!row) return;
    list->Add(row);
    const SdkCashHouseItem& item = rows[i];
    const auto put = [&](const wchar_t* name, const std::wstring& text, bool tip) {
      if (DirectUICore::CControlUI* cell = pm_.FindSubControlByName(row, name)) {
        cell->SetText(text);
        if (tip) cell->SetToolTip(text);
      }
    };
    // Numbering restarts at 1 on each page.
    put(L"LbIndex", std::to_wstring(i + 1), false);
    put(L"LbStore", ListField(item.stHead.achStoreName, sizeof(item.stHead.achStoreName)), true);
    put(L"LbDevice", ListField(item.achDeviceTitle, sizeof(item.achDeviceTitle)), true);
    put(L"LbTime", ListField(item.stHead.achTradeTime, sizeof(item.stHead.achTradeTime)), false);
    put(L"LbCasher", ListField(item.achCashierName, sizeof(item.achCashierName)), true);
    put(L"LbCashId", ListField(item.stHead.achTradeNo, sizeof(item.stHead.achTradeNo)), true);
    put(L"LbOrig", ListMoney(item.dOriginPrice), false);
    put(L"LbSale", ListMoney(item.dDiscount), false);
    put(L"LbCost", ListMoney(item.dFactPrice), false);
    put(L"LbNum", std::to_wstring(item.nGoodsCount), false);
    put(L"LbState", CCashProtect_AppPage::ExceptKindName(item.stHead.nType), false);
    // The tag is the row's index in the fetched page, and OnRowInfo uses it to look the trade up
    // again.
    if (DirectUICore::CControlUI* button = pm_.FindSubControlByName(row, L"btnCashInfo")) button->SetTag(i);
  }
}

LRESULT CCashProtectListDlg::OnSkus(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (wParam != 0) {
    ShowNotifyMsg(LangText("STRING_CASH_SKU_FAIL"), GetHWND(), 0, 0);
    Lock(false);
    return 0;
  }
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"cbCashpSku"));
  if (!combo) return 0;
  // The user may have moved to another tab before the commodities arrived. That switch sent its
  // own request, whose answer does the unlocking.
  if (currentKind_ != kListSkuKind || SelectedSubKind() != kListSkuSubKind) {
    combo->SetVisible(false);
    return 0;
  }
  combo->SetVisible(true);
  // skus_ must be filled and the combo visible before an item is selected, because the selection
  // leads to Query, which reads both.
  skus_.clear();
  if (HubletMain* main = GetMainPtr()) main->GetCashSkuData(&skus_);
  combo->RemoveAll();
  for (size_t i = 0; i < skus_.size(); ++i) {
    const std::wstring text = ListField(skus_[i].achCommodityTitle, sizeof(skus_[i].achCommodityTitle)) + L"/" +
                              ListField(skus_[i].achSku, sizeof(skus_[i].achSku));
    combo->AddItem(text, i);
  }
  // Unlocking comes before the selection, since OnSkuSelect locks the controls again for the trade
  // query; the other way round could undo that lock.
  Lock(false);
  // Choosing the first commodity asks for its trades.
  if (combo->GetCount() > 0) combo->SelectItem(0, false, true);
  return 0;
}

// Reads the page again from HubletMain and takes the row by the button's tag. The index is checked
// because the page held there may by now have fewer rows.
void CCashProtectListDlg::OnRowInfo(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  SdkCashPageInfo paging{};
  std::vector<SdkCashHouseItem> rows;
  if (HubletMain* main = GetMainPtr()) main->GetCashHouseListData(&paging, &rows);
  const auto index = static_cast<size_t>(msg.sender->GetTag());
  if (index >= rows.size()) return;
  // Kept for the later messages: OnCashInfo and OnDeviceSelected both pass this row on.
  currentRow_ = rows[index].stHead;
  SdkTradeInfoParam query{};
  vexbase::CopyToField(vexbase::FieldText(currentRow_.achTradeId, sizeof(currentRow_.achTradeId)), query.achTradeId,
                       sizeof(query.achTradeId));
  query.nRequestTag = static_cast<int32_t>(VexHandleValue(GetHWND()));
  if (HubletMain* main = GetMainPtr()) main->GetTradeInfo(&query);
}

LRESULT CCashProtectListDlg::OnCashInfo(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // On success lParam is the address of a TradeInfo, so a null there counts as a failure too.
  if (wParam != 0 || lParam == 0) {
    ShowNotifyMsg(LangText("STRING_CASHP_INFO_FAIL"), GetHWND(), 0, 0);
    return 0;
  }
  ShowCashProtectInfoDlg(*reinterpret_cast<const TradeInfo*>(lParam), GetHWND(), currentRow_);
  return 0;
}

// The choice carries the camera packed (device id high, channel low).
LRESULT CCashProtectListDlg::OnDeviceSelected(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (wParam == 0) return 0;
  // A packed value of 0x0000000500000002 gives device 5 and channel 2. Both halves fit in wParam
  // because it is 64 bits wide in a 64-bit process.
  const auto packed = static_cast<uint64_t>(wParam);
  OpenCashProtectPlayDlg(GetHWND(), currentRow_, static_cast<int32_t>(packed >> 32),
                         static_cast<int32_t>(packed & 0xFFFFFFFFu));
  return 0;
}

// Opens nothing: it returns the handle of the list window now open, or null. A stored handle whose
// window is gone is cleared first.
HWND OpenCashProtectListWindow() {
  if (cashProtectListWindow && !::IsWindow(cashProtectListWindow)) cashProtectListWindow = nullptr;
  return cashProtectListWindow;
}

void CloseCashProtectListFromOutside() {
  // The message is posted, so this returns before the window has closed. Until the modal loop
  // ends, cashProtectListOpen stays true and a new OpenCashProtectListDlg call returns 0.
  if (HWND open = OpenCashProtectListWindow()) ::PostMessageW(open, WM_CLOSE, 1, 0);
  cashProtectListWindow = nullptr;
}

// Blocks until the window closes and returns its modal result, 1 for the title bar's close button.
// It returns 0 if a list is already open or the window can't be created.
int OpenCashProtectListDlg(HWND owner, const SdkCashExceptItem& entry) {
  if (cashProtectListOpen) return 0;
  // Set before the window exists, because the modal loop handles messages and one of them could
  // lead back here.
  cashProtectListOpen = true;
  auto dialog = std::make_unique<CCashProtectListDlg>(entry);
  int result = 0;
  constexpr DWORD kListStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  if (dialog->Create(owner, LangText("STRING_TIP").c_str(), kListStyle, WS_EX_TOOLWINDOW)) {
    // If Create fails, the unique_ptr still owns the dialog and deletes it. After the release the
    // pointer must not be used once ShowModal has returned.
    CCashProtectListDlg* shown = dialog.release();  // freed with its window
    shown->CenterWindow();
    cashProtectListWindow = shown->GetHWND();
    result = static_cast<int>(shown->ShowModal());
  }
  cashProtectListWindow = nullptr;
  cashProtectListOpen = false;
  return result;
}
