// A world's device media and recorded periods: the world's defaults, a
// device's own values over them, periods counted back from the start, and
// refusals that name the member.
#include "cloudsim/world.h"

#include <vexor/testsupport/scoped_clock.h>

#include <gtest/gtest.h>

namespace cloudsim {
namespace {

TEST(CloudsimDeviceMediaWorld, DefaultsOwnValuesAndRelativePeriods) {
  vextest::ScopedManualClock clock(1'000'000, 1'700'010'000'000);
  World world;
  std::string error;
  ASSERT_TRUE(ParseWorld(R"({"device_media": {"width": 1920, "height": 1080, "bitrate_kbps": 3000},
      "device_records": [{"start": -600, "end": -60}],
      "stream_servers": {"devices_per_server": 3},
      "devices": [{"device_auto_id": 1, "sn": "a"},
                  {"device_auto_id": 2, "sn": "b", "media": {"codec": "h265", "fps": 15, "audio": false},
                   "records": [{"start": 1700000000, "end": 1700000600}]}]})",
                         &world, &error))
      << error;
  ASSERT_EQ(world.devices.size(), 2u);
  EXPECT_EQ(world.devicesPerStreamServer, 3);
  const DeviceMedia& first = world.devices[0].media;
  EXPECT_EQ(first.ClipName(), "h264-1920x1080-25fps-2s-3000kbps-alaw");
  ASSERT_EQ(world.devices[0].records.size(), 1u);
  EXPECT_EQ(world.devices[0].records[0].start, 1700009400) << "counted back from the clock at start";
  EXPECT_EQ(world.devices[0].records[0].end, 1700009940);
  EXPECT_EQ(world.devices[1].media.ClipName(), "h265-1920x1080-15fps-2s-3000kbps") << "own values over the defaults";
  ASSERT_EQ(world.devices[1].records.size(), 1u);
  EXPECT_EQ(world.devices[1].records[0].start, 1700000000);
}

// "device_record_days": the card records around the clock over the days
// before its listed periods, in files of whole hours, around the periods
// it holds already (a trade's recording stays a file of its own).
TEST(CloudsimDeviceMediaWorld, RecordDaysFillTheCardBeforeItsListedPeriodsInWholeHours) {
  // 1'700'010'000 is 17:20 UTC; two days back from it start at 17:00.
  vextest::ScopedManualClock clock(1'000'000, 1'700'010'000'000);
  const int64_t now = 1'700'010'000;
  World world;
  std::string error;
  ASSERT_TRUE(ParseWorld(R"({"device_record_days": 2,
      "device_records": [{"start": -7200, "end": -3600}, {"start": -1800, "end": -60}],
      "devices": [{"device_auto_id": 1, "sn": "a"},
                  {"device_auto_id": 2, "sn": "b", "records": [{"start": -90000, "end": -89970},
                                                                {"start": -86430, "end": -85000}]}]})",
                         &world, &error))
      << error;
  ASSERT_EQ(world.devices.size(), 2u);
  const std::vector<RecordPeriod>& first = world.devices[0].records;
  const int64_t from = (now - 2 * 86400) / 3600 * 3600;
  ASSERT_GE(first.size(), 3u);
  EXPECT_EQ(first.front().start, from) << "two days back, on the hour";
  EXPECT_EQ(first.front().end, from + 3600);
  int64_t covered = 0;
  for (size_t i = 0; i + 2 < first.size(); ++i) {
    EXPECT_EQ(first[i].end, first[i + 1].start) << "around the clock, file " << i;
    EXPECT_LE(first[i].end - first[i].start, 3600);
    covered += first[i].end - first[i].start;
  }
  EXPECT_EQ(first[first.size() - 2].start, now - 7200) << "the listed periods stay";
  EXPECT_EQ(first[first.size() - 3].end, now - 7200) << "filled up to the first listed period";
  EXPECT_EQ(covered, now - 7200 - from);
  const std::vector<RecordPeriod>& second = world.devices[1].records;
  ASSERT_GE(second.size(), 2u);
  EXPECT_EQ(second.back().start, now - 86430) << "a device's own periods";
  EXPECT_EQ(second.back().end - second.back().start, 1430);
  // Its short period a day back is cut out of the hour that holds it and
  // stays a file of its own; pieces under a minute are left out.
  bool own = false;
  for (size_t i = 0; i < second.size(); ++i) {
    const bool isOwn = second[i].start == now - 90000 && second[i].end == now - 89970;
    own = own || isOwn;
    if (!isOwn) {
      EXPECT_GE(second[i].end - second[i].start, 60) << "file " << i;
    }
    if (i > 0) {
      EXPECT_GE(second[i].start, second[i - 1].end) << "no file overlaps another";
    }
  }
  EXPECT_TRUE(own) << "the short period is kept";
  World refused;
  EXPECT_FALSE(ParseWorld(R"({"device_record_days": 40})", &refused, &error));
  EXPECT_NE(error.find("device_record_days"), std::string::npos) << error;
}

TEST(CloudsimDeviceMediaWorld, RefusalsNameTheMember) {
  struct Case {
    const char* json;
    const char* named;
  };
  for (const Case& c : {
           Case{R"({"devices": [{"sn": "a", "media": {"codec": "vp9"}}]})", "devices[0].media.codec"},
           Case{R"({"devices": [{"sn": "a", "media": {"width": 8}}]})", "devices[0].media.width"},
           Case{R"({"devices": [{"sn": "a", "media": {"width": 321}}]})", "devices[0].media"},
           Case{R"({"devices": [{"sn": "a", "media": {"fps": 0}}]})", "devices[0].media.fps"},
           Case{R"({"devices": [{"sn": "a", "media": {"audio": 1}}]})", "devices[0].media.audio"},
           Case{R"({"device_media": {"seconds": 61}})", "world.device_media.seconds"},
           Case{R"({"devices": [{"sn": "a", "records": [{"start": 20, "end": 10}]}]})", "devices[0].records[0]"},
           Case{R"({"device_records": {"start": 1}})", "world.device_records"},
       }) {
    World untouched;
    std::string error;
    EXPECT_FALSE(ParseWorld(c.json, &untouched, &error)) << c.json;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

// A camera's sub stream: 360 lines at the main stream's aspect and rate, at
// most 512 kbit/s; a clip no taller is its own sub stream.
TEST(CloudsimDeviceMediaWorld, TheSubStreamIsThreeHundredSixtyLinesAtTheSameAspect) {
  struct Case {
    int width, height, kbps;
    int subWidth, subHeight, subKbps;
  };
  for (const Case& c : {Case{1920, 1080, 3000, 640, 360, 512}, Case{1280, 720, 400, 640, 360, 400},
                        Case{2560, 1440, 0, 640, 360, 0}, Case{1280, 1024, 2000, 450, 360, 512},
                        Case{320, 240, 3000, 320, 240, 3000}}) {
    DeviceMedia main;
    main.width = c.width;
    main.height = c.height;
    main.bitrateKbps = c.kbps;
    const DeviceMedia sub = main.SubStream();
    EXPECT_EQ(sub.width, c.subWidth) << c.width << "x" << c.height;
    EXPECT_EQ(sub.height, c.subHeight) << c.width << "x" << c.height;
    EXPECT_EQ(sub.bitrateKbps, c.subKbps) << c.width << "x" << c.height;
    EXPECT_EQ(sub.fps, main.fps);
    EXPECT_EQ(sub.seconds, main.seconds);
    EXPECT_EQ(sub.codec, main.codec);
  }
}

}  // namespace
}  // namespace cloudsim
