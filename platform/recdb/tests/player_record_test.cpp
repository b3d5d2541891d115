/*
 * Checks the store that remembers which channel an account showed in which window. The tests
 * insert rows through DbPlayerRecord and compare what SelectPlayerRecord returns, often in the
 * short form made by Windows. Together they fix which fields identify a row for each operation:
 * insert replaces by account, kind and window, delete ignores window and time, and update uses the
 * time to tell rows apart. The last test writes to one file from several threads.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "vexor/recdb/db_player_record.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

constexpr const char* kPlayerTable = "PlayerRecordIndexTable";

// Store, device and channel are the same in each row made here, so a test that needs them to
// differ sets them afterwards.
Player_Record Row(const std::string& account, const std::string& key, int kind, int window,
                  const std::string& time = "2026-12-15 10:00:00") {
  Player_Record row;
  row.account = account;
  row.channelKey = key;
  row.time = time;
  row.storeId = 11;
  row.deviceId = 22;
  row.channel = 3;
  row.kind = kind;
  row.window = window;
  return row;
}

// "key@window" for each row, in order.
std::vector<std::string> Windows(DbPlayerRecord& db, const std::string& account) {
  // An entry is built as key@kind:window, so channel k3 of kind 2 in window 4 reads "k3@2:4". A
  // select that returns a negative count fails the calling test.
  std::vector<Player_Record> rows;
  EXPECT_GE(db.SelectPlayerRecord(account, rows), 0) << db.LastErrorText();
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.channelKey + "@" + std::to_string(row.kind) + ":" + std::to_string(row.window));
  return out;
}

// Gives most fields a value of their own, so two swapped columns would show. The negative store id
// checks that the sign survives, and the second object reads from the file what the first one
// wrote.
TEST(RecdbPlayerRecord, RowsSurviveReopenWithEveryField) {
  vextest::TempDir dir;
  const std::string path = dir.File("user_info.db");
  Player_Record row = Row("acct", "SN01_3", 2, 7, "2026-01-02 03:04:05");
  row.spare = "spare text";
  row.storeId = -5;
  row.deviceId = 123456;
  row.channel = 15;
  {
    DbPlayerRecord db(path, kPlayerTable);
    ASSERT_TRUE(db.IsOpen()) << db.LastErrorText();
    EXPECT_EQ(db.Insert(row), 1);
  }
  DbPlayerRecord db(path, kPlayerTable);
  std::vector<Player_Record> rows;
  ASSERT_EQ(db.SelectPlayerRecord("acct", rows), 1);
  const Player_Record& got = rows[0];
  EXPECT_EQ(got.account, "acct");
  EXPECT_EQ(got.password, "");
  EXPECT_EQ(got.channelKey, "SN01_3");
  EXPECT_EQ(got.spare, "spare text");
  EXPECT_EQ(got.time, "2026-01-02 03:04:05");
  EXPECT_EQ(got.storeId, -5);
  EXPECT_EQ(got.deviceId, 123456);
  EXPECT_EQ(got.channel, 15);
  EXPECT_EQ(got.kind, 2);
  EXPECT_EQ(got.window, 7);
}

TEST(RecdbPlayerRecord, SelectGivesOnlyTheAccountsRowsInInsertOrder) {
  vextest::TempDir dir;
  DbPlayerRecord db(dir.File("user_info.db"), kPlayerTable);
  db.Insert(Row("a", "k1", 1, 0));
  db.Insert(Row("b", "k2", 1, 0));
  db.Insert(Row("a", "k3", 2, 4));
  db.Insert(Row("a", "k4", 1, 1));
  EXPECT_EQ(Windows(db, "a"), (std::vector<std::string>{"k1@1:0", "k3@2:4", "k4@1:1"}));
  EXPECT_EQ(Windows(db, "b"), (std::vector<std::string>{"k2@1:0"}));
  // The vector starts with a leftover row to show that a select without matches also clears what
  // the caller passed in.
  std::vector<Player_Record> rows{Row("x", "stale", 1, 1)};
  EXPECT_EQ(db.SelectPlayerRecord("nobody", rows), 0);
  EXPECT_TRUE(rows.empty());
}

// Saving k3 as kind 1 in window 2 removes k1, which held that place. K2 has the same window but
// kind 2, so it stays, and k3 comes last as the newest row.
TEST(RecdbPlayerRecord, SavingAWindowAgainReplacesWhatItShowed) {
  vextest::TempDir dir;
  DbPlayerRecord db(dir.File("user_info.db"), kPlayerTable);
  db.Insert(Row("a", "k1", 1, 2));
  db.Insert(Row("a", "k2", 2, 2));  // same window index on the other page
  db.Insert(Row("a", "k3", 1, 2));
  EXPECT_EQ(Windows(db, "a"), (std::vector<std::string>{"k2@2:2", "k3@1:2"}));
}

TEST(RecdbPlayerRecord, DeleteMatchesTheChannelAndKindNotTheWindow) {
  vextest::TempDir dir;
  DbPlayerRecord db(dir.File("user_info.db"), kPlayerTable);
  db.Insert(Row("a", "k1", 1, 4));
  db.Insert(Row("a", "k1", 2, 4));
  // Window 5 keeps this row beside the first one; in window 4 with the same kind it would replace
  // it on insert.
  Player_Record otherStore = Row("a", "k1", 1, 5);
  otherStore.storeId = 99;
  db.Insert(otherStore);
  db.Insert(Row("b", "k1", 1, 4));
  // The caller names the channel with window 0 and no time.
  Player_Record gone = Row("a", "k1", 1, 0, "");
  // Only the row of account a with store 11 and kind 1 goes. The rows with another kind, store or
  // account stay, although they have the same channel key.
  EXPECT_EQ(db.Delete(gone), 1);
  EXPECT_EQ(Windows(db, "a"), (std::vector<std::string>{"k1@2:4", "k1@1:5"}));
  EXPECT_EQ(Windows(db, "b"), (std::vector<std::string>{"k1@1:4"}));
  EXPECT_EQ(db.Delete(gone), 1) << "nothing left to delete is not a failure";
}

// The swap is done one row at a time: once k1 has moved to window 5, both k1 and k2 are there
// until k2 moves to 2. Update must therefore not replace a row that already holds the window, as
// Insert does.
TEST(RecdbPlayerRecord, UpdateSwapsTwoWindowsRowByRow) {
  vextest::TempDir dir;
  DbPlayerRecord db(dir.File("user_info.db"), kPlayerTable);
  db.Insert(Row("a", "k1", 1, 2));
  db.Insert(Row("a", "k2", 1, 5));
  db.Insert(Row("a", "k3", 1, 7));
  db.Insert(Row("a", "k4", 2, 2));
  std::vector<Player_Record> rows;
  ASSERT_EQ(db.SelectPlayerRecord("a", rows), 4);
  for (auto& row : rows) {
    // K4 is in window 2 as well, but of kind 2, and must keep its place.
    if (row.kind != 1) continue;
    if (row.window == 2) {
      row.window = 5;
    } else if (row.window == 5) {
      row.window = 2;
    }
    EXPECT_EQ(db.Update(row), 1);
  }
  EXPECT_EQ(Windows(db, "a"), (std::vector<std::string>{"k1@1:5", "k2@1:2", "k3@1:7", "k4@2:2"}));
}

TEST(RecdbPlayerRecord, UpdateTellsApartOneChannelSavedAtDifferentTimes) {
  vextest::TempDir dir;
  DbPlayerRecord db(dir.File("user_info.db"), kPlayerTable);
  db.Insert(Row("a", "k1", 1, 0, "2026-12-15 10:00:00"));
  db.Insert(Row("a", "k1", 1, 1, "2026-12-15 10:00:01"));
  // Carries the time of the second row and a new window, so the time selects the row and the
  // window is the value to store.
  Player_Record moved = Row("a", "k1", 1, 9, "2026-12-15 10:00:01");
  ASSERT_EQ(db.Update(moved), 1);
  EXPECT_EQ(Windows(db, "a"), (std::vector<std::string>{"k1@1:0", "k1@1:9"}));
}

TEST(RecdbPlayerRecord, DeleteAllEmptiesOneAccountOnly) {
  vextest::TempDir dir;
  const std::string path = dir.File("user_info.db");
  {
    DbPlayerRecord db(path, kPlayerTable);
    db.Insert(Row("a", "k1", 1, 0));
    db.Insert(Row("a", "k2", 2, 1));
    db.Insert(Row("b", "k3", 1, 0));
    // The account is emptied before the block closes the object; the checks then read the file
    // through a new one.
    EXPECT_EQ(db.DeleteAll("a"), 1);
  }
  DbPlayerRecord db(path, kPlayerTable);
  EXPECT_TRUE(Windows(db, "a").empty());
  EXPECT_EQ(Windows(db, "b"), (std::vector<std::string>{"k3@1:0"}));
}

// The player module writes from its own thread while the flip store and the
// GUI thread use the same file through other objects.
TEST(RecdbPlayerRecord, WritersOnOneFileFromSeveralThreadsAllSucceed) {
  vextest::TempDir dir;
  const std::string path = dir.File("user_info.db");
  // Two threads share this object and a third uses its own, so both locking inside one object and
  // locking between two connections are exercised.
  DbPlayerRecord shared(path, kPlayerTable);
  DbPlayerRecord other(path, kPlayerTable);
  constexpr int kRows = 20;
  auto writer = [&](DbPlayerRecord* db, int kind, int* failures) {
    for (int i = 0; i < kRows; ++i) {
      // Within a thread each row has its own window, and each thread has its own kind, so no
      // insert replaces another's row. Every thread counts into its own slot, which needs no lock.
      if (db->Insert(Row("a", "k" + std::to_string(i), kind, i)) != 1) ++*failures;
    }
  };
  int failures[3] = {0, 0, 0};
  std::thread t1(writer, &shared, 1, &failures[0]);
  std::thread t2(writer, &shared, 2, &failures[1]);
  std::thread t3(writer, &other, 3, &failures[2]);
  t1.join();
  t2.join();
  t3.join();
  EXPECT_EQ(failures[0] + failures[1] + failures[2], 0);
  std::vector<Player_Record> rows;
  // Three writers with 20 rows each must leave 60 rows; a smaller number would mean a lost write
  // that had reported success.
  EXPECT_EQ(shared.SelectPlayerRecord("a", rows), 3 * kRows);
}

}  // namespace
