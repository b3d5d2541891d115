/*
 * Checks how the stores treat the database file itself: creating it, upgrading an older layout,
 * refusing a newer one and failing on paths that cannot hold a database. The tests prepare or
 * inspect files through RawDb and use the public stores in between, so the upgrade under test is
 * the one that runs when a store is opened. The SQLite user_version number tells which layout a
 * file has. The last test shows that values with SQL syntax are stored as plain data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raw_db.h"
#include "vexor/base/text.h"
#include "vexor/recdb/db_player_record.h"
#include "vexor/recdb/db_user_info.h"
#include "vexor/recdb/db_video_flip.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

// The first layout this library wrote, before it recorded key ids.
constexpr const char* kVersion1Layout =
    "CREATE TABLE remembered_users (id INTEGER PRIMARY KEY AUTOINCREMENT, table_name TEXT NOT NULL,"
    " name TEXT NOT NULL, password_sealed BLOB, remember INTEGER NOT NULL, auto_login INTEGER NOT NULL,"
    " version TEXT NOT NULL, UNIQUE (table_name, name));"
    "CREATE TABLE player_records (id INTEGER PRIMARY KEY AUTOINCREMENT, table_name TEXT NOT NULL,"
    " account TEXT NOT NULL, password_sealed BLOB, channel_key TEXT NOT NULL, spare TEXT NOT NULL,"
    " time TEXT NOT NULL, store_id INTEGER NOT NULL, device_id INTEGER NOT NULL, channel INTEGER NOT NULL,"
    " kind INTEGER NOT NULL, window_index INTEGER NOT NULL);"
    "CREATE TABLE video_flips (id INTEGER PRIMARY KEY AUTOINCREMENT, table_name TEXT NOT NULL,"
    " channel INTEGER NOT NULL, flip INTEGER NOT NULL, account TEXT NOT NULL, password_sealed BLOB,"
    " device_key TEXT NOT NULL, time TEXT NOT NULL, UNIQUE (table_name, account, device_key, channel));"
    "PRAGMA user_version = 1;";

// The braces zero the struct first, so remember and autoLogin are 0 here.
tagDBUserInfo SchemaUser(const std::string& name, const std::string& password) {
  tagDBUserInfo row{};
  vexbase::CopyToField(name, row.name, sizeof row.name);
  vexbase::CopyToField(password, row.password, sizeof row.password);
  vexbase::CopyToField("user_info_ver 1.0", row.version, sizeof row.version);
  return row;
}

// The temporary connection closes at the end of the statement, so it does not stay open beside the
// stores.
std::string Version(const std::string& path) { return recdbtest::RawDb(path).Query("PRAGMA user_version"); }

// Opening any one store creates the tables of all three: only a DbVideoFlip is opened, yet the
// count covers three tables and one index, which gives 4.
TEST(RecdbSchema, NewFileIsCreatedAtTheCurrentVersion) {
  vextest::TempDir dir;
  const std::string path = dir.File("user_info.db");
  {
    DbVideoFlip db(path, "t");
    ASSERT_TRUE(db.IsOpen()) << db.LastErrorText();
  }
  EXPECT_EQ(Version(path), std::to_string(kRecdbSchemaVersion));
  recdbtest::RawDb raw(path);
  EXPECT_EQ(raw.Query("SELECT count(*) FROM sqlite_master WHERE name IN"
                      " ('remembered_users', 'player_records', 'video_flips', 'player_records_by_account')"),
            "4");
}

// Builds a version 1 file by hand with one row per table and opens it through each store in turn.
// The first open must bring the file to the current version, and the old rows must still be found
// in all three tables.
TEST(RecdbSchema, VersionOneFileIsUpgradedWithItsRows) {
  vextest::TempDir dir;
  const std::string path = dir.File("user_info.db");
  {
    recdbtest::RawDb raw(path);
    ASSERT_TRUE(raw.Exec(kVersion1Layout));
    // The passwords are NULL, so these rows need no key file.
    ASSERT_TRUE(raw.Exec(
        "INSERT INTO remembered_users (table_name, name, password_sealed, remember, auto_login, version)"
        " VALUES ('user_info_table', 'old-user', NULL, 1, 0, 'user_info_ver 1.0');"
        "INSERT INTO player_records (table_name, account, password_sealed, channel_key, spare, time, store_id,"
        " device_id, channel, kind, window_index) VALUES ('P', 'acct', NULL, 'SN_1', '', '2020-01-01 00:00:00',"
        " 1, 2, 3, 1, 4);"
        "INSERT INTO video_flips (table_name, channel, flip, account, password_sealed, device_key, time)"
        " VALUES ('P', 1, 3, 'acct', NULL, 'SN', '2020-01-01 00:00:00');"));
  }
  {
    CDBUserInfo users(path.c_str(), "user_info_table");
    ASSERT_TRUE(users.IsOpen()) << users.LastErrorText();
    std::vector<tagDBUserInfo> rows;
    ASSERT_NE(users.Lookup(rows), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_STREQ(rows[0].name, "old-user");
    ASSERT_NE(users.Insert(SchemaUser("new-user", "pw")), 0);
  }
  EXPECT_EQ(Version(path), std::to_string(kRecdbSchemaVersion));
  // In SQL, count(key_id) skips NULL. The old row has no key id and the newly sealed one does, so
  // the two rows count as 1.
  EXPECT_EQ(recdbtest::RawDb(path).Query("SELECT count(key_id) FROM remembered_users"), "1");
  DbPlayerRecord records(path, "P");
  std::vector<Player_Record> saved;
  ASSERT_EQ(records.SelectPlayerRecord("acct", saved), 1);
  EXPECT_EQ(saved[0].channelKey, "SN_1");
  EXPECT_EQ(saved[0].window, 4);
  DbVideoFlip flips(path, "P");
  // These three fields and the table name find the flip row; the value 3 is then filled into the
  // probe.
  Video_Flip probe;
  probe.account = "acct";
  probe.deviceKey = "SN";
  probe.channel = 1;
  EXPECT_EQ(flips.SelectVideoFlipValue(probe), 1);
  EXPECT_EQ(probe.flip, 3);
}

// Seals a password with the current code, then takes the key id away from the file. After the
// upgrade the row holds a sealed password with no key id, and it must still open with the key file
// that was left in place.
TEST(RecdbSchema, PasswordsSealedBeforeKeyIdsStayReadable) {
  vextest::TempDir dir;
  const std::string path = dir.File("user_info.db");
  {
    CDBUserInfo users(path.c_str(), "t");
    ASSERT_NE(users.Insert(SchemaUser("alice", "kept-pw")), 0);
  }
  {
    // Take the file back to the first layout, as the earlier version wrote it.
    recdbtest::RawDb raw(path);
    // The index goes too, since the first layout has none, and the version is set back to 1 so
    // that the next open runs the upgrade again.
    ASSERT_TRUE(raw.Exec("DROP INDEX player_records_by_account;"
                         "ALTER TABLE remembered_users DROP COLUMN key_id;"
                         "ALTER TABLE player_records DROP COLUMN key_id;"
                         "ALTER TABLE video_flips DROP COLUMN key_id;"
                         "PRAGMA user_version = 1;"));
  }
  CDBUserInfo users(path.c_str(), "t");
  std::vector<tagDBUserInfo> rows;
  ASSERT_NE(users.Lookup(rows), 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_STREQ(rows[0].password, "kept-pw");
  EXPECT_EQ(Version(path), std::to_string(kRecdbSchemaVersion));
}

// Version 99 is above the one this library knows. The store must stay closed, each call must fail,
// and the bytes of the file must be the same before and after.
TEST(RecdbSchema, NewerFileIsRefusedUntouched) {
  vextest::TempDir dir;
  const std::string path = dir.File("user_info.db");
  {
    recdbtest::RawDb raw(path);
    ASSERT_TRUE(raw.Exec("CREATE TABLE future (x); PRAGMA user_version = 99;"));
  }
  const std::string before = vextest::ReadFile(path);
  CDBUserInfo users(path.c_str(), "t");
  EXPECT_FALSE(users.IsOpen());
  EXPECT_EQ(users.LastError(), RecdbError::kNewerSchema);
  EXPECT_EQ(users.Insert(SchemaUser("a", "b")), 0);
  std::vector<tagDBUserInfo> rows;
  EXPECT_EQ(users.Lookup(rows), 0);
  EXPECT_EQ(users.LastError(), RecdbError::kNewerSchema) << "each failed call keeps saying why";
  DbPlayerRecord records(path, "t");
  std::vector<Player_Record> saved;
  // Here 0 would mean an account without rows, so a failure is reported as -1.
  EXPECT_EQ(records.SelectPlayerRecord("a", saved), -1);
  EXPECT_EQ(vextest::ReadFile(path), before);
}

// Four bad paths must all end in the same error: a file that is no database, a missing folder, a
// folder itself and an empty path. SQLite does not read a file's content on opening, so the first
// one shows only when a query runs.
TEST(RecdbSchema, FilesThatCannotServeFailClearly) {
  vextest::TempDir dir;
  const std::string garbage = dir.File("garbage.db");
  const std::string text(4096, 'z');
  vextest::WriteFile(garbage, text);
  const std::string paths[] = {garbage, dir.File("no/such/folder/user_info.db"), dir.path(), ""};
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    DbVideoFlip flips(path, "t");
    EXPECT_FALSE(flips.IsOpen());
    EXPECT_EQ(flips.LastError(), RecdbError::kOpenFailed);
    EXPECT_FALSE(flips.LastErrorText().empty());
    Video_Flip probe;
    // Set to 4 beforehand, so the 0 expected below proves that the failed select reset it.
    probe.flip = 4;
    EXPECT_EQ(flips.SelectVideoFlipValue(probe), -1);
    EXPECT_EQ(probe.flip, 0);
    EXPECT_EQ(flips.Insert(probe), 0);
    EXPECT_EQ(flips.DeleteAll("a"), 0);
  }
  // The file that was refused must not have been turned into a new database.
  EXPECT_EQ(vextest::ReadFile(garbage), text);
  // Null pointers for path and table must give a closed store with an error, not a crash.
  CDBUserInfo users(nullptr, nullptr);
  EXPECT_FALSE(users.IsOpen());
  std::vector<tagDBUserInfo> rows;
  EXPECT_EQ(users.Lookup(rows), 0);
  EXPECT_EQ(users.LastError(), RecdbError::kOpenFailed);
}

// The table name, user names and record fields all contain quotes or whole SQL statements. Were
// any of them pasted into the SQL text, rows or tables would vanish or the statement would fail.
TEST(RecdbSchema, SqlMetacharactersAreStoredLiterally) {
  vextest::TempDir dir;
  const std::string path = dir.File("user_info.db");
  const std::string table = "t'; DROP TABLE remembered_users; --";
  const std::vector<std::string> names = {"o'brien", "a\"b", "x; DELETE FROM remembered_users; --", "?1 %s \\",
                                          "' OR '1'='1"};
  {
    CDBUserInfo users(path.c_str(), table.c_str());
    for (const auto& name : names) ASSERT_NE(users.Insert(SchemaUser(name, name)), 0) << users.LastErrorText();
    CDBUserInfo plain(path.c_str(), "t");
    // A row under another table name in the same file, to notice a delete that reaches too far.
    ASSERT_NE(plain.Insert(SchemaUser("bystander", "pw")), 0);
    // As SQL text this would match every row; as a bound value it is just the last of the five
    // names.
    EXPECT_NE(users.Delete("' OR '1'='1"), 0);
  }
  CDBUserInfo users(path.c_str(), table.c_str());
  std::vector<tagDBUserInfo> rows;
  ASSERT_NE(users.Lookup(rows), 0);
  // Five names less the deleted one leaves 4, and the loop compares just those, in insert order.
  ASSERT_EQ(rows.size(), names.size() - 1);
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    EXPECT_EQ(rows[i].name, names[i]);
    EXPECT_EQ(rows[i].password, names[i]);
  }
  CDBUserInfo plain(path.c_str(), "t");
  ASSERT_NE(plain.Lookup(rows), 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_STREQ(rows[0].name, "bystander");

  DbPlayerRecord records(path, table);
  Player_Record row;
  row.account = "a'; --";
  row.channelKey = "k\"; DROP TABLE player_records; --";
  row.time = "2026-12-15 '10:00:00'";
  row.kind = 1;
  ASSERT_EQ(records.Insert(row), 1);
  std::vector<Player_Record> saved;
  ASSERT_EQ(records.SelectPlayerRecord(row.account, saved), 1);
  EXPECT_EQ(saved[0].channelKey, row.channelKey);
  EXPECT_EQ(saved[0].time, row.time);
  // The delete must match the same odd characters literally, after which the account has no rows
  // left.
  ASSERT_EQ(records.Delete(row), 1);
  EXPECT_EQ(records.SelectPlayerRecord(row.account, saved), 0);
}

}  // namespace
