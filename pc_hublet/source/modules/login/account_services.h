#pragma once
// Helpers of the login module's account services (user lists, feedback,
// business account, password change, upgrade and update download); the
// services themselves are CLogin's operations in account_services.cpp.
#include <apigate/account_records.h>
#include <apigate/sdk_records.h>

#include <string>
#include <vector>

#include "hublet/hublet_login.h"

// Results of other request families that the login module relays.
inline constexpr int kCreateReportEventResult = 2319;
inline constexpr int kCreateReportEventEndResult = 2326;

// The mobile number sent for a user who has none.
inline constexpr char kFeedbackNoMobile[] = "11111111111";

// The feedback form: each value form-encoded, so no text of the user can
// end its value or add a key. An empty mobile number becomes
// kFeedbackNoMobile, an empty e-mail address `defaultContact`.
std::string BuildFeedbackForm(const SdkUserInfo& user, const SdkLoginInfo& login, const std::string& text,
                              const std::string& defaultContact);
// The contact address of users without e-mail: system.ini [Feedback]
// DefaultContact, else a built-in default.
std::string DefaultFeedbackContact();

// Orders a role-user list by role sort value, keeping the arrival order of
// equal values, when its first entry is of role type 2.
void SortRoleUsers(std::vector<RoleUserEntry>& list);
