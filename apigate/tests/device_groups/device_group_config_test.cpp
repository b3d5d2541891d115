// The tour layout end to end: write and read back through the simulator,
// what the write sends, and how the read takes the service's answer.
#include "device_group_fixture.h"

namespace {

// The helpers turn a request and its notice into one call with a return value. Get and Set both
// hand back the result together with the layout attached to it, so a test can compare what was
// written with what is read.
class ApigateDeviceGroupConfig : public DeviceGroupFixture {
 protected:
  // Returns the id that the service gave the new tour, which the add's result carries in nExtra.
  // The layout test needs such real ids, because a window naming an unknown group is refused.
  int32_t AddTour(const char* name) {
    PollGroupInfo group = MakeTour(name, {{7001, 1, 301}});
    const auto notices = Run([&] { return Sdk_Add_PollGroup(&group); }, SDKMSG_ADD_POLL_GROUP);
    return Only(notices, SDKMSG_ADD_POLL_GROUP).Result().nExtra;
  }

  std::pair<SdkResult, SdkPollConfigInfo> Get() {
    const auto notices = Run([] { return Sdk_Get_PollConfig(); }, SDKMSG_GET_POLL_CONFIG);
    const RecordedNotice notice = Only(notices, SDKMSG_GET_POLL_CONFIG);
    return {notice.Result(), Record<SdkPollConfigInfo>(notice.extra)};
  }

  std::pair<SdkResult, SdkPollConfigInfo> Set(const SdkPollConfigInfo& config) {
    const auto notices = Run([&] { return Sdk_Set_PollConfig(&config); }, SDKMSG_SET_POLL_CONFIG);
    const RecordedNotice notice = Only(notices, SDKMSG_SET_POLL_CONFIG);
    return {notice.Result(), Record<SdkPollConfigInfo>(notice.extra)};
  }
};

TEST_F(ApigateDeviceGroupConfig, WriteThenReadBackRoundTrip) {
  // Has to come before the first write: it checks the answer for a user who has no layout yet,
  // which is a success with no mapped windows.
  auto [fresh, none] = Get();
  EXPECT_EQ(fresh.nCode, 0);
  EXPECT_EQ(none.map_count, 0) << "no layout yet: the client fills its own";

  const int32_t first = AddTour("A");
  const int32_t second = AddTour("B");
  SdkPollConfigInfo config{};
  config.win_nums = 2;
  config.win_width = 2;
  config.win_height = 1;
  // win_map counts from 0 but the windows on the wire count from 1, so win_map[0] goes out under
  // the key "1".
  config.win_map[0] = first;
  config.win_map[1] = second;
  config.win_map[2] = 77;  // beyond win_nums: not sent
  const auto [written, echoed] = Set(config);
  EXPECT_EQ(written.nCode, 0);
  EXPECT_EQ(written.achReserved[0], '\0') << "the write's result carries its code only";
  // Compares the whole record, so the 77 in the unused third window must come back as well,
  // although it was not sent.
  EXPECT_EQ(std::memcmp(&echoed, &config, sizeof(config)), 0) << "the result carries what was sent";
  EXPECT_EQ(LastSent("/Round/set_round_config").body,
            "win_nums=2&win_width=2&win_height=1&win_map={\"1\":\"" + std::to_string(first) + "\",\"2\":\"" +
                std::to_string(second) + "\"}");

  const auto [read, back] = Get();
  EXPECT_EQ(read.nCode, 0);
  EXPECT_EQ(back.win_nums, 2);
  EXPECT_EQ(back.win_width, 2);
  EXPECT_EQ(back.win_height, 1);
  EXPECT_EQ(back.win_map[0], first);
  EXPECT_EQ(back.win_map[1], second);
  // The 77 never reached the service, so the third window reads back as 0 and map_count is 2.
  EXPECT_EQ(back.win_map[2], 0);
  EXPECT_EQ(back.map_count, 2);

  // A window naming a group the user does not have is refused; the result
  // still carries the layout that was sent.
  config.win_map[1] = 123456;
  const auto [refused, sent] = Set(config);
  // Codes 1 and 2 mean that nothing was sent or the answer was unreadable, so a code above 2 shows
  // that the service itself refused.
  EXPECT_GT(refused.nCode, 2);
  EXPECT_EQ(sent.win_map[1], 123456);
  EXPECT_EQ(Get().second.win_map[1], second) << "the kept layout is unchanged";
}

// The number of windows and the map are limited separately: win_nums goes out as the 30 it was
// given, while the map stops at key "25", the last window the record can hold.
TEST_F(ApigateDeviceGroupConfig, WriteSendsAtMostTwentyFiveWindows) {
  SdkPollConfigInfo config{};
  config.win_nums = 30;
  for (int i = 0; i < kPollConfigWindows; ++i) config.win_map[i] = 0;
  Set(config);
  const std::string map = LastSent("/Round/set_round_config").Value("win_map");
  EXPECT_EQ(LastSent("/Round/set_round_config").Value("win_nums"), "30");
  EXPECT_NE(map.find("\"25\":\"0\""), std::string::npos) << map;
  EXPECT_EQ(map.find("\"26\""), std::string::npos) << map;

  // With no windows the map is still sent, as an empty object and not as a missing field.
  config.win_nums = 0;
  Set(config);
  EXPECT_EQ(LastSent("/Round/set_round_config").Value("win_map"), "{}");
}

// Unlike the write, the read does cap win_nums: 30 becomes 25 and key "26" is dropped. Windows
// mapped to 0 are not counted, so keys "1", "3" and "4" with the values 11, 0 and 14 give a count
// of 2. A win_map that is a list or a text reads as no mapping, and the read still succeeds.
TEST_F(ApigateDeviceGroupConfig, ReadTakesTextsAndNumbersAndCountsOnlyMappedWindows) {
  struct Case {
    const char* data;
    int32_t winNums;
    std::vector<int32_t> map;  // first values of win_map
    int32_t count;
  };
  const Case cases[] = {
      {R"({"win_nums":"30","win_width":"6","win_height":"5","win_map":{"25":"9","26":"8"}})", 25,
       std::vector<int32_t>(24, 0), 1},
      {R"({"win_nums":4,"win_width":2,"win_height":2,"win_map":{"1":"11","3":"0","4":"14"}})", 4, {11, 0, 0, 14}, 2},
      {R"({"win_nums":"4","win_map":{"1":"11","2":"12"}})", 4, {11, 12, 0, 0}, 2},
      {R"({"win_nums":"2","win_map":[]})", 2, {0, 0}, 0},
      {R"({"win_nums":"2","win_map":"oops"})", 2, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    sim_->ClearScripts();
    Script(kBase, "GET", "/Round/get_round_config", 0, c.data);
    const auto [result, config] = Get();
    EXPECT_EQ(result.nCode, 0) << c.data;
    EXPECT_EQ(config.win_nums, c.winNums) << c.data;
    for (size_t i = 0; i < c.map.size(); ++i) EXPECT_EQ(config.win_map[i], c.map[i]) << c.data << " window " << i + 1;
    EXPECT_EQ(config.map_count, c.count) << c.data;
  }
  // The 25th window of the first case is the one counted.
  sim_->ClearScripts();
  Script(kBase, "GET", "/Round/get_round_config", 0, cases[0].data);
  // The row above compares only its first 24 values, all 0, so the window that makes its count 1
  // is checked here. Key "25" lands in win_map[24].
  EXPECT_EQ(Get().second.win_map[24], 9);
}

}  // namespace
