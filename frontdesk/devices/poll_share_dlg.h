#pragma once
// Shares tour groups with other users of the account: the user ticks
// groups and picks users (the users of the groups' one store, or the
// extended list for several stores; never the signed-in user), and the
// service gives those users the groups. Changing the ticked groups drops
// the chosen users. GUI thread.
#include <apigate/account_records.h>
#include <vexor/directui/app_window.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/pickers/user_sel_dlg.h"

class CPollList;

class CPollShareDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr int kPickLimit = 20;

  explicit CPollShareDlg(CPollList* tourList = nullptr, const DirectUICore::UIString& layout = L"DLG_SHARE_POLL.xml");

  const std::vector<int32_t>& ChosenGroups() const { return chosenGroups_; }
  const std::vector<int32_t>& ChosenUsers() const { return chosenUsers_; }
  // The stores of the chosen groups, each once, in the order met.
  std::vector<int32_t> ChosenStores() const;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CPollShareDlg"; }
  void Init() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  void OnCancel(DirectUICore::TNotifyUI&) { Close(2); }
  void OnSelectAll(DirectUICore::TNotifyUI& msg);
  void OnGroupBox(DirectUICore::TNotifyUI&) { CollectGroups(); }
  void OnPickUsers(DirectUICore::TNotifyUI&);
  void OnSubmit(DirectUICore::TNotifyUI&);
  UI_DECLARE_EVENT_TABLE(CPollShareDlg)

 private:
  void CollectGroups();
  void PickUsers(bool extended);
  void ShowChosenNames(const std::vector<SdkUserInfo>& users);

  CPollList* tourList_ = nullptr;
  DirectUICore::CContainerUI* groupList_ = nullptr;
  std::vector<UserRoleGroup> roleUsers_;
  std::vector<int32_t> roleChoices_;
  std::vector<SdkUserInfo> extendedUsers_;
  std::vector<int32_t> chosenGroups_;
  std::vector<int32_t> chosenUsers_;
};
