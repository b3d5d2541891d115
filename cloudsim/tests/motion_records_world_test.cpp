// The cards' motion-detection recordings: the world's daily stretches cut to
// the record files, what the stream servers list as the recorder's record
// list, and the demonstration world's few stretches a day on each camera.
#include <vexor/testsupport/scoped_clock.h>

#include <gtest/gtest.h>

#include <string>

#include "cloudsim/stream_server.h"
#include "cloudsim/world.h"
#include "world/recent_day.h"

namespace cloudsim {
namespace {

// Goes by way of the local date text and back to seconds, with 0 days back meaning today and 1
// yesterday. The check is an EXPECT because a fatal one cannot be used in a function that returns
// a value; a failed read still marks the test as failed.
int64_t LocalMoment(int daysBack, const std::string& timeOfDay) {
  int64_t seconds = 0;
  EXPECT_TRUE(worldread::LocalTextSeconds(worldread::RecentDayTime(daysBack, timeOfDay, "test"), &seconds));
  return seconds;
}

// Both ends count as inside, so a stretch as long as its file passes. One file has to hold the
// whole stretch: one running over two adjoining files gives false, which is how an uncut stretch
// is noticed.
bool InsideOneFile(const RecordPeriod& motion, const std::vector<RecordPeriod>& records) {
  for (const RecordPeriod& file : records)
    if (file.start <= motion.start && motion.end <= file.end) return true;
  return false;
}

TEST(CloudsimMotionRecordsWorld, DailyStretchesAreCutToTheRecordFiles) {
  // The clock is set before noon is worked out and before the world is read, so both count their
  // days back from the same moment.
  vextest::ScopedManualClock clock(1'000'000, 1'700'010'000'000);
  const int64_t noon = LocalMoment(1, "12:00:00");
  // In seconds from noon, the files cover 0 to 300 and 300 to 1000. The first stretch, 0 to 600,
  // is cut at 300 into two pieces. The second starts at 1200, past the end of the last file, and
  // leaves nothing.
  const std::string world = R"({"device_motion": [{"at": "12:00:00", "seconds": 600},
                                                {"at": "12:20:00", "seconds": 60}],
      "devices": [{"device_auto_id": 1, "sn": "a", "channels": [{"channel_id": 1, "name": "door", "status": 1}],
                   "records": [{"start": )" + std::to_string(noon) + R"(, "end": )" + std::to_string(noon + 300) +
                            R"(}, {"start": )" + std::to_string(noon + 300) + R"(, "end": )" +
                            std::to_string(noon + 1000) + R"(}]}]})";
  World read;
  std::string error;
  ASSERT_TRUE(ParseWorld(world, &read, &error)) << error;
  ASSERT_EQ(read.devices.size(), 1u);
  const std::vector<RecordPeriod>& motion = read.devices[0].motion;
  ASSERT_EQ(motion.size(), 2u) << "the stretch across two files is a piece in each; the one after them none";
  EXPECT_EQ(motion[0].start, noon);
  EXPECT_EQ(motion[0].end, noon + 300);
  EXPECT_EQ(motion[1].start, noon + 300);
  EXPECT_EQ(motion[1].end, noon + 600);

  const std::vector<stream::StreamChannel> channels = stream::ChannelsFromWorld(read);
  ASSERT_EQ(channels.size(), 1u);
  // The cast keeps the value whole: with this clock the moments are near 1,700,000,000, well below
  // the 32-bit limit of 4,294,967,295.
  const auto at = [noon](int64_t offset) { return static_cast<uint32_t>(noon + offset); };
  const std::vector<stream::TimeSpan> expected = {{at(0), at(300)}, {at(300), at(600)}};
  EXPECT_EQ(channels[0].recorderRecords, expected) << "the recorder's record list is the motion list";
  // The second file stays whole up to 1000, although the motion in it ends at 600.
  const std::vector<stream::TimeSpan> card = {{at(0), at(300)}, {at(300), at(1000)}};
  EXPECT_EQ(channels[0].cardRecords, card) << "the card's own list keeps its files";
}

TEST(CloudsimMotionRecordsWorld, ACardWithoutDailyMotionListsNone) {
  World read;
  std::string error;
  // The card is given one recording but no device_motion. The single card record checked at the
  // end shows that the recorder's list is empty for want of motion, not for want of recordings.
  ASSERT_TRUE(ParseWorld(R"({"device_records": [{"start": -7200, "end": -60}],
      "devices": [{"device_auto_id": 1, "sn": "a", "channels": [{"channel_id": 1, "name": "door", "status": 1}]}]})",
                         &read, &error))
      << error;
  ASSERT_EQ(read.devices.size(), 1u);
  EXPECT_TRUE(read.devices[0].motion.empty());
  const std::vector<stream::StreamChannel> channels = stream::ChannelsFromWorld(read);
  ASSERT_EQ(channels.size(), 1u);
  EXPECT_TRUE(channels[0].recorderRecords.empty()) << "not the card's list";
  EXPECT_EQ(channels[0].cardRecords.size(), 1u);
}

TEST(CloudsimMotionRecordsWorld, RefusesAStretchWithoutATimeOfDayOrLength) {
  // In turn: text that is no time of day, a length of zero, a length of a whole day (24 times 3600
  // is 86400 seconds), and no time at all.
  const char* refused[] = {R"({"device_motion": [{"at": "noon", "seconds": 60}]})",
                           R"({"device_motion": [{"at": "12:00:00", "seconds": 0}]})",
                           R"({"device_motion": [{"at": "12:00:00", "seconds": 86400}]})",
                           R"({"device_motion": [{"seconds": 60}]})"};
  for (const char* world : refused) {
    World read;
    std::string error;
    EXPECT_FALSE(ParseWorld(world, &read, &error)) << world;
    // These worlds have no devices either, so the name makes sure the refusal is about the motion
    // entry.
    EXPECT_NE(error.find("device_motion"), std::string::npos) << error;
  }
}

// Each camera of the demonstration world saw movement a few times a day:
// always inside what its card recorded, never the whole of it.
TEST(CloudsimMotionRecordsWorld, DemoCamerasHoldAFewStretchesADayInsideTheirRecords) {
  World demo;
  std::string error;
  ASSERT_TRUE(LoadWorldFile(std::string(CLOUDSIM_WORLDS_DIR) + "/demo.json", &demo, &error)) << error;
  // Yesterday is counted because it is a finished day: the number of stretches does not depend on
  // the hour at which the test runs.
  const int64_t yesterdayStart = LocalMoment(1, "00:00:00");
  const int64_t todayStart = LocalMoment(0, "00:00:00");
  int cameras = 0;
  for (const Device& device : demo.devices) {
    // Devices of this type and cards without recordings are left out of the checks. The count of
    // cameras makes the test fail if that leaves none.
    if (device.typeId == 28181 || device.records.empty()) continue;
    ++cameras;
    int64_t recorded = 0;
    for (const RecordPeriod& file : device.records) recorded += file.end - file.start;
    int64_t moving = 0;
    int yesterday = 0;
    for (const RecordPeriod& motion : device.motion) {
      EXPECT_TRUE(InsideOneFile(motion, device.records)) << device.serial << " at " << motion.start;
      moving += motion.end - motion.start;
      // A stretch belongs to the day it starts on. The start of today is excluded, so one starting
      // exactly at midnight is not counted for yesterday.
      if (motion.start >= yesterdayStart && motion.start < todayStart) ++yesterday;
    }
    EXPECT_GE(yesterday, 3) << device.serial << ": a few stretches on a day recorded around the clock";
    EXPECT_LE(yesterday, 12) << device.serial;
    EXPECT_GT(moving, 0) << device.serial;
    // Multiplying keeps the comparison in whole seconds. Motion must stay under a twentieth of the
    // recording: for 86400 recorded seconds, less than 4320.
    EXPECT_LT(moving * 20, recorded) << device.serial << ": movement is a small part of the recording";
  }
  EXPECT_GT(cameras, 0);
}

}  // namespace
}  // namespace cloudsim
