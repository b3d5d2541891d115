/*
 * Decides what saving a new password leads to and holds the two password rules, working on plain
 * texts with no access to controls. CheckPasswordSave picks the rule by level and returns the
 * first result that applies, together with the key of its tip.
 */
#include "shell/settings/password_rules.h"

#include <cwchar>

namespace {

constexpr wchar_t kPasswordSpecials[] = L"()`~!@#$%^&*-+=|\\{}[]:;\"'<>,.?/";

bool PasswordDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool PasswordLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
// wcschr also finds the terminating null of the list, so without the first test a null character
// would count as a special.
bool PasswordSpecial(wchar_t c) { return c != 0 && std::wcschr(kPasswordSpecials, c) != nullptr; }

}  // namespace

bool IsNormalPassword(const std::wstring& password) {
  if (password.size() < 6 || password.size() > 16) return false;
  bool digit = false, other = false;
  // The conditional picks which flag to set, so each character sets exactly one: "abc123" sets
  // both and passes, "123456" leaves other false.
  for (wchar_t c : password) (PasswordDigit(c) ? digit : other) = true;
  return digit && other;
}

bool IsStrongPassword(const std::wstring& password) {
  if (password.size() < 8 || password.size() > 20) return false;
  bool letter = false, digit = false, special = false;
  for (wchar_t c : password) {
    if (PasswordLetter(c)) letter = true;
    else if (PasswordDigit(c)) digit = true;
    else if (PasswordSpecial(c)) special = true;
    else return false;
  }
  return letter && digit && special;
}

// The order decides which tip appears. At level 1, with a correct old password, new "abcdef" and
// confirm "x" give kBreaksRule, because the rule is tested before the confirmation.
PasswordSaveOutcome CheckPasswordSave(const std::wstring& oldInput, const std::wstring& currentPassword,
                                      const std::wstring& newPassword, const std::wstring& confirm, int level) {
  if (oldInput.empty() && newPassword.empty() && confirm.empty()) return {PasswordSaveResult::kNothingToChange, nullptr};
  if (oldInput != currentPassword) return {PasswordSaveResult::kWrongOldPassword, "STRING_PWD_ERR_ARP"};
  if (newPassword == oldInput) return {PasswordSaveResult::kSameAsOld, "STRING_PWD_NOT_SAME_MRP"};
  if (level == 2 && !IsStrongPassword(newPassword)) {
    return {PasswordSaveResult::kBreaksRule, "STRING_PWD_NOT_STRONG_RULE_MRP"};
  }
  if (level == 1 && !IsNormalPassword(newPassword)) return {PasswordSaveResult::kBreaksRule, "STRING_PWD_NOT_RULE_MRP"};
  if (confirm != newPassword) return {PasswordSaveResult::kConfirmDiffers, "STRING_PWD_THE_SAME_MRP"};
  return {PasswordSaveResult::kChange, nullptr};
}

const char* PasswordRuleKey(int level) {
  if (level == 1) return "STRING_PWD_NOT_RULE_MRP";
  if (level == 2) return "STRING_PWD_NOT_STRONG_RULE_MRP";
  return nullptr;
}

int PasswordLengthLimit(int level) { return level == 1 ? 16 : level == 2 ? 20 : 0; }
