// The people of a check in the online check dialog: appointees and
// followers of the items' store events (one row or all ticked rows), the
// event box of a row (right 30), and the users the check assesses.
#include <hublet/hublet.h>
#include <hublet/hublet_login.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>

#include "ui/pickers/user_sel_dlg.h"
#include "inspection/online_check/online_check_dlg.h"
#include "inspection/records/record_texts.h"
#include "inspection/check_list/widget_check_item.h"
#include "base/notify_boxes.h"
#include "ui/lang_text.h"

namespace inspection {

namespace {

constexpr int kPickerSelectType = 1;
// Largest 64-bit value, used as "no row": the handlers below take it when the notification has no
// sender, and they refuse a sender whose own tag holds it.
constexpr uint64_t kNoRowTag = static_cast<uint64_t>(-1);

std::wstring UserDisplayName(const SdkUserInfo& user) { return WideField(user.achRealName); }

// "names" and "ids" of the picked users joined by ",", in the picker's
// order, never shortened.
std::pair<std::wstring, std::wstring> JoinedPick(const std::vector<SdkUserInfo>& users) {
  // Both texts grow in the same pass, so the nth name and the nth id belong to the same user:
  // users 7 and 9 named A and B give "A,B" and "7,9". No users give two empty texts.
  std::wstring names;
  std::wstring ids;
  for (size_t i = 0; i < users.size(); ++i) {
    if (i != 0) {
      names += L",";
      ids += L",";
    }
    names += UserDisplayName(users[i]);
    ids += std::to_wstring(users[i].dwUserId);
  }
  return {names, ids};
}

std::vector<std::wstring> NamesOf(const std::vector<SdkUserInfo>& users) {
  std::vector<std::wstring> names;
  for (const SdkUserInfo& user : users) names.push_back(UserDisplayName(user));
  return names;
}

}  // namespace

// Joins whole names until the text passes the limit. An empty name at the end leaves a comma
// behind, so "A", "B" and "" make "A,B," in the loop and "A,B" after the trim.
std::wstring CDlgOnlineCheck::JoinAssessedNames(const std::vector<std::wstring>& names) {
  // Wide text counts characters, so the cut never splits one.
  std::wstring text;
  for (size_t i = 0; i < names.size(); ++i) {
    text += names[i];
    // Tested after the append, so the name that crosses the limit stays whole and the text can be
    // longer than kAssessedTextLimit; a text of exactly that length goes on.
    if (text.size() > kAssessedTextLimit) {
      text += L"....";
      break;
    }
    if (i + 1 != names.size()) text += L",";
  }
  while (!text.empty() && text.back() == L',') text.pop_back();
  return text;
}

// Runs the modal picker for the assessed users or for the appointees, and returns true only when
// it was confirmed. appointees_ is emptied at the start of each call, so it holds a pick only
// after a true result for appointees, and callers must read it right then. Followers are picked
// through the same list.
bool CDlgOnlineCheck::PickUsers(bool assessed) {
  appointees_.clear();
  HubletLogin* login = GetLoginPtr();
  std::vector<UserRoleGroup> groups;
  if (login) {
    const std::vector<RoleUserEntry>* roles = login->GetUserListData();
    // A null role list becomes an empty one, so the picker still opens, with no groups. The range
    // is a copy that lives as long as the loop.
    for (const RoleUserEntry& role : roles ? *roles : std::vector<RoleUserEntry>{}) {
      UserRoleGroup group{role, {}};
      login->GetUserListByRole(role.dwRoleLevel, role.dwRoleAutoId, &group.users);
      groups.push_back(std::move(group));
    }
  }
  // One zero per group, sized before groups is moved into the picker; afterwards its size could no
  // longer be relied on.
  const std::vector<int32_t> values(groups.size(), 0);
  CUserSelDlg picker;
  if (!picker.Create(GetHWND(), L"", WS_POPUP, 0)) return false;
  picker.SetSelectType(kPickerSelectType, std::move(groups), assessed ? assessedUsers_ : appointees_, values);
  if (assessed) {
    if (DirectUICore::CControlUI* title = picker.FindControl(L"lbTitle")) {
      title->SetText(LangText("STRING_PLEASE_SELECT_ASS_USER"));
    }
  }
  picker.CenterWindow();
  // Any result but 1 leaves assessedUsers_ as it was, while appointees_ stays empty.
  if (picker.ShowModal() != 1) return false;
  (assessed ? assessedUsers_ : appointees_) = picker.chosenUsers;
  return true;
}

// The tag is read before the picker runs its modal loop, so the sender is not touched afterwards.
// The picker opens even without a row; the pick is then simply not applied.
void CDlgOnlineCheck::OnSelectAppointee(DirectUICore::TNotifyUI& msg) {
  const uint64_t tag = msg.sender ? msg.sender->GetTag() : kNoRowTag;
  if (!PickUsers(false) || tag == kNoRowTag || !list_) return;
  const auto [names, ids] = JoinedPick(appointees_);
  list_->SetAppointee(static_cast<int>(tag), names, ids);
}

void CDlgOnlineCheck::OnSelectFollower(DirectUICore::TNotifyUI& msg) {
  const uint64_t tag = msg.sender ? msg.sender->GetTag() : kNoRowTag;
  if (!PickUsers(false) || tag == kNoRowTag || !list_) return;
  const auto [names, ids] = JoinedPick(appointees_);
  list_->SetSecondAppointee(static_cast<int>(tag), names, ids);
}

// The names are joined once and given to each listed row. list_ is used without a test here, so
// callers check it first.
void CDlgOnlineCheck::ApplyPickedNames(bool second, const std::vector<int>& itemIds) {
  const auto [names, ids] = JoinedPick(appointees_);
  for (int itemId : itemIds) {
    if (second) {
      list_->SetSecondAppointee(itemId, names, ids);
    } else {
      list_->SetAppointee(itemId, names, ids);
    }
  }
}

// The ticked rows are read after the picker closes, and with none ticked nothing changes.
void CDlgOnlineCheck::OnBatchAppointee(DirectUICore::TNotifyUI&) {
  if (!PickUsers(false) || !list_) return;
  std::vector<int> itemIds;
  list_->GetBatchChecked(itemIds);
  ApplyPickedNames(false, itemIds);
}

void CDlgOnlineCheck::OnBatchFollower(DirectUICore::TNotifyUI&) {
  if (!PickUsers(false) || !list_) return;
  std::vector<int> itemIds;
  list_->GetBatchChecked(itemIds);
  ApplyPickedNames(true, itemIds);
}

void CDlgOnlineCheck::OnBatchBoxClicked(DirectUICore::TNotifyUI&) { UpdateBatchAssignButtons(); }

void CDlgOnlineCheck::OnCreateEventClicked(DirectUICore::TNotifyUI& msg) {
  auto* box = dynamic_cast<DirectUICore::COptionUI*>(msg.sender);
  if (!box) return;
  HubletLogin* login = GetLoginPtr();
  // The right is needed only to tick the box; unticking goes through without it. A missing login
  // counts as not having the right, and the box is then set back before the list hears of the
  // click.
  if (box->IsSelected() && !(login && login->HasRight(kEventRight) == 1)) {
    ShowNotifyMsg(LangText("STRING_EVENT_RIGHT_TIP_VEP"), GetHWND());
    box->Selected(false, false);
    return;
  }
  if (box->GetTag() == kNoRowTag || !list_) return;
  list_->OnCreateEventChanged(static_cast<int>(box->GetTag()), -1);
  UpdateBatchAssignButtons();
}

void CDlgOnlineCheck::OnSelectExamUsers(DirectUICore::TNotifyUI&) {
  if (!PickUsers(true)) return;
  const std::wstring text = JoinAssessedNames(NamesOf(assessedUsers_));
  SetText(L"btnSelExamUser", text, true);
}

// Shows the assessed users of a loaded check and disables the three controls for changing them.
// assessedUsers_ is rebuilt from the detail, so earlier picks are dropped.
void CDlgOnlineCheck::ShowExamUsers(const SdkStoreExamDetail& detail) {
  assessedUsers_.clear();
  std::wstring text = LangText("STRING_NO_ASS_USER");
  if (!detail.lstAssessors.empty()) {
    std::vector<std::wstring> names;
    for (const SdkUserInfo& user : detail.lstAssessors) {
      names.push_back(UserDisplayName(user));
      // Only the id is kept and the other fields stay zero, so the shown text is built from the
      // detail's names and not from assessedUsers_.
      SdkUserInfo kept{};
      kept.dwUserId = user.dwUserId;
      assessedUsers_.push_back(kept);
    }
    text = JoinAssessedNames(names);
  }
  SetText(L"LbExamUser", text, true);
  SetText(L"btnSelExamUser", text, true);
  for (const wchar_t* name : {L"btnSelExamUser", L"btnExamUser", L"btnUnexamUser"}) EnableControl(name, false);
  auto* none = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"btnUnexamUser"));
  auto* some = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"btnExamUser"));
  const bool anyone = !detail.lstAssessors.empty();
  // The two options are set as opposites: no assessors selects btnUnexamUser, one or more selects
  // btnExamUser.
  if (none) none->Selected(!anyone, false);
  if (some) some->Selected(anyone, false);
}

}  // namespace inspection
