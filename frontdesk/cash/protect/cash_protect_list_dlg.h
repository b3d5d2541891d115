#pragma once
// The trades behind one unusual-cashier entry, page by page: one tab per
// exception kind the entry flags (at most 8 shown, arrows beyond 7), a
// sub-kind filter for the kinds that have sub-kinds and, for "the same item
// bought over the limit", a commodity filter. A row's receipt opens the
// cash view over this dialog; a camera picked for it plays the row's
// trade. Modal, one at a time. GUI thread only.
#include <apigate/cash_records.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/dialog_builder.h>

#include <map>
#include <memory>
#include <vector>

class CCashProtectListDlg : public DirectUICore::CAppWindow {
  UI_DECLARE_EVENT_TABLE(CCashProtectListDlg)

 public:
  static constexpr const wchar_t* kLayout = L"Cash_Protect/Dlg_CashProtect_List.xml";
  static constexpr const wchar_t* kRowLayout = L"Cash_Protect/WIDGET_VIEW_CASH_ITEM.xml";
  static constexpr int kPageSize = 10;
  static constexpr int kMaxKinds = 16;
  static constexpr int kTabsWithoutArrows = 7;
  static constexpr size_t kSkuChars = 32;

  explicit CCashProtectListDlg(const SdkCashExceptItem& entry);
  ~CCashProtectListDlg() override;

  int CurrentKind() const { return currentKind_; }
  int TabScroll() const { return scroll_; }
  const std::map<int, int>& TabMap() const { return tabMap_; }
  const SdkCashUnusualInfo& CurrentRow() const { return currentRow_; }
  // The sub-kind combo for the entry index `m`: the selected sub-kind.
  int FillSubKinds(int m);

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CCashProtectListDlg"; }
  void Init() override;
  void OnClose(DirectUICore::TNotifyUI& msg) override;

  virtual void OnTabPrevious(DirectUICore::TNotifyUI& msg);
  virtual void OnTabClick(DirectUICore::TNotifyUI& msg);
  virtual void OnTabNext(DirectUICore::TNotifyUI& msg);
  virtual void OnSubKindSelect(DirectUICore::TNotifyUI& msg);
  virtual void OnSkuSelect(DirectUICore::TNotifyUI& msg);
  virtual void OnRowInfo(DirectUICore::TNotifyUI& msg);
  virtual void OnPager(DirectUICore::TNotifyUI& msg);
  virtual LRESULT OnViewList(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnSkus(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnCashInfo(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnDeviceSelected(WPARAM wParam, LPARAM lParam, bool& handled);

 private:
  void BuildTabs();
  void ShowTabs();
  DirectUICore::CControlUI* TabOfKind(int kind) const;
  int EntryIndexOfTab(const DirectUICore::CControlUI* tab) const;
  // Sub-kinds first, or the SKUs for kind 1 sub-kind 7, then the query.
  void QueryAfterSubKind(bool resetPager);
  void ResetPager();
  void Query();
  void Lock(bool locked);
  void FillRows();
  int SelectedSubKind() const;

  SdkCashExceptItem entry_{};
  std::vector<SdkCashAbnormalItem> kinds_;
  std::vector<DirectUICore::CControlUI*> tabs_;
  DirectUICore::CControlUI* previousArrow_ = nullptr;
  DirectUICore::CControlUI* nextArrow_ = nullptr;
  std::map<int, int> tabMap_;  // kind-list position -> kind code
  int scroll_ = 0;
  int currentKind_ = 0;
  DirectUICore::CControlUI* currentTab_ = nullptr;
  SdkCashPageInfo paging_{};
  SdkCashUnusualInfo currentRow_{};
  std::vector<SdkCashSkuItem> skus_;
  bool ready_ = false;
  DirectUICore::CDialogBuilder rowBuilder_;
  bool rowLayoutRead_ = false;
};

// Runs the list of `entry` over `owner`; 0 at once while one is open, else
// the modal result.
int OpenCashProtectListDlg(HWND owner, const SdkCashExceptItem& entry);
// The open list's window, or null.
HWND OpenCashProtectListWindow();
// Closes an open list from outside (WM_CLOSE with wParam 1) and forgets it.
void CloseCashProtectListFromOutside();
