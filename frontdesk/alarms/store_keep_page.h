#pragma once
// The store-duty page of the app centre: one cell per plan with the plan's
// newest alarm picture, its store and its time range; a click on a cell
// shows the plan's alarm pictures nine a page (previous and next page; the
// next batch of five pages is asked when the last one arrived), and the
// button `BtnSetStoreKeep` opens the plan editor for a user with the
// store-duty right. The page is the plan data's listener while it lives.
// GUI thread.
#include <cstdint>

#include "alarms/store_keep_data.h"
#include "ui/base_page.h"

namespace DirectUICore {
class CContainerUI;
class CControlUI;
}  // namespace DirectUICore

class CStoreKeep_AppPage : public CBasePage, public IStoreKeeplnterface {
 public:
  static constexpr int kStoreKeepRight = 80;
  static constexpr int kPicturesPerPage = 9;

  CStoreKeep_AppPage() = default;
  ~CStoreKeep_AppPage() override;

  void InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                DirectUICore::CPaintManagerUI* paintManager) override;
  DirectUICore::CControlUI* CreateControl(LPCWSTR className);

  void OnPlansLoaded() override;
  void OnPlanAdded(StoreKeepEntry entry) override;
  void OnPlanRemoved(StoreKeepEntry entry) override;

  int32_t ShownPlanId() const { return shownPlan_; }
  int32_t ShownPage() const { return shownPage_; }

 protected:
  void OnPlanPicClick(DirectUICore::TNotifyUI& msg);
  void OnDetailPicClick(DirectUICore::TNotifyUI& msg);
  void OnPrePage(DirectUICore::TNotifyUI& msg);
  void OnNextPage(DirectUICore::TNotifyUI& msg);
  void OnReturnList(DirectUICore::TNotifyUI& msg);
  void OnSetStoreKeep(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CStoreKeep_AppPage)

 private:
  void AddPlanCell(const StoreKeepEntry& entry);
  bool ShowPicturePage(int32_t planId, int32_t page);
  void ShowOverview(bool shown);
  HWND PageWindow() const;

  DirectUICore::CContainerUI* planTile_ = nullptr;
  DirectUICore::CContainerUI* detailTile_ = nullptr;
  DirectUICore::CControlUI* overview_ = nullptr;
  DirectUICore::CControlUI* detail_ = nullptr;
  DirectUICore::CControlUI* pageLabel_ = nullptr;
  int32_t shownPlan_ = 0;
  int32_t shownPage_ = 0;
};
