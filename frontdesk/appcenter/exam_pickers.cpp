/*
 * Prepares what the filter bar's pickers and buttons show. Groups are copied into the picker's own
 * role type; chosen stores and users become comma-joined names, which the two caption functions
 * put on a button or replace with a prompt when there are none.
 */
#include "appcenter/exam_pickers.h"

#include <vexor/base/text.h>
#include <vexor/directui/control.h>

#include "base/stores/org_group.h"
#include "base/stores/org_tree_cache.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

std::vector<UserRoleGroup> ExamPickerGroups(const std::vector<SdkExamUserGroup>& groups) {
  std::vector<UserRoleGroup> shown;
  for (const SdkExamUserGroup& group : groups) {
    UserRoleGroup role;
    role.role.dwRoleAutoId = group.nRoleId;
    // The destination's size is passed along because the role name is a fixed-size field.
    vexbase::CopyToField(vexbase::FieldText(group.achRoleName), role.role.achRolesName,
                         sizeof(role.role.achRolesName));
    for (const SdkUserInfo& user : group.lstUsers) role.users.push_back(user);
    shown.push_back(std::move(role));
  }
  return shown;
}

std::wstring ExamStoreNames(const std::vector<int>& storeIds) {
  std::wstring names;
  for (int id : storeIds) {
    const CGroup* node = OrgTreeCache::GetInstance()->FindNode(id);
    if (!node) continue;
    // The comma depends on the text so far, not on the position, so a skipped first id leaves no
    // leading comma.
    if (!names.empty()) names += L",";
    names += node->name;
  }
  return names;
}

std::wstring ExamUserNames(const std::vector<SdkUserInfo>& users) {
  std::wstring names;
  for (const SdkUserInfo& user : users) {
    if (!names.empty()) names += L",";
    names += Utf8ToCString(vexbase::FieldText(user.achRealName).c_str());
  }
  return names;
}

void ShowExamStoreCaption(DirectUICore::CControlUI* button, const std::vector<int>& storeIds) {
  if (!button) return;
  const std::wstring names = ExamStoreNames(storeIds);
  // Tests the names, not the ids: chosen stores that are all absent from the tree also show the
  // prompt.
  if (names.empty()) {
    button->SetText(LangText("STRING_STORE_EXAMQUERY"));
    button->SetToolTip(L"");
    return;
  }
  button->SetText(names);
  button->SetToolTipWidth(kExamStoreTooltipWidth);
  if (names.size() < kExamStoreTooltipLimit) button->SetToolTip(names);
}

void ShowExamUserCaption(DirectUICore::CControlUI* button, const std::vector<SdkUserInfo>& users,
                         const char* emptyKey) {
  if (!button) return;
  const std::wstring names = ExamUserNames(users);
  button->SetText(names.empty() ? LangText(emptyKey) : names);
  // With no names this sets an empty tooltip, which replaces the names of an earlier choice.
  button->SetToolTip(names);
}
