#pragma once
// The rule settings dialog of the human alarms: one plan's cameras, up to
// five daily periods, the receivers, the notification kinds and whether it
// is active. A new plan over cameras of several stores is posted store by
// store: the page hands each add answer back (OnStoreAdded), which posts
// the next store's plan, and asks for the failed stores at the end. One
// instance for the process; closing only hides it. GUI thread only.
#include <apigate/human_alarm_records.h>
#include <apigate/sdk_records.h>
#include <vexor/directui/app_window.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "alarms/human_alarms/human_period_rows.h"
#include "base/stores/mylist_store.h"
#include "ui/pickers/user_sel_dlg.h"

class CHumanAlarmSetDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"Human_Alarm/DLG_HUMANALARM_SET.xml";
  static constexpr int kWidth = 630;

  static CHumanAlarmSetDlg* CreateInstance(HWND parent);
  static CHumanAlarmSetDlg* GetInstance();
  static void DestroyInstance();

  void NewSetting(const std::vector<int>& excludedStores);
  void EditSetting(const SdkHumanAlarmSet& plan);
  // Records the answer of the store at `index` and posts the next store's
  // plan; true when the chain is finished.
  bool OnStoreAdded(int index, bool success);
  // False when some store's add failed, with the text naming the first one
  // and the count.
  bool GetFailedStoresText(std::wstring* text) const;
  // Posts the plan of the index-th store; the number of stores, 0 when the
  // chain is finished, -1 for a failed selection check, -2 for bad periods.
  int PostSettingForStore(int index);
  // 0 sent, -1 not an existing plan or nothing selected, -2 bad periods.
  int UpdateSetting();
  void SetControlsEnabled(bool on);
  // The stores of the selected devices, each once, in selection order.
  std::vector<int> GetSelectedStoreIds() const;

  const std::vector<MyListChannel>& SelectedDevices() const { return devices_; }
  int EditId() const { return editId_; }
  int SingleStore() const { return singleStore_; }
  const std::vector<int>& ExcludedStores() const { return excluded_; }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CHumanAlarmSetDlg"; }
  void Init() override;
  void OnClose(DirectUICore::TNotifyUI&) override { ShowWindow(false, false); }
  void OnHide(DirectUICore::TNotifyUI&) { ShowWindow(false, false); }
  void OnSave(DirectUICore::TNotifyUI&);
  void OnStores(DirectUICore::TNotifyUI&);
  void OnUsers(DirectUICore::TNotifyUI&);
  void OnAddRow(DirectUICore::TNotifyUI&);
  void OnDeleteRow(DirectUICore::TNotifyUI& msg);
  void OnErrorTimer(DirectUICore::TNotifyUI& msg);
  void OnNotifyKinds(DirectUICore::TNotifyUI&);
  void OnManagers(DirectUICore::TNotifyUI&);
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  LRESULT OnUserList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnChannelList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnManagersAnswer(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnManagerListAnswer(WPARAM wParam, LPARAM lParam, bool& handled);
  UI_DECLARE_EVENT_TABLE(CHumanAlarmSetDlg)

 private:
  CHumanAlarmSetDlg();
  ~CHumanAlarmSetDlg() override;
  void Reset();
  void ClearTexts();
  void FitRows();
  bool CheckSelection();
  void FillNotice(SdkHumanAlarmSet* plan, bool forNewPlan, int storeId) const;
  std::wstring StoreSummary();
  std::wstring ReceiverSummary() const;
  std::wstring StoreNameOf(int storeId) const;
  void UpdateNotifyTips(bool changed, bool silent);
  // The channel picker's choice.
  void SetSelectedDevices(std::vector<MyListChannel> devices);

  int editId_ = -1;
  std::vector<MyListChannel> devices_;
  int singleStore_ = -1;
  std::vector<int> excluded_;
  std::map<int, bool> addResults_;
  int telephoneDevices_ = 0;
  bool accountTelephone_ = false;
  bool telephoneShown_ = false;
  HumanPeriodRows periods_;
  std::vector<SdkUserInfo> receivers_;
  std::vector<int32_t> chosenIds_;
  std::vector<UserRoleGroup> roleGroups_;
};
