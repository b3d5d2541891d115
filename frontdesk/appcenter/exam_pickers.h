#pragma once
// What the online check's filter pickers show: the people groups of the
// filter state as the user picker takes them, and the captions of the
// store and people buttons of the filter bar.
#include <apigate/inspection_records.h>
#include <apigate/sdk_records.h>

#include <string>
#include <vector>

#include "ui/pickers/user_sel_dlg.h"

namespace DirectUICore {
class CControlUI;
}  // namespace DirectUICore

// The user picker's selection types of the creator and auditor buttons.
constexpr int kExamPickCreators = 3;
constexpr int kExamPickAuditors = 4;
// Store captions from this length on keep the tooltip they had.
constexpr size_t kExamStoreTooltipLimit = 1024;
constexpr int kExamStoreTooltipWidth = 800;

// The groups keyed by their role id, with their users, in order.
std::vector<UserRoleGroup> ExamPickerGroups(const std::vector<SdkExamUserGroup>& groups);

// The names of the chosen stores found among the organisation tree's nodes
// (ids not found are skipped), joined by ",".
std::wstring ExamStoreNames(const std::vector<int>& storeIds);
// The chosen users' names, joined by ",".
std::wstring ExamUserNames(const std::vector<SdkUserInfo>& users);

// The store button: the "select store" text without names; else the names,
// as tooltip too while shorter than the limit.
void ShowExamStoreCaption(DirectUICore::CControlUI* button, const std::vector<int>& storeIds);
// A people button: `emptyKey`'s text without users; else their names, as
// text and tooltip.
void ShowExamUserCaption(DirectUICore::CControlUI* button, const std::vector<SdkUserInfo>& users,
                         const char* emptyKey);
