#pragma once
// The cash-overlay page of the app centre: for one chosen day and a set of
// stores, the stores with the overlay opened, the day's trade count with a
// comparison against the day before (a three-step chain of requests, each
// started by the answer to the one before), the hourly chart, the stores
// with the most and the fewest trades with their camera tiles, and the
// day's orders page by page (receipt, video, order number to the
// clipboard). GUI thread only; the records that come with sent messages
// are copied before they are kept.
#include <apigate/cash_records.h>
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
class CCashReportUI;
class CDeviceItem;

// The day's counts by period and by store, as the analysis answer gives
// them (store entry 0 has the most trades).
struct CashAnalysisSummary {
  int32_t dayStart = 0;
  int32_t dayCount = 0;
  std::vector<int32_t> periodCounts;
  std::vector<SdkCashAnalysisStoreRow> stores;
};

// The comparison of a day's count `a` with the day before's `b`, as
// toolkit HTML.
std::wstring FormatDayComparison(int a, int b);

class CCashOverlay_AppPage : public CBasePage, public DirectUICore::IDialogBuilderCallback {
  UI_DECLARE_EVENT_TABLE(CCashOverlay_AppPage)

 public:
  static constexpr const wchar_t* kLayout = L"Cash_Overlay/CashOverlay_Page.xml";
  static constexpr const wchar_t* kRowLayout = L"Cash_Overlay/WIDGET_CASH_ORDER_ITEM.xml";
  static constexpr int kPageSize = 10;
  // More than this many periods or store entries in an analysis answer are
  // not believed: the answer is cut to them.
  static constexpr int kMaxPeriods = 24 * 60;
  static constexpr int kMaxStores = 100000;

  CCashOverlay_AppPage();
  ~CCashOverlay_AppPage() override;
  void InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                DirectUICore::CPaintManagerUI* paintManager) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;
  void ShowInNewLanguage() override;

  void OnShow();
  void RequestAnalysis();
  void ShowTopStores();
  void QueryOrders();
  // The selected stores in selection order, "12,40,7".
  std::string StoreIdsText() const;

  int64_t QueryTime() const { return queryTime_; }
  const CashAnalysisSummary& Summary() const { return summary_; }
  const SdkCashStatisticsInfo& DayStatistics() const { return dayStats_; }
  const std::string& KeptTradeId() const { return tradeId_; }
  const SdkTradeListParam& OrderQuery() const { return orderQuery_; }

 protected:
  // The windows the page opens; overridable so the page can be driven alone.
  virtual void OpenStoreList(int listNumber, const std::vector<int32_t>& ids);
  virtual void OpenReceipt(const TradeInfo& trade);
  virtual void OpenDeviceChoice(const TradeInfo& trade);
  virtual void OpenPlayback(const SdkTradeListParam& query, const TradeInfo* trade);

  // The message map's handlers (virtual so that each entry can be traced).
  virtual void OnStoreCountClick(DirectUICore::TNotifyUI& msg);
  virtual void OnDayButtonClick(DirectUICore::TNotifyUI& msg);
  virtual void OnDateSelect(DirectUICore::TNotifyUI& msg);
  virtual void OnQueryClick(DirectUICore::TNotifyUI& msg);
  virtual void OnPageClick(DirectUICore::TNotifyUI& msg);
  virtual void OnReceiptClick(DirectUICore::TNotifyUI& msg);
  virtual void OnVideoClick(DirectUICore::TNotifyUI& msg);
  virtual void OnCameraPicClick(DirectUICore::TNotifyUI& msg);
  virtual void OnSelectStoresClick(DirectUICore::TNotifyUI& msg);
  virtual void OnMoreVideoClick(DirectUICore::TNotifyUI& msg);
  void OnOrderClick(DirectUICore::CControlUI* button, int purpose);
  virtual LRESULT OnPosBinding(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnStoreStatistics(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnStatistics(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnAnalysis(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnTradeVideoAsked(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnDeviceChosen(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnOrdersFailed(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnOrdersDone(WPARAM wParam, LPARAM lParam, bool& handled);

  void ShowStoreCounts();
  void OnTradeListDone(const SdkTradePageInfo* paging);
  void AddOrderRow(const TradeInfo& trade);
  void CopyOrderNumber(DirectUICore::CControlUI* label);
  void OpenTradeVideo();
  void PlayTradeOnDevice(const TradeInfo& trade, const CDeviceItem& device);
  void PlayDeviceDay(const CDeviceItem* device);
  void FillStorePictures(int storeId, const wchar_t* rowName);
  bool FindKeptTrade(TradeInfo* out) const;

 private:
  // The day the page shows, as the day buttons and the date field set it.
  void SetQueryDate(int64_t t);
  // The start of the chosen day, or of the day before it.
  int64_t GetQueryDay(bool currentDay) const;
  void RequestStatistics(bool currentDay);
  void SetSelectedStores(std::vector<int32_t> ids);
  void ShowStoreSelection();
  DirectUICore::CControlUI* Find(const wchar_t* name) const;
  void SetText(const wchar_t* name, const std::wstring& text);
  void EnableDayControls(bool on);
  void ShowChart();
  void ShowTopStore(int storeId, int count, const wchar_t* nameLabel, const wchar_t* countLabel);
  void ShowError();
  int PageEditNumber() const;
  void ResetPaging(int totalPages, int page);
  void UpdatePageButtons(int totalPages, int page);
  // "total N each page M" for the trades shown.
  void ShowPagingCount();

  DirectUICore::CControlUI* selectedDay_ = nullptr;
  std::vector<int32_t> selectedStores_;
  std::vector<int32_t> secondStores_;
  DirectUICore::CDialogBuilder rowBuilder_;
  bool rowLayoutRead_ = false;
  SdkTradeListParam orderQuery_{};
  std::string tradeId_;
  SdkCashStatisticsInfo dayStats_{};
  SdkTradePageInfo shownPaging_{};  // the paging of the trades shown
  CashAnalysisSummary summary_;
  int64_t queryTime_ = 0;  // the calendar's date and time
  CCashReportUI* chart_ = nullptr;
  DirectUICore::CListUI* list_ = nullptr;
};

// The app centre's entry: builds the page's layout into `parent` with a new
// page as builder callback, hosts the page (InitPage, notifier and message
// filter of `paintManager`) and returns it; null when the layout does not
// build. The caller owns the page, calls UnhostPage before deleting it, and
// calls OnShow each time it shows the page.
CCashOverlay_AppPage* CreateCashOverlayPage(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                            DirectUICore::CPaintManagerUI& paintManager);

