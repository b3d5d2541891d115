// The loss-prevention page's flagged-trades tab: the kind filter and the
// count choice, the query with its fields, pager and sort, the tiles of the
// answer with their pop-up, and the marking of a case.
#include "cash/protect/cash_protect_page.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>

#include <algorithm>
#include <cwchar>

#include "cash/overlay/cash_pic_ui.h"
#include "cash/protect/cash_protect_fields.h"
#include "cash/protect/cash_protect_mark_dlg.h"
#include "cash/protect/cash_protect_types_dlg.h"
#include "base/stores/org_group.h"
#include "base/stores/org_tree_cache.h"
#include "base/notify_boxes.h"
#include "ui/lang_text.h"

namespace {

// A tile's name in its layout (the popup is one more tile), and its border
// while the pointer is elsewhere.
constexpr wchar_t kExceptTileName[] = L"CashExceptItem";
constexpr DWORD kExceptTileBorder = 0xFFF4F4F4;

// The button order is a contract: first, previous, next, last. SetPager pairs these names by index
// with its enable flags, and TurnPage with its actions, so reordering them here would make a
// button do another's work.
const CCashProtect_AppPage::PagerNames kCashProtectExceptPager{
    L"edCasheNum", L"lbCasheTotal", {L"btnCasheBegin", L"btnCashePre", L"btnCasheNext", L"btnCasheEnd"}};

// Reads the list of the latest answer back from the hublet main, so the page keeps no copy of the
// entries and a tile holds just its index. A null paging means the caller doesn't want the page
// numbers; the local stand-by then takes them. Without a main object the result is empty.
std::vector<SdkCashExceptItem> CashProtectEntries(SdkCashPageInfo* paging) {
  std::vector<SdkCashExceptItem> entries;
  SdkCashPageInfo ignored{};
  if (HubletMain* main = GetMainPtr()) main->GetCashExceptListData(paging ? paging : &ignored, &entries);
  return entries;
}

}  // namespace

// Zero stands both for an empty kind list and for no main object. ChooseKinds then refuses to open
// its dialog and FillCountCombo falls back to a fixed range.
int CCashProtect_AppPage::KindCount() const {
  std::vector<SdkCashAbnormalItem> kinds;
  if (HubletMain* main = GetMainPtr()) main->GetAbnormalList(&kinds);
  return static_cast<int>(kinds.size());
}

// The mask that means "no kind filter" on this page: OnExceptKinds and FillExceptTile compare the
// chosen mask with it. It is worked out afresh at each call, so the comparison follows the kind
// list as it stands.
uint32_t CCashProtect_AppPage::ListedKindsMask() const {
  std::vector<SdkCashAbnormalItem> kinds;
  if (HubletMain* main = GetMainPtr()) main->GetAbnormalList(&kinds);
  std::vector<int> codes;
  for (const SdkCashAbnormalItem& kind : kinds) codes.push_back(kind.nAbnormalType);
  return cash_protect::ListedKindsMask(codes);
}

// The chosen kinds live in the button's tag and in no member, so the button is the one place to
// read or change them. A missing button reads as an empty mask.
uint32_t CCashProtect_AppPage::KindMask() const {
  DirectUICore::CControlUI* button = Find(L"BtnCasheStateType");
  return button ? static_cast<uint32_t>(button->GetTag()) : 0;
}

// Kind 0 stands for the whole listed set; another kind number is turned into its single bit.
void CCashProtect_AppPage::SetExceptKindFilter(int kind) {
  DirectUICore::CControlUI* button = Find(L"BtnCasheStateType");
  if (!button) return;
  ShowKindMask(button, kind == 0 ? ListedKindsMask() : cash_protect::KindBit(kind));
}

// Tag and caption are set together so that the count the user reads matches the mask that the next
// query sends. The cashier tab uses this too, with its own button.
void CCashProtect_AppPage::ShowKindMask(DirectUICore::CControlUI* button, uint32_t mask) {
  button->SetTag(mask);
  button->SetText(LangFormat("STRING_CASHP_SELECT_TYPE_FORMAT", cash_protect::CountKinds(mask)));
}

// Puts the controls back to their defaults but sends nothing; callers follow it with
// QueryExceptList. The date range in range_ is left as the user chose it. Clearing paging_ sets
// the known page count to 0 until an answer brings a new one.
void CCashProtect_AppPage::ResetExceptFilters() {
  paging_ = {};
  if (auto* status = dynamic_cast<DirectUICore::CComboUI*>(Find(L"cbCasheStatus"))) status->SelectItem(0, false, false);
  for (const CashProtectField& field : kCashProtectFields) {
    if (auto* edit = dynamic_cast<DirectUICore::CLabelUI*>(Find(field.name))) {
      // The placeholder is written as the field's real text, told apart by colour for the user.
      // BuildExceptQuery therefore has to compare the text with the placeholder before it sends
      // it.
      edit->SetText(LangKey(field.placeholder));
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

// Page 1 is what the next query will read from the field. The buttons stay off because no page
// count is known yet; the answer's handler switches them on again.
void CCashProtect_AppPage::ResetPager(const PagerNames& names) {
  if (DirectUICore::CControlUI* page = Find(names.field)) page->SetText(L"1");
  if (DirectUICore::CControlUI* total = Find(names.total)) total->SetText(L"");
  for (const wchar_t* name : names.buttons)
    if (DirectUICore::CControlUI* button = Find(name)) button->SetEnabled(false);
}

// Opens the tab with one of three presets: a single kind, sorting by number, or the plain
// defaults. A non-zero kind wins over byCount. The reset has to come first, since it selects the
// full kind set and shows the rows that the presets then change.
void CCashProtect_AppPage::ShowExceptTab(int kind, bool byCount) {
  if (std::wcscmp(currentTab_, L"BtnCashpExceptPage") != 0) SelectTab(L"BtnCashpExceptPage", L"CashpExceptPage");
  // The view is shown before anything is read from it: a control in a hidden view reads as hidden,
  // so the sort row's test below and those in BuildExceptQuery would fail.
  if (DirectUICore::CControlUI* view = Find(shownView_)) view->SetVisible(true);
  ResetExceptFilters();
  if (kind != 0) {
    SetExceptKindFilter(kind);
    // Sort order and count choice go with the unfiltered list. Hiding their rows also takes them
    // out of the query, because BuildExceptQuery ignores a row that isn't visible. The tile list
    // gives way to the empty view until the answer arrives.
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

// Fills the combo while it has no items, and on later calls just returns it to the first one. Each
// item's tag is the number that BuildExceptQuery sends, with 0 for the leading entry.
void CCashProtect_AppPage::FillCountCombo() {
  auto* counts = dynamic_cast<DirectUICore::CComboUI*>(Find(L"cbCasheCount"));
  if (!counts) return;
  if (counts->GetCount() == 0) {
    const int kinds = KindCount();
    // n is one past the last count. Five kinds give n = 6 and the items 1 to 5 after the leading
    // entry; with no kinds known, n = 8 offers 1 to 7.
    const int n = kinds > 0 ? kinds + 1 : 8;
    counts->AddItem(LangKey("STRING_SEL_PL_DGP"), 0);
    for (int k = 1; k < n; ++k) counts->AddItem(std::to_wstring(k), static_cast<uint64_t>(k));
  }
  if (DirectUICore::CControlUI* countRow = Find(L"htCasheCount")) countRow->SetVisible(true);
  counts->SelectItem(0, false, false);
}

// Collects the query from the controls and range_, without changing either. The struct starts
// zeroed, so a filter whose control is missing, hidden or unset goes out as 0 or as empty text.
SdkLossPreventParam CCashProtect_AppPage::BuildExceptQuery() const {
  SdkLossPreventParam query{};
  query.nPageSize = kExceptPageSize;
  DirectUICore::CControlUI* pageField = Find(L"edCasheNum");
  // Text that doesn't start with a number parses as 0, and QueryPage decides what page that
  // becomes. A missing field counts as page 1.
  query.nPage = cash_protect::QueryPage(pageField ? std::wcstol(pageField->GetText().c_str(), nullptr, 10) : 1);
  query.nStartTime = static_cast<int32_t>(cash_protect::LocalMidnight(range_.first));
  query.nDayCount = cash_protect::DaySpan(range_.first, range_.last);
  const std::string kinds = cash_protect::KindText(KindMask(), ListedKindsMask());
  vexbase::CopyToField(kinds, query.achType, sizeof(query.achType));
  if (auto* status = dynamic_cast<DirectUICore::CComboUI*>(Find(L"cbCasheStatus"))) {
    // The item's tag, not its position, is the status sent. With nothing selected the status is 0.
    DirectUICore::CControlUI* item = status->GetCurSel() >= 0 ? status->GetItemAt(status->GetCurSel()) : nullptr;
    query.nStatus = item ? static_cast<int32_t>(item->GetTag()) : 0;
  }
  DirectUICore::CControlUI* sortRow = Find(L"htCasheSort");
  auto* byNumber = dynamic_cast<DirectUICore::COptionUI*>(Find(L"btnCasheSortNum"));
  // The option may still be selected while its row is hidden for a narrowed kind filter, so the
  // row's visibility is tested as well; otherwise a choice the user can't see would still order
  // the list.
  query.bOrder = sortRow && sortRow->IsVisible() && byNumber && byNumber->IsSelected() ? 1 : 0;
  DirectUICore::CControlUI* countRow = Find(L"htCasheCount");
  // The same rule as for the sort: a hidden count row leaves nCountType at 0, whatever the combo
  // holds. The GetCurSel test also keeps GetItemAt from being asked for item -1.
  if (auto* counts = dynamic_cast<DirectUICore::CComboUI*>(Find(L"cbCasheCount"));
      counts && countRow && countRow->IsVisible() && counts->GetCurSel() >= 0)
    query.nCountType = static_cast<int32_t>(counts->GetItemAt(counts->GetCurSel())->GetTag());
  struct Target {
    const wchar_t* name;
    char* field;
    size_t bytes;
  };
  SdkLossPreventParam* out = &query;
  // The sizes are written by hand and bound both the cut and the copy, so none may exceed the
  // array it stands beside. A change to one of these fields in the SDK struct has to be repeated
  // here.
  for (const Target& target : {Target{L"etCashePos", out->achTradeNo, 64}, Target{L"etCasheCard", out->achVipCardNo, 32},
                               Target{L"etProductName", out->achCommodityTitle, 1024}}) {
    DirectUICore::CControlUI* edit = Find(target.name);
    if (!edit) continue;
    const std::wstring text = edit->GetText();
    // Skips a field that holds its placeholder, which would otherwise be searched for as if the
    // user had typed it. The comparison uses the current language's text, so the placeholder on
    // screen must be in that language too.
    if (!cash_protect::FieldTextIsSent(CashProtectU16(text), CashProtectU16(LangText(CashProtectPlaceholderOf(target.name)))))
      continue;
    // The text is cut after conversion because the limit counts UTF-8 bytes, not characters. One
    // byte is kept for the terminator: the 32-byte card field takes at most 31 bytes of text.
    vexbase::CopyToField(cash_protect::CutUtf8(vexbase::WideToUtf8(text), target.bytes - 1), target.field, target.bytes);
  }
  query.nRequestTag = 0;
  return query;
}

// Sends the query for the controls as they stand and then locks them, so that no second query
// starts before the first is answered. OnExceptList unlocks them. The pop-up goes first because it
// belongs to the list being replaced.
void CCashProtect_AppPage::QueryExceptList() {
  HideExceptPopup();
  const SdkLossPreventParam query = BuildExceptQuery();
  const std::string stores = StoreIdText();
  if (HubletMain* main = GetMainPtr()) main->GetCashExceptList(&query, stores.c_str());
  EnableExceptControls(false);
}

// Locking leaves the old tiles on view, merely disabled; unlocking removes them, so it must run
// before new tiles are added.
void CCashProtect_AppPage::EnableExceptControls(bool on) {
  if (on) {
    if (auto* tiles = dynamic_cast<DirectUICore::CContainerUI*>(Find(L"TtCashe"))) tiles->RemoveAll();
    // The hovered tile was one of those just removed. Keeping the pointer would make
    // FollowHoveredTile reset the border of a tile that no longer exists.
    hoveredTile_ = nullptr;
  }
  for (const wchar_t* name : {L"cbCasheStatus", L"etCashePos", L"etCasheCard", L"btnCasheDate", L"btnCasheStores",
                              L"btnCasheQuery", L"TtCashe", L"edCasheNum", L"btnCasheBegin", L"btnCashePre",
                              L"btnCasheNext", L"btnCasheEnd"})
    if (DirectUICore::CControlUI* control = Find(name)) control->SetEnabled(on);
  for (const wchar_t* name : {L"btnCasheSortTime", L"btnCasheSortNum"})
    if (DirectUICore::CControlUI* control = Find(name)) control->SetMouseEnabled(on);
}

// Fills the pager from an answer and returns the numbers after ApplyPagingDefaults, which the
// caller keeps in paging_ for TurnPage. Call it after the controls are unlocked: unlocking enables
// all four buttons, and this then switches off those that lead nowhere. A page count of 0 shows as
// blank text.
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

// Works out the page to ask for and writes it into the page field, where the query builder picks
// it up. It sends nothing itself. Pressing next on page 3 of 5, for instance, hands NewPage kNext,
// 3 and 5.
void CCashProtect_AppPage::TurnPage(const PagerNames& names, const std::wstring& sender, const wchar_t* queryButton,
                                    int pageCount) {
  DirectUICore::CControlUI* pageField = Find(names.field);
  const int number = pageField ? static_cast<int>(std::wcstol(pageField->GetText().c_str(), nullptr, 10)) : 1;
  using cash_protect::PagerAction;
  // A sender that is neither the page field nor a pager button counts as a fresh query, so the
  // query button's test below confirms this default rather than adding a case.
  PagerAction action = sender == names.field ? PagerAction::kEnter : PagerAction::kQuery;
  const PagerAction byButton[4] = {PagerAction::kFirst, PagerAction::kPrevious, PagerAction::kNext, PagerAction::kLast};
  for (int b = 0; b < 4; ++b)
    if (sender == names.buttons[b]) action = byButton[b];
  if (queryButton && sender == queryButton) action = PagerAction::kQuery;
  const int page = cash_protect::NewPage(action, number, pageCount);
  if (pageField) pageField->SetText(std::to_wstring(page));
}

// Serves the pager buttons, the page field and the query button alike, since TurnPage tells them
// apart by name. The page must be written before the query is built from it.
void CCashProtect_AppPage::OnExceptPager(DirectUICore::TNotifyUI& msg) {
  TurnPage(kCashProtectExceptPager, msg.sender->GetName(), L"btnCasheQuery", paging_.nPageCount);
  QueryExceptList();
}

// The two options are set by hand as a pair, so one of them ends up selected whichever was
// clicked. The page returns to 1 because a new order changes which entries a page number stands
// for.
void CCashProtect_AppPage::OnExceptSort(DirectUICore::TNotifyUI& msg) {
  DirectUICore::CControlUI* sortRow = Find(L"htCasheSort");
  if (!sortRow || !sortRow->IsVisible()) return;
  const bool byNumber = msg.sender->GetName() == L"btnCasheSortNum";
  if (auto* time = dynamic_cast<DirectUICore::COptionUI*>(Find(L"btnCasheSortTime"))) time->Selected(!byNumber, false);
  if (auto* number = dynamic_cast<DirectUICore::COptionUI*>(Find(L"btnCasheSortNum"))) number->Selected(byNumber, false);
  if (DirectUICore::CControlUI* page = Find(L"edCasheNum")) page->SetText(L"1");
  QueryExceptList();
}

// Returns true when the user confirmed the dialog and the button holds the new mask. With no
// kinds, no button, a dialog that can't be created or another closing result it returns false and
// the old mask stays. No query is sent from here.
bool CCashProtect_AppPage::ChooseKinds(const wchar_t* buttonName) {
  if (KindCount() == 0) return false;
  DirectUICore::CControlUI* button = Find(buttonName);
  if (!button) return false;
  CDlgCashProtectTypes dialog(static_cast<uint32_t>(button->GetTag()));
  if (!dialog.Create(m_pOwner ? m_pOwner->GetHWND() : nullptr, L"", WS_POPUP, 0)) return false;
  dialog.CenterWindow();
  if (dialog.ShowModal() != 1) return false;
  ShowKindMask(button, dialog.Mask());
  return true;
}

// Sorting and counting are offered for the full kind set. Choosing fewer kinds hides both rows,
// and with that drops them from the next query, which waits until the user asks for it.
void CCashProtect_AppPage::OnExceptKinds(DirectUICore::TNotifyUI&) {
  if (!ChooseKinds(L"BtnCasheStateType")) return;
  const bool all = KindMask() == ListedKindsMask();
  for (const wchar_t* row : {L"htCasheSort", L"htCasheCount"})
    if (DirectUICore::CControlUI* control = Find(row)) control->SetVisible(all);
}

// lParam tells which request is answered: 1 is the pending list, 0 this tab's, and other values
// are left to other handlers. wParam is 0 on success; otherwise it is passed on to choose the tip
// over the empty list.
LRESULT CCashProtect_AppPage::OnExceptList(WPARAM wParam, LPARAM lParam, bool& handled) {
  if (lParam == 1) return OnPendingList(wParam, handled);
  if (lParam != 0) return 0;
  DirectUICore::CControlUI* view = Find(L"CashpExceptPage");
  // Returning before handled is set lets the message go on to whoever else waits for it.
  if (!view || !view->IsVisible()) return 0;
  handled = true;
  EnableExceptControls(true);
  DirectUICore::CControlUI* list = Find(L"vtHaveCashe");
  DirectUICore::CControlUI* none = Find(L"htNoneCashe");
  SdkCashPageInfo paging{};
  // After a failure the stored list isn't read, since it could still be an earlier answer's. A
  // failure and an empty result then share the empty view.
  const std::vector<SdkCashExceptItem> entries = wParam == 0 ? CashProtectEntries(&paging) : std::vector<SdkCashExceptItem>{};
  if (list) list->SetVisible(!entries.empty());
  if (none) none->SetVisible(entries.empty());
  if (entries.empty()) {
    ShowEmptyListTip(L"lbNoneCasheTip", L"STRING_CASHE_NONE_TIP", wParam);
    return 0;
  }
  paging_ = SetPager(kCashProtectExceptPager, paging);
  FillExceptTiles();
  // Built once, and after the tiles, because Create without a layout needs a builder that has
  // already parsed one. It is added to the outer holder rather than to TtCashe, so clearing the
  // tiles for the next answer leaves it in place.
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
  FollowTileUnderCursor();
  return 0;
}

// Adds one tile per stored entry, in list order, so a tile's index finds its entry again. TtCashe
// must have been emptied before; this method just appends.
void CCashProtect_AppPage::FillExceptTiles() {
  auto* tiles = dynamic_cast<DirectUICore::CContainerUI*>(Find(L"TtCashe"));
  if (!tiles) return;
  const std::vector<SdkCashExceptItem> entries = CashProtectEntries(nullptr);
  for (size_t i = 0; i < entries.size(); ++i) {
    // The tile layout is parsed once; later tiles are built from it.
    DirectUICore::CControlUI* tile = tilesBuilt_ ? tileBuilder_->Create(this, m_pPaintManager)
                                                 : tileBuilder_->Create(kTileLayout, this, m_pPaintManager);
    // Set once the first creation succeeds. After a failed one the next call passes the layout
    // again instead of building from a parse that never happened.
    tilesBuilt_ = tilesBuilt_ || tile != nullptr;
    if (!tile) return;
    tile->SetFixedWidth(310);
    tile->SetFixedHeight(320);
    tiles->Add(tile);
    FillExceptTile(tile, entries[i], static_cast<int>(i));
  }
}

// Fills a list tile or the pop-up, which share one layout. The first tag is the entry's index; the
// second is the byte length of the title's first line, which ShowExceptPopup reads to see whether
// the title goes on.
void CCashProtect_AppPage::FillExceptTile(DirectUICore::CControlUI* tile, const SdkCashExceptItem& entry, int index) {
  tile->SetTag(static_cast<uint64_t>(index));
  const auto sub = [&](const wchar_t* name) { return m_pPaintManager->FindSubControlByName(tile, name); };
  const SdkCashUnusualInfo& head = entry.stHead;
  const std::string title = vexbase::FieldText(entry.achTitle, sizeof(entry.achTitle));
  const int cut = cash_protect::FirstLineEnd(title);
  tile->SetTagAt(1, static_cast<uint64_t>(cut));
  if (DirectUICore::CControlUI* state = sub(L"LbState")) {
    // The cut counts UTF-8 bytes, so it is applied before the text is widened. A cut of 12 shows
    // the first 12 bytes; 0 or less shows the whole title.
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
  ShowExceptTileTexts(tile, entry);
  // The buttons carry the index themselves, so a click handler such as OnExceptMark needs just the
  // sender to find the entry.
  for (const wchar_t* name : {L"BtnCasheInfo", L"BtnCasheMark", L"btnCasheVideoOk"})
    if (DirectUICore::CControlUI* button = sub(name)) button->SetTag(static_cast<uint64_t>(index));
  if (DirectUICore::CControlUI* mark = sub(L"HtMark"))
    mark->SetVisible(KindMask() == ListedKindsMask() && head.nStatus != 2);
}

// Holds the texts that depend on the language, kept apart so that a language switch can redo them
// without touching pictures, tags or tiles. The count label appears from two flagged trades on,
// because a 1 would tell nothing new.
void CCashProtect_AppPage::ShowExceptTileTexts(DirectUICore::CControlUI* tile, const SdkCashExceptItem& entry) {
  const auto sub = [&](const wchar_t* name) { return m_pPaintManager->FindSubControlByName(tile, name); };
  const SdkCashUnusualInfo& head = entry.stHead;
  const int unusual = std::max(0, entry.nUnusualSubTradeCount);
  if (DirectUICore::CControlUI* count = sub(L"LbCount")) {
    count->SetVisible(unusual >= 2);
    if (unusual >= 2) count->SetText(LangFormat("STRING_EXCEPT_COUNT_FORMAT", unusual));
  }
  std::wstring storeName = vexbase::Utf8ToWide(vexbase::FieldText(head.achStoreName, sizeof(head.achStoreName)));
  // An entry that comes without a store name gets it from the organisation tree by id. If the
  // store isn't there either, the name stays empty.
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
}

// Rewrites the tiles in place instead of querying again. The pop-up is hidden rather than
// translated, since it is filled anew whenever it is shown.
void CCashProtect_AppPage::ShowExceptTilesInNewLanguage() {
  HideExceptPopup();
  auto* tiles = dynamic_cast<DirectUICore::CContainerUI*>(Find(L"TtCashe"));
  if (!tiles) return;
  const std::vector<SdkCashExceptItem> entries = CashProtectEntries(nullptr);
  for (int i = 0; i < tiles->GetCount(); ++i) {
    DirectUICore::CControlUI* tile = tiles->GetItemAt(i);
    const size_t index = static_cast<size_t>(tile->GetTag());
    if (index < entries.size()) ShowExceptTileTexts(tile, entries[index]);
  }
}

// Climbs from the control to the root looking for a tile. The pop-up has a tile's name and so
// counts as one here, unlike in ExceptTileAt.
bool CCashProtect_AppPage::InExceptTile(DirectUICore::CControlUI* control) {
  for (DirectUICore::CControlUI* part = control; part; part = part->GetParent())
    if (part->GetName() == kExceptTileName) return true;
  return false;
}

// Takes a point in client coordinates. Over the pop-up it returns null, so that the pop-up isn't
// taken for a tile that needs a pop-up of its own.
DirectUICore::CControlUI* CCashProtect_AppPage::ExceptTileAt(POINT pt) const {
  for (DirectUICore::CControlUI* part = m_pPaintManager->FindControl(pt); part; part = part->GetParent())
    if (part->GetName() == kExceptTileName) return part == popup_ ? nullptr : part;
  return nullptr;
}

// Acts when the pointer changes tile: the old tile gets its resting border back and the new one
// its pop-up. Moving to no tile, which includes moving onto the pop-up, doesn't hide the pop-up
// here. The result is false when ShowExceptPopup had nothing to show.
bool CCashProtect_AppPage::FollowHoveredTile(POINT pt) {
  DirectUICore::CControlUI* tile = ExceptTileAt(pt);
  if (tile == hoveredTile_) return true;
  if (hoveredTile_) hoveredTile_->SetBorderColor(kExceptTileBorder);
  hoveredTile_ = tile;
  return !tile || ShowExceptPopup(tile);
}

void CCashProtect_AppPage::FollowTileUnderCursor() {
  HideExceptPopup();  // it told of a tile that is gone
  POINT cursor{};
  const HWND window = m_pPaintManager->GetPaintWindow();
  // WindowFromPoint needs screen coordinates, so this test comes before the conversion. If another
  // window covers the cursor, no tile is followed.
  if (!GetCursorPos(&cursor) || WindowFromPoint(cursor) != window) return;
  ScreenToClient(window, &cursor);
  // The tiles were just added and get their positions from the layout pass; without it the search
  // by point would miss them.
  m_pPaintManager->UpdateLayout();
  FollowHoveredTile(cursor);
}

void CCashProtect_AppPage::HideExceptPopup() {
  if (popup_) popup_->SetVisible(false);
  if (DirectUICore::CControlUI* tiles = Find(L"TtCashe")) m_pPaintManager->KillTimer(tiles, kPopupTimer);
}

// Marks the tile and lays a larger copy of it on top, listing the flagged trades' titles line by
// line. False means that there is nothing to add to the tile, and the tile keeps its highlighted
// border in that case too. True is also returned when a needed control is missing.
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
  // A single flagged trade with a one-line title is already told in full by the tile. One trade
  // with a cut of 12 opens the pop-up, one with a cut of 0 doesn't, and two or more do whatever
  // the cut.
  if (unusual < 1 || (unusual == 1 && cut < 1)) return false;
  FillExceptTile(popup_, entry, static_cast<int>(index));
  const auto sub = [&](const wchar_t* name) { return m_pPaintManager->FindSubControlByName(popup_, name); };
  if (DirectUICore::CControlUI* state = sub(L"LbState")) state->SetVisible(false);
  auto* lines = dynamic_cast<DirectUICore::CContainerUI*>(sub(L"vtTitle"));
  if (!lines) return true;
  lines->RemoveAll();
  int extra = 0;
  // The trade count includes the entry's own trade as block 0, so block b reads stSubTrades[b -
  // 1]: a count of 3 reads elements 0 and 1. The clamp bounds that index, and the minimum of 1
  // keeps the head trade in play when the count is 0.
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
      // Continuation lines are indented under their title's first line and counted apart. Titles
      // of one and three lines give extra = 2 beside unusual = 2, which together account for the
      // four lines in PopupHeight.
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
  // The pop-up starts at the tile's top and grows downwards. If it overhangs the list it slides
  // up: in an area from 0 to 600, a top of 400 and a height of 350 become 250 to 600. One taller
  // than the area is cut to the area's height.
  RECT place{at.left, at.top, at.right, at.top + height};
  if (height > area.bottom - area.top) {
    place.top = area.top;
    place.bottom = area.bottom;
  } else if (place.bottom > area.bottom) {
    place.top = area.bottom - height;
    place.bottom = area.bottom;
  }
  // A floating control is placed relative to its parent, hence the subtraction. With the holder at
  // left 20, a tile at left 30 puts the pop-up at 10.
  const RECT origin = holder->GetPos();
  popup_->SetFloatPos(RECT{place.left - origin.left, place.top - origin.top, place.right - origin.left,
                           place.bottom - origin.top});
  popup_->SetBorderColor(0xFFFF860D);
  popup_->SetVisible(true);
  m_pPaintManager->SetTimer(layout, kPopupTimer, 200);
  return true;
}

// The list is read anew, so the index is checked against its present size and a click on a stale
// tile is dropped.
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
  // Filters and page number are untouched, so this reloads the page the user was on, now with the
  // marked case's new state.
  QueryExceptList();
  return 0;
}

// Acts while this tab is the current one. The filters go back to their defaults before the query,
// so a new event isn't held back by an earlier choice or a later page.
LRESULT CCashProtect_AppPage::OnEventCreated(WPARAM, LPARAM, bool& handled) {
  if (std::wcscmp(currentTab_, L"BtnCashpExceptPage") != 0) return 0;
  // Other pages act on a created event too: a hidden page lets it pass.
  handled = RootShown();
  ResetExceptFilters();
  QueryExceptList();
  return 0;
}
