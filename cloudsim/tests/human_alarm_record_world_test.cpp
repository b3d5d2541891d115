// Human alarms recorded on their cameras: an alarm's "recorded_seconds"
// puts that much on each side of its alarm time on its camera's card, and
// every alarm of the demonstration world lies inside its camera's records,
// so each one's detail has a recording to play.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "cloudsim/world.h"

namespace cloudsim {
namespace {

// Reads the text as local time, so the result depends on the time zone of the process. Text that
// does not parse gives 0, which callers must tell apart from a real time.
int64_t HumanRecordLocalSeconds(const std::string& text) {
  std::tm local{};
  if (!strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &local)) return 0;
  // -1 lets mktime work out whether summer time applied on that date; the 0 left by the
  // initialiser would claim that it did not.
  local.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&local));
}

// The pointer leads into world.devices, so it holds only while the world lives and that list is
// not changed.
const Device* HumanRecordDevice(const World& world, int64_t autoId) {
  for (const Device& device : world.devices) {
    if (device.autoId == autoId) return &device;
  }
  return nullptr;
}

bool HumanRecordCovers(const Device& device, int64_t t) {
  for (const RecordPeriod& period : device.records) {
    // The start belongs to a period and the end does not: with a period from t - 300 to t + 300, t
    // + 299 is covered and t + 300 is not.
    if (period.start <= t && t < period.end) return true;
  }
  return false;
}

// With 300 seconds on each side, the alarm at 22:20:00 gives one record from 22:15:00 to 22:25:00.
// The second camera, whose alarm has no such member, shows that nothing is added by default.
TEST(CloudsimHumanAlarmRecordWorld, AnAlarmsRecordedSecondsGoOnItsCamerasCardAroundItsTime) {
  World world;
  std::string error;
  ASSERT_TRUE(ParseWorld(R"({
      "devices": [{"device_auto_id": 7003, "store_id": 301, "channels": [{"channel_id": 1, "name": "Front"}]},
                  {"device_auto_id": 7004, "store_id": 301, "channels": [{"channel_id": 1, "name": "Back"}]}],
      "human_alarms": {"alarms": [
          {"id": 1, "store_id": 301, "device_auto_id": 7003, "channel_id": 1, "alarm_time": "2024-06-10 22:20:00",
           "recorded_seconds": 300},
          {"id": 2, "store_id": 301, "device_auto_id": 7004, "channel_id": 1, "alarm_time": "2024-06-10 23:00:00"}]}})",
                         &world, &error))
      << error;
  const Device* recorded = HumanRecordDevice(world, 7003);
  const Device* other = HumanRecordDevice(world, 7004);
  ASSERT_TRUE(recorded && other);
  const int64_t t = HumanRecordLocalSeconds("2024-06-10 22:20:00");
  ASSERT_EQ(recorded->records.size(), 1u);
  EXPECT_EQ(recorded->records[0].start, t - 300);
  EXPECT_EQ(recorded->records[0].end, t + 300);
  EXPECT_TRUE(other->records.empty()) << "an alarm without recorded seconds adds nothing";

  // A negative length is refused for its value although its type is right, and the error still
  // names the member.
  World invalid;
  std::string refused;
  EXPECT_FALSE(ParseWorld(R"({"human_alarms": {"alarms": [{"id": 1, "alarm_time": "2024-06-10 22:20:00",
                                                          "recorded_seconds": -1}]}})",
                          &invalid, &refused));
  EXPECT_NE(refused.find("recorded_seconds"), std::string::npos) << refused;
}

TEST(CloudsimHumanAlarmRecordWorld, EveryDemonstrationAlarmLiesInsideItsCamerasRecording) {
  World world;
  std::string error;
  ASSERT_TRUE(LoadWorldFile(std::string(CLOUDSIM_WORLDS_DIR) + "/demo.json", &world, &error)) << error;
  ASSERT_FALSE(world.humanAlarms.alarms.empty());
  for (const HumanAlarm& alarm : world.humanAlarms.alarms) {
    SCOPED_TRACE(alarm.id);
    const Device* camera = HumanRecordDevice(world, alarm.deviceAutoId);
    ASSERT_NE(camera, nullptr);
    const int64_t t = HumanRecordLocalSeconds(alarm.alarmTime);
    // A time that failed to parse would come back as 0 and make the checks below speak about 1970,
    // so it stops the test here.
    ASSERT_NE(t, 0) << alarm.alarmTime;
    // The detail plays from 15 seconds before the alarm.
    EXPECT_TRUE(HumanRecordCovers(*camera, t - 15)) << alarm.alarmTime;
    // Two moments are checked, the start of play and the alarm itself; a gap between two records
    // that lies between them would go unseen.
    EXPECT_TRUE(HumanRecordCovers(*camera, t)) << alarm.alarmTime;
  }
}

}  // namespace
}  // namespace cloudsim
