/*
 * Lists store names page by page, with an optional name filter. SetStores takes the ids and shows
 * page 1; after that OnSearch and OnPage each work out the filtered list, count its pages, and
 * refresh the rows, the page texts and the buttons together. The current page is kept nowhere but
 * in the EditNum box, and the search text nowhere but in EditSearch. Init must have found the list
 * before SetStores, or no rows appear.
 */
#include "cash/overlay/dlg_cash_store.h"

#include <apigate/sdk_records.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/list.h>

#include <algorithm>
#include <cwchar>

#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

// Strips spaces and tabs only. For " ab " the first kept index is 1 and the last 2, so two
// characters are taken; text of blanks alone gives an empty string.
std::wstring CashStoreTrimmed(std::wstring text) {
  const size_t first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return std::wstring();
  const size_t last = text.find_last_not_of(L" \t");
  return text.substr(first, last - first + 1);
}

// On failure it returns false and leaves the name untouched, so the result must be checked before
// the name is used.
bool CashStoreName(int32_t id, std::wstring* name) {
  SdkStoreInfo record{};
  HubletMain* main = GetMainPtr();
  if (!main || main->GetStoreInfo(id, &record) != 1) return false;
  *name = Utf8ToCString(vexbase::FieldText(record.achStoreName, sizeof(record.achStoreName)).c_str());
  return true;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CDlgCashStore, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnTitleClose", OnClose)
UI_ON_NOTIFY(L"click", L"BtnCashOk", OnClose)
UI_ON_NOTIFY(L"click", L"BtnSearch", OnSearch)
UI_ON_NOTIFY(L"return", L"EditSearch", OnSearch)
UI_ON_NOTIFY(L"return", L"EditNum", OnSearch)
UI_ON_NOTIFY(L"setfocus", L"EditSearch", OnSearchFocus)
UI_ON_NOTIFY(L"killfocus", L"EditSearch", OnSearchBlur)
UI_ON_NOTIFY(L"click", L"BtnBegin", OnPage)
UI_ON_NOTIFY(L"click", L"BtnPre", OnPage)
UI_ON_NOTIFY(L"click", L"BtnNext", OnPage)
UI_ON_NOTIFY(L"click", L"BtnEnd", OnPage)
UI_END_EVENT_TABLE()

CDlgCashStore::CDlgCashStore() : CAppWindow(L"Cash_Overlay/Dlg_Cash_Stores.xml", 255, false) {}

void CDlgCashStore::Init() { list_ = dynamic_cast<DirectUICore::CListUI*>(FindControl(L"storeList")); }

void CDlgCashStore::OnClose(DirectUICore::TNotifyUI&) { Close(1); }

void CDlgCashStore::SetStores(int listNumber, std::vector<int32_t> ids) {
  const char* titles[] = {"STRING_OVERLAY_OPEN_STORE_SY", "STRING_OVERLAY_NONE_STORE_SY",
                          "STRING_OVERLAY_CLOSE_STORE_SY"};
  // A list number outside 0 to 2 blanks the title instead of reading past the array.
  if (DirectUICore::CControlUI* title = FindControl(L"lbTitleName"))
    title->SetText(listNumber >= 0 && listNumber <= 2 ? LangText(titles[listNumber]) : std::wstring());
  stores_ = std::move(ids);
  const int pages = PagesOf(stores_.size());
  ShowPage(stores_, 1);
  SetPageTexts(pages, 1);
  UpdatePageButtons(pages, 1);
}

std::wstring CDlgCashStore::SearchText() const {
  DirectUICore::CControlUI* edit = FindControl(L"EditSearch");
  return edit ? CashStoreTrimmed(edit->GetText()) : std::wstring();
}

int CDlgCashStore::PageNumber() const {
  DirectUICore::CControlUI* edit = FindControl(L"EditNum");
  // Text without a leading number gives 0 and "3x" gives 3, so callers must be ready for a page
  // that does not exist.
  return edit ? static_cast<int>(std::wcstol(edit->GetText().c_str(), nullptr, 10)) : 0;
}

std::vector<int32_t> CDlgCashStore::GetShownStores() const {
  const std::wstring text = SearchText();
  // The hint shown in an empty box is ordinary text in the control, so it has to be told apart
  // from a real search. The text is read anew on each call; searching_ records only that the last
  // search had one.
  if (!searching_ || text.empty() || text == LangText("STRING_SEARCH_TIP")) return stores_;
  std::vector<int32_t> kept;
  for (int32_t id : stores_) {
    std::wstring name;
    // A store whose name cannot be read drops out of a filtered list, though it still has a row in
    // the unfiltered one.
    if (CashStoreName(id, &name) && name.find(text) != std::wstring::npos) kept.push_back(id);
  }
  return kept;
}

void CDlgCashStore::ShowPage(const std::vector<int32_t>& stores, int page) {
  if (!list_) return;
  list_->RemoveAll();
  if (stores.empty()) return;
  // Page 0 would turn into a huge index once converted to size_t, hence the lower bound. With 45
  // stores page 2 shows indexes 20 to 39 and page 3 stops at 44.
  page = std::max(page, 1);
  for (size_t i = size_t(page - 1) * kPageSize; i < size_t(page) * kPageSize && i < stores.size(); ++i) {
    DirectUICore::CControlUI* row = rowLayoutRead_
                                        ? rowBuilder_.Create(this, &pm_)
                                        : rowBuilder_.Create(L"Cash_Overlay/WIDGET_CASH_STORE_ITEM.xml", this, &pm_);
    if (!row) return;
    rowLayoutRead_ = true;
    list_->Add(row);
    std::wstring name;
    DirectUICore::CControlUI* label = pm_.FindSubControlByName(row, L"LbStoreName");
    if (label && CashStoreName(stores[i], &name)) label->SetText(name);
  }
}

void CDlgCashStore::SetPageTexts(int pages, int page) {
  if (DirectUICore::CControlUI* edit = FindControl(L"EditNum")) edit->SetText(std::to_wstring(page));
  if (DirectUICore::CControlUI* total = FindControl(L"LbTotalPage"); total && pages > 0)
    total->SetText(std::to_wstring(pages));
}

void CDlgCashStore::UpdatePageButtons(int pages, int page) {
  // Back buttons need a page other than the first, forward buttons one other than the last. Of 3
  // pages, page 2 enables all four and page 1 only the forward pair; a single page or none enables
  // nothing.
  const bool all = page > 1 && page < pages;
  for (const wchar_t* name : {L"BtnBegin", L"BtnPre"})
    if (DirectUICore::CControlUI* button = FindControl(name)) button->SetEnabled(pages > 0 && (all || page != 1));
  for (const wchar_t* name : {L"BtnNext", L"BtnEnd"})
    if (DirectUICore::CControlUI* button = FindControl(name)) button->SetEnabled(pages > 0 && (all || page != pages));
}

void CDlgCashStore::OnSearch(DirectUICore::TNotifyUI&) {
  const std::wstring text = SearchText();
  // Set before GetShownStores, which filters by it.
  searching_ = !text.empty() && text != LangText("STRING_SEARCH_TIP");
  const std::vector<int32_t> shown = GetShownStores();
  const int pages = PagesOf(shown.size());
  // Return in EditNum also comes here, which makes it the jump to a typed page. A 5 with 2 pages
  // becomes 2, and with no pages the result is 1.
  const int page = std::max(1, std::min(PageNumber(), pages));
  ShowPage(shown, page);
  SetPageTexts(pages, page);
  UpdatePageButtons(pages, page);
}

void CDlgCashStore::OnSearchFocus(DirectUICore::TNotifyUI& msg) {
  // Clears the box only if it holds the hint, so a typed search survives a new focus; OnSearchBlur
  // puts the hint back into an empty box.
  if (msg.sender && CashStoreTrimmed(msg.sender->GetText()) == LangText("STRING_SEARCH_TIP")) msg.sender->SetText(L"");
}

void CDlgCashStore::OnSearchBlur(DirectUICore::TNotifyUI& msg) {
  if (msg.sender && CashStoreTrimmed(msg.sender->GetText()).empty()) msg.sender->SetText(LangText("STRING_SEARCH_TIP"));
}

void CDlgCashStore::OnPage(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender ? msg.sender->GetName() : std::wstring();
  const std::vector<int32_t> shown = GetShownStores();
  const int pages = PagesOf(shown.size());
  int page = PageNumber();
  if (name == L"BtnBegin") page = 1;
  // Going back from page 1 or on from the last page leaves the number as it is.
  if (name == L"BtnPre" && page > 1) page -= 1;
  if (name == L"BtnNext" && page + 1 <= pages) page += 1;
  if (name == L"BtnEnd") page = pages;
  ShowPage(shown, page);
  SetPageTexts(pages, page);
  UpdatePageButtons(pages, page);
}
