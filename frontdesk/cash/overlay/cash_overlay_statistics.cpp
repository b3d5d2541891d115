// The cash-overlay page's statistics: the counts of stores with and
// without the overlay, the chosen day's trade count compared with the day
// before (a chain of requests, each started by the answer before), the
// hourly chart and the stores with the most and the fewest trades.
#include <apigate/sdk_records.h>
#include <apigate/sdk_result.h>
#include <hublet/hublet.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/notify_boxes.h"
#include "base/stores/org_group.h"
#include "base/stores/org_tree_cache.h"
#include "cash/overlay/cash_overlay_page.h"
#include "cash/overlay/cash_report_ui.h"
#include "ui/lang_text.h"

namespace {

// These are locked while the statistics chain runs, so that the day and the stores cannot change
// between its three steps.
constexpr const wchar_t* kOverlayDayControls[] = {L"BtnOverlayToday", L"BtnOverlayYester", L"btnOverlayCustom",
                                                  L"btnCashStore"};

}  // namespace

std::wstring FormatDayComparison(int a, int b) {
  // Tested first, so the division below never has a zero divisor; two empty days therefore show
  // the infinity sign and not the equal arrows.
  if (b == 0) return L"<c #919191><f 0>\u221e</f></c>";
  if (a == b) return L"<c #919191><f 0>\u2190\u2192</f></c>";
  // The change is measured against the day before and shown without a sign; arrow and colour tell
  // the direction. 150 after 120 gives 25.00% with an up arrow, 90 after 120 gives 25.00% with a
  // down arrow.
  const double percent = std::abs(double(a) - double(b)) / double(b) * 100.0;
  wchar_t text[96];
  if (b < a)
    std::swprintf(text, 96, L"<c #fd0002><f 0>%.2f%%\u2191</f></c>", percent);
  else
    std::swprintf(text, 96, L"<c #47d946><f 0>%.2f%%\u2193</f></c>", percent);
  return text;
}

LRESULT CCashOverlay_AppPage::OnStoreStatistics(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (wParam == 0) ShowStoreCounts();
  return 0;
}

void CCashOverlay_AppPage::ShowStoreCounts() {
  // Starts at zero, so without hublet every count shows 0 and all three buttons are disabled, as
  // there would be no stores to list.
  SdkCashStatisticsInfo counts{};
  if (HubletMain* main = GetMainPtr()) main->GetCashStatistics(&counts);
  const struct {
    const wchar_t* label;
    const wchar_t* button;
    int count;
  } rows[] = {{L"lbOpenCashStore", L"btnOpenCashStore", counts.nBoundStores},
              {L"lbNoneCashStore", L"btnNoneCashStore", counts.nBoundStoresWithoutTrades},
              {L"lbCloseCashStore", L"btnCloseCashStore", counts.nUnboundStores}};
  for (const auto& row : rows) {
    SetText(row.label, LangFormat("STRING_CASH_HTML_STORE_SY", row.count));
    if (DirectUICore::CControlUI* button = Find(row.button)) button->SetEnabled(row.count > 0);
  }
}

// --- statistics chain

void CCashOverlay_AppPage::EnableDayControls(bool on) {
  for (const wchar_t* name : kOverlayDayControls) {
    DirectUICore::CControlUI* control = Find(name);
    // The chosen day's button is skipped both ways, since SetQueryDate keeps it disabled for as
    // long as its day is shown.
    if (control && control != selectedDay_) control->SetEnabled(on);
  }
}

void CCashOverlay_AppPage::ShowChart() {
  if (!chart_) return;
  chart_->SetHourValues(summary_.periodCounts);
  chart_->Invalidate();
}

void CCashOverlay_AppPage::ShowError() {
  ShowNotifyMsg(LangText("STRING_CASH_OVERLAY_ERR_SY"), m_pOwner ? m_pOwner->GetHWND() : nullptr, 0, 0);
}

// Sends the first two steps of the chain: true asks for the chosen day, marked 2, and false for
// the day before, marked 0. OnStatistics tells the answers apart by the same marks in nExtra.
void CCashOverlay_AppPage::RequestStatistics(bool currentDay) {
  tradeId_.clear();
  const int64_t start = GetQueryDay(currentDay);
  HubletMain* main = GetMainPtr();
  // The second step clears nothing shown: dayStats_ must survive until the day before's answer is
  // compared with it.
  if (!currentDay) {
    if (main) main->StatisticsCashOverlay(StoreIdsText().c_str(), 0, static_cast<int>(start), 0);
    return;
  }
  // Everything from the last day goes before the new request. dayStats_ and summary_ must both be
  // empty before ShowTopStores runs, as it then shows the no-data tip and disables the button for
  // more videos.
  dayStats_ = SdkCashStatisticsInfo{};
  SetText(L"LbOverlayNum", L"");
  SetText(L"LbOverlayPresent", L"");
  summary_ = CashAnalysisSummary{};
  summary_.dayStart = static_cast<int32_t>(start);
  ShowChart();
  ShowTopStores();
  // Unlocked again by OnAnalysis at the end of the chain, or by OnStatistics when a step fails.
  EnableDayControls(false);
  if (main) main->StatisticsCashOverlay(StoreIdsText().c_str(), 2, static_cast<int>(start), 0);
}

// The third and last step, started once the comparison is shown; OnAnalysis takes the answer.
void CCashOverlay_AppPage::RequestAnalysis() {
  if (HubletMain* main = GetMainPtr())
    main->AnalysisCashOverlay(StoreIdsText().c_str(), 0, static_cast<int>(GetQueryDay(true)), 0);
}

LRESULT CCashOverlay_AppPage::OnStatistics(WPARAM wParam, LPARAM lParam, bool& handled) {
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  // Answers marked 1 are not part of this chain and stay unhandled.
  if (!result || result->nExtra == 1) return 0;
  handled = true;
  const auto* answer = reinterpret_cast<const SdkCashStatisticsInfo*>(lParam);
  // A failed step ends the chain: the controls are unlocked, and what was already shown stays.
  if (result->nCode != 0 || !answer) {
    EnableDayControls(true);
    ShowError();
    return 0;
  }
  if (result->nExtra == 2) {
    // The record is copied before the next request, because the comparison needs this count when
    // the day before's answer arrives.
    dayStats_ = *answer;
    SetText(L"LbOverlayNum", LangFormat("STRING_CASH_HTML_NUM_SY", dayStats_.nTradeTotal));
    RequestStatistics(false);
  } else if (result->nExtra == 0) {
    SetText(L"LbOverlayPresent", FormatDayComparison(dayStats_.nTradeTotal, answer->nTradeTotal));
    RequestAnalysis();
  }
  return 0;
}

// The counts in the head are the service's: they are held to the limits
// of a day's periods and stores, so a wrong head cannot make the page read
// or allocate without bound.
// wParam is the answer's code (hublet tells the code, not the result
// record); lParam the analysis block.
LRESULT CCashOverlay_AppPage::OnAnalysis(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* head = reinterpret_cast<const SdkCashAnalysisInfo*>(lParam);
  // Done before the check for failure, so the controls are unlocked whichever way the chain ends.
  EnableDayControls(true);
  if (wParam != 0 || !head) {
    ShowError();
    return 0;
  }
  const int periods = std::clamp(head->nSlotCount, 0, kMaxPeriods);
  const int stores = std::clamp(head->nStoreCount, 0, kMaxStores);
  // The block is the head, then nSlotCount 32-bit counts, then the store rows. With 24 periods the
  // rows start 96 bytes after the head.
  const auto* counts = reinterpret_cast<const int32_t*>(head + 1);
  const auto* rows = reinterpret_cast<const SdkCashAnalysisStoreRow*>(counts + head->nSlotCount);
  summary_ = CashAnalysisSummary{};
  summary_.dayStart = head->nStartTime;
  summary_.dayCount = head->nDayCount;
  summary_.periodCounts.assign(counts, counts + periods);
  summary_.stores.assign(rows, rows + stores);
  // Both read summary_, so they run only after it has been filled.
  ShowChart();
  ShowTopStores();
  return 0;
}

void CCashOverlay_AppPage::ShowTopStore(int storeId, int count, const wchar_t* nameLabel, const wchar_t* countLabel) {
  // Without a store or a count the labels keep their text; the caller hides the block for the
  // fewest trades in that case.
  if (storeId == 0 || count == 0) return;
  std::wstring name;
  // A store not in the tree cache shows an empty name, but its count is still written.
  if (CGroup* store = OrgTreeCache::GetInstance()->FindStore(storeId)) name = store->name;
  if (DirectUICore::CControlUI* label = Find(nameLabel)) {
    label->SetText(name);
    label->SetToolTip(name);
  }
  SetText(countLabel, std::to_wstring(count));
}

void CCashOverlay_AppPage::ShowTopStores() {
  DirectUICore::CControlUI* tip = Find(L"NoneTipCashVt");
  DirectUICore::CControlUI* most = Find(L"MaxCashVt");
  DirectUICore::CControlUI* fewest = Find(L"MinCashVt");
  DirectUICore::CControlUI* more = Find(L"BtnMoreCashVideo");
  const int m = static_cast<int>(summary_.stores.size());
  // All three are needed: store rows from the analysis, and trades as well as stores with trades
  // from the day's own answer. Otherwise the tip at the end is shown.
  if (m >= 1 && dayStats_.nTradeTotal != 0 && dayStats_.nStoresWithTrades != 0) {
    // With one or two stores the button is not touched: RequestStatistics has already disabled it
    // by calling this with an empty summary.
    if (m > 2 && more) more->SetEnabled(true);
    const int c = summary_.stores[0].nTradeCount, s1 = summary_.stores[0].nStoreId;
    // Relies on the rows being sorted by falling count. The loop stops at the first store without
    // trades, so the entry before it has the fewest. Counts of 9, 4, 2, 0 stop at i = 3 and pick
    // the store with 2.
    int i = 1;
    while (i < m && summary_.stores[size_t(i)].nTradeCount > 0) ++i;
    // Needs a second store with trades; with only one, i stays 1 and the same store would be shown
    // as both most and fewest.
    const bool hasFewest = c >= 1 && i >= 2;
    const int d = hasFewest ? summary_.stores[size_t(i - 1)].nTradeCount : 0;
    const int s2 = hasFewest ? summary_.stores[size_t(i - 1)].nStoreId : 0;
    if (tip) tip->SetVisible(false);
    if (most) most->SetVisible(true);
    if (fewest) fewest->SetVisible(hasFewest);
    // When even the first store has no trades, control falls through to the code below, which
    // hides the blocks again and shows the tip.
    if (c != 0) {
      std::string ids = std::to_string(s1);
      if (hasFewest) ids += "," + std::to_string(s2);
      if (HubletDevice* devices = GetDevicePtr()) devices->GetStoresPosBind(ids.c_str(), 1);
      // The tags keep the store id on each block; the one for the fewest gets 0 when it is hidden.
      if (most) most->SetTag(static_cast<uint64_t>(s1));
      if (fewest) fewest->SetTag(static_cast<uint64_t>(s2));
      ShowTopStore(s1, c, L"lbMaxCashName", L"lbMaxCashNum");
      ShowTopStore(s2, d, L"lbMinCashName", L"lbMinCashNum");
      return;
    }
  }
  if (tip) tip->SetVisible(true);
  if (most) most->SetVisible(false);
  if (fewest) fewest->SetVisible(false);
  if (more) more->SetEnabled(false);
}

