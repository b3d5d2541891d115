/*
 * Runs the flip store on a database file in a temporary folder made anew for each test. Rows are
 * written through Insert and read back with FlipOf, which returns what a select leaves in its
 * probe. The expectations together pin the key of a row to account, device key and channel, with
 * the flip as its value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vexor/recdb/db_player_record.h"
#include "vexor/recdb/db_video_flip.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

constexpr const char* kFlipTable = "PlayerRecordIndexTable";

Video_Flip Flip(const std::string& account, const std::string& key, int channel, int flip) {
  Video_Flip row;
  row.account = account;
  row.deviceKey = key;
  row.channel = channel;
  row.flip = flip;
  row.time = "2026-12-15 10:00:00";
  return row;
}

int FlipOf(DbVideoFlip& db, const std::string& account, const std::string& key, int channel) {
  // No test stores 77, so a select that left the probe untouched would show up instead of passing
  // for a stored flip or for the 0 of a missing row.
  Video_Flip probe = Flip(account, key, channel, 77);
  probe.time.clear();
  db.SelectVideoFlipValue(probe);
  return probe.flip;
}

TEST(RecdbVideoFlip, FlipsSurviveReopenPerChannel) {
  vextest::TempDir dir;
  const std::string path = dir.File("user_info.db");
  {
    DbVideoFlip db(path, kFlipTable);
    ASSERT_TRUE(db.IsOpen()) << db.LastErrorText();
    EXPECT_EQ(db.Insert(Flip("a", "SN1", 0, 1)), 1);
    EXPECT_EQ(db.Insert(Flip("a", "SN1", 1, 3)), 1);
  }
  // The first store was destroyed with its scope, so these values can come only from the file.
  DbVideoFlip db(path, kFlipTable);
  EXPECT_EQ(FlipOf(db, "a", "SN1", 0), 1);
  EXPECT_EQ(FlipOf(db, "a", "SN1", 1), 3);
}

TEST(RecdbVideoFlip, SelectWithoutARowGivesZero) {
  vextest::TempDir dir;
  DbVideoFlip db(dir.File("user_info.db"), kFlipTable);
  db.Insert(Flip("a", "SN1", 0, 1));
  // Each miss differs from the stored row in exactly one part of the key, so a select that ignored
  // that part would find the row and fail here.
  struct Case {
    const char* account;
    const char* key;
    int channel;
  } misses[] = {{"a", "SN1", 1}, {"a", "SN2", 0}, {"b", "SN1", 0}};
  for (const auto& miss : misses) {
    Video_Flip probe = Flip(miss.account, miss.key, miss.channel, 5);
    EXPECT_EQ(db.SelectVideoFlipValue(probe), 0);
    EXPECT_EQ(probe.flip, 0) << miss.account << " " << miss.key << " " << miss.channel;
  }
  Video_Flip hit = Flip("a", "SN1", 0, 0);
  EXPECT_EQ(db.SelectVideoFlipValue(hit), 1);
  EXPECT_EQ(hit.flip, 1);
}

TEST(RecdbVideoFlip, InsertReplacesAndDeleteIgnoresTheFlipWord) {
  vextest::TempDir dir;
  DbVideoFlip db(dir.File("user_info.db"), kFlipTable);
  db.Insert(Flip("a", "SN1", 0, 1));
  db.Insert(Flip("a", "SN1", 0, 2));
  EXPECT_EQ(FlipOf(db, "a", "SN1", 0), 2);
  db.Insert(Flip("a", "SN2", 0, 1));
  // The stored flip is 2 and the argument carries 0: a delete that also matched the flip would
  // leave the row.
  EXPECT_EQ(db.Delete(Flip("a", "SN1", 0, 0)), 1);
  EXPECT_EQ(FlipOf(db, "a", "SN1", 0), 0);
  EXPECT_EQ(FlipOf(db, "a", "SN2", 0), 1);
}

TEST(RecdbVideoFlip, DeleteAllEmptiesOneAccountOnly) {
  vextest::TempDir dir;
  DbVideoFlip db(dir.File("user_info.db"), kFlipTable);
  db.Insert(Flip("a", "SN1", 0, 1));
  db.Insert(Flip("a", "SN2", 1, 1));
  db.Insert(Flip("b", "SN1", 0, 1));
  // Two rows go but the result is 1, so it is no row count.
  EXPECT_EQ(db.DeleteAll("a"), 1);
  EXPECT_EQ(FlipOf(db, "a", "SN1", 0), 0);
  EXPECT_EQ(FlipOf(db, "a", "SN2", 1), 0);
  EXPECT_EQ(FlipOf(db, "b", "SN1", 0), 1);
}

// Both stores open the same file under the same table name at once.
TEST(RecdbVideoFlip, SharesItsFileAndTableNameWithThePlayerRecords) {
  vextest::TempDir dir;
  const std::string path = dir.File("user_info.db");
  DbPlayerRecord records(path, kFlipTable);
  DbVideoFlip flips(path, kFlipTable);
  Player_Record row;
  row.account = "a";
  row.channelKey = "SN1";
  row.kind = 1;
  ASSERT_EQ(records.Insert(row), 1);
  ASSERT_EQ(flips.Insert(Flip("a", "SN1", 0, 1)), 1);
  EXPECT_EQ(records.DeleteAll("a"), 1);
  EXPECT_EQ(FlipOf(flips, "a", "SN1", 0), 1);
  EXPECT_EQ(flips.DeleteAll("a"), 1);
  // The record went with the DeleteAll above, so it is put back to show that emptying the flips
  // leaves it alone.
  ASSERT_EQ(records.Insert(row), 1);
  std::vector<Player_Record> rows;
  EXPECT_EQ(records.SelectPlayerRecord("a", rows), 1);
}

}  // namespace
