// The analysis tab of the loss-prevention page: the service's overview of
// the chosen stores' tills (numbers, share bar, kind ranking, ring and its
// legend), the entries still pending, the stores ranked by exceptions, the
// per-store report and the paged store ranking view. Every number, row and
// chart segment leads to the exception or cashier tab with its filter.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>

#include <algorithm>
#include <cwchar>

#include "cash/protect/cash_protect_page.h"
#include "cash/protect/cashp_ring_map_ui.h"
#include "cash/protect/cashp_store_report_ui.h"
#include "base/stores/org_group.h"
#include "base/stores/org_tree_cache.h"
#include "base/notify_boxes.h"
#include "ui/lang_text.h"

namespace {

constexpr int kAnalysisPageSize = 10;
constexpr int kStoreReportPageSize = 50;
constexpr int kPendingRowHeight = 40;
constexpr size_t kPendingRowLimit = 16;
const CCashProtect_AppPage::PagerNames kStoreRankPager{
    L"edCashpasNum", L"lbCashpasTotal", {L"btnCashpasBegin", L"btnCashpasPre", L"btnCashpasNext", L"btnCashpasEnd"}};
// The store ranking row's kind cells, by kind code 1..7.
const wchar_t* const kStoreRankKindCells[] = {L"LbVip", L"LbLarge", L"LbRelate", L"LbSale",
                                              L"LbBack", L"LbTrade", L"LbPay"};
// The short name of kind k (1..7) is the last two characters of its text;
// the AI kind reads "xxAI".
const char* const kKindShortNameKeys[] = {"STRING_CASHP_VIP", "STRING_CASHP_LARGE", "STRING_CASHP_RELATE",
                                          "STRING_CASHP_SALE", "STRING_CASHP_BACK", nullptr, "STRING_CASHP_PAY"};

// `kind` must be 1 to 7, as it indexes the table less one. Kind 6 has a null key there and is
// answered before the lookup. A name of two characters or fewer is returned whole.
std::wstring AnalysisShortName(int kind) {
  const std::wstring name = kind == 6 ? std::wstring(L"xxAI") : LangText(kKindShortNameKeys[kind - 1]);
  return name.size() > 2 ? name.substr(name.size() - 2) : name;
}

// A store missing from the tree gives an empty name; the ranking rows are still added, with their
// id in the tag.
std::wstring AnalysisStoreName(int storeId) {
  CGroup* store = OrgTreeCache::GetInstance()->FindStore(storeId);
  return store ? store->name : std::wstring();
}

// The short names of the flagged kinds of an entry, joined by "/".
std::wstring AnalysisKindsText(const SdkCashExceptItem& entry) {
  std::vector<int> codes;
  if (entry.stHead.bUnusual == 1) codes.push_back(entry.stHead.nType);
  // The head takes one of the counted trades, so a count of 3 reads two sub-trades. The lower
  // clamp turns a count of 0 into none instead of -1, the upper one keeps the loop inside the
  // array.
  const int further = std::min(std::max(0, entry.nSubTradeCount - 1), kCashSubTrades);
  for (int i = 0; i < further; ++i)
    if (entry.stSubTrades[i].bUnusual == 1) codes.push_back(entry.stSubTrades[i].nType);
  std::wstring text;
  for (int kind : cash_protect::KindsInShowOrder(codes)) {
    if (!text.empty()) text += L"/";
    text += AnalysisShortName(kind);
  }
  return text;
}

}  // namespace

DirectUICore::CControlUI* CCashProtect_AppPage::BuildRow(DirectUICore::CDialogBuilder& builder, bool& parsed,
                                                         const wchar_t* layout) {
  // The layout is parsed by the first successful call; later calls build from what the builder
  // already holds and ignore `layout`. So a builder, its flag and its layout belong together.
  // After a failed first build the flag stays false and the next call parses again.
  DirectUICore::CControlUI* row = parsed ? builder.Create(this, m_pPaintManager)
                                         : builder.Create(layout, this, m_pPaintManager);
  parsed = parsed || row != nullptr;
  return row;
}

// The common base of the page's requests: first page, ten rows, from local midnight of the first
// chosen day over the span of days. The remaining fields are zero, so order, request tag and
// status are 0 until a caller sets them.
SdkLossPreventParam CCashProtect_AppPage::AnalysisQuery() const {
  SdkLossPreventParam query{};
  query.nPageSize = kAnalysisPageSize;
  query.nPage = 1;
  query.nStartTime = static_cast<int32_t>(cash_protect::LocalMidnight(range_.first));
  query.nDayCount = cash_protect::DaySpan(range_.first, range_.last);
  return query;
}

void CCashProtect_AppPage::EnableAnalysisControls(bool on) {
  for (const wchar_t* name : {L"btnCashaDate", L"btnCashaStores", L"btnCashaQuery", L"btnCashaDLAllNum",
                              L"btnCashaDLExceptNum", L"btnCashaDLSimpleNum", L"btnCashaDLSimpleAINum",
                              L"btnCashaDLAINum", L"vtCashaESHave", L"opCashaSESort", L"listCashaSES",
                              L"listCashaETS", L"storeReport", L"ringMap"})
    if (DirectUICore::CControlUI* control = Find(name)) control->SetEnabled(on);
}

// Sends the overview, the store ranking and the pending list together; the per-store report
// follows from OnOverview. Controls are switched off here and come back piece by piece as the
// answers arrive, each handler enabling its own part.
void CCashProtect_AppPage::QueryAnalysis() {
  SdkLossPreventParam query = AnalysisQuery();
  const std::string stores = StoreIdText();
  EnableAnalysisControls(false);
  HubletMain* main = GetMainPtr();
  if (!main) return;
  main->OverviewCash(&query, stores.c_str());
  main->AnalyCashStoreRank(&query, stores.c_str());
  // The same record is reused, so these three fields have to be set after the ranking request,
  // which goes out with order and tag 0.
  query.bOrder = 1;
  query.nRequestTag = 1;
  query.nStatus = 1;
  main->GetCashExceptList(&query, stores.c_str());
}

// Asks for the ranking alone, in the order the sort option shows. Only that option and the list
// are switched off, so the rest of the tab stays usable meanwhile.
void CCashProtect_AppPage::QueryStoreRanking() {
  SdkLossPreventParam query = AnalysisQuery();
  auto* sort = dynamic_cast<DirectUICore::COptionUI*>(Find(L"opCashaSESort"));
  query.bOrder = sort && sort->IsSelected() ? 1 : 0;
  const std::string stores = StoreIdText();
  for (const wchar_t* name : {L"opCashaSESort", L"listCashaSES"})
    if (DirectUICore::CControlUI* control = Find(name)) control->SetEnabled(false);
  if (HubletMain* main = GetMainPtr()) main->AnalyCashStoreRank(&query, stores.c_str());
}

void CCashProtect_AppPage::ShowAnalysisView() {
  // The old view is hidden before its name is overwritten; afterwards nothing would remember which
  // one to hide.
  if (DirectUICore::CControlUI* shown = Find(shownView_)) shown->SetVisible(false);
  shownView_ = L"CashpAnalyPage";
  if (DirectUICore::CControlUI* view = Find(shownView_)) view->SetVisible(true);
}

void CCashProtect_AppPage::OnAnalysisQuery(DirectUICore::TNotifyUI&) { QueryAnalysis(); }

void CCashProtect_AppPage::OnAnalysisNumber(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender->GetName();
  if (name == L"btnCashaDLAllNum") {
    ShowHouseTab();
    return;
  }
  // Only the AI number passes a kind, 6, and only the "more" button sets the second argument; the
  // other numbers open the tab with 0 and false.
  ShowExceptTab(name == L"btnCashaDLAINum" ? 6 : 0, name == L"btnCashaESMore");
}

void CCashProtect_AppPage::OnRankSort(DirectUICore::TNotifyUI& msg) {
  auto* sort = dynamic_cast<DirectUICore::COptionUI*>(msg.sender);
  if (!sort) return;
  sort->SetBkImage(sort->IsSelected() ? L"file='Cash_Protect/sort_little_big.png'"
                                      : L"file='Cash_Protect/sort_big_little.png'");
  // The new direction is not passed on: QueryStoreRanking reads it back from the option itself.
  QueryStoreRanking();
}

void CCashProtect_AppPage::OnRankRow(DirectUICore::TNotifyUI& msg) {
  // Tags are written through uint32_t, so narrowing to int restores a negative id: -1 is stored as
  // 4294967295 and comes back as -1.
  const auto tag = static_cast<int>(msg.sender->GetTag());
  if (msg.sender->GetName() == L"btnCashpSRStore" && tag == 0) return;
  // The kind ranking's rows carry a kind; the store ranking's rows, marked
  // by their second tag, a store, whatever its id.
  const bool storeRow = msg.sender->GetTagAt(1) != 0;
  // Both rankings on the analysis view are built from one row layout and share this button name,
  // so the name alone cannot tell a kind from a store.
  if (msg.sender->GetName() == L"btnCashpTypeInfo" && !storeRow) {
    ShowExceptTab(tag, false);
    return;
  }
  // The store travels in selectedStore_ rather than as an argument, so it is set before the tab is
  // shown.
  selectedStore_ = tag;
  ShowExceptTab(0, false);
}

void CCashProtect_AppPage::OnChartSelect(DirectUICore::TNotifyUI& msg) {
  DirectUICore::CControlUI* view = Find(L"CashpAnalyPage");
  if (!view || !view->IsVisible()) return;
  // The ring sends a kind in wParam; another chart message that arrives here is taken to carry a
  // store id.
  if (msg.type == L"CashpRingSelect") {
    ShowExceptTab(static_cast<int>(msg.wParam), false);
    return;
  }
  selectedStore_ = static_cast<int>(msg.wParam);
  ShowExceptTab(0, false);
}

void CCashProtect_AppPage::OnStoreRankMore(DirectUICore::TNotifyUI&) {
  if (DirectUICore::CControlUI* shown = Find(shownView_)) shown->SetVisible(false);
  shownView_ = L"CashpStoreRankPage";
  if (DirectUICore::CControlUI* view = Find(shownView_)) view->SetVisible(true);
  // Old paging and pager go first, because QueryStoreRankPage takes the page number from the
  // pager's field.
  rankPaging_ = {};
  ResetPager(kStoreRankPager);
  QueryStoreRankPage();
}

void CCashProtect_AppPage::OnStoreRankBack(DirectUICore::TNotifyUI&) { ShowAnalysisView(); }

void CCashProtect_AppPage::QueryStoreRankPage() {
  SdkLossPreventParam query = AnalysisQuery();
  DirectUICore::CControlUI* pageField = Find(kStoreRankPager.field);
  // A missing field means page 1. Empty or non-numeric text parses as 0 and goes through QueryPage
  // like a typed number.
  query.nPage = cash_protect::QueryPage(pageField ? std::wcstol(pageField->GetText().c_str(), nullptr, 10) : 1);
  // Tag 1 sets this request apart from the analysis view's ranking, which goes out with tag 0.
  query.nRequestTag = 1;
  const std::string stores = StoreIdText();
  EnableStoreRankControls(false);
  if (HubletMain* main = GetMainPtr()) main->AnalyCashStoreRank(&query, stores.c_str());
}

// Switched off while a page is being fetched, so the pager cannot be turned again before
// OnStoreRank has the answer.
void CCashProtect_AppPage::EnableStoreRankControls(bool on) {
  if (DirectUICore::CControlUI* list = Find(L"listCashpas")) list->SetEnabled(on);
  if (DirectUICore::CControlUI* field = Find(kStoreRankPager.field)) field->SetEnabled(on);
  for (const wchar_t* name : kStoreRankPager.buttons)
    if (DirectUICore::CControlUI* button = Find(name)) button->SetEnabled(on);
}

void CCashProtect_AppPage::OnStoreRankPager(DirectUICore::TNotifyUI& msg) {
  // TurnPage comes first, with the page count of the last answer; the query then reads the field.
  TurnPage(kStoreRankPager, msg.sender->GetName(), nullptr, rankPaging_.nPageCount);
  QueryStoreRankPage();
}

LRESULT CCashProtect_AppPage::OnOverview(WPARAM wParam, LPARAM, bool& handled) {
  DirectUICore::CControlUI* view = Find(L"CashpAnalyPage");
  // An answer that arrives after the user has left the view is dropped and left unhandled.
  if (!view || !view->IsVisible()) return 0;
  handled = true;
  // The query buttons come back before the failure check, so that an analysis that failed can be
  // asked for again.
  for (const wchar_t* name : {L"btnCashaDate", L"btnCashaStores", L"btnCashaQuery"})
    if (DirectUICore::CControlUI* control = Find(name)) control->SetEnabled(true);
  if (wParam == 0) {
    ShowNotifyMsg(LangText("STRING_CASHP_ANALYSIS_FAIL"), m_pOwner ? m_pOwner->GetHWND() : nullptr);
    return 0;
  }
  // The record lasts only while the answer is sent: the page keeps a copy.
  overview_ = *reinterpret_cast<const SdkCashOverviewInfo*>(wParam);
  // The per-store report is requested only once the overview has succeeded, with up to 50 stores
  // instead of ten. Its answer goes to OnStoreAnalysis.
  SdkLossPreventParam query = AnalysisQuery();
  query.nPageSize = kStoreReportPageSize;
  const std::string stores = StoreIdText();
  if (HubletMain* main = GetMainPtr()) main->AnalyCashStore(&query, stores.c_str());
  FillOverview();
  return 0;
}

void CCashProtect_AppPage::FillOverview() {
  const std::pair<const wchar_t*, int> numbers[] = {{L"btnCashaDLAllNum", overview_.nTotalOrderCount},
                                                    {L"btnCashaDLExceptNum", overview_.nTotalUnusualTradeCount},
                                                    {L"btnCashaDLSimpleNum", overview_.nUnusualTradeCount},
                                                    {L"btnCashaDLSimpleAINum", overview_.nAiUnusualTradeCount},
                                                    {L"btnCashaDLAINum", overview_.nAiCheckCount}};
  for (const auto& [name, count] : numbers) {
    if (DirectUICore::CControlUI* button = Find(name)) {
      button->SetEnabled(true);
      button->SetText(std::to_wstring(count));
    }
  }
  // The two bar parts always add up to 100: a share of 7 makes them 93 and 7 wide.
  const int share = cash_protect::ExceptShare(overview_.nTotalOrderCount, overview_.nTotalUnusualTradeCount);
  if (DirectUICore::CControlUI* all = Find(L"ctCashaDLAll")) all->SetFixedWidth(100 - share);
  if (DirectUICore::CControlUI* unusual = Find(L"ctCashaDLExcept")) unusual->SetFixedWidth(share);

  if (auto* kinds = dynamic_cast<DirectUICore::CListUI*>(Find(L"listCashaETS"))) {
    kinds->SetEnabled(true);
    kinds->RemoveAll();
    // The rates end at the first entry of kind 0, or at the end of the array when it is full.
    for (int i = 0; i < kCashUnusualRates && overview_.stRates[i].nType != 0; ++i) {
      const SdkCashUnusualRate& rate = overview_.stRates[i];
      // Builder and flag are shared with FillStoreRanking, which uses the same layout; whichever
      // runs first parses it.
      DirectUICore::CControlUI* row = BuildRow(*rankRowBuilder_, rankRowsBuilt_, kRankRowLayout);
      if (!row) break;
      kinds->Add(row);
      const auto cell = [&](const wchar_t* name) { return m_pPaintManager->FindSubControlByName(row, name); };
      if (DirectUICore::CControlUI* index = cell(L"lbIndex")) index->SetText(std::to_wstring(i + 1));
      if (DirectUICore::CControlUI* kind = cell(L"btnCashpTypeInfo")) {
        kind->SetText(vexbase::Utf8ToWide(vexbase::FieldText(rate.achName, sizeof(rate.achName))));
        // Only the first tag is set: the unset second tag is what makes OnRankRow read this one as
        // a kind.
        kind->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(rate.nType)));
      }
      if (DirectUICore::CControlUI* count = cell(L"lbNum")) count->SetText(std::to_wstring(rate.nCount));
    }
  }
  if (auto* ring = dynamic_cast<CCashpRingMapUI*>(Find(L"ringMap"))) {
    ring->SetEnabled(true);
    // The ring gets the page's own copy, not the message's record, which is gone once the message
    // has been handled.
    ring->SetData(&overview_);
  }
  // A kind the answer leaves out had none in the range: its row is
  // emptied, not left with an earlier range's figures.
  for (int row = 1; row <= 7; ++row) {
    for (const wchar_t* label : {L"lbCashaEPRate", L"lbCashaEPCnt"}) {
      if (DirectUICore::CControlUI* control = Find((label + std::to_wstring(row)).c_str())) control->SetText(L"");
    }
  }
  for (int i = 0; i < 7; ++i) {
    const SdkCashUnusualRate& rate = overview_.stRates[i];
    // Legend rows are fixed to kinds, not to the order of the answer, so a rate may land in any
    // row. Row 0 means the kind has no legend row, which also skips unused entries.
    const int row = cash_protect::LegendRowOfKind(rate.nType);
    if (row == 0) continue;
    if (DirectUICore::CControlUI* label = Find((L"lbCashaEPRate" + std::to_wstring(row)).c_str()))
      label->SetText(cash_protect::PercentText(vexbase::FieldText(rate.achRate, sizeof(rate.achRate))));
    if (DirectUICore::CControlUI* label = Find((L"lbCashaEPCnt" + std::to_wstring(row)).c_str()))
      label->SetText(std::to_wstring(rate.nCount));
  }
}

LRESULT CCashProtect_AppPage::OnPendingList(WPARAM wParam, bool& handled) {
  DirectUICore::CControlUI* view = Find(L"CashpAnalyPage");
  if (!view || !view->IsVisible()) return 0;
  handled = true;
  DirectUICore::CControlUI* have = Find(L"vtCashaESHave");
  DirectUICore::CControlUI* none = Find(L"vtCashaESNone");
  if (have) have->SetEnabled(true);
  std::vector<SdkCashExceptItem> entries;
  SdkCashPageInfo paging{};
  // Here 0 means success, the reverse of OnOverview, where wParam is a pointer and 0 the failure.
  // A failed list leaves `entries` empty and so shows the panel for no entries.
  if (wParam == 0)
    if (HubletMain* main = GetMainPtr()) main->GetCashExceptListData(&paging, &entries);
  if (have) have->SetVisible(!entries.empty());
  if (none) none->SetVisible(entries.empty());
  auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listCashaES"));
  if (!list || entries.empty()) return 0;
  list->RemoveAll();
  // At most 16 entries are listed, whatever the answer holds.
  const size_t shown = std::min(entries.size(), kPendingRowLimit);
  for (size_t i = 0; i < shown; ++i) {
    DirectUICore::CControlUI* row = BuildRow(*pendingRowBuilder_, pendingRowsBuilt_, kPendingRowLayout);
    if (!row) break;
    list->Add(row);
    const auto cell = [&](const wchar_t* name) { return m_pPaintManager->FindSubControlByName(row, name); };
    const std::wstring ticket =
        vexbase::Utf8ToWide(vexbase::FieldText(entries[i].stHead.achTradeNo, sizeof(entries[i].stHead.achTradeNo)));
    if (DirectUICore::CControlUI* number = cell(L"lbTradeNo")) {
      number->SetText(ticket);
      number->SetToolTip(ticket);
    }
    const std::wstring kinds = AnalysisKindsText(entries[i]);
    if (DirectUICore::CControlUI* state = cell(L"LbState")) {
      state->SetText(kinds);
      state->SetToolTip(kinds);
    }
    // The tag is the entry's position in the answer, 0 to 15, not its trade number.
    if (DirectUICore::CControlUI* look = cell(L"btnCashpESLook")) look->SetTag(static_cast<uint64_t>(i));
  }
  // Measured by the rows actually added, since a failed build ends the loop early: three rows make
  // the list 120 high.
  list->SetFixedHeight(kPendingRowHeight * list->GetCount());
  return 0;
}

LRESULT CCashProtect_AppPage::OnStoreRank(WPARAM wParam, LPARAM lParam, bool& handled) {
  // lParam says which ranking is answered: 0 the short one on the analysis view, otherwise the
  // paged one. The answer is dropped if that view is no longer the visible one.
  const wchar_t* view = lParam == 0 ? L"CashpAnalyPage" : L"CashpStoreRankPage";
  DirectUICore::CControlUI* shown = Find(view);
  if (!shown || !shown->IsVisible()) return 0;
  handled = true;
  if (lParam == 0) {
    for (const wchar_t* name : {L"btnCashaDate", L"btnCashaStores", L"btnCashaQuery"})
      if (DirectUICore::CControlUI* control = Find(name)) control->SetEnabled(true);
  } else {
    EnableStoreRankControls(true);
  }
  // The business layer reports a ranking without stores (no trades in the
  // range) with the code of a list it could not read: that is an empty
  // ranking, not a failed analysis.
  if (ListAnswerFailed(wParam)) {
    ShowNotifyMsg(LangText("STRING_CASHP_ANALYSIS_FAIL"), m_pOwner ? m_pOwner->GetHWND() : nullptr);
    return 0;
  }
  if (lParam == 0) FillStoreRanking();
  else FillStoreRankPage();
  return 0;
}

void CCashProtect_AppPage::FillStoreRanking() {
  for (const wchar_t* name : {L"opCashaSESort", L"listCashaSES"})
    if (DirectUICore::CControlUI* control = Find(name)) control->SetEnabled(true);
  auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listCashaSES"));
  if (!list) return;
  list->RemoveAll();
  std::vector<SdkCashStoreAnalysisItem> stores;
  SdkCashPageInfo paging{};
  // The message brings no rows; they are fetched here, and without a main object the list simply
  // stays empty.
  if (HubletMain* main = GetMainPtr()) main->GetCashStoreRankData(&paging, &stores);
  for (size_t i = 0; i < stores.size(); ++i) {
    DirectUICore::CControlUI* row = BuildRow(*rankRowBuilder_, rankRowsBuilt_, kRankRowLayout);
    if (!row) break;
    list->Add(row);
    const auto cell = [&](const wchar_t* name) { return m_pPaintManager->FindSubControlByName(row, name); };
    // The number is the position in the answer, so it starts at 1 in either sort direction.
    if (DirectUICore::CControlUI* index = cell(L"lbIndex")) index->SetText(std::to_wstring(i + 1));
    if (DirectUICore::CControlUI* store = cell(L"btnCashpTypeInfo")) {
      const std::wstring name = AnalysisStoreName(stores[i].nStoreId);
      store->SetText(name);
      store->SetToolTip(name);
      store->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(stores[i].nStoreId)));
      // Marks the row as a store for OnRankRow, so even a store whose id equals a kind code is not
      // mistaken for a kind.
      store->SetTagAt(1, 1);
    }
    if (DirectUICore::CControlUI* count = cell(L"lbNum")) count->SetText(std::to_wstring(stores[i].nUnusualTradeCount));
  }
}

void CCashProtect_AppPage::FillStoreRankPage() {
  auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listCashpas"));
  if (!list) return;
  list->RemoveAll();
  std::vector<SdkCashStoreAnalysisItem> stores;
  SdkCashPageInfo answered{};
  if (HubletMain* main = GetMainPtr()) main->GetCashStoreRankData(&answered, &stores);
  // An empty answer clears the list but leaves the pager and rankPaging_ as they were.
  if (stores.empty()) return;
  rankPaging_ = SetPager(kStoreRankPager, answered);
  for (size_t i = 0; i < stores.size(); ++i) {
    DirectUICore::CControlUI* row = BuildRow(*storeRankRowBuilder_, storeRankRowsBuilt_, kStoreRankRowLayout);
    if (!row) break;
    list->Add(row);
    const auto cell = [&](const wchar_t* name) { return m_pPaintManager->FindSubControlByName(row, name); };
    // Ranks run on across pages: the first row of page 3 with ten rows a page is 2 x 10 + 0 + 1 =
    // 21. The product is taken in 64 bits. Page and page size come from SetPager's result, so the
    // line has to follow that call.
    const int64_t rank = int64_t{rankPaging_.nPage - 1} * rankPaging_.nPageSize + static_cast<int64_t>(i) + 1;
    if (DirectUICore::CControlUI* index = cell(L"lbIndex")) index->SetText(std::to_wstring(rank));
    if (DirectUICore::CControlUI* store = cell(L"btnCashpSRStore")) {
      const std::wstring name = AnalysisStoreName(stores[i].nStoreId);
      store->SetText(name);
      store->SetToolTip(name);
      store->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(stores[i].nStoreId)));
      store->SetTagAt(1, 1);
    }
    if (DirectUICore::CControlUI* total = cell(L"lbTotal")) total->SetText(std::to_wstring(stores[i].nUnusualTradeCount));
    for (const SdkCashUnusualRate& rate : stores[i].stRates) {
      // The code less one indexes the seven cell names, so anything outside 1 to 7 is skipped,
      // unused entries of kind 0 included. Cells of kinds the store lacks keep the text of the
      // layout.
      if (rate.nType < 1 || rate.nType > 7) continue;
      if (DirectUICore::CControlUI* kind = cell(kStoreRankKindCells[rate.nType - 1]))
        kind->SetText(std::to_wstring(rate.nCount));
    }
  }
}

// Neither message parameter is looked at: the report control is enabled and told to reload, as
// long as the analysis view is still visible.
LRESULT CCashProtect_AppPage::OnStoreAnalysis(WPARAM, LPARAM, bool& handled) {
  DirectUICore::CControlUI* view = Find(L"CashpAnalyPage");
  if (!view || !view->IsVisible()) return 0;
  handled = true;
  if (auto* report = dynamic_cast<CCashpStoreReportUI*>(Find(L"storeReport"))) {
    report->SetEnabled(true);
    report->Reload(Find(L"vtCashaASInfo"));
  }
  return 0;
}
