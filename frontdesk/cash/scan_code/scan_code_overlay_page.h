#pragma once
// The scan-code overlay page of the app centre: how many goods scans the
// chosen stores submitted in a date range, the change against the period
// before, the counts per hour or day in a chart, the count per store (with
// a minimum-count filter and sorting), and a store's scans page by page
// with their details, video and undo. Requests go to the business layer;
// the answers come back as sent messages, whose records are copied before
// they are kept. GUI thread only.
#include <apigate/scan_code_api.h>
#include <vexor/directui/dialog_builder.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/base_page.h"

namespace DirectUICore {
class CControlUI;
class CListUI;
struct TNotifyUI;
}  // namespace DirectUICore
class CScanReportUI;
struct ReportYearSeries;

namespace scancode {

// The change of `current` against `previous` (count texts; their leading
// digits, none giving 0): "- -" without a previous count, "-100%" when
// nothing was counted now, else "%.2f%".
std::wstring ChainRatioText(const std::string& current, const std::string& previous);
// The leading digits of a text (at most `limit` characters read), 0 when
// there are none.
int LeadingNumber(const std::string& text, size_t limit = 9);
// Sorts by count in place with the exchange sort the page has always used:
// position i takes every later smaller (ascending) or larger count at once,
// so equal counts keep no fixed order.
void ExchangeSortByCount(std::vector<SdkScanStoreItem>& stores, bool ascending);
// A quick-date button's range as "%04d-%02d-%02d" dates, for local time
// `now`; false for a name that is no quick-date button.
bool QuickDateRange(const std::wstring& button, int64_t now, std::string* from, std::string* to);
// The chart's series of a daily answer: years, their months and the days
// in the order they first appear.
std::vector<ReportYearSeries> DailySeries(const std::vector<SdkScanDailyItem>& days);
// Pages of `total` records, 16 a page.
int PageCountOf(int64_t total);

}  // namespace scancode

class CScanCodeOverlay_AppPage : public CBasePage, public DirectUICore::IDialogBuilderCallback {
  UI_DECLARE_EVENT_TABLE(CScanCodeOverlay_AppPage)

 public:
  static constexpr const wchar_t* kLayout = L"ScanCode_Overlay/ScanCodeOverlay_Page.xml";
  static constexpr const wchar_t* kStoreRowLayout = L"ScanCode_Overlay/WIDGET_SCANCODE_STORE_ITEM.xml";
  static constexpr const wchar_t* kGoodsRowLayout = L"ScanCode_Overlay/WIDGET_SCANCODE_ORDER_ITEM.xml";
  static constexpr int kPageSize = 16;
  static constexpr int kVideoListCount = 500;
  static constexpr int64_t kUndoWindowSeconds = 86400;

  CScanCodeOverlay_AppPage();
  ~CScanCodeOverlay_AppPage() override;
  void InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                DirectUICore::CPaintManagerUI* paintManager) override;
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;
  // Hidden, the page takes no notices but its timers': the main window's
  // other pages have controls of the same names (the live device list's
  // search button).
  bool Notify(DirectUICore::TNotifyUI& msg) override;

  void OnShow();
  // The picked stores' line and the year and month boxes' items are made
  // again in the new language.
  void ShowInNewLanguage() override;

  const std::string& FromDate() const { return fromDate_; }
  const std::string& ToDate() const { return toDate_; }
  const std::string& StoreIdsText() const { return storeIdsText_; }
  const std::vector<SdkScanStoreItem>& StoreStatistics() const { return storeStats_; }
  const std::vector<SdkScanCommodityListInfo>& PageCache() const { return pageCache_; }
  int CurrentPage() const { return currentPage_; }
  int RequestedPage() const { return requestedPage_; }

 protected:
  // The windows the page opens; overridable so the page can be driven alone.
  virtual bool ChooseStores(std::vector<int32_t>* storeIds, std::vector<int32_t>* groupIds);
  virtual bool ChooseExportPath(std::wstring* folder, std::wstring* fileName);
  virtual void ShowScanInfo(const ScanCodeRecord& record);
  virtual bool ConfirmUndo(const std::wstring& text, bool askOnly);
  // The goods of a day and the store's devices for the playback dialog.
  virtual void HandGoodsToPlayback(const SdkScanCommodityListInfo& goods, const SdkScanStoreItem& store,
                                   bool activate);
  virtual void HandDevicesToPlayback(const std::vector<OptionItem>& devices);

  // Query (page object).
  void OnDateButton(DirectUICore::TNotifyUI& msg);
  void OnFromDateSelected(DirectUICore::TNotifyUI& msg);
  void OnToDateSelected(DirectUICore::TNotifyUI& msg);
  void OnMonthSelected(DirectUICore::TNotifyUI& msg);
  void OnSelectStores(DirectUICore::TNotifyUI& msg);
  void OnSearch(DirectUICore::TNotifyUI& msg);
  // True with stores chosen; otherwise the user is told to choose them.
  bool StoresChosen() const;
  void OnExport(DirectUICore::TNotifyUI& msg);
  // Statistics views.
  void OnCountFilter(DirectUICore::TNotifyUI& msg);
  void OnSortAscending(DirectUICore::TNotifyUI& msg);
  void OnSortDescending(DirectUICore::TNotifyUI& msg);
  LRESULT OnHourlyStatistics(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDailyStatistics(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnStoreStatistics(WPARAM wParam, LPARAM lParam, bool& handled);
  // Goods list.
  void OnViewDetail(DirectUICore::TNotifyUI& msg);
  void OnDetailBack(DirectUICore::TNotifyUI& msg);
  void OnScanInfo(DirectUICore::TNotifyUI& msg);
  void OnScanVideo(DirectUICore::TNotifyUI& msg);
  void OnUndoScan(DirectUICore::TNotifyUI& msg);
  void OnFirstPage(DirectUICore::TNotifyUI& msg);
  void OnPrevPage(DirectUICore::TNotifyUI& msg);
  void OnNextPage(DirectUICore::TNotifyUI& msg);
  void OnLastPage(DirectUICore::TNotifyUI& msg);
  LRESULT OnCommodityPage(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCommodityCursorList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCommodityDetail(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnScanDeviceList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCommodityUndone(WPARAM wParam, LPARAM lParam, bool& handled);
  // Export.
  LRESULT OnExportData(WPARAM wParam, LPARAM lParam, bool& handled);

 private:
  // The stores the query covers (as the store picker hands them back).
  void SetSelectedStores(std::vector<int32_t> storeIds, std::vector<int32_t> groupIds);
  DirectUICore::CControlUI* Find(const wchar_t* name) const;
  void SetText(const wchar_t* name, const std::wstring& text);
  void Enable(const wchar_t* name, bool on);
  void Highlight(DirectUICore::CControlUI* button);
  void RemoveHighlight();
  void SetCalendarDate(const wchar_t* name, int year, int month, int day, std::string* stored);
  void OnCalendarPicked(DirectUICore::TNotifyUI& msg, std::string* picked, const wchar_t* other,
                        std::string* otherStored);
  void ResetPage();
  void ClearResults();
  void ShowSelectedStores();
  void NameYearsAndMonths();
  void FillStoreRows(const std::vector<SdkScanStoreItem>& stores);
  void AddStoreRow(const SdkScanStoreItem& store);
  void ShowGoodsPage(const SdkScanCommodityListInfo& page);
  void AddCommodityRow(const ScanCodeRecord& record, int rowIndex);
  void OnGoodsList(const SdkScanCommodityListInfo& answer, bool pageForm);
  void RequestGoodsPage(int storeId, int page);
  void GoToPage(int page, bool nextOnly);
  const SdkScanCommodityListInfo* CachedPage(int page) const;
  const ScanCodeRecord* ClickedRecord(const DirectUICore::TNotifyUI& msg) const;
  int TotalPagesShown() const;
  bool WriteExport(const std::wstring& path, const std::string& bytes);

  std::string fromDate_;
  std::string toDate_;
  std::string storeIdsText_;
  std::vector<int32_t> selectedStores_;
  std::vector<int32_t> selectedGroups_;
  DirectUICore::CControlUI* highlighted_ = nullptr;
  std::vector<SdkScanStoreItem> storeStats_;
  std::vector<SdkScanCommodityListInfo> pageCache_;
  int currentPage_ = 1;
  int requestedPage_ = 1;
  CScanReportUI* chart_ = nullptr;
  DirectUICore::CListUI* storeList_ = nullptr;
  DirectUICore::CListUI* goodsList_ = nullptr;
  DirectUICore::CDialogBuilder storeRowBuilder_;
  DirectUICore::CDialogBuilder goodsRowBuilder_;
  bool storeRowRead_ = false;
  bool goodsRowRead_ = false;
};

// The app centre's entry: builds the page's layout into `parent` with a new
// page as builder callback, hosts it (InitPage, notifier and message filter
// of `paintManager`) and returns it; null when the layout does not build.
// The caller owns the page, calls UnhostPage before deleting it, and calls
// OnShow each time it shows the page.
CScanCodeOverlay_AppPage* CreateScanCodeOverlayPage(DirectUICore::CContainerUI* parent,
                                                    DirectUICore::CAppWindow* owner,
                                                    DirectUICore::CPaintManagerUI& paintManager);
