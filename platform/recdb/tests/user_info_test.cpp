/*
 * Checks the store of remembered users: what comes back after reopening, in which order, and how
 * inserts and deletes affect other rows. Writes go through a CDBUserInfo, and LookupAll usually
 * reads them back through a second object on the same path. Names then reduces the rows to their
 * order. Calls return nonzero for success, so 0 is what the checks guard against.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vexor/base/text.h"
#include "vexor/recdb/db_user_info.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

constexpr const char* kTable = "user_info_table";

tagDBUserInfo User(const std::string& name, const std::string& password, int remember = 1, int autoLogin = 0) {
  tagDBUserInfo row{};
  vexbase::CopyToField(name, row.name, sizeof row.name);
  vexbase::CopyToField(password, row.password, sizeof row.password);
  row.remember = remember;
  row.autoLogin = autoLogin;
  vexbase::CopyToField("user_info_ver 1.0", row.version, sizeof row.version);
  return row;
}

// Opens its own object, so the rows come from the file and not from anything the writer holds in
// memory.
std::vector<tagDBUserInfo> LookupAll(const std::string& path, const char* table = kTable) {
  CDBUserInfo db(path.c_str(), table);
  std::vector<tagDBUserInfo> rows;
  EXPECT_NE(db.Lookup(rows), 0) << db.LastErrorText();
  return rows;
}

std::vector<std::string> Names(const std::vector<tagDBUserInfo>& rows) {
  std::vector<std::string> names;
  for (const auto& row : rows) names.emplace_back(row.name);
  return names;
}

TEST(RecdbUserInfo, RowsSurviveReopenWithEveryField) {
  vextest::TempDir dir;
  const std::string path = dir.File("user_info.db");
  // With its terminator, a name of 63 characters exactly fills the 64-byte field, so this is the
  // longest one that must survive whole.
  const std::string longName(63, 'n');
  {
    CDBUserInfo db(path.c_str(), kTable);
    ASSERT_TRUE(db.IsOpen());
    EXPECT_NE(db.Insert(User("alice", "s3cret!", 1, 1)), 0);
    // Chinese text checks that UTF-8 bytes pass through both the name and the password unchanged.
    EXPECT_NE(db.Insert(User("门店经理", "密码123", 0, 0)), 0);
    EXPECT_NE(db.Insert(User(longName, std::string(63, 'p'), 1, 0)), 0);
  }
  const auto rows = LookupAll(path);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"alice", "门店经理", longName}));
  EXPECT_STREQ(rows[0].password, "s3cret!");
  EXPECT_EQ(rows[0].remember, 1);
  EXPECT_EQ(rows[0].autoLogin, 1);
  EXPECT_STREQ(rows[0].version, "user_info_ver 1.0");
  EXPECT_STREQ(rows[1].password, "密码123");
  EXPECT_EQ(rows[1].remember, 0);
  EXPECT_EQ(std::string(rows[2].password), std::string(63, 'p'));
}

TEST(RecdbUserInfo, UnterminatedFieldsAreReadWithinTheirBounds) {
  vextest::TempDir dir;
  const std::string path = dir.File("user_info.db");
  tagDBUserInfo row = User("", "");
  // Filling the whole field leaves no terminating zero. Reading it as a C string would run on into
  // the members behind it, so the store has to stop at the field's size.
  std::memset(row.name, 'a', sizeof row.name);
  std::memset(row.password, 'b', sizeof row.password);
  {
    CDBUserInfo db(path.c_str(), kTable);
    ASSERT_NE(db.Insert(row), 0);
  }
  const auto rows = LookupAll(path);
  ASSERT_EQ(rows.size(), 1u);
  // The field is kept terminated: at most 63 of the 64 bytes come back.
  EXPECT_EQ(std::string(rows[0].name), std::string(63, 'a'));
  EXPECT_EQ(std::string(rows[0].password), std::string(63, 'b'));
}

// The second insert of "a" replaces its password and flags and moves it behind "b". There are
// still two rows, since a name occurs once per table name.
TEST(RecdbUserInfo, InsertingAKnownNameReplacesItAsTheNewest) {
  vextest::TempDir dir;
  const std::string path = dir.File("user_info.db");
  {
    CDBUserInfo db(path.c_str(), kTable);
    db.Insert(User("a", "1"));
    db.Insert(User("b", "2"));
    db.Insert(User("a", "3", 0, 1));
  }
  const auto rows = LookupAll(path);
  ASSERT_EQ(Names(rows), (std::vector<std::string>{"b", "a"}));
  EXPECT_STREQ(rows[1].password, "3");
  EXPECT_EQ(rows[1].autoLogin, 1);
}

TEST(RecdbUserInfo, DeleteAndDeleteAll) {
  vextest::TempDir dir;
  const std::string path = dir.File("user_info.db");
  CDBUserInfo db(path.c_str(), kTable);
  for (const char* name : {"a", "b", "c"}) db.Insert(User(name, "pw"));
  EXPECT_NE(db.Delete("b"), 0);
  // The first object is still open here, so its delete must be visible to a second connection at
  // once.
  EXPECT_EQ(Names(LookupAll(path)), (std::vector<std::string>{"a", "c"}));
  EXPECT_NE(db.Delete("nobody"), 0) << "deleting a missing name is not a failure";
  // A null name counts as success and removes nothing, as the two remaining rows show.
  EXPECT_NE(db.Delete(nullptr), 0);
  EXPECT_EQ(LookupAll(path).size(), 2u);
  EXPECT_NE(db.DeleteAll(), 0);
  EXPECT_TRUE(LookupAll(path).empty());
}

// Both table names live in one file and both hold a user "a". Emptying "first" must leave the "a"
// of "second" alone, so the table name is part of what identifies a row.
TEST(RecdbUserInfo, TableNamesKeepTheirRowsApart) {
  vextest::TempDir dir;
  const std::string path = dir.File("user_info.db");
  {
    CDBUserInfo first(path.c_str(), "first");
    CDBUserInfo second(path.c_str(), "second");
    first.Insert(User("a", "1"));
    second.Insert(User("a", "2"));
    second.Insert(User("b", "3"));
    EXPECT_NE(first.DeleteAll(), 0);
  }
  EXPECT_TRUE(LookupAll(path, "first").empty());
  EXPECT_EQ(Names(LookupAll(path, "second")), (std::vector<std::string>{"a", "b"}));
}

TEST(RecdbUserInfo, LookupReplacesTheCallersRows) {
  vextest::TempDir dir;
  const std::string path = dir.File("user_info.db");
  CDBUserInfo db(path.c_str(), kTable);
  db.Insert(User("a", "1"));
  // Two leftover rows against one stored row: had Lookup appended, or overwritten only the first
  // entry, a stale name would remain.
  std::vector<tagDBUserInfo> rows{User("stale", "x"), User("stale2", "y")};
  ASSERT_NE(db.Lookup(rows), 0);
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"a"}));
}

}  // namespace
