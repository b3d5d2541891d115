#pragma once
// The modal picker of people of the account: role groups with their users
// (or one flat set of users), a search whose hits drop down as a menu, and
// an optional pick limit. The owner reads the chosen users (or ids) after
// ShowModal returned 1.
#include <apigate/account_records.h>
#include <apigate/sdk_records.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/dialog_builder.h>

#include <cstdint>
#include <vector>

namespace DirectUICore {
class CCheckBoxUI;
class CContainerUI;
}  // namespace DirectUICore

// A role group and its users, as the owner holds them.
struct UserRoleGroup {
  SdkRoleInfo role{};
  std::vector<SdkUserInfo> users;
};

class CUserSelDlg : public DirectUICore::CAppWindow {
 public:
  explicit CUserSelDlg(const DirectUICore::UIString& layout = L"USER_SEL_DLG.xml");

  void SetSelectType(int type, std::vector<UserRoleGroup> groups, std::vector<SdkUserInfo> users,
                     std::vector<int32_t> idsOrFlags);
  void InitUserLayout();
  void AddUserItem(const UserRoleGroup& group, int index);

  std::vector<UserRoleGroup> roleGroups;
  std::vector<SdkUserInfo> chosenUsers;
  std::vector<int32_t> idsOrFlags;
  int32_t selectType = 0;
  int32_t pickLimit = -1;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CUserSelDlg"; }
  void Init() override;

  void OnCancel(DirectUICore::TNotifyUI&) { Close(2); }
  void OnSave(DirectUICore::TNotifyUI&);
  void OnSearch(DirectUICore::TNotifyUI&);
  void OnSearchFocus(DirectUICore::TNotifyUI&);
  void OnSearchBlur(DirectUICore::TNotifyUI&);
  void OnHit(DirectUICore::TNotifyUI& msg);
  void OnGroupBox(DirectUICore::TNotifyUI& msg);
  void OnUserBox(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CUserSelDlg)

 private:
  std::vector<DirectUICore::CCheckBoxUI*> UserBoxes() const;
  std::vector<DirectUICore::CCheckBoxUI*> GroupUserBoxes(DirectUICore::CControlUI* groupBox) const;
  int CountSelected() const;
  void ShowLimitMessage();
  void ScrollTo(DirectUICore::CControlUI* box);

  DirectUICore::CControlUI* search_ = nullptr;
  DirectUICore::CControlUI* title_ = nullptr;
  DirectUICore::CContainerUI* container_ = nullptr;
  DirectUICore::CDialogBuilder itemBuilder_;
  bool itemBuilt_ = false;
};
