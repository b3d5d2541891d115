#pragma once
// The store-duty plan editor: a list page with one row per plan (picture,
// store, daily time range, on/off switch, change and delete buttons) and a
// create row while a store with cameras has no plan yet, and a form page
// that creates or changes a plan (store, time range, cameras of the store,
// receivers ticked by role). One editor for the client, created on first
// use and hidden when closed. Requests go through the business layer; the
// answers come back through the relay (alarms/store_duty_relay.*).
#include <apigate/sdk_records.h>
#include <apigate/store_keep_api.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/dialog_builder.h>

#include <vector>

#include "alarms/store_keep_data.h"

class CDeviceItem;

namespace DirectUICore {
class CComboUI;
class CContainerUI;
class CEditUI;
class CLabelUI;
class CListUI;
class COptionUI;
class CButtonUI;
}  // namespace DirectUICore

// A camera of the form: the organisation cache's item when it knows the
// camera (null otherwise), and the ids that the save sends.
struct StoreKeepCamera {
  CDeviceItem* device = nullptr;
  int32_t deviceAutoId = 0;
  int32_t channelId = 0;
};

class CStoreKeepSetDlg : public DirectUICore::CAppWindow {
 public:
  CStoreKeepSetDlg();
  ~CStoreKeepSetDlg() override;

  // The editor, null before ShowStoreKeepSetDlg created it.
  static CStoreKeepSetDlg* Instance();

  bool Open();
  void FillStores();
  void FillPlanList();
  void InsertPlanRow(bool atEnd, StoreKeepEntry entry);
  void AddPlanRow(StoreKeepEntry entry);
  void RemovePlanRow(StoreKeepEntry entry);
  void ShowStoreItem(int32_t storeId, bool shown);
  void SetPlanState(int32_t planId, int32_t state);
  void SetPlanTime(SdkPlanInfo record);
  void InitRoleList();
  void SetCameras(const std::vector<CDeviceItem*>& cameras);
  bool IsCameraChosen(CDeviceItem* camera) const;
  void ShowPlanList();
  using CAppWindow::OnClose;
  // Back to the list page, then hidden: the editor is never destroyed.
  bool OnClose(int);

  // The form's cameras, in order (tests and the picker read them).
  std::vector<StoreKeepCamera> ChosenCameras() const;
  bool ChangeMode() const { return changing_; }
  bool CreateRowShown() const { return createRowShown_; }
  int32_t SelectedStoreId() const;
  // Whether the store list's item `index` is offered (not hidden because
  // its store has a plan).
  bool IsStoreOffered(int index) const;

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CStoreKeepSetDlg"; }
  void Init() override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

  void OnCloseClick(DirectUICore::TNotifyUI&) { OnClose(0); }
  void OnSaveClick(DirectUICore::TNotifyUI& msg);
  void OnReturnClick(DirectUICore::TNotifyUI&) { ShowPlanList(); }
  void OnRoleClick(DirectUICore::TNotifyUI& msg);
  void OnStateClick(DirectUICore::TNotifyUI& msg);
  void OnAddClick(DirectUICore::TNotifyUI& msg);
  void OnModifyClick(DirectUICore::TNotifyUI& msg);
  void OnDeleteClick(DirectUICore::TNotifyUI& msg);
  void OnStoreSelect(DirectUICore::TNotifyUI& msg);
  void OnSelectCameraClick(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CStoreKeepSetDlg)

 private:
  void ClearCameras();
  void AddCameraOption(const StoreKeepCamera& camera, const std::wstring& name);
  void SetCameraText(const std::wstring& text);
  void SelectFirstVisibleStore();
  void ShowCreateRow(bool shown);
  int PlanRowCount() const;
  void ShowFormPage(const char* titleKey);
  void FillTimes(const char* start, const char* end);
  std::string ReadTime(const wchar_t* hour, const wchar_t* minute, const wchar_t* second);
  std::vector<SdkUserInfo> CollectReceivers();
  DirectUICore::CControlUI* Sub(DirectUICore::CControlUI* row, const wchar_t* name) const;

  DirectUICore::CLabelUI* title_ = nullptr;
  DirectUICore::CEditUI* edits_[6] = {};
  DirectUICore::COptionUI* keepState_ = nullptr;
  DirectUICore::CComboUI* stores_ = nullptr;
  DirectUICore::CButtonUI* currentRole_ = nullptr;
  DirectUICore::CContainerUI* visibleUsers_ = nullptr;
  DirectUICore::CContainerUI* userContainer_ = nullptr;
  DirectUICore::CContainerUI* buttonContainer_ = nullptr;
  DirectUICore::CControlUI* infoPage_ = nullptr;
  DirectUICore::CControlUI* listPage_ = nullptr;
  DirectUICore::CListUI* planList_ = nullptr;
  DirectUICore::CContainerUI* cameraTile_ = nullptr;
  DirectUICore::CLabelUI* cameraNames_ = nullptr;
  DirectUICore::CDialogBuilder rowBuilder_;
  bool rowBuilt_ = false;
  int32_t planId_ = 0;
  bool changing_ = false;
  bool createRowShown_ = false;
  DirectUICore::CControlUI* createRow_ = nullptr;
};

// Creates the editor owned by `owner` and centres it; nothing when it
// exists.
void ShowStoreKeepSetDlg(HWND owner);
