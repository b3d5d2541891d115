// The scan part of a world file: both worlds' records name their own
// stores and commodities and their settings their own channels, and a
// member of the wrong type, an unknown commodity or a malformed time is
// named.
#include <gtest/gtest.h>
#include <vexor/testsupport/scoped_clock.h>

#include <ctime>
#include <string>

#include "cloudsim/world.h"
#include "routes/group_support.h"

namespace cloudsim {
namespace {

// Loads world files, or parses small JSON texts, and checks the scan data that results or the
// error that is reported. The first two tests follow references from scan records and settings to
// stores, devices and recording periods in the shipped worlds. The others feed hand-written JSON
// to ParseWorld to pin how relative times are resolved and how a bad member is named by its path.
// No simulator is started.
TEST(CloudsimScanWorld, BothWorldsSeedRecordsOfTheirOwnStoresAndChannels) {
  for (const char* file : {"/small.json", "/demo.json"}) {
    SCOPED_TRACE(file);
    World world;
    std::string error;
    ASSERT_TRUE(LoadWorldFile(std::string(CLOUDSIM_WORLDS_DIR) + file, &world, &error)) << error;
    // The three lists must hold something, or the loops below would pass without checking
    // anything.
    ASSERT_FALSE(world.scan.commodities.empty());
    ASSERT_FALSE(world.scan.records.empty());
    ASSERT_FALSE(world.scan.settings.empty());
    for (const ScanRecord& record : world.scan.records)
      EXPECT_NE(world.FindStore(record.storeId), nullptr) << record.id;
    for (const ScanChannelSetting& setting : world.scan.settings) {
      // FindChannelDevice takes a place for a refusal; the test looks only at the returned
      // pointer, which is null when the setting's device or channel cannot be used.
      Answer refusal;
      EXPECT_NE(groups::FindChannelDevice(world, setting.deviceAutoId, setting.channelId, &refusal), nullptr)
          << setting.deviceAutoId;
    }
  }
}

TEST(CloudsimScanWorld, TheDemonstrationsRecentScansFallInsideTheirScanChannelsRecordings) {
  World world;
  std::string error;
  ASSERT_TRUE(LoadWorldFile(std::string(CLOUDSIM_WORLDS_DIR) + "/demo.json", &world, &error)) << error;
  int playable = 0;
  for (const ScanRecord& record : world.scan.records) {
    // strptime fills only the fields it parses, so the rest must start at zero. timegm then reads
    // the result as UTC, where mktime would apply the local time zone.
    std::tm utc{};
    ASSERT_NE(strptime(record.createTime.c_str(), "%Y-%m-%d %H:%M:%S", &utc), nullptr) << record.createTime;
    const int64_t at = static_cast<int64_t>(timegm(&utc));
    for (const ScanChannelSetting& setting : world.scan.settings) {
      const Device* device = world.FindDevice(setting.deviceAutoId);
      // A setting counts for a record only if its device exists and stands in the record's store.
      if (device == nullptr || device->storeId != record.storeId) continue;
      // Both ends of a period are inclusive. The counter adds matches of scan, setting and period,
      // so one scan may count more than once.
      for (const RecordPeriod& period : device->records) playable += period.start <= at && at <= period.end ? 1 : 0;
    }
  }
  EXPECT_GE(playable, 1) << "a scan of today plays from its store's scan channel";
}

TEST(CloudsimScanWorld, ScansDatedMinutesAgoStayOnTodayWhenTheWorldIsReadJustAfterMidnight) {
  // 2023-11-15 00:05:00 UTC.
  vextest::ScopedManualClock clock(1'000'000, 1'700'006'700'000);
  World world;
  std::string error;
  // The offsets are seconds relative to the clock at parsing, so the manual clock must be in place
  // first. Store 5 is not defined in this JSON, and the parse still succeeds.
  ASSERT_TRUE(ParseWorld(R"({"scan": {"commodities": [{"commodity_id": "c-1"}],
      "records": [{"id": 1, "store_id": 5, "commodity_id": "c-1", "images": [], "create_offset": -1500},
                  {"id": 2, "store_id": 5, "commodity_id": "c-1", "images": [], "create_offset": -60}]}})",
                         &world, &error))
      << error;
  ASSERT_EQ(world.scan.records.size(), 2u);
  // 1500 seconds before 00:05:00 is 23:40 on the day before, so the time is raised to midnight.
  // The second record, 60 seconds back, needs no such change and becomes 00:04:00.
  EXPECT_EQ(world.scan.records[0].createTime, "2023-11-15 00:00:00");
  EXPECT_EQ(world.scan.records[1].createTime, "2023-11-15 00:04:00");
}

TEST(CloudsimScanWorld, WrongMembersAreNamed) {
  struct Case {
    const char* json;
    // Text that must occur somewhere in the error; the message may say more around it.
    const char* named;
  };
  constexpr char kCommodity[] = R"({"commodity_id":"c-1"})";
  for (const Case& c : {
           // The paths count array elements from 0. The record with the text id names no commodity
           // either, yet the error has to point at the id.
           Case{R"({"scan":{"commodities":[{"commodity_id":1}]}})", "scan.commodities[0].commodity_id"},
           Case{R"({"scan":{"records":[{"commodity_id":"c-2","create_time":"2026-12-14 10:00:00"}]}})",
                "scan.records[0].commodity_id is unknown"},
           Case{R"({"scan":{"records":[{"id":"1"}]}})", "scan.records[0].id"},
           Case{R"({"scan":{"settings":[{"scan_code_setting":"1"}]}})", "scan.settings[0].scan_code_setting"},
           Case{R"({"scan":[]})", "world.scan"},
       }) {
    SCOPED_TRACE(c.json);
    World untouched;
    std::string error;
    EXPECT_FALSE(ParseWorld(c.json, &untouched, &error));
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
  // In turn: a day that February lacks, an hour past 23, a T in place of the space, and a date
  // without a time.
  for (const char* time : {"2026-02-30 10:00:00", "2026-12-14 24:00:00", "2026-12-14T10:00:00", "2026-12-14"}) {
    SCOPED_TRACE(time);
    // The record's commodity is declared here, so the time is what the parser has to object to.
    const std::string json = std::string(R"({"scan":{"commodities":[)") + kCommodity +
                             R"(],"records":[{"commodity_id":"c-1","create_time":")" + time + R"("}]}})";
    World untouched;
    std::string error;
    EXPECT_FALSE(ParseWorld(json, &untouched, &error));
    EXPECT_NE(error.find("scan.records[0].create_time"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace cloudsim
