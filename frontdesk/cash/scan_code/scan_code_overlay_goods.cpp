// A store's goods scans, 16 a page, with a cache of the pages answered, and
// what a scan row offers: its details, the day's video, and the undo.
#include <apigate/sdk_result.h>
#include <hublet/hublet.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>

#include <cstdio>

#include "cash/scan_code/scan_code_overlay_page.h"
#include "cash/scan_code/scan_tip_dlg.h"
#include "inspection/records/record_texts.h"
#include "base/helpers/local_now.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "ui/error_texts.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {


std::wstring ScanGoodsText(const std::string& utf8) { return Utf8ToCString(utf8.c_str()); }

}  // namespace

// Finds a page by its number, not its position, since pages enter the cache in the order they are
// answered. The pointer leads into pageCache_, so clearing or growing the cache ends its life.
// Null means the page has not been answered yet.
const SdkScanCommodityListInfo* CScanCodeOverlay_AppPage::CachedPage(int page) const {
  for (const SdkScanCommodityListInfo& entry : pageCache_)
    if (entry.page == page) return &entry;
  return nullptr;
}

// The page count is not kept in a field but read back from the label that OnGoodsList fills. A
// missing or empty label gives 0, which GoToPage takes as no further page.
int CScanCodeOverlay_AppPage::TotalPagesShown() const {
  std::string text;
  if (DirectUICore::CControlUI* label = Find(L"LbTotalPageNum")) CStringToUtf8String(label->GetText(), text);
  return scancode::LeadingNumber(text);
}

void CScanCodeOverlay_AppPage::RequestGoodsPage(int storeId, int page) {
  if (HubletMain* main = GetMainPtr())
    main->ScanGetCommodityList2(0, page, kPageSize, storeId, fromDate_.c_str(), toDate_.c_str(), 0);
}

// currentPage_ has to change together with the rows, because ClickedRecord uses it to find the
// page that a row's index belongs to.
void CScanCodeOverlay_AppPage::ShowGoodsPage(const SdkScanCommodityListInfo& page) {
  currentPage_ = page.page;
  SetText(L"EditPageNum", std::to_wstring(page.page));
  if (goodsList_) goodsList_->RemoveAll();
  for (size_t i = 0; i < page.items.size(); ++i) AddCommodityRow(page.items[i], static_cast<int>(i));
}

void CScanCodeOverlay_AppPage::AddCommodityRow(const ScanCodeRecord& record, int rowIndex) {
  if (!goodsList_ || !m_pPaintManager) return;
  // The first row is built from the layout file, and later rows reuse what goodsRowBuilder_ has
  // read. goodsRowRead_ is set only after a row was built, so a failed first attempt reads the
  // file again next time.
  DirectUICore::CControlUI* row = goodsRowRead_ ? goodsRowBuilder_.Create(this, m_pPaintManager)
                                                : goodsRowBuilder_.Create(kGoodsRowLayout, this, m_pPaintManager);
  if (!row) return;
  goodsRowRead_ = true;
  goodsList_->Add(row);
  auto in = [&](const wchar_t* name) { return m_pPaintManager->FindSubControlByName(row, name); };
  // A row lacking one of these controls is taken out again. The SetText calls below use their
  // controls without a null check, so a name added there belongs in this list too.
  for (const wchar_t* name : {L"LbStoreName", L"LbStoreId", L"LbDeviceName", L"LbGoodName", L"LbGoodId",
                              L"LbSubmitTime", L"BtnScanInfo", L"BtnScanVideo"}) {
    if (!in(name)) {
      goodsList_->Remove(row);
      return;
    }
  }
  in(L"LbStoreName")->SetText(ScanGoodsText(record.store_name));
  in(L"LbStoreId")->SetText(ScanGoodsText(record.store_id));
  in(L"LbGoodName")->SetText(ScanGoodsText(record.commodity_name));
  in(L"LbGoodId")->SetText(ScanGoodsText(record.commodity_id));
  in(L"LbSubmitTime")->SetText(ScanGoodsText(scancode::LocalScanTime(scancode::ScanCreateSeconds(record))));
  // The tag is the record's index in the page's items, not the row's place in the list, so the
  // later rows still find their records when a row was dropped. BtnDestroyInfo may be absent,
  // hence the null check.
  for (const wchar_t* name : {L"BtnScanInfo", L"BtnScanVideo", L"BtnDestroyInfo"})
    if (DirectUICore::CControlUI* button = in(name)) button->SetTag(static_cast<uint64_t>(rowIndex));
  // Nothing here hides the undo button and its line, so a record without the flag leaves them as
  // the row layout has them.
  if (record.could_destroy != 0) {
    for (const wchar_t* name : {L"BtnDestroyInfo", L"CtrlLine"})
      if (DirectUICore::CControlUI* control = in(name)) control->SetVisible(true);
  }
}

// Turns a clicked button's tag back into its record: tag 3 while page 2 is shown gives items[3] of
// cached page 2. A negative or too large index, or a page no longer cached, gives null. The
// pointer leads into the cache and must not be kept across anything that may change it.
const ScanCodeRecord* CScanCodeOverlay_AppPage::ClickedRecord(const DirectUICore::TNotifyUI& msg) const {
  if (!msg.sender) return nullptr;
  const auto index = static_cast<int64_t>(msg.sender->GetTag());
  const SdkScanCommodityListInfo* page = CachedPage(currentPage_);
  if (index < 0 || !page || index >= static_cast<int64_t>(page->items.size())) return nullptr;
  return &page->items[static_cast<size_t>(index)];
}

// The button's tag is the store id. Cached pages are told apart by page number alone, so another
// store's pages have to go before page 1 is requested. The detail view opens only when OnGoodsList
// gets the answer, so a failed request leaves the overview showing.
void CScanCodeOverlay_AppPage::OnViewDetail(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  pageCache_.clear();
  requestedPage_ = 1;
  RequestGoodsPage(static_cast<int>(msg.sender->GetTag()), 1);
}

void CScanCodeOverlay_AppPage::OnDetailBack(DirectUICore::TNotifyUI&) {
  if (DirectUICore::CControlUI* overview = Find(L"overlay")) overview->SetVisible(true);
  if (DirectUICore::CControlUI* detail = Find(L"overlayDetail")) detail->SetVisible(false);
}

// Shows a cached page at once and otherwise requests it. With nextOnly, a cached but empty page
// does not count as answered, and a page past the shown total is not requested.
void CScanCodeOverlay_AppPage::GoToPage(int page, bool nextOnly) {
  requestedPage_ = page;
  if (const SdkScanCommodityListInfo* cached = CachedPage(page)) {
    if (!nextOnly || !cached->items.empty()) {
      ShowGoodsPage(*cached);
      return;
    }
  }
  // The store id is not kept in a field. It comes from the first record of the page on display, so
  // an empty or uncached current page ends the move without a request.
  const SdkScanCommodityListInfo* current = CachedPage(currentPage_);
  if (!current || current->items.empty()) return;
  // With 3 pages in all and page 3 shown, next asks for page 4; 3 < 4, so nothing is sent.
  if (nextOnly && TotalPagesShown() < page) return;
  RequestGoodsPage(scancode::LeadingNumber(current->items.front().store_id), page);
}

void CScanCodeOverlay_AppPage::OnFirstPage(DirectUICore::TNotifyUI&) { GoToPage(1, false); }

void CScanCodeOverlay_AppPage::OnPrevPage(DirectUICore::TNotifyUI&) {
  if (currentPage_ == 1) return;
  GoToPage(currentPage_ - 1, false);
}

void CScanCodeOverlay_AppPage::OnNextPage(DirectUICore::TNotifyUI&) { GoToPage(currentPage_ + 1, true); }

void CScanCodeOverlay_AppPage::OnLastPage(DirectUICore::TNotifyUI&) { GoToPage(TotalPagesShown(), false); }

// Both kinds of list answer end here. Mode 1 goes to the playback dialog, mode 0 to the detail
// view, and any other mode is dropped. pageForm marks an answer whose total count is used and
// which may replace a cached page; the other form only adds a page that is not there yet.
void CScanCodeOverlay_AppPage::OnGoodsList(const SdkScanCommodityListInfo& answer, bool pageForm) {
  if (answer.mode == 1) {
    // Stays a default item when the answer is empty or its store is not among the statistics;
    // playback is handed the goods either way.
    SdkScanStoreItem store;
    if (!answer.items.empty()) {
      for (const SdkScanStoreItem& item : storeStats_)
        if (item.store_id == answer.items.front().store_id) store = item;
    }
    HandGoodsToPlayback(answer, store, !pageForm);
    return;
  }
  if (answer.mode != 0) return;
  if (DirectUICore::CControlUI* overview = Find(L"overlay")) overview->SetVisible(false);
  if (DirectUICore::CControlUI* detail = Find(L"overlayDetail")) detail->SetVisible(true);
  // Only the page asked for last is drawn. If page 2 is requested and then page 3, a late answer
  // for page 2 still goes into the cache below but does not replace the rows.
  if (answer.page == requestedPage_) ShowGoodsPage(answer);
  if (pageForm) {
    SetText(L"LbTotalCount",
            inspection::FillPlaceholders(LangText("STRING_SCAN_TOTAL_AND_PAGE_SIZE"),
                                         {std::to_wstring(answer.total_count), std::to_wstring(kPageSize)}));
    // TotalPagesShown reads this label back, so it must begin with the plain number: 33 records
    // give 3.
    SetText(L"LbTotalPageNum", std::to_wstring(scancode::PageCountOf(answer.total_count)));
  }
  // Keeps one entry per page number, which CachedPage relies on as it returns the first match.
  // Replacing the entry is what brings in the fresh records after an undo.
  for (SdkScanCommodityListInfo& entry : pageCache_) {
    if (entry.page != answer.page) continue;
    if (pageForm) entry = answer;
    return;
  }
  pageCache_.push_back(answer);
}

// A failed or empty answer is dropped without a message, and the rows on display stay as they are.
LRESULT CScanCodeOverlay_AppPage::OnCommodityPage(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  const auto* answer = reinterpret_cast<const SdkScanCommodityListInfo*>(lParam);
  if (result && result->nCode == 0 && answer) OnGoodsList(*answer, true);
  return 0;
}

LRESULT CScanCodeOverlay_AppPage::OnCommodityCursorList(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  const auto* answer = reinterpret_cast<const SdkScanCommodityListInfo*>(lParam);
  if (result && result->nCode == 0 && answer) OnGoodsList(*answer, false);
  return 0;
}

// The details are requested anew instead of being taken from the cached record; OnCommodityDetail
// shows them when they arrive.
void CScanCodeOverlay_AppPage::OnScanInfo(DirectUICore::TNotifyUI& msg) {
  const ScanCodeRecord* record = ClickedRecord(msg);
  HubletMain* main = GetMainPtr();
  if (record && main)
    main->ScanGetCommodityDetail(scancode::LeadingNumber(record->store_id), record->commodity_id.c_str());
}

LRESULT CScanCodeOverlay_AppPage::OnCommodityDetail(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  const auto* record = reinterpret_cast<const ScanCodeRecord*>(lParam);
  if (!result || result->nCode != 0 || !record) return 0;
  // The record belongs to the sender of the message, so the window is given a copy of its own.
  const ScanCodeRecord copy = *record;
  ShowScanInfo(copy);
  return 0;
}

// Sends two requests whose answers arrive separately: the store's goods, and its devices through
// OnScanDeviceList. The span runs 86400 seconds from the scan itself, not from midnight, so a scan
// at 14:30 asks for goods from 14:30 on.
void CScanCodeOverlay_AppPage::OnScanVideo(DirectUICore::TNotifyUI& msg) {
  const ScanCodeRecord* record = ClickedRecord(msg);
  HubletMain* main = GetMainPtr();
  if (!record || !main) return;
  const int64_t created = scancode::ScanCreateSeconds(*record);
  const int storeId = scancode::LeadingNumber(record->store_id);
  const std::string start = scancode::LocalScanTime(created);
  const std::string end = scancode::LocalScanTime(created + 86400);
  main->ScanGetCommodityList(1, 1, kVideoListCount, 0, storeId, start.c_str(), end.c_str(), 0);
  main->ScanCodeGetDeviceList(storeId);
}

LRESULT CScanCodeOverlay_AppPage::OnScanDeviceList(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  const auto* devices = reinterpret_cast<const std::vector<OptionItem>*>(lParam);
  if (result && result->nCode == 0 && devices) HandDevicesToPlayback(*devices);
  return 0;
}

// A scan older than a day can no longer be undone; one exactly a day old
// still can.
void CScanCodeOverlay_AppPage::OnUndoScan(DirectUICore::TNotifyUI& msg) {
  const ScanCodeRecord* record = ClickedRecord(msg);
  if (!record) return;
  // The id is read before a box opens, because messages still arrive while it is up and an answer
  // may change the cache that record points into.
  const int recordId = scancode::LeadingNumber(record->id);
  // With a scan at second 1000000, the undo is still offered at 1086400 (difference 86400) and
  // refused at 1086401. The refusal box only informs, so its result is not used.
  if (ClockNowSeconds() - scancode::ScanCreateSeconds(*record) > kUndoWindowSeconds) {
    ConfirmUndo(LangText("STRING_SCAN_UNDO_OUTDATE_TIP"), true);
    return;
  }
  if (!ConfirmUndo(LangText("STRING_SCAN_UNDO_TIP"), false)) return;
  // The page number goes along with the request because OnCommodityUndone needs one to know which
  // page to load again.
  if (HubletMain* main = GetMainPtr()) main->DestroyScanCommodityInfo(recordId, currentPage_);
}

LRESULT CScanCodeOverlay_AppPage::OnCommodityUndone(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  const auto* page = reinterpret_cast<const int32_t*>(lParam);
  if (!result) return 0;
  if (result->nCode != 0) {
    ShowNotifyMsg(GetErrorCodeText(result->nCode));
    return 0;
  }
  // The cached records are not edited; the page is requested again and its answer replaces the
  // entry. If the cache was cleared meanwhile, or the page is empty, there is no store id to ask
  // with and only the success message appears.
  const SdkScanCommodityListInfo* cached = page ? CachedPage(*page) : nullptr;
  if (cached && !cached->items.empty())
    RequestGoodsPage(scancode::LeadingNumber(cached->items.front().store_id), *page);
  ShowNotifyMsg(LangText("STRING_SCAN_UNDO_SUCC"));
  return 0;
}

// With askOnly the box is a plain notice and the result is false whatever the user presses.
// Otherwise only the answer 1 confirms the undo.
bool CScanCodeOverlay_AppPage::ConfirmUndo(const std::wstring& text, bool askOnly) {
  AppContext* context = GetAppContext();
  const int answer = ShowModalNotifyMsg(context ? context->hMainWnd : nullptr, LangText("STRING_TIP"), text,
                                        askOnly ? 0 : 1);
  return !askOnly && answer == 1;
}
