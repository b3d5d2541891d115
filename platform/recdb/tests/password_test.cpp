/*
 * Checks how passwords are kept in the database file and what a caller sees when one cannot be
 * opened. Rows go in through the stores, and the tests then read or damage the database or the key
 * file beside it, whose name is the database path plus ".key". An unreadable password comes back
 * empty while its row is still returned, and LastError gives the reason.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "raw_db.h"
#include "vexor/base/text.h"
#include "vexor/recdb/db_player_record.h"
#include "vexor/recdb/db_user_info.h"
#include "vexor/recdb/db_video_flip.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

constexpr const char* kPasswordTable = "user_info_table";

tagDBUserInfo SealedUser(const std::string& name, const std::string& password) {
  tagDBUserInfo row{};
  vexbase::CopyToField(name, row.name, sizeof row.name);
  vexbase::CopyToField(password, row.password, sizeof row.password);
  row.remember = 1;
  row.autoLogin = 1;
  vexbase::CopyToField("user_info_ver 1.0", row.version, sizeof row.version);
  return row;
}

bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// Gives two upper-case digits for each byte, high half first: "Un" is 0x55 0x6E and becomes
// "556E".
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: a byte from 0x80 up in a signed char would give a negative index
  // into digits.
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// Three stores write to one file and are closed at the end of the block, before the raw bytes are
// searched. Finding "alice" first proves that the search works on this file, so a password that is
// not found means something. The CJK password covers text beyond ASCII.
TEST(RecdbPassword, NeverStoredInTheClearAndReadBackIntact) {
  vextest::TempDir dir;
  const std::string path = dir.File("user_info.db");
  const std::string secret = "Unique-Pw-7c1e9";
  const std::string cjkSecret = "口令-中文-9f2";
  {
    CDBUserInfo users(path.c_str(), kPasswordTable);
    ASSERT_NE(users.Insert(SealedUser("alice", secret)), 0);
    ASSERT_NE(users.Insert(SealedUser("bob", cjkSecret)), 0);
    DbPlayerRecord records(path, "PlayerRecordIndexTable");
    Player_Record row;
    row.account = "alice";
    row.password = secret;
    row.kind = 1;
    ASSERT_EQ(records.Insert(row), 1);
    DbVideoFlip flips(path, "PlayerRecordIndexTable");
    Video_Flip flip;
    flip.account = "alice";
    flip.password = secret;
    ASSERT_EQ(flips.Insert(flip), 1);
  }
  const std::string bytes = vextest::ReadFile(path);
  ASSERT_FALSE(bytes.empty());
  EXPECT_TRUE(Contains(bytes, "alice")) << "the file itself is read";
  EXPECT_FALSE(Contains(bytes, secret));
  EXPECT_FALSE(Contains(bytes, cjkSecret));
  // A password written out as hex digits would escape the plain search above.
  EXPECT_FALSE(Contains(bytes, Hex(secret)));

  CDBUserInfo users(path.c_str(), kPasswordTable);
  std::vector<tagDBUserInfo> rows;
  ASSERT_NE(users.Lookup(rows), 0);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].password, secret);
  EXPECT_EQ(rows[1].password, cjkSecret);
  EXPECT_EQ(users.LastError(), RecdbError::kNone);
  DbPlayerRecord records(path, "PlayerRecordIndexTable");
  std::vector<Player_Record> saved;
  ASSERT_EQ(records.SelectPlayerRecord("alice", saved), 1);
  EXPECT_EQ(saved[0].password, secret);
}

// Follows the key file over several store objects: it does not exist after an empty password,
// appears with the first real one, and keeps its bytes when a later object seals another.
TEST(RecdbPassword, KeyFileIsPrivateAndSharedByLaterObjects) {
  vextest::TempDir dir;
  const std::string path = dir.File("user_info.db");
  {
    CDBUserInfo users(path.c_str(), kPasswordTable);
    ASSERT_NE(users.Insert(SealedUser("nopw", "")), 0);
  }
  struct stat info {};
  EXPECT_NE(stat((path + ".key").c_str(), &info), 0) << "an empty password needs no key";
  {
    CDBUserInfo users(path.c_str(), kPasswordTable);
    ASSERT_NE(users.Insert(SealedUser("a", "one")), 0);
  }
  ASSERT_EQ(stat((path + ".key").c_str(), &info), 0);
  // Only the owner may read or write the key.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 32);
  const std::string key = vextest::ReadFile(path + ".key");
  {
    CDBUserInfo users(path.c_str(), kPasswordTable);
    ASSERT_NE(users.Insert(SealedUser("b", "two")), 0);
  }
  EXPECT_EQ(vextest::ReadFile(path + ".key"), key) << "an existing key is never replaced";
  CDBUserInfo users(path.c_str(), kPasswordTable);
  std::vector<tagDBUserInfo> rows;
  ASSERT_NE(users.Lookup(rows), 0);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_STREQ(rows[0].password, "");
  EXPECT_STREQ(rows[1].password, "one");
  EXPECT_STREQ(rows[2].password, "two");
}

// One way to spoil a stored password, with the error that Lookup must then leave in LastError. The
// function gets the database path and adds ".key" itself when it targets the key file.
struct SpoilCase {
  const char* what;
  std::function<void(const std::string& path)> spoil;
  RecdbError expected;
};

// Changes one byte of alice's sealed password in place, keeping its length.
void AlterSealedByte(const std::string& path) {
  recdbtest::RawDb raw(path);
  std::string hex = raw.Query("SELECT hex(password_sealed) FROM remembered_users WHERE name = 'alice'");
  ASSERT_GT(hex.size(), 40u);
  // Digit 30 is the high half of byte 15. Turning '0' into '1' and anything else into '0' makes
  // sure the digit really changes and stays valid hex.
  hex[30] = hex[30] == '0' ? '1' : '0';
  ASSERT_TRUE(raw.Exec("UPDATE remembered_users SET password_sealed = X'" + hex + "' WHERE name = 'alice'"));
}

// Bob's value is intact and sealed with the same key, so it can be refused in alice's row only
// because a sealed value is tied to the row it was made for.
void MoveSealedValueFromOtherRow(const std::string& path) {
  recdbtest::RawDb raw(path);
  ASSERT_TRUE(raw.Exec(
      "UPDATE remembered_users SET password_sealed ="
      " (SELECT password_sealed FROM remembered_users WHERE name = 'bob') WHERE name = 'alice'"));
}

TEST(RecdbPassword, UnreadablePasswordsComeBackEmptyWithTheReason) {
  // The two overwritten key files differ by one byte in length: 32 bytes is a well-formed key that
  // is simply the wrong one, while 31 bytes is no key at all, so the errors differ.
  const SpoilCase cases[] = {
      {"key file removed", [](const std::string& p) { std::remove((p + ".key").c_str()); },
       RecdbError::kKeyFileMissing},
      {"key file replaced", [](const std::string& p) { vextest::WriteFile(p + ".key", std::string(32, 'k')); },
       RecdbError::kKeyMismatch},
      {"key file cut short", [](const std::string& p) { vextest::WriteFile(p + ".key", std::string(31, 'k')); },
       RecdbError::kKeyFileInvalid},
      {"sealed byte altered", AlterSealedByte, RecdbError::kValueTampered},
      {"sealed value of another row", MoveSealedValueFromOtherRow, RecdbError::kValueTampered},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vextest::TempDir dir;
    const std::string path = dir.File("user_info.db");
    {
      CDBUserInfo users(path.c_str(), kPasswordTable);
      ASSERT_NE(users.Insert(SealedUser("alice", "alice-pw")), 0);
      ASSERT_NE(users.Insert(SealedUser("bob", "bob-pw")), 0);
    }
    // Runs after the writing object is gone, so the new object below meets the damage on its first
    // use of the file.
    c.spoil(path);
    CDBUserInfo users(path.c_str(), kPasswordTable);
    std::vector<tagDBUserInfo> rows;
    EXPECT_NE(users.Lookup(rows), 0) << "the rows themselves are readable";
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_STREQ(rows[0].name, "alice");
    // Bob's password is not checked, since the last two cases leave it readable.
    EXPECT_STREQ(rows[0].password, "");
    EXPECT_EQ(rows[0].remember, 1);
    EXPECT_STREQ(rows[0].version, "user_info_ver 1.0");
    EXPECT_EQ(users.LastError(), c.expected) << users.LastErrorText();
    EXPECT_FALSE(users.LastErrorText().empty());
  }
}

// A key file of 20 bytes must make the insert fail. It must not be overwritten with a fresh key
// either, as the comparison of its content shows.
TEST(RecdbPassword, SealingWithABrokenKeyFileFailsAndKeepsTheFile) {
  vextest::TempDir dir;
  const std::string path = dir.File("user_info.db");
  const std::string broken(20, 'x');
  vextest::WriteFile(path + ".key", broken);
  CDBUserInfo users(path.c_str(), kPasswordTable);
  EXPECT_EQ(users.Insert(SealedUser("alice", "pw")), 0);
  EXPECT_EQ(users.LastError(), RecdbError::kKeyFileInvalid);
  EXPECT_EQ(vextest::ReadFile(path + ".key"), broken);
  std::vector<tagDBUserInfo> rows;
  ASSERT_NE(users.Lookup(rows), 0);
  EXPECT_TRUE(rows.empty()) << "a password that cannot be sealed is not stored at all";
}

// Losing the key costs the old password but does not block new ones. The old row stays in the list
// with an empty password, and the new row opens with the new key.
TEST(RecdbPassword, AfterTheKeyIsLostNewPasswordsUseANewKey) {
  vextest::TempDir dir;
  const std::string path = dir.File("user_info.db");
  {
    CDBUserInfo users(path.c_str(), kPasswordTable);
    ASSERT_NE(users.Insert(SealedUser("old", "old-pw")), 0);
  }
  std::remove((path + ".key").c_str());
  CDBUserInfo users(path.c_str(), kPasswordTable);
  ASSERT_NE(users.Insert(SealedUser("new", "new-pw")), 0);
  std::vector<tagDBUserInfo> rows;
  ASSERT_NE(users.Lookup(rows), 0);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_STREQ(rows[0].password, "");
  EXPECT_STREQ(rows[1].password, "new-pw");
  // The second row opened without trouble, yet the error from the first one is still reported
  // after the whole Lookup.
  EXPECT_EQ(users.LastError(), RecdbError::kKeyMismatch);
}

}  // namespace
