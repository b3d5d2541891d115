// The cash-overlay page's order list: the day's orders page by page, their
// rows and the order number copied to the clipboard.
#include <apigate/sdk_records.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/shell/shell.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "base/helpers/local_date.h"
#include "base/helpers/local_now.h"
#include "base/helpers/text_convert.h"
#include "cash/overlay/cash_overlay_page.h"
#include "ui/lang_text.h"

namespace {

std::wstring OverlayField(const char* text, size_t size) {
  return Utf8ToCString(vexbase::FieldText(text, size).c_str());
}

// `key`'s text with its first two "%d" replaced by the values.
std::wstring OverlayFormatTwo(const char* key, int first, int second) {
  // Every pass searches from the start, but the first "%d" is already gone by the second pass, so
  // the values land in order. With 57 and 10, "%d orders, %d a page" becomes "57 orders, 10 a
  // page". A text with a single "%d" takes the first value and drops the second.
  std::wstring text = LangText(key);
  for (int value : {first, second}) {
    const size_t at = text.find(L"%d");
    if (at == std::wstring::npos) break;
    text.replace(at, 2, std::to_wstring(value));
  }
  return text;
}

// Zero stands for "no usable number". wcstol stops at the first character that is not a digit, so
// "12a" gives 12 and "abc" gives 0. Negative values and values over 1000000 give 0 too, which also
// catches the LONG_MAX that wcstol returns on overflow and keeps the cast to int in range.
int OverlayNumberOf(const std::wstring& text) {
  wchar_t* end = nullptr;
  const long value = std::wcstol(text.c_str(), &end, 10);
  if (text.empty() || value < 0 || value > 1000000) return 0;
  return static_cast<int>(value);
}

}  // namespace

int CCashOverlay_AppPage::PageEditNumber() const {
  DirectUICore::CControlUI* edit = Find(L"EditCashQueryNum");
  return edit ? OverlayNumberOf(edit->GetText()) : 0;
}

// The page asked for is read back from the page edit, not passed in, so callers run ResetPaging
// first to write it there. The day comes from queryTime_ and must be set before this as well. The
// rows arrive later, through OnOrdersDone.
void CCashOverlay_AppPage::QueryOrders() {
  const LocalSystemTime day = LocalTimeAt(queryTime_);
  orderQuery_ = SdkTradeListParam{};
  // The window handle is cut to 32 bits to serve as the key. OnTradeListDone later fetches the
  // trades by the same window.
  orderQuery_.nKey = static_cast<int32_t>(VexHandleValue(m_pOwner ? m_pOwner->GetHWND() : nullptr));
  orderQuery_.nMode = 3;
  // PageEditNumber gives 0 for an empty, unreadable or missing edit; that becomes page 1.
  orderQuery_.nPage = std::max(1, PageEditNumber());
  orderQuery_.nCount = kPageSize;
  // The range covers the whole local day, 00:00:00 to 23:59:59, so the time of day held in
  // queryTime_ has no effect here.
  vexbase::CopyToField(LocalDayTimeText(day, 0, 0, 0), orderQuery_.achStartTime, sizeof(orderQuery_.achStartTime));
  vexbase::CopyToField(LocalDayTimeText(day, 23, 59, 59), orderQuery_.achEndTime, sizeof(orderQuery_.achEndTime));
  // With no store selected a null pointer is passed, not an empty string.
  const std::string stores = StoreIdsText();
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetTradeList(&orderQuery_, stores.empty() ? nullptr : stores.c_str());
}

// With 5 pages, page 1 enables only Next and End, page 5 only Begin and Pre, and page 3 all four.
// A single page enables none, and neither does a total of 0, which is how ResetPaging(0, 1) locks
// paging until an answer brings the real total.
void CCashOverlay_AppPage::UpdatePageButtons(int totalPages, int page) {
  const bool all = page > 1 && page < totalPages;
  const bool none = totalPages <= 0;
  for (const wchar_t* name : {L"BtnCashQueryBegin", L"BtnCashQueryPre"})
    if (DirectUICore::CControlUI* button = Find(name)) button->SetEnabled(!none && (all || page != 1));
  for (const wchar_t* name : {L"BtnCashQueryNext", L"BtnCashQueryEnd"})
    if (DirectUICore::CControlUI* button = Find(name)) button->SetEnabled(!none && (all || page != totalPages));
}

// Prepares the page for a new query. OnTradeListDone only appends rows, so without the RemoveAll
// here the old page's rows would stay above the new ones. A total of 0 means not known yet and
// leaves the label empty. Clearing shownPaging_ keeps ShowInNewLanguage from writing a count line
// for trades no longer shown.
void CCashOverlay_AppPage::ResetPaging(int totalPages, int page) {
  shownPaging_ = {};
  SetText(L"LbCashQueryCount", L"");
  SetText(L"EditCashQueryNum", std::to_wstring(page));
  SetText(L"LbCashQueryTotalPage", totalPages == 0 ? std::wstring() : std::to_wstring(totalPages));
  UpdatePageButtons(totalPages, page);
  if (list_) list_->RemoveAll();
}

void CCashOverlay_AppPage::OnPageClick(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender ? msg.sender->GetName() : std::wstring();
  // The starting point is what the edit holds, not the page last shown: with 7 typed while page 2
  // is listed, Next asks for page 8. The return key matches none of the button names below, so it
  // goes to the typed page itself.
  int page = std::max(1, PageEditNumber());
  DirectUICore::CControlUI* totalLabel = Find(L"LbCashQueryTotalPage");
  // The total is read back from its label, which is empty until the first answer to a new query,
  // and then counts as 0.
  const int total = totalLabel ? OverlayNumberOf(totalLabel->GetText()) : 0;
  if (name == L"BtnCashQueryEnd") {
    ResetPaging(total, total);
    QueryOrders();
    return;
  }
  if (name == L"BtnCashQueryBegin") page = 1;
  if (name == L"BtnCashQueryPre") page -= 1;
  if (name == L"BtnCashQueryNext") page += 1;
  // A page past the end is cut to the last one: 99 typed with 5 pages asks for page 5.
  if (page > total) page = total;
  ResetPaging(total, page);
  QueryOrders();
}

LRESULT CCashOverlay_AppPage::OnOrdersFailed(WPARAM wParam, LPARAM, bool& handled) {
  if (wParam == 3) handled = true;
  return 0;
}

LRESULT CCashOverlay_AppPage::OnOrdersDone(WPARAM wParam, LPARAM lParam, bool& handled) {
  // Only answers marked 3, the number QueryOrders puts in nMode, belong to this list. Others stay
  // unhandled so that another receiver can take them.
  if (wParam != 3) return 0;
  handled = true;
  OnTradeListDone(reinterpret_cast<const SdkTradePageInfo*>(lParam));
  return 0;
}

// The message carries only the paging record; the trades themselves are fetched from the SDK by
// window. Without a paging record the rows are still added, but the buttons, the count and the
// page number stay as ResetPaging left them.
void CCashOverlay_AppPage::OnTradeListDone(const SdkTradePageInfo* paging) {
  std::vector<TradeInfo> trades;
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetWindowTrades(m_pOwner ? m_pOwner->GetHWND() : nullptr, &trades);
  for (const TradeInfo& trade : trades) AddOrderRow(trade);
  if (!paging) return;
  UpdatePageButtons(paging->nPages, paging->nCurrentPage);
  // Stored before ShowPagingCount, which reads this member and not the message's record.
  shownPaging_ = *paging;
  ShowPagingCount();
  SetText(L"EditCashQueryNum", std::to_wstring(paging->nCurrentPage));
  SetText(L"LbCashQueryTotalPage", std::to_wstring(paging->nPages));
}

void CCashOverlay_AppPage::ShowPagingCount() {
  SetText(L"LbCashQueryCount",
          OverlayFormatTwo("STRING_EXAM_PAGE_SHOW_AEP", shownPaging_.nTotalCount, shownPaging_.nPageSize));
}

void CCashOverlay_AppPage::AddOrderRow(const TradeInfo& trade) {
  if (!list_ || !m_pPaintManager) return;
  // The first row reads the layout file; later rows are built from what the builder already holds.
  // The flag is set only after a row was really built, so a failed first attempt reads the file
  // again next time.
  DirectUICore::CControlUI* row = rowLayoutRead_ ? rowBuilder_.Create(this, m_pPaintManager)
                                                 : rowBuilder_.Create(kRowLayout, this, m_pPaintManager);
  if (!row) return;
  rowLayoutRead_ = true;
  list_->Add(row);  // its controls are found by name once the row is in the list
  auto in = [&](const wchar_t* name) { return m_pPaintManager->FindSubControlByName(row, name); };
  std::wstring store = OverlayField(trade.achStoreName, sizeof(trade.achStoreName));
  // A trade without a store name gets it from the store record by id. If that lookup fails too,
  // the label stays empty.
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
    // Both buttons carry what identifies the order: the store id as tag and the trade id as user
    // data. The step through uint32_t keeps a negative id from being sign-extended to 64 bits: -1
    // becomes 0xFFFFFFFF.
    button->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(trade.nStoreId)));
    button->SetUserData(OverlayField(trade.achTradeId, sizeof(trade.achTradeId)));
  }
}

// At most 255 bytes go to the clipboard, cut at a character boundary.
void CCashOverlay_AppPage::CopyOrderNumber(DirectUICore::CControlUI* label) {
  const std::wstring text = label->GetText();
  // An empty label leaves the clipboard as it was.
  if (text.empty()) return;
  char bytes[256] = {};
  CStringToAnsi(text, bytes, sizeof(bytes));
  vexshell::SetClipboardText(bytes);
}

