// The cashier tab of the loss-prevention page: every trade of the chosen
// stores' tills as a row of 14 cells, filtered by ticket, card, state,
// kinds and tags, with the optional columns the user's saved options
// switch on. A ticket or card cell is copied by double-click.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/shell/shell.h>

#include <algorithm>
#include <cwchar>
#include <limits>

#include "cash/protect/cash_protect_fields.h"
#include "cash/protect/cash_protect_page.h"
#include "base/stores/org_group.h"
#include "base/stores/org_tree_cache.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

// The first entry is the default that ResetHouseFilters selects; it compares the pointers
// themselves, which works because both come from this array.
const wchar_t* const kHouseStates[] = {L"BtnCashhAll", L"BtnCashhNoraml", L"BtnCashhExcept"};
// A tag's position here is its index in the flags that HouseTagQuery takes, so the order and the
// number of names must agree with kHouseTagCount.
const wchar_t* const kHouseTags[] = {L"BtnCashhTag0", L"BtnCashhTag1", L"BtnCashhTag2", L"BtnCashhTag3",
                                     L"BtnCashhTag4"};
// Indexed by column number, in the same order as the children of the header row. The last column
// has no named cell, which is why ShowHouseColumn tests the name before it searches the rows.
const wchar_t* const kHouseCells[cash_protect::kHouseColumns] = {
    L"LbStore", L"LbDevice", L"LbCasher", L"LbTime",   L"LbCashId", L"LbOrig",  L"LbSale",
    L"LbCost",  L"LbCoupon", L"BtnOldCardId", L"LbNum", L"LbCardId", L"LbState", nullptr};
const CCashProtect_AppPage::PagerNames kHousePager{
    L"edCashhNum", L"lbCashhTotal", {L"btnCashhBegin", L"btnCashhPre", L"btnCashhNext", L"btnCashhEnd"}};

// Without a configuration an optional column counts as switched off.
bool HouseOptionOn(int option) {
  HubletCfg* config = GetConfigPtr();
  return config && config->GetCashCheckOption(option) != 0;
}

std::wstring HouseMoney(double amount) {
  wchar_t text[64];
  std::swprintf(text, 64, L"%.2f", amount);
  return text;
}

std::wstring HouseField(const char* field, size_t size) { return vexbase::Utf8ToWide(vexbase::FieldText(field, size)); }

}  // namespace

// The view is made visible and the filters are reset before the query, since the query is read
// from those controls.
void CCashProtect_AppPage::ShowHouseTab() {
  if (std::wcscmp(currentTab_, L"BtnCashpHousePage") != 0) SelectTab(L"BtnCashpHousePage", L"CashpHousePage");
  if (DirectUICore::CControlUI* view = Find(shownView_)) view->SetVisible(true);
  ResetHouseFilters();
  QueryHouseList();
}

// Restores the tab's defaults without sending a query; the date range stays. paging_ is shared
// with the flagged-trades tab, so clearing it keeps that tab's page count from limiting this one.
// The store choice is cleared before the stores button is updated.
void CCashProtect_AppPage::ResetHouseFilters() {
  selectedStore_ = 0;
  paging_ = {};
  for (const wchar_t* name : {L"etCashhPos", L"etCashhCard"}) {
    if (auto* edit = dynamic_cast<DirectUICore::CLabelUI*>(Find(name))) {
      edit->SetText(LangKey("STRING_INPUT_PLEASE"));
      edit->SetTextColor(kCashProtectHint);
    }
  }
  for (const wchar_t* name : kHouseStates)
    if (auto* state = dynamic_cast<DirectUICore::COptionUI*>(Find(name))) state->Selected(name == kHouseStates[0], false);
  // The kind row goes with the unusual state, and the reset has just chosen the first state
  // instead.
  if (DirectUICore::CControlUI* kinds = Find(L"htCashhExcept")) kinds->SetVisible(false);
  for (const wchar_t* name : kHouseTags)
    if (auto* tag = dynamic_cast<DirectUICore::COptionUI*>(Find(name))) tag->Selected(false, false);
  UpdateStoresButton(L"btnCashhStores");
  ResetPager(kHousePager);
}

// The state is read from the options themselves. With neither of the two narrower ones selected,
// or with their controls missing, the result is kAll.
cash_protect::HouseState CCashProtect_AppPage::HouseStateChosen() const {
  const auto checked = [&](const wchar_t* name) {
    auto* state = dynamic_cast<DirectUICore::COptionUI*>(Find(name));
    return state && state->IsSelected();
  };
  if (checked(L"BtnCashhNoraml")) return cash_protect::HouseState::kNormal;
  if (checked(L"BtnCashhExcept")) return cash_protect::HouseState::kExcept;
  return cash_protect::HouseState::kAll;
}

uint32_t CCashProtect_AppPage::HouseKindMask() const {
  DirectUICore::CControlUI* button = Find(L"BtnCashhStateType");
  return button ? static_cast<uint32_t>(button->GetTag()) : 0;
}

// Builds the query from this tab's controls. It has no status, sort or count choice, so those
// fields stay at the zeros the struct starts with.
SdkLossPreventParam CCashProtect_AppPage::BuildHouseQuery() const {
  SdkLossPreventParam query{};
  query.nPageSize = kHousePageSize;
  DirectUICore::CControlUI* pageField = Find(L"edCashhNum");
  query.nPage = cash_protect::QueryPage(pageField ? std::wcstol(pageField->GetText().c_str(), nullptr, 10) : 1);
  query.nStartTime = static_cast<int32_t>(cash_protect::LocalMidnight(range_.first));
  query.nDayCount = cash_protect::DaySpan(range_.first, range_.last);
  struct Target {
    const wchar_t* name;
    char* field;
    size_t bytes;
  };
  SdkLossPreventParam* out = &query;
  const std::u16string placeholder = CashProtectU16(LangText("STRING_INPUT_PLEASE"));
  for (const Target& target : {Target{L"etCashhPos", out->achTradeNo, 64}, Target{L"etCashhCard", out->achVipCardNo, 32}}) {
    DirectUICore::CControlUI* edit = Find(target.name);
    if (!edit || !cash_protect::FieldTextIsSent(CashProtectU16(edit->GetText()), placeholder)) continue;
    // Cut by UTF-8 bytes with one left for the terminator: 63 bytes for the ticket, 31 for the
    // card. The sizes must not exceed the arrays named beside them.
    vexbase::CopyToField(cash_protect::CutUtf8(vexbase::WideToUtf8(edit->GetText()), target.bytes - 1), target.field,
                         target.bytes);
  }
  // State and kinds travel in one text field, so HouseKindText is given both and the kind mask
  // isn't sent by itself.
  vexbase::CopyToField(cash_protect::HouseKindText(HouseStateChosen(), HouseKindMask()), query.achType,
                       sizeof(query.achType));
  bool tags[cash_protect::kHouseTagCount] = {};
  for (int box = 0; box < cash_protect::kHouseTagCount; ++box) {
    auto* tag = dynamic_cast<DirectUICore::COptionUI*>(Find(kHouseTags[box]));
    tags[box] = tag && tag->IsSelected();
  }
  // The tag boxes don't map to one field: HouseTagQuery splits them into a coupon flag and a text
  // of trade types.
  const cash_protect::HouseTags chosen = cash_protect::HouseTagQuery(tags);
  query.bCoupon = chosen.coupon ? 1 : 0;
  vexbase::CopyToField(chosen.tradeTypes, query.achTradeType, sizeof(query.achTradeType));
  return query;
}

// Reads the controls first and locks them afterwards. They stay locked until OnHouseList receives
// the answer.
void CCashProtect_AppPage::QueryHouseList() {
  const SdkLossPreventParam query = BuildHouseQuery();
  const std::string stores = StoreIdText();
  if (HubletMain* main = GetMainPtr()) main->GetCashHouseList(&query, stores.c_str());
  EnableHouseControls(false);
}

// Old rows remain on view, disabled, while a query runs; unlocking clears them. New rows must
// therefore be added after the call with true.
void CCashProtect_AppPage::EnableHouseControls(bool on) {
  if (on) {
    if (auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listCashh"))) list->RemoveAll();
  }
  for (const wchar_t* name : {L"btnCashhDate", L"btnCashhStores", L"etCashhPos", L"etCashhCard", L"BtnCashhAll",
                              L"BtnCashhNoraml", L"BtnCashhExcept", L"BtnCashhStateType", L"BtnCashhTag0",
                              L"BtnCashhTag1", L"BtnCashhTag2", L"BtnCashhTag3", L"BtnCashhTag4", L"btnCashhChoose",
                              L"btnCashhQuery", L"listCashh", L"edCashhNum", L"btnCashhBegin", L"btnCashhPre",
                              L"btnCashhNext", L"btnCashhEnd"})
    if (DirectUICore::CControlUI* control = Find(name)) control->SetEnabled(on);
}

void CCashProtect_AppPage::HideHouseChooser() {
  if (DirectUICore::CControlUI* chooser = Find(L"vtCashhChoose")) chooser->SetVisible(false);
}

// Sets the three options by hand so that just the clicked one is selected. Choosing the unusual
// state shows the kind row and selects the whole listed set again, dropping an earlier choice of
// kinds. The list itself waits for the next query.
void CCashProtect_AppPage::OnHouseState(DirectUICore::TNotifyUI& msg) {
  HideHouseChooser();
  const std::wstring name = msg.sender->GetName();
  for (const wchar_t* state : kHouseStates)
    if (auto* option = dynamic_cast<DirectUICore::COptionUI*>(Find(state))) option->Selected(name == state, false);
  const bool unusual = name == L"BtnCashhExcept";
  if (DirectUICore::CControlUI* kinds = Find(L"htCashhExcept")) kinds->SetVisible(unusual);
  if (!unusual) return;
  if (DirectUICore::CControlUI* button = Find(L"BtnCashhStateType"))
    ShowKindMask(button, ListedKindsMask());
}

// The result of ChooseKinds isn't needed: a confirmed choice is already in the button's tag, where
// HouseKindMask reads it for the next query.
void CCashProtect_AppPage::OnHouseKinds(DirectUICore::TNotifyUI&) {
  HideHouseChooser();
  ChooseKinds(L"BtnCashhStateType");
}

// TurnPage writes the new page into the field before QueryHouseList reads it back. The query
// button comes through here as well.
void CCashProtect_AppPage::OnHousePager(DirectUICore::TNotifyUI& msg) {
  HideHouseChooser();
  TurnPage(kHousePager, msg.sender->GetName(), L"btnCashhQuery", paging_.nPageCount);
  QueryHouseList();
}

void CCashProtect_AppPage::OnHouseChooser(DirectUICore::TNotifyUI& msg) {
  DirectUICore::CControlUI* chooser = Find(L"vtCashhChoose");
  if (!chooser) return;
  if (chooser->IsVisible()) {
    chooser->SetVisible(false);
    return;
  }
  // The chooser floats in the cashier view: its place is relative to it.
  const RECT button = msg.sender->GetPos();
  DirectUICore::CControlUI* view = Find(L"CashpHousePage");
  const RECT origin = view ? view->GetPos() : RECT{};
  // Without a view the origin is zero and the limit is the largest int, so the place is then not
  // held back on the right.
  const int rightLimit = view ? origin.right : std::numeric_limits<int>::max();
  const cash_protect::ChooserPlace place = cash_protect::HouseChooserPlace(button.left, button.bottom, rightLimit);
  chooser->SetFloatPos(RECT{place.left - origin.left, place.top - origin.top, place.right - origin.left,
                            place.bottom - origin.top});
  chooser->SetVisible(true);
  // The focus is what closes the chooser later: when it is lost, OnHouseChooserBlur decides
  // whether to hide it.
  m_pPaintManager->SetFocus(chooser);
}

// Decides by the mouse position why the focus went. Over the chooser button it does nothing,
// because hiding the chooser here would let OnHouseChooser find it hidden and open it again with
// the same click.
void CCashProtect_AppPage::OnHouseChooserBlur(DirectUICore::TNotifyUI& msg) {
  const auto inside = [&](const wchar_t* name) {
    DirectUICore::CControlUI* control = Find(name);
    if (!control) return false;
    const RECT rc = control->GetPos();
    // Right and bottom edges are excluded: a control from 10 to 50 contains 49 but not 50.
    return msg.mouse.x >= rc.left && msg.mouse.x < rc.right && msg.mouse.y >= rc.top && msg.mouse.y < rc.bottom;
  };
  if (inside(L"vtCashhChoose")) {
    // A click on the chooser's own background takes the focus from it; it
    // keeps it, so that a later click elsewhere still closes it.
    m_pPaintManager->SetFocus(Find(L"vtCashhChoose"));
  } else if (!inside(L"btnCashhChoose")) {
    HideHouseChooser();
  }
}

// The box's tag is the option number. The choice is saved first and then applied to the table on
// screen, so it also holds for rows built later. An option without a column is ignored before
// anything is saved.
void CCashProtect_AppPage::OnHouseColumn(DirectUICore::TNotifyUI& msg) {
  auto* box = dynamic_cast<DirectUICore::COptionUI*>(msg.sender);
  if (!box) return;
  const int option = static_cast<int>(box->GetTag());
  const int column = cash_protect::HouseColumnOfOption(option);
  if (column < 0) return;
  if (HubletCfg* config = GetConfigPtr()) config->SetCashCheckOption(option, box->IsSelected() ? 1 : 0);
  ShowHouseColumn(column, box->IsSelected());
  // The click moved the focus to the box. Giving it back to the chooser keeps it open for further
  // choices and lets a later click elsewhere close it.
  if (DirectUICore::CControlUI* chooser = Find(L"vtCashhChoose"); chooser && chooser->IsVisible())
    m_pPaintManager->SetFocus(chooser);
}

// Header cells are found by position and row cells by name, so kHouseCells and the header must
// keep the same column order. The table's width is fitted last, when the header already shows the
// new set of columns.
void CCashProtect_AppPage::ShowHouseColumn(int column, bool shown) {
  if (auto* head = dynamic_cast<DirectUICore::CContainerUI*>(Find(L"htCashhListHead")))
    if (DirectUICore::CControlUI* cell = head->GetItemAt(column)) cell->SetVisible(shown);
  auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listCashh"));
  if (!list || !kHouseCells[column]) return;
  for (int row = 0; row < list->GetCount(); ++row)
    if (DirectUICore::CControlUI* cell = m_pPaintManager->FindSubControlByName(list->GetItemAt(row), kHouseCells[column]))
      cell->SetVisible(shown);
  FitHouseTable();
}

// Brings the chooser's boxes and the header in line with the saved options. Rows aren't touched,
// as FillHouseRow applies the same options to each new one. The caller has to run FitHouseTable
// afterwards.
void CCashProtect_AppPage::ApplyHouseHeader() {
  for (int option = 0; option < cash_protect::kCashCheckOptions; ++option) {
    const bool on = HouseOptionOn(option);
    if (auto* box = dynamic_cast<DirectUICore::COptionUI*>(Find((L"BtnCashChoose" + std::to_wstring(option)).c_str())))
      box->Selected(on, false);
    if (auto* head = dynamic_cast<DirectUICore::CContainerUI*>(Find(L"htCashhListHead")))
      if (DirectUICore::CControlUI* cell = head->GetItemAt(cash_protect::HouseColumnOfOption(option)))
        cell->SetVisible(on);
  }
}

// Read while the table is shown: a cell of a hidden view reads as hidden.
void CCashProtect_AppPage::FitHouseTable() {
  auto* head = dynamic_cast<DirectUICore::CContainerUI*>(Find(L"htCashhListHead"));
  DirectUICore::CControlUI* table = Find(L"vtCashhColumns");
  if (!head || !table) return;
  int width = 0;
  for (int column = 0; column < head->GetCount(); ++column) {
    DirectUICore::CControlUI* cell = head->GetItemAt(column);
    // Hidden columns add nothing, and a visible one counts with the larger of its two widths:
    // fixed 0 with minimum 80 adds 80, fixed 120 with minimum 80 adds 120.
    if (cell->IsVisible()) width += std::max(cell->GetFixedWidth(), cell->GetMinWidth());
  }
  table->SetMinWidth(width);
}

// A kind that isn't in the service's list, or any kind when there is no main object, is shown as
// normal.
std::wstring CCashProtect_AppPage::ExceptKindName(int kind) {
  std::vector<SdkCashAbnormalItem> kinds;
  if (HubletMain* main = GetMainPtr()) main->GetAbnormalList(&kinds);
  for (const SdkCashAbnormalItem& known : kinds)
    if (known.nAbnormalType == kind) return HouseField(known.achTypeName, sizeof(known.achTypeName));
  return LangText("STRING_NORMAL");
}

// Takes the answer to QueryHouseList. A failed answer leaves entries empty and so ends in the
// empty view, with wParam passed on for the tip. While the tab is hidden the message is left
// unhandled.
LRESULT CCashProtect_AppPage::OnHouseList(WPARAM wParam, LPARAM, bool& handled) {
  DirectUICore::CControlUI* view = Find(L"CashpHousePage");
  if (!view || !view->IsVisible()) return 0;
  handled = true;
  EnableHouseControls(true);
  SdkCashPageInfo paging{};
  std::vector<SdkCashHouseItem> entries;
  if (wParam == 0)
    if (HubletMain* main = GetMainPtr()) main->GetCashHouseListData(&paging, &entries);
  // Has to come before FitHouseTable, which would measure a width of 0 if the table were still
  // hidden.
  if (DirectUICore::CControlUI* list = Find(L"vtHaveCashh")) list->SetVisible(!entries.empty());
  if (DirectUICore::CControlUI* none = Find(L"htNoneCashh")) none->SetVisible(entries.empty());
  if (entries.empty()) {
    ShowEmptyListTip(L"lbNoneCashhTip", L"STRING_CASHH_NONE_TIP", wParam);
    return 0;
  }
  // Unlocking has just enabled every pager button; this sets them to match the answered page.
  paging_ = SetPager(kHousePager, paging);
  ApplyHouseHeader();
  FitHouseTable();
  auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listCashh"));
  if (!list) return 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    // The row layout is parsed once; later rows are built from it.
    DirectUICore::CControlUI* row = houseRowsBuilt_ ? houseRowBuilder_->Create(this, m_pPaintManager)
                                                    : houseRowBuilder_->Create(kHouseRowLayout, this, m_pPaintManager);
    // Stays false until a row has been created, so a failed first parse is tried again with the
    // layout the next time.
    houseRowsBuilt_ = houseRowsBuilt_ || row != nullptr;
    if (!row) return 0;
    list->Add(row);
    FillHouseRow(row, entries[i], static_cast<int>(i));
  }
  return 0;
}

// Puts one trade into the row's cells by name; a cell the layout lacks is skipped. Texts that may
// be cut off on screen also go into the tooltip.
void CCashProtect_AppPage::FillHouseRow(DirectUICore::CControlUI* row, const SdkCashHouseItem& entry, int index) {
  const auto cell = [&](const wchar_t* name) { return m_pPaintManager->FindSubControlByName(row, name); };
  const SdkCashUnusualInfo& head = entry.stHead;
  const auto put = [&](const wchar_t* name, const std::wstring& text, bool tip) {
    DirectUICore::CControlUI* control = cell(name);
    if (!control) return;
    control->SetText(text);
    if (tip) control->SetToolTip(text);
  };
  std::wstring store = HouseField(head.achStoreName, sizeof(head.achStoreName));
  // When the entry has no store name, the organisation tree is asked by store id; failing that
  // too, the cell stays empty.
  if (store.empty())
    if (CGroup* known = OrgTreeCache::GetInstance()->FindStore(head.nStoreId)) store = known->name;
  put(L"LbStore", store, true);
  put(L"LbDevice", HouseField(entry.achDeviceTitle, sizeof(entry.achDeviceTitle)), true);
  put(L"LbCasher", HouseField(entry.achCashierName, sizeof(entry.achCashierName)), true);
  put(L"LbTime", HouseField(head.achTradeTime, sizeof(head.achTradeTime)), false);
  put(L"LbCashId", HouseField(head.achTradeNo, sizeof(head.achTradeNo)), false);
  put(L"LbOrig", HouseMoney(entry.dOriginPrice), false);
  put(L"LbSale", HouseMoney(entry.dDiscount), false);
  put(L"LbCost", HouseMoney(entry.dFactPrice), false);
  put(L"LbCoupon", HouseField(entry.achCoupon, sizeof(entry.achCoupon)), false);
  put(L"LbNum", std::to_wstring(entry.nGoodsCount), false);
  put(L"LbCardId", HouseField(entry.achVipCode, sizeof(entry.achVipCode)), false);
  // The kind's name is the service's and may be longer than its cell.
  put(L"LbState", ExceptKindName(head.nType), true);
  // These two are the cells copied by double-click, so their tooltip explains that instead of
  // repeating the text.
  for (const wchar_t* copied : {L"LbCashId", L"LbCardId"})
    if (DirectUICore::CControlUI* control = cell(copied)) control->SetToolTip(LangText("STRING_COPY_TIP_CLICK"));
  const std::wstring original = HouseField(entry.achOriginalTradeNo, sizeof(entry.achOriginalTradeNo));
  put(L"BtnOldCardId", original, true);
  if (DirectUICore::CControlUI* button = cell(L"BtnOldCardId")) {
    // Without an original ticket number there is nothing to open, so the button doesn't react to
    // the mouse.
    button->SetMouseEnabled(!original.empty());
    button->SetTag(static_cast<uint64_t>(index));
  }
  for (const wchar_t* name : {L"btnCashHInfo", L"btnCashHVideo", L"btnCashHDownload"})
    if (DirectUICore::CControlUI* button = cell(name)) button->SetTag(static_cast<uint64_t>(index));
  // The header was set by ApplyHouseHeader, but a new row starts with its layout's own visibility.
  // Without this step its cells would not line up with the header's columns.
  for (int option = 0; option < cash_protect::kCashCheckOptions; ++option)
    if (DirectUICore::CControlUI* control = cell(kHouseCells[cash_protect::HouseColumnOfOption(option)]))
      control->SetVisible(HouseOptionOn(option));
}

// At most 255 bytes go to the clipboard, cut at a character boundary.
void CCashProtect_AppPage::CopyCellText(DirectUICore::CControlUI* cell) {
  const std::wstring text = cell->GetText();
  // An empty cell leaves the clipboard's present content alone.
  if (text.empty()) return;
  char bytes[256] = {};
  CStringToAnsi(text, bytes, sizeof(bytes));
  vexshell::SetClipboardText(bytes);
}
