// The password tab's rules as tables: the two password rules and what a
// save with given texts does.
#include <gtest/gtest.h>

#include "shell/settings/password_rules.h"

namespace {

// One row gives the expected answer of both rules, because neither rule implies the other: a text
// can pass the normal rule alone, the strong rule alone, both or neither.
struct RuleCase {
  const wchar_t* password;
  bool normal;
  bool strong;
};

// The lengths sit on both sides of each limit. Normal accepts 6 and 16 characters but refuses 5
// and 17; strong accepts 8 and 20 but refuses 7 and 21. The last four rows spread the accepted
// special characters over several passwords, each with a letter and a digit.
TEST(FrontdeskPasswordRulesTest, TheNormalAndStrongRulesAcceptExactlyTheirPasswords) {
  const RuleCase cases[] = {
      {L"abc123", true, false},             // 6, letter and digit
      {L"abc12", false, false},             // 5
      {L"abcdefghijklmn12", true, false},   // 16
      {L"abcdefghijklmno12", false, false}, // 17 (too long for normal; no special)
      {L"123456", false, false},            // digits only
      {L"abcdef", false, false},            // no digit
      {L"12345_", true, false},             // normal takes any non-digit
      {L"abc123!x", true, true},            // 8 with a special
      {L"abc12!x", true, false},            // 7
      {L"abcdefgh12345678!@#$", false, true},  // 20
      {L"abcdefgh12345678!@#$%", false, false}, // 21
      {L"abc 123!x", true, false},          // a space breaks the strong rule
      {L"abc_123!x", true, false},          // so does an underscore
      {L"abc\u00e9123!x", true, false},     // and a non-ASCII letter
      {L"abcdefg1", true, false},           // strong needs a special
      {L"!@#$%^&1", true, false},           // and a letter
      {L"()`~!@#a1", true, true},
      {L"-+=|\\{}a1", true, true},
      {L"[]:;\"'a1", true, true},
      {L"<>,.?/a1", true, true},
  };
  for (const RuleCase& c : cases) {
    // The trace names a row by its length, so a failure is found by counting characters; rows of
    // equal length look alike in it.
    SCOPED_TRACE(testing::Message() << std::wstring(c.password).size());
    EXPECT_EQ(IsNormalPassword(c.password), c.normal);
    EXPECT_EQ(IsStrongPassword(c.password), c.strong);
  }
}

// A null tip marks a row that expects no message: the save either has nothing to do or goes ahead.
struct SaveCase {
  const wchar_t* oldInput;
  const wchar_t* newPassword;
  const wchar_t* confirm;
  int level;
  PasswordSaveResult result;
  const char* tip;
};

// Each refused row is built to show which check comes first. With "old123" in all three fields the
// rule and the confirmation would pass, so only the comparison with the old password can refuse
// it.
TEST(FrontdeskPasswordRulesTest, ASaveChecksOldSameRuleAndConfirmInThatOrder) {
  // The stored password satisfies the normal rule itself (6 characters, letters and digits), so
  // reusing it is not refused for its form.
  const std::wstring current = L"old123";
  const SaveCase cases[] = {
      {L"", L"", L"", 1, PasswordSaveResult::kNothingToChange, nullptr},
      {L"wrong", L"new123", L"new123", 1, PasswordSaveResult::kWrongOldPassword, "STRING_PWD_ERR_ARP"},
      {L"", L"new123", L"new123", 1, PasswordSaveResult::kWrongOldPassword, "STRING_PWD_ERR_ARP"},
      {L"old123", L"old123", L"old123", 1, PasswordSaveResult::kSameAsOld, "STRING_PWD_NOT_SAME_MRP"},
      {L"old123", L"short", L"short", 1, PasswordSaveResult::kBreaksRule, "STRING_PWD_NOT_RULE_MRP"},
      {L"old123", L"new1234", L"new1234", 2, PasswordSaveResult::kBreaksRule, "STRING_PWD_NOT_STRONG_RULE_MRP"},
      {L"old123", L"short", L"short", 0, PasswordSaveResult::kChange, nullptr},
      {L"old123", L"new123", L"new124", 1, PasswordSaveResult::kConfirmDiffers, "STRING_PWD_THE_SAME_MRP"},
      {L"old123", L"new123", L"new123", 1, PasswordSaveResult::kChange, nullptr},
      {L"old123", L"new123!x", L"new123!x", 2, PasswordSaveResult::kChange, nullptr},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.result) << " level " << c.level);
    // The level picks the rule: "short" is refused at level 1 and accepted at level 0, while
    // "new1234" passes the normal rule but fails at level 2 for want of a special character.
    const PasswordSaveOutcome outcome = CheckPasswordSave(c.oldInput, current, c.newPassword, c.confirm, c.level);
    EXPECT_EQ(outcome.result, c.result);
    if (c.tip) EXPECT_STREQ(outcome.tipKey, c.tip);
    else EXPECT_EQ(outcome.tipKey, nullptr);
  }
  EXPECT_STREQ(PasswordRuleKey(1), "STRING_PWD_NOT_RULE_MRP");
  // A level without a rule gives a null key, not an empty string.
  EXPECT_EQ(PasswordRuleKey(3), nullptr);
  // The limits equal the longest accepted passwords of the rule table, 16 and 20; level 0 answers
  // 0.
  EXPECT_EQ(PasswordLengthLimit(1), 16);
  EXPECT_EQ(PasswordLengthLimit(2), 20);
  EXPECT_EQ(PasswordLengthLimit(0), 0);
}

}  // namespace
