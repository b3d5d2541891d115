#pragma once
// The rules of the settings dialog's password tab, apart from its
// controls: what a save with these texts does, and the two password rules.
#include <string>

// Level 1: 6 to 16 characters, at least one decimal digit and one other
// character.
bool IsNormalPassword(const std::wstring& password);
// Level 2: 8 to 20 characters of ASCII letters, decimal digits and the 31
// specials ()`~!@#$%^&*-+=|\{}[]:;"'<>,.?/, at least one of each kind.
bool IsStrongPassword(const std::wstring& password);

enum class PasswordSaveResult {
  kNothingToChange,  // all three texts empty: the save succeeds, no request
  kWrongOldPassword,  // clear the old-password edit
  kSameAsOld,         // clear the new and confirm edits
  kBreaksRule,        // clear the new and confirm edits
  kConfirmDiffers,    // clear the confirm edit
  kChange,            // send the change request
};

struct PasswordSaveOutcome {
  PasswordSaveResult result;
  const char* tipKey;  // the tip shown over the dialog; null for none
};

// `level` is the password level of AppContext (1 normal, 2 strong, any
// other value: no rule).
PasswordSaveOutcome CheckPasswordSave(const std::wstring& oldInput, const std::wstring& currentPassword,
                                      const std::wstring& newPassword, const std::wstring& confirm, int level);
// The rule text for the label and the edits' limit (0: none) at `level`.
const char* PasswordRuleKey(int level);
int PasswordLengthLimit(int level);
