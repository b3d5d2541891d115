// The answers of a search: the period's count with its change against the
// period before, the chart, and the store list with its filter and sort.
#include <apigate/sdk_result.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>

#include <cctype>
#include <cstdio>
#include <utility>

#include "cash/scan_code/scan_code_overlay_page.h"
#include "cash/scan_code/scan_report_ui.h"
#include "ui/empty_list_notice.h"
#include "base/helpers/text_convert.h"

namespace {

std::wstring ScanStatText(const std::string& utf8) { return Utf8ToCString(utf8.c_str()); }

}  // namespace

namespace scancode {

// The year series of a daily answer: years, months and days in the order
// they first appear.
std::vector<ReportYearSeries> DailySeries(const std::vector<SdkScanDailyItem>& days) {
  // Groups the days by year, then by month, with linear searches, so the input need not be sorted.
  // Days that share a date are not merged: each stays a point of its own in the month.
  std::vector<ReportYearSeries> years;
  for (const SdkScanDailyItem& item : days) {
    int year = 0, month = 0, day = 0;
    // A date that does not yield three numbers is dropped without notice. The ranges are not
    // checked here, so month 13 would pass and still count in a year's sum, though the chart gives
    // it no month bar.
    if (std::sscanf(item.date.c_str(), "%04d-%02d-%02d", &year, &month, &day) != 3) continue;
    const ReportDayValue point{day, LeadingNumber(item.count)};
    ReportYearSeries* series = nullptr;
    for (ReportYearSeries& candidate : years)
      if (candidate.year == year) series = &candidate;
    if (!series) {
      // A new year brings its first month and day along, so the month search below must be skipped
      // or the day would be added twice.
      years.push_back(ReportYearSeries{year, {ReportMonthSeries{month, {point}}}});
      continue;
    }
    ReportMonthSeries* months = nullptr;
    for (ReportMonthSeries& candidate : series->months)
      if (candidate.month == month) months = &candidate;
    if (!months)
      series->months.push_back(ReportMonthSeries{month, {point}});
    else
      months->days.push_back(point);
  }
  return years;
}


// Reads digits from the front and stops at the first other character, the end of the text or
// `limit` digits: "12a" gives 12, "12345" with a limit of 3 gives 123. Text without a leading
// digit, such as "" or "-5", gives 0, so callers cannot tell it from a real zero.
int LeadingNumber(const std::string& text, size_t limit) {
  int value = 0;
  for (size_t i = 0; i < text.size() && i < limit && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = value * 10 + (text[i] - '0');
  return value;
}

// The change in percent against the earlier period: "150" after "120" gives 30 * 100.0 / 120,
// shown as 25.00%. A drop carries a minus sign, a rise no plus sign. The 100.0 makes the division
// a floating one.
std::wstring ChainRatioText(const std::string& current, const std::string& previous) {
  const int now = LeadingNumber(current);
  const int before = LeadingNumber(previous);
  // No ratio exists over zero, so this test comes before the division and also wins when both
  // counts are 0.
  if (before == 0) return L"- -";
  if (now == 0) return L"-100%";
  wchar_t text[64];
  std::swprintf(text, 64, L"%.2f%%", (now - before) * 100.0 / before);
  return text;
}

// Compares by the number in the count text, not by the text, so "9" sorts before "10" when
// ascending. The order of equal counts is not kept: 2a, 2b, 1 becomes 1, 2b, 2a.
void ExchangeSortByCount(std::vector<SdkScanStoreItem>& stores, bool ascending) {
  for (size_t i = 0; i < stores.size(); ++i) {
    for (size_t j = i + 1; j < stores.size(); ++j) {
      // Read again for each j, because a swap puts another store at position i.
      const int at = LeadingNumber(stores[i].count);
      const int later = LeadingNumber(stores[j].count);
      if (ascending ? later < at : later > at) std::swap(stores[i], stores[j]);
    }
  }
}

}  // namespace scancode

// A failed answer changes the chart only; the count and its ratio keep the text they had.
LRESULT CScanCodeOverlay_AppPage::OnHourlyStatistics(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  const auto* answer = reinterpret_cast<const SdkScanHourlyInfo*>(lParam);
  if (!result || result->nCode != 0 || !answer) {
    if (chart_) chart_->ShowFailure();
    return 0;
  }
  SetText(L"LblOverlayNum", ScanStatText(answer->current_cycle_count));
  SetText(L"LblChain", scancode::ChainRatioText(answer->current_cycle_count, answer->previous_cycle_count));
  if (chart_) chart_->SetHourData(answer->hours);
  return 0;
}

// Treats success and failure as OnHourlyStatistics does, but the days go through DailySeries
// first, since the chart chooses day, month or year bars from that grouping.
LRESULT CScanCodeOverlay_AppPage::OnDailyStatistics(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  const auto* answer = reinterpret_cast<const SdkScanDailyInfo*>(lParam);
  if (!result || result->nCode != 0 || !answer) {
    if (chart_) chart_->ShowFailure();
    return 0;
  }
  SetText(L"LblOverlayNum", ScanStatText(answer->current_cycle_count));
  SetText(L"LblChain", scancode::ChainRatioText(answer->current_cycle_count, answer->previous_cycle_count));
  if (chart_) chart_->SetDayData(scancode::DailySeries(answer->days));
  return 0;
}

// The search button waits for this answer; a failed one gives it back too,
// since nothing else would.
LRESULT CScanCodeOverlay_AppPage::OnStoreStatistics(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  Enable(L"BtnSearch", true);
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  const auto* answer = reinterpret_cast<const std::vector<SdkScanStoreItem>*>(lParam);
  if (!result || result->nCode != 0 || !answer) {
    // "Nothing here" after a failed search would tell the user the stores
    // had no scans.
    SetText(L"LbScanStoresNothing", LangKey("STRING_ERR_RSP"));
    return 0;
  }
  // The page keeps its own copy of the whole list, so the filter and the sort work on it without
  // another search. After a failed answer the copy of the last good search is still there.
  storeStats_ = *answer;
  FillStoreRows(storeStats_);
  return 0;
}

// Rebuilds the rows from scratch. The notice is settled last, when the list holds its final rows.
void CScanCodeOverlay_AppPage::FillStoreRows(const std::vector<SdkScanStoreItem>& stores) {
  if (storeList_) storeList_->RemoveAll();
  for (const SdkScanStoreItem& store : stores) AddStoreRow(store);
  ShowListOrItsEmptyNotice(storeList_, Find(L"LbScanStoresNothing"));
}

void CScanCodeOverlay_AppPage::AddStoreRow(const SdkScanStoreItem& store) {
  if (!storeList_ || !m_pPaintManager) return;
  // The first row is built from the layout; later rows reuse what the builder has already read.
  // The flag is set only after a row was really created, so a failed first attempt names the
  // layout again.
  DirectUICore::CControlUI* row = storeRowRead_ ? storeRowBuilder_.Create(this, m_pPaintManager)
                                                : storeRowBuilder_.Create(kStoreRowLayout, this, m_pPaintManager);
  if (!row) return;
  storeRowRead_ = true;
  storeList_->Add(row);  // its controls are found by name once the row is in the list
  auto in = [&](const wchar_t* name) { return m_pPaintManager->FindSubControlByName(row, name); };
  DirectUICore::CControlUI* name = in(L"LbStoreName");
  DirectUICore::CControlUI* id = in(L"LbStoreId");
  DirectUICore::CControlUI* number = in(L"LbNumber");
  DirectUICore::CControlUI* detail = in(L"BtnViewDetail");
  if (!name || !id || !number || !detail) {
    // A row lacking one of its four controls is taken out again, so the list never keeps a
    // half-filled one.
    storeList_->Remove(row);
    return;
  }
  name->SetText(ScanStatText(store.store_name));
  id->SetText(ScanStatText(store.store_id));
  number->SetText(ScanStatText(store.count));
  // The button carries its store's id as a number, taken from the leading digits; an id that
  // starts with a letter gives 0.
  detail->SetTag(static_cast<uint64_t>(scancode::LeadingNumber(store.store_id)));
}

// Shows the stores with at least the typed count: "10" keeps counts 10 and 25 and drops 9. An
// empty or non-numeric entry reads as 0 and lets every store through. storeStats_ itself is not
// cut down, so a lower number brings rows back.
void CScanCodeOverlay_AppPage::OnCountFilter(DirectUICore::TNotifyUI&) {
  if (storeList_) storeList_->RemoveAll();
  std::string typed;
  if (DirectUICore::CControlUI* edit = Find(L"EdtInputNum")) CStringToUtf8String(edit->GetText(), typed);
  const int least = scancode::LeadingNumber(typed);
  for (const SdkScanStoreItem& store : storeStats_)
    if (scancode::LeadingNumber(store.count) >= least) AddStoreRow(store);
  ShowListOrItsEmptyNotice(storeList_, Find(L"LbScanStoresNothing"));
}

// Reorders storeStats_ itself, so a later filter shows its rows in this order. The refill takes
// the whole list, which undoes a filter applied before.
void CScanCodeOverlay_AppPage::OnSortAscending(DirectUICore::TNotifyUI&) {
  scancode::ExchangeSortByCount(storeStats_, true);
  FillStoreRows(storeStats_);
}

void CScanCodeOverlay_AppPage::OnSortDescending(DirectUICore::TNotifyUI&) {
  scancode::ExchangeSortByCount(storeStats_, false);
  FillStoreRows(storeStats_);
}
