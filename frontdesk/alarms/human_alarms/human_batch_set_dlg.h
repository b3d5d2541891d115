#pragma once
// The batch settings dialog of the human-alarm plans: the daily periods
// (time mode, sent as a JSON array) or the receivers (receiver mode) of
// several plans at once. One window at a time, its handle kept
// process-wide and in AppContext; it closes itself after a save that sent
// a request. GUI thread only.
#include <apigate/sdk_records.h>
#include <vexor/directui/app_window.h>

#include <cstdint>
#include <string>
#include <vector>

#include "alarms/human_alarms/human_period_rows.h"
#include "ui/pickers/user_sel_dlg.h"

class CHumanBatchSetDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"Human_Alarm/DLG_HUMANALARM_BATCH_SET.xml";
  static constexpr int kWidth = 610;

  CHumanBatchSetDlg();
  ~CHumanBatchSetDlg() override;
  // Closes the open batch window, then opens one for `planIds`.
  static CHumanBatchSetDlg* ShowBatchSet(HWND parent, int mode, const std::vector<int32_t>& planIds);
  static CHumanBatchSetDlg* Open();

  void SetBatchMode(const std::vector<int32_t>& planIds, int mode);
  // The store names of the plans found on the current plan page.
  std::wstring StoreSummary() const;
  std::wstring ReceiverSummary() const;
  int Mode() const { return mode_; }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CHumanBatchSetDlg"; }
  void Init() override;
  void OnCloseButton(DirectUICore::TNotifyUI&) { Close(2); }
  void OnSave(DirectUICore::TNotifyUI&);
  void OnUsers(DirectUICore::TNotifyUI&);
  void OnAddRow(DirectUICore::TNotifyUI&);
  void OnDeleteRow(DirectUICore::TNotifyUI& msg);
  void OnErrorTimer(DirectUICore::TNotifyUI& msg);
  LRESULT OnUserList(WPARAM wParam, LPARAM lParam, bool& handled);
  UI_DECLARE_EVENT_TABLE(CHumanBatchSetDlg)

 private:
  // 0 sent, -1 no plan ids, -2 a check failed.
  int Save();
  int StoreOfPlan(int32_t planId) const;
  void FitRows();

  std::vector<int32_t> planIds_;
  int mode_ = 0;
  HumanPeriodRows periods_;
  std::vector<SdkUserInfo> receivers_;
  std::vector<int32_t> chosenIds_;
  std::vector<UserRoleGroup> roleGroups_;
};

// "%d" for the first id, ",%d" for each further one.
std::string HumanIdsText(const std::vector<int32_t>& ids);
// The name a receiver is shown by: the real name, as the user picker shows
// it (the picker's own records carry only that), else the user name.
std::wstring HumanReceiverName(const SdkUserInfo& user);
// The role groups of the store's user list as the login module holds them.
std::vector<UserRoleGroup> HumanRoleGroups();
// Runs the receiver picker over the extended user list or the store's role
// groups (type 2 for receivers of several stores, else 1); true on OK, with
// the choice taken over.
bool PickHumanReceivers(HWND owner, bool extendedList, bool severalStores, std::vector<UserRoleGroup>* groups,
                        std::vector<SdkUserInfo>* receivers, std::vector<int32_t>* chosenIds);
