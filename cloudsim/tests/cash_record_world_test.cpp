// Trades recorded on the cameras bound to their till: a trade's
// "recorded_seconds" puts its minutes on those cameras' cards, and nothing
// on other cameras or for trades without it.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "cloudsim/world.h"

namespace cloudsim {
namespace {

// Turns a local wall-clock time into seconds since 1970. The world's trade times are local too, so
// the expected values hold in whatever time zone the test runs.
int64_t CashRecordLocalSeconds(int year, int month, int day, int hour, int minute) {
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so December 2026 becomes 126 and 11.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  // -1 lets mktime work out whether daylight saving applies on that date; a fixed 0 could shift
  // the result by an hour.
  local.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&local));
}

TEST(CloudsimCashRecordWorld, ATradesMinutesGoOnTheCardsOfTheCamerasBoundToItsTill) {
  World world;
  std::string error;
  ASSERT_TRUE(ParseWorld(R"({
      "devices": [{"device_auto_id": 7003, "store_id": 301, "channels": [{"channel_id": 1, "name": "Front"}]},
                  {"device_auto_id": 7004, "store_id": 301, "channels": [{"channel_id": 1, "name": "Back"}]}],
      "cash": {
        "bindings": [{"id": 1, "store_id": 301, "pos_device_id": 8101, "camera_device_id": 7003, "channel_id": 1}],
        "trades": [{"trade_id": "A", "store_id": 301, "device_auto_id": 8101, "trade_time": "2026-12-15 10:15:00",
                    "recorded_seconds": 120},
                   {"trade_id": "B", "store_id": 301, "device_auto_id": 8101, "trade_time": "2026-12-15 11:00:00"},
                   {"trade_id": "C", "store_id": 301, "device_auto_id": 8102, "trade_time": "2026-12-15 12:00:00",
                    "recorded_seconds": 60}]}})",
                         &world, &error))
      << error;
  const int64_t t = CashRecordLocalSeconds(2026, 12, 15, 10, 15);
  ASSERT_EQ(world.devices.size(), 2u);
  // The cameras are told apart by id, so the test does not depend on the order in which the world
  // lists them.
  const Device& bound = world.devices[0].autoId == 7003 ? world.devices[0] : world.devices[1];
  const Device& other = world.devices[0].autoId == 7003 ? world.devices[1] : world.devices[0];
  // Trade B has no recorded seconds, and trade C was made at till 8102, which no binding names.
  // Neither may leave a record.
  ASSERT_EQ(bound.records.size(), 1u) << "only trade A is recorded on a bound camera";
  // The seconds count on each side of the trade: 120 around 10:15:00 gives a record from 10:13:00
  // to 10:17:00, four minutes in all.
  EXPECT_EQ(bound.records[0].start, t - 120);
  EXPECT_EQ(bound.records[0].end, t + 120);
  EXPECT_TRUE(other.records.empty());

  std::string refused;
  World invalid;
  EXPECT_FALSE(ParseWorld(R"({"cash": {"trades": [{"trade_id": "A", "trade_time": "2026-12-15 10:15:00",
                                                    "recorded_seconds": -5}]}})",
                          &invalid, &refused));
  // The message has to name the offending field, so that whoever wrote the world file can find it.
  EXPECT_NE(refused.find("recorded_seconds"), std::string::npos) << refused;
}

// The local date `daysBack` days before now, as the world writes it.
std::string RecentWorldDate(int daysBack) {
  // Goes back in steps of 86400 seconds from the present moment and then takes the local date of
  // the moment reached.
  const std::time_t moment = std::time(nullptr) - static_cast<std::time_t>(daysBack) * 86400;
  std::tm local{};
  localtime_r(&moment, &local);
  // The date takes ten characters and the terminating zero, so 16 bytes are enough.
  char text[16];
  std::strftime(text, sizeof(text), "%Y-%m-%d", &local);
  return text;
}

TEST(CloudsimCashRecordWorld, TradesAlarmsAndArrivalsDatedByDaysBackFollowTheDayTheWorldIsRead) {
  World world;
  std::string error;
  ASSERT_TRUE(ParseWorld(R"({
      "cash": {"trades": [{"trade_id": "A", "store_id": 301, "device_auto_id": 8101, "days_back": 2,
                           "trade_time": "10:15:00"},
                          {"trade_id": "B", "store_id": 301, "device_auto_id": 8101,
                           "trade_time": "2026-01-05 11:00:00"}]},
      "human_alarms": {"alarms": [{"id": 1, "store_id": 301, "days_back": 0, "alarm_time": "23:40:00"}]},
      "faces": {"arrivals": [{"id": "A1", "user_id": "U1", "store_id": 301, "days_back": 1, "arrive_time": "09:20:00"}]}})",
                         &world, &error))
      << error;
  ASSERT_EQ(world.cash.trades.size(), 2u);
  EXPECT_EQ(world.cash.trades[0].tradeTime, RecentWorldDate(2) + " 10:15:00");
  // The trade's JSON text is kept beside the parsed field, so the computed moment must be written
  // into both or a listing would contradict the trade.
  EXPECT_NE(world.cash.trades[0].objectJson.find(RecentWorldDate(2) + " 10:15:00"), std::string::npos)
      << "the listed trade carries the same moment";
  // The relative key is taken out once it is resolved, so it does not show up in the listed trade.
  EXPECT_EQ(world.cash.trades[0].objectJson.find("days_back"), std::string::npos);
  EXPECT_EQ(world.cash.trades[1].tradeTime, "2026-01-05 11:00:00") << "a full moment stays as written";
  ASSERT_EQ(world.humanAlarms.alarms.size(), 1u);
  // Zero days back means today, even when 23:40 is still ahead at the time of the run.
  EXPECT_EQ(world.humanAlarms.alarms[0].alarmTime, RecentWorldDate(0) + " 23:40:00");
  ASSERT_EQ(world.faces.arrivals.size(), 1u);
  EXPECT_EQ(world.faces.arrivals[0].arriveTime, RecentWorldDate(1) + " 09:20:00");

  World invalid;
  std::string refused;
  // A negative count would date the trade in the future. The whole world is refused, not just this
  // trade.
  EXPECT_FALSE(ParseWorld(R"({"cash": {"trades": [{"trade_id": "A", "days_back": -1, "trade_time": "10:15:00"}]}})",
                          &invalid, &refused));
  EXPECT_NE(refused.find("days_back"), std::string::npos) << refused;
}

}  // namespace
}  // namespace cloudsim
