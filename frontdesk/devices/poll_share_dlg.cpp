/*
 * Shares the ticked groups with picked users through requests whose answers come back as window
 * messages. Init builds one check box per group, and a click on a box makes CollectGroups rebuild
 * chosenGroups_ and empty chosenUsers_, so groups have to be ticked before users are picked.
 * OnPickUsers requests a user list; WM_UI_USER_LIST then brings HandleMessage to PickUsers, which
 * runs the modal picker. OnSubmit sends both id lists and leaves the window open until
 * WM_UI_POLL_GROUP_SHARED reports the result and closes it.
 */
#include "devices/poll_share_dlg.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <algorithm>

#include "devices/poll_list.h"
#include "devices/tour_dialog_slot.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"

namespace {

// The name has to match the event table's BtnCheckPoll entry, or clicks on a box no longer reach
// OnGroupBox. The boxes share this one name, so the group is told by its tag instead.
constexpr const wchar_t* kShareBoxAttributes =
    L"name=\"BtnCheckPoll\" height=\"18\" textcolor=\"#FF525252\" textpadding=\"20,0,0,0\" "
    L"normalimage=\"file='CONFIG_CHECKBOX.png' dest='0,2,12,14'\" align=\"left\"";

// Gives 0 when there is no login module or no user info, and PickUsers then filters out no user
// with a nonzero id.
int32_t ShareSignedInUser() {
  HubletLogin* login = GetLoginPtr();
  const SdkUserInfo* user = login ? login->GetUserInfo() : nullptr;
  return user ? user->dwUserId : 0;
}

// The comma goes before an id once text holds something: {7, 9} gives "7,9", and an empty list
// gives an empty string.
std::string ShareJoinIds(const std::vector<int32_t>& ids) {
  std::string text;
  for (int32_t id : ids) text += (text.empty() ? "" : ",") + std::to_string(id);
  return text;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CPollShareDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnSubmit", OnSubmit)
UI_ON_NOTIFY(L"click", L"BtnSelectAll", OnSelectAll)
UI_ON_NOTIFY(L"click", L"BtnCheckPoll", OnGroupBox)
UI_ON_NOTIFY(L"click", L"btnShareUsers", OnPickUsers)
UI_END_EVENT_TABLE()

CPollShareDlg::CPollShareDlg(CPollList* tourList, const DirectUICore::UIString& layout)
    : CAppWindow(layout, 255, true), tourList_(tourList) {}

void CPollShareDlg::Init() {
  // Registered before the early return below, so the release on WM_DESTROY has its counterpart
  // even when the layout has no vtShareList.
  RegisterTourDialog(TourDialogSlot::kOrdering, GetHWND());
  groupList_ = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"vtShareList"));
  if (!groupList_) return;
  groupList_->RemoveAll();
  for (const PollGroupInfo& info : HubletPollGroups()) {
    auto* box = new DirectUICore::CCheckBoxUI();
    box->ApplyAttributeList(kShareBoxAttributes);
    const std::wstring name = HubletPollGroupName(info);
    box->SetText(name);
    box->SetToolTip(name);
    // Going through uint32_t stops sign extension: an id of -1 is stored as 0x00000000FFFFFFFF,
    // and CollectGroups casts it back to the same int32_t.
    box->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(info.group_id)));
    groupList_->Add(box);
  }
}

LRESULT CPollShareDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_UI_USER_LIST) {
    // A nonzero wParam opens no picker. lParam tells which of the two requests in OnPickUsers was
    // answered: nonzero means the extended list.
    if (wParam == 0) PickUsers(lParam != 0);
  } else if (msg == WM_UI_POLL_GROUP_SHARED) {
    // Nonzero wParam means failure. The dialog closes with 1 in both cases, so that result does
    // not tell the caller whether the share succeeded.
    ShowNotifyMsg(LangText(wParam != 0 ? "STRING_SHARE_POLL_FAIL" : "STRING_SHARE_POLL_SUCCESS"));
    Close(1);
    return 1;
  } else if (msg == WM_DESTROY) {
    ReleaseTourDialog(TourDialogSlot::kOrdering, GetHWND());
  }
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

void CPollShareDlg::OnSelectAll(DirectUICore::TNotifyUI& msg) {
  auto* all = dynamic_cast<DirectUICore::CCheckBoxUI*>(msg.sender);
  if (!all || !groupList_) return;
  for (int k = 0; k < groupList_->GetCount(); ++k) {
    if (auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(groupList_->GetItemAt(k))) box->SetCheck(all->GetCheck(), false);
  }
  // Runs once after the loop, so the chosen groups come from the final ticks.
  CollectGroups();
}

void CPollShareDlg::CollectGroups() {
  // The candidates depend on the groups' stores.
  roleUsers_.clear();
  // Emptied flags differ in number from any non-empty role list, so the next PickUsers starts
  // again from zeros.
  roleChoices_.clear();
  extendedUsers_.clear();
  chosenUsers_.clear();
  if (DirectUICore::CControlUI* label = FindControl(L"lbShareUsers")) {
    label->SetText(L"");
    label->SetToolTip(L"");
  }
  chosenGroups_.clear();
  for (int k = 0; groupList_ && k < groupList_->GetCount(); ++k) {
    auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(groupList_->GetItemAt(k));
    // A tag of 0 is passed over, so a group with id 0 cannot be chosen.
    if (box && box->GetCheck() && box->GetTag() != 0) chosenGroups_.push_back(static_cast<int32_t>(box->GetTag()));
  }
}

// Groups whose id is no longer found are skipped, so the result can be empty although groups are
// chosen. Channels in stores 5, 7, 5 give {5, 7}.
std::vector<int32_t> CPollShareDlg::ChosenStores() const {
  std::vector<int32_t> stores;
  for (int32_t id : chosenGroups_) {
    const PollGroupInfo* info = HubletPollGroupById(id);
    if (!info) continue;
    for (const SdkPollChannel& channel : info->channels) {
      if (std::find(stores.begin(), stores.end(), channel.store_id) == stores.end()) stores.push_back(channel.store_id);
    }
  }
  return stores;
}

void CPollShareDlg::OnPickUsers(DirectUICore::TNotifyUI&) {
  if (chosenGroups_.empty()) {
    ShowNotifyMsg(LangText("STRING_SHARE_POLL_LIST_TIP"), GetHWND());
    return;
  }
  HubletLogin* login = GetLoginPtr();
  if (!login) return;
  const std::vector<int32_t> stores = ChosenStores();
  // No store at all takes the extended branch too, not just several stores.
  if (stores.size() == 1) {
    login->GetUserList(stores[0], 4);
  } else {
    login->GetUserListEx();
  }
}

void CPollShareDlg::PickUsers(bool extended) {
  HubletLogin* login = GetLoginPtr();
  if (!login) return;
  const int32_t self = ShareSignedInUser();
  auto notSelf = [self](const SdkUserInfo& user) { return user.dwUserId == self; };
  CUserSelDlg picker;
  picker.pickLimit = kPickLimit;
  if (!picker.Create(GetHWND(), L"users", WS_POPUP, 0)) return;
  if (extended) {
    const std::vector<SdkUserInfo>* all = login->GetUserListExData();
    extendedUsers_ = all ? *all : std::vector<SdkUserInfo>{};
    extendedUsers_.erase(std::remove_if(extendedUsers_.begin(), extendedUsers_.end(), notSelf), extendedUsers_.end());
    picker.SetSelectType(2, {}, extendedUsers_, chosenUsers_);
  } else {
    roleUsers_.clear();
    const std::vector<RoleUserEntry>* roles = login->GetUserListData();
    // The conditional yields a copy of the role list, or an empty one for null, which lives until
    // the loop ends.
    for (const RoleUserEntry& role : roles ? *roles : std::vector<RoleUserEntry>{}) {
      UserRoleGroup group{role, {}};
      login->GetUserListByRole(role.dwRoleLevel, role.dwRoleAutoId, &group.users);
      group.users.erase(std::remove_if(group.users.begin(), group.users.end(), notSelf), group.users.end());
      roleUsers_.push_back(std::move(group));
    }
    std::vector<SdkUserInfo> current;
    for (const UserRoleGroup& group : roleUsers_) {
      for (const SdkUserInfo& user : group.users) {
        if (std::find(chosenUsers_.begin(), chosenUsers_.end(), user.dwUserId) != chosenUsers_.end()) current.push_back(user);
      }
    }
    // Flags go by position in roleUsers_, so they are kept only while the number of roles is
    // unchanged; otherwise each role starts at 0.
    if (roleChoices_.size() != roleUsers_.size()) roleChoices_.assign(roleUsers_.size(), 0);
    picker.SetSelectType(1, roleUsers_, current, roleChoices_);
  }
  picker.CenterWindow();
  // Any other result keeps the earlier chosen users and their label.
  if (picker.ShowModal() != 1) return;
  std::vector<SdkUserInfo> named;
  chosenUsers_.clear();
  if (extended) {
    // In this mode idsOrFlags holds user ids; in the role mode below it holds one set of role
    // flags. Ids outside the filtered candidates are dropped, which also keeps out the signed-in
    // user.
    for (int32_t id : picker.idsOrFlags) {
      auto user = std::find_if(extendedUsers_.begin(), extendedUsers_.end(),
                               [id](const SdkUserInfo& entry) { return entry.dwUserId == id; });
      if (user == extendedUsers_.end()) continue;
      chosenUsers_.push_back(id);
      named.push_back(*user);
    }
  } else {
    roleChoices_ = picker.idsOrFlags;
    for (const SdkUserInfo& user : picker.chosenUsers) {
      if (user.dwUserId == self) continue;
      chosenUsers_.push_back(user.dwUserId);
      named.push_back(user);
    }
  }
  ShowChosenNames(named);
}

void CPollShareDlg::ShowChosenNames(const std::vector<SdkUserInfo>& users) {
  std::wstring names;
  for (const SdkUserInfo& user : users) names += vexbase::Utf8ToWide(vexbase::FieldText(user.achRealName)) + L" ";
  if (DirectUICore::CControlUI* label = FindControl(L"lbShareUsers")) {
    label->SetText(names);
    label->SetToolTip(names);
  }
}

// Checks groups, then users, then readiness; the first that fails shows its message and leaves the
// dialog open for another try.
void CPollShareDlg::OnSubmit(DirectUICore::TNotifyUI&) {
  if (chosenGroups_.empty()) {
    ShowNotifyMsg(LangText("STRING_SHARE_POLL_LIST_TIP"), GetHWND());
    return;
  }
  if (chosenUsers_.empty()) {
    ShowNotifyMsg(LangText("STRING_SHARE_POLL_USER_TIP"), GetHWND());
    return;
  }
  // The list is optional, and without it the readiness check is skipped.
  if (tourList_) {
    std::vector<std::wstring> names;
    for (int32_t id : chosenGroups_) {
      if (const PollGroupInfo* info = HubletPollGroupById(id)) names.push_back(HubletPollGroupName(*info));
    }
    std::wstring tip;
    if (!tourList_->CheckGroupsReady(&tip, names)) {
      ShowNotifyMsg(tip, GetHWND());
      return;
    }
  }
  if (HubletDevice* module = GetDevicePtr()) {
    // The joined strings are temporaries that live until this call returns.
    module->SharePollGroup(ShareJoinIds(chosenGroups_).c_str(), ShareJoinIds(chosenUsers_).c_str());
  }
}
