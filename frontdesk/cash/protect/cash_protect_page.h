#pragma once
// The cashier loss-prevention page: four tabs (analysis, exceptions,
// cashiers, settings), the stores for which the service enables the page,
// one store filter and one date range shared by the data tabs, and the
// exception tab's query, paged tiles and mark dialog. Answers of the
// business layer reach it through the main window's message filter.
// GUI thread only.
#include <apigate/cash_records.h>
#include <apigate/store_records.h>
#include <vexor/directui/dialog_builder.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cash/protect/cash_protect_rules.h"
#include "cash/protect/cash_protect_trade_chain.h"
#include "ui/base_page.h"

namespace DirectUICore {
class CControlUI;
struct TNotifyUI;
}  // namespace DirectUICore

class CEventDlg;

class CCashProtect_AppPage : public CBasePage, public DirectUICore::IDialogBuilderCallback {
  UI_DECLARE_EVENT_TABLE(CCashProtect_AppPage)

 public:
  static constexpr const wchar_t* kLayout = L"Cash_Protect/CashProtect_Page.xml";
  static constexpr const wchar_t* kTileLayout = L"Cash_Protect/WIDGET_CASHEXCEPT_ITEM.xml";
  static constexpr const char* kApplicationId = "1000094";
  static constexpr int kExceptPageSize = 10;
  static constexpr UINT kSettingsTimer = 5343;
  static constexpr UINT kPopupTimer = 5344;

  // The page field, page-count label and first/previous/next/last buttons.
  struct PagerNames {
    const wchar_t* field;
    const wchar_t* total;
    const wchar_t* buttons[4];
  };

  CCashProtect_AppPage();
  ~CCashProtect_AppPage() override;
  void InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                DirectUICore::CPaintManagerUI* paintManager) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;
  void ShowInNewLanguage() override;
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

  void OnShow();
  // Who opens the service's settings page in the event host
  // (default: LaunchEventHost).
  using HostLauncher = std::function<int(int page, CEventDlg* control)>;
  void SetHostLauncher(HostLauncher launcher) { launchHost_ = std::move(launcher); }
  // The characters the five search fields refuse.
  static constexpr const wchar_t* kRefusedFieldChars = L":\\/*?\"<>&%";
  // A page request of the launcher: 4034 opens the settings tab for a user
  // who holds role 101; other commands do nothing.
  void OnOpenCommand(int command);
  void SetExceptKindFilter(int kind);
  void ResetExceptFilters();
  void FillCountCombo();
  SdkLossPreventParam BuildExceptQuery() const;
  void QueryExceptList();

  // The cashier tab: entered with its filters reset and a query; the rows
  // of its answer show the optional columns the saved options switch on.
  static constexpr const wchar_t* kHouseRowLayout = L"Cash_Protect/WIDGET_CASHHOUSE_ITEM.xml";
  static constexpr int kHousePageSize = 10;
  void ResetHouseFilters();
  SdkLossPreventParam BuildHouseQuery() const;
  void QueryHouseList();
  // The service's name of a kind code, or "normal" for a code it does not list.
  static std::wstring ExceptKindName(int kind);
  uint32_t HouseKindMask() const;

  // The analysis tab: the overview, the pending entries, the store and kind
  // rankings, the ring and the store report; the store ranking view.
  static constexpr const wchar_t* kPendingRowLayout = L"Cash_Protect/WIDGET_CASHES_ITEM.xml";
  static constexpr const wchar_t* kRankRowLayout = L"Cash_Protect/WIDGET_CASHANALYSE_TYPEITEM.xml";
  static constexpr const wchar_t* kStoreRankRowLayout = L"Cash_Protect/WIDGET_CASHSR_ITEM.xml";
  void QueryAnalysis();
  void QueryStoreRankPage();
  const SdkCashOverviewInfo& Overview() const { return overview_; }

  // The trade the receipt, playback and download actions work on: the head
  // of the chosen tile, row or entry, copied before each request.
  const SdkCashUnusualInfo& CurrentTrade() const { return currentTrade_; }
  int DownloadKind() const { return downloadKind_; }

  const cash_protect::DateRange& DateRange() const { return range_; }
  const std::vector<int>& ChosenStores() const { return chosenStores_; }
  const std::vector<int>& ChosenGroups() const { return chosenGroups_; }
  std::string StoreIdText() const { return cash_protect::StoreIdText(selectedStore_, chosenStores_); }
  const SdkCashPageInfo& Paging() const { return paging_; }
  const wchar_t* CurrentTab() const { return currentTab_; }
  uint32_t KindMask() const;
  DirectUICore::CControlUI* ExceptPopup() const { return popup_; }

 private:
  // The analysis tab's way in: kind k alone (k > 0), or all kinds sorted by
  // number when `byCount` is set.
  void ShowExceptTab(int kind, bool byCount);
  // The cashier tab, entered with its filters reset and a query.
  void ShowHouseTab();
  DirectUICore::CControlUI* Find(const wchar_t* name) const;
  bool RootShown() const;
  void SelectTab(const wchar_t* button, const wchar_t* view);
  void UpdateStoresButton(const wchar_t* name);
  void UpdateAllStoresButtons();
  int KindCount() const;
  // Every kind of the service's list (the kind filter's all box).
  uint32_t ListedKindsMask() const;
  // The paging after the defaults, as the pager shows it.
  SdkCashPageInfo SetPager(const PagerNames& names, const SdkCashPageInfo& paging);
  void ResetPager(const PagerNames& names);
  // Writes the page a pager event asks for (`queryButton` asks for page 1;
  // null when the pager has none) into the page field.
  void TurnPage(const PagerNames& names, const std::wstring& sender, const wchar_t* queryButton, int pageCount);
  // The kind filter popup over the mask kept in the button's tag; true when
  // it was saved.
  bool ChooseKinds(const wchar_t* button);
  void ShowKindMask(DirectUICore::CControlUI* button, uint32_t mask);
  cash_protect::HouseState HouseStateChosen() const;
  void EnableHouseControls(bool on);
  void FillHouseRow(DirectUICore::CControlUI* row, const SdkCashHouseItem& entry, int index);
  void ShowHouseColumn(int column, bool shown);
  void ApplyHouseHeader();
  // The table is as wide as its shown columns at least: narrower views
  // scroll it sideways.
  void FitHouseTable();
  void HideHouseChooser();
  void CopyCellText(DirectUICore::CControlUI* cell);
  void OnHouseState(DirectUICore::TNotifyUI& msg);
  void OnHouseKinds(DirectUICore::TNotifyUI& msg);
  void OnHousePager(DirectUICore::TNotifyUI& msg);
  void OnHouseChooser(DirectUICore::TNotifyUI& msg);
  void OnHouseChooserBlur(DirectUICore::TNotifyUI& msg);
  void OnHouseColumn(DirectUICore::TNotifyUI& msg);
  LRESULT OnHouseList(WPARAM wParam, LPARAM lParam, bool& handled);
  // Whether a list answer failed. The business layer gives a list the
  // service answered without entries the code of a list it could not read:
  // that is an empty list, not a failure.
  static bool ListAnswerFailed(WPARAM code);
  // The empty view's tip `tipName` of a list answered with `code`: the
  // list's own "none" text `emptyKey` for a list without entries, "Request
  // failed" for one the service did not give.
  void ShowEmptyListTip(const wchar_t* tipName, const wchar_t* emptyKey, WPARAM code);
  // A row of a list from its layout, parsed once per builder.
  DirectUICore::CControlUI* BuildRow(DirectUICore::CDialogBuilder& builder, bool& parsed, const wchar_t* layout);
  SdkLossPreventParam AnalysisQuery() const;
  void EnableAnalysisControls(bool on);
  void QueryStoreRanking();
  void FillOverview();
  void ShowAnalysisView();
  // Entering the analysis tab: no selected store, the ranking sorted from
  // large to small, the full query.
  void EnterAnalysis();
  void OnAnalysisQuery(DirectUICore::TNotifyUI& msg);
  void OnAnalysisNumber(DirectUICore::TNotifyUI& msg);
  void OnRankSort(DirectUICore::TNotifyUI& msg);
  void OnRankRow(DirectUICore::TNotifyUI& msg);
  void OnStoreRankMore(DirectUICore::TNotifyUI& msg);
  void OnStoreRankBack(DirectUICore::TNotifyUI& msg);
  void OnStoreRankPager(DirectUICore::TNotifyUI& msg);
  void OnChartSelect(DirectUICore::TNotifyUI& msg);
  void EnableStoreRankControls(bool on);
  LRESULT OnPendingList(WPARAM wParam, bool& handled);
  void FillStoreRanking();
  void FillStoreRankPage();
  LRESULT OnOverview(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnStoreRank(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnStoreAnalysis(WPARAM wParam, LPARAM lParam, bool& handled);
  void RequestReceipt(const SdkCashUnusualInfo& head, const char* originalTicket);
  // The right's message when it is missing; else the POS bindings of the
  // trade's store for `purpose` (5 playback, 6 download).
  void RequestBindings(const SdkCashUnusualInfo& head, int right, const char* missingText, int purpose);
  void OnTileReceipt(DirectUICore::TNotifyUI& msg);
  void OnPendingReceipt(DirectUICore::TNotifyUI& msg);
  void OnHouseReceipt(DirectUICore::TNotifyUI& msg);
  void OnTileVideo(DirectUICore::TNotifyUI& msg);
  void OnHouseVideo(DirectUICore::TNotifyUI& msg);
  LRESULT OnTradeInfo(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnBoundDevices(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDeviceSelected(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDeviceToken(WPARAM wParam, LPARAM lParam, bool& handled);
  // The camera's records around the chain's trade, for its download task.
  void QueryTradeRecords(const DeviceTokenInfo& token, const CashDownloadChain& chain, int64_t tradeTime);
  // The camera choice for `trade` (code 0 plays, 1 downloads); one at a time.
  void ChooseCamera(const SdkCashUnusualInfo& trade, int code);
  HWND OwnerWindow() const;
  void EnableExceptControls(bool on);
  void FillExceptTiles();
  void FillExceptTile(DirectUICore::CControlUI* tile, const SdkCashExceptItem& entry, int index);
  // A tile's lines made from language texts and the trade: the count of
  // flagged trades, the store, the time and the state.
  void ShowExceptTileTexts(DirectUICore::CControlUI* tile, const SdkCashExceptItem& entry);
  void ShowExceptTilesInNewLanguage();
  void OnTab(DirectUICore::TNotifyUI& msg);
  void OnDateSelect(DirectUICore::TNotifyUI& msg);
  // Shows the range on the three calendars and keeps it for the queries.
  void SetDateRange(const cash_protect::DateRange& range);
  void OnTimer(DirectUICore::TNotifyUI& msg);
  void OnStores(DirectUICore::TNotifyUI& msg);
  void OnExceptPager(DirectUICore::TNotifyUI& msg);
  void OnExceptSort(DirectUICore::TNotifyUI& msg);
  void OnExceptKinds(DirectUICore::TNotifyUI& msg);
  void OnExceptMark(DirectUICore::TNotifyUI& msg);
  // The hover popup of a multi-line tile; false when the tile has none.
  bool ShowExceptPopup(DirectUICore::CControlUI* tile);
  void HideExceptPopup();
  // Whether the control is a tile (or the popup) or one of its parts.
  static bool InExceptTile(DirectUICore::CControlUI* control);
  // The tile under a point of the page (null over the popup or no tile).
  DirectUICore::CControlUI* ExceptTileAt(POINT pt) const;
  // The tile under the pointer becomes the hovered one: the one left gets
  // its plain border back, the one entered its popup; false when the tile
  // entered has no popup.
  bool FollowHoveredTile(POINT pt);
  // After the tiles were made anew: the popup of a gone tile goes, and a
  // pointer at rest over a new tile hovers it.
  void FollowTileUnderCursor();
  void OnFieldFocus(DirectUICore::TNotifyUI& msg);
  void OnFieldBlur(DirectUICore::TNotifyUI& msg);
  void OnConsumed(DirectUICore::TNotifyUI&) {}
  LRESULT OnWidgetStores(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnExceptList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMarked(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnEventCreated(WPARAM wParam, LPARAM lParam, bool& handled);

  int selectedStore_ = 0;
  std::vector<int> chosenStores_;
  std::vector<int> chosenGroups_;
  std::vector<int> widgetStores_;
  std::vector<int> widgetGroups_;
  SdkCashPageInfo paging_{};
  cash_protect::DateRange range_;
  const wchar_t* currentTab_ = L"BtnCashpIntellectPage";
  const wchar_t* shownView_ = L"CashEventPage";
  int pendingWebPage_ = 0;
  HostLauncher launchHost_;
  std::unique_ptr<DirectUICore::CDialogBuilder> tileBuilder_;
  bool tilesBuilt_ = false;
  DirectUICore::CControlUI* popup_ = nullptr;
  DirectUICore::CControlUI* hoveredTile_ = nullptr;
  std::unique_ptr<DirectUICore::CDialogBuilder> houseRowBuilder_;
  bool houseRowsBuilt_ = false;
  SdkCashUnusualInfo currentTrade_{};
  int downloadKind_ = 0;  // 1 the video, 2 the video with the receipt over it
  CashTradeChains chains_;
  bool choosingCamera_ = false;
  SdkCashOverviewInfo overview_{};
  SdkCashPageInfo rankPaging_{};
  std::unique_ptr<DirectUICore::CDialogBuilder> pendingRowBuilder_;
  bool pendingRowsBuilt_ = false;
  std::unique_ptr<DirectUICore::CDialogBuilder> rankRowBuilder_;
  bool rankRowsBuilt_ = false;
  std::unique_ptr<DirectUICore::CDialogBuilder> storeRankRowBuilder_;
  bool storeRankRowsBuilt_ = false;
};

// The launcher's entry: builds the page's layout into `parent` with the page
// as builder callback, hands it its root and registers it with the owner's
// paint manager. Null when the layout cannot be built. The caller unhosts
// the page (UnhostPage) before it goes.
std::unique_ptr<CCashProtect_AppPage> OpenCashProtectPage(DirectUICore::CContainerUI* parent,
                                                          DirectUICore::CAppWindow* owner);
