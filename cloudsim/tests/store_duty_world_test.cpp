// The store-duty alarm series of a world: alarm infos made at load time,
// their times counted from the clock, their other members kept for the
// listed item, and refusals that name the member.
#include <gtest/gtest.h>
#include <vexor/testsupport/scoped_clock.h>

#include "cloudsim/world.h"
#include "world_refusal.h"

namespace cloudsim {
namespace {

// Parses small worlds from JSON text and checks how alarm series become alarm infos. The first
// test sets a manual clock before it parses, because the series count their times from the clock's
// now, and then compares the infos by position. The second builds one world text around each bad
// series item and expects the refusal to name that item.
TEST(CloudsimStoreDutyWorld, AlarmSeriesFollowTheFixedAlarmsWithTimesFromTheClock) {
  // 2023-11-15 01:00:00 UTC.
  vextest::ScopedManualClock clock(1'000'000, 1'700'010'000'000);
  World world;
  std::string error;
  ASSERT_TRUE(ParseWorld(R"({"store_duty": {
      "alarm_infos": [{"id": 1, "store_id": 5, "type": 2, "status": 0, "create_time": "2024-01-01 00:00:00"}],
      "alarm_series": [{"first_id": 100, "count": 3, "start": -120, "step": 30, "store_id": 5, "type": 1,
                        "status": 1, "alias": "Door"},
                       {"first_id": 200, "count": 1, "start": 0, "store_id": 6, "type": 3, "status": 0}]}})",
                         &world, &error))
      << error;
  const std::vector<DutyAlarmInfo>& infos = world.storeDuty.alarmInfos;
  // One listed item, three of the first series and one of the second; the checks below index up to
  // infos[4], so a wrong size ends the test here.
  ASSERT_EQ(infos.size(), 5u);
  EXPECT_EQ(infos[0].id, 1);
  struct Expected {
    int64_t id;
    int64_t store;
    int type;
    int status;
    const char* time;
  };
  // Each time is now plus start plus k times step, in seconds: with now at 01:00:00, start -120
  // and step 30 give 00:58:00, 00:58:30 and 00:59:00. The second series has start 0 and no step,
  // so its one info carries now itself.
  const Expected expected[] = {{100, 5, 1, 1, "2023-11-15 00:58:00"},
                               {101, 5, 1, 1, "2023-11-15 00:58:30"},
                               {102, 5, 1, 1, "2023-11-15 00:59:00"},
                               {200, 6, 3, 0, "2023-11-15 01:00:00"}};
  for (size_t k = 0; k < 4; ++k) {
    const DutyAlarmInfo& info = infos[k + 1];
    EXPECT_EQ(info.id, expected[k].id);
    EXPECT_EQ(info.storeId, expected[k].store);
    EXPECT_EQ(info.type, expected[k].type);
    EXPECT_EQ(info.status, expected[k].status);
    EXPECT_EQ(info.createTime, expected[k].time);
    EXPECT_EQ(info.lastUpdateTime, expected[k].time);
  }
  // The alias has no field of its own in the info and stays in itemJson, while a series without
  // such members leaves an empty object.
  EXPECT_EQ(infos[1].itemJson, R"({"alias":"Door"})");
  EXPECT_EQ(infos[4].itemJson, "{}");
}

TEST(CloudsimStoreDutyWorld, AlarmSeriesRefusalsNameTheMember) {
  const char* head = R"({"store_duty": {"alarm_series": [)";
  for (const char* item : {
           R"({"first_id": 1, "count": 0, "start": -10})",
           R"({"first_id": 1, "count": 1001, "start": -10})",
           R"({"first_id": 1, "count": 2, "start": 10})",
           R"({"first_id": 1, "count": 2, "start": -10, "step": -1})",
           "7",
       }) {
    const std::string json = std::string(head) + item + "]}}";
    testing::ExpectRefusalNames(json.c_str(), "store_duty.alarm_series[0]");
  }
}

}  // namespace
}  // namespace cloudsim
