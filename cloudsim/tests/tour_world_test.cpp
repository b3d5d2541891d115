// The tours part of a world file: the demonstration world's groups name
// channels and users it has, and a member of the wrong type is named.
#include "cloudsim/world.h"
#include "world_refusal.h"

#include <gtest/gtest.h>

#include <string>

namespace cloudsim {
namespace {

// Checks that the tours of a world refer only to things that world has, and that wrong types are
// refused by name. The helper finds a device by its id and then searches its channels, answering
// false when either is missing. The first test walks the demonstration world's groups with it and
// then loads the small world for contrast; the second parses short texts, each with one member of
// the wrong type.
bool HasChannel(const World& world, int64_t deviceAutoId, int channelId) {
  const Device* device = world.FindDevice(deviceAutoId);
  if (device == nullptr) return false;
  for (const Channel& channel : device->channels) {
    if (channel.channelId == channelId) return true;
  }
  return false;
}

TEST(CloudsimTourWorld, DemoWorldGroupsUseItsOwnChannelsAndUsers) {
  World world;
  std::string error;
  ASSERT_TRUE(LoadWorldFile(std::string(CLOUDSIM_WORLDS_DIR) + "/demo.json", &world, &error)) << error;
  // The loops below would pass over empty lists without checking anything, so empty lists are
  // ruled out first.
  ASSERT_FALSE(world.tours.groups.empty());
  ASSERT_FALSE(world.tours.channelGroups.empty());
  ASSERT_FALSE(world.tours.configs.empty());
  for (const TourGroup& group : world.tours.groups) {
    SCOPED_TRACE(group.name);
    EXPECT_NE(world.FindUser(group.ownerUserId), nullptr);
    for (const int64_t user : group.sharedWith) EXPECT_NE(world.FindUser(user), nullptr);
    for (const TourChannel& c : group.channels) {
      EXPECT_TRUE(HasChannel(world, c.deviceAutoId, c.channelId)) << c.deviceAutoId << "/" << c.channelId;
      // The check above lets the test go on after a failure, so this one stops it before the next
      // line would follow a null device.
      ASSERT_NE(world.FindDevice(c.deviceAutoId), nullptr);
      EXPECT_EQ(world.FindDevice(c.deviceAutoId)->storeId, c.storeId);
    }
  }
  for (const ChannelGroup& group : world.tours.channelGroups) {
    for (const ChannelGroupEntry& e : group.channels) EXPECT_TRUE(HasChannel(world, e.deviceAutoId, e.channelId));
  }
  // These values are tied to positions in the demo file, so reordering its groups or configs
  // breaks them.
  EXPECT_EQ(world.tours.groups[0].autoStartSeconds, 28800);
  EXPECT_TRUE(world.tours.groups[0].isAuto);
  EXPECT_EQ(world.tours.groups[1].timeInterval, 10);
  EXPECT_EQ(world.tours.configs[0].winMap.size(), 2u);

  // A separate world, so nothing loaded from the demo file can be left in it.
  World small;
  ASSERT_TRUE(LoadWorldFile(std::string(CLOUDSIM_WORLDS_DIR) + "/small.json", &small, &error)) << error;
  EXPECT_TRUE(small.tours.groups.empty()) << "the small world starts without tour groups";
}

TEST(CloudsimTourWorld, WrongTypesAreNamed) {
  struct Case {
    const char* json;
    const char* named;
  };
  // The expected path joins member names with dots and puts list positions in brackets, as in
  // tours.groups[0].devices[0].channel_id. In the last case the whole part has the wrong type and
  // is named as world.tours.
  for (const Case& c : {Case{R"({"tours":{"groups":[{"group_id":"9"}]}})", "tours.groups[0].group_id"},
                        Case{R"({"tours":{"groups":[{"shared_with":["1"]}]}})", "tours.groups[0].shared_with[0]"},
                        Case{R"({"tours":{"groups":[{"devices":[{"channel_id":"1"}]}]}})",
                             "tours.groups[0].devices[0].channel_id"},
                        Case{R"({"tours":{"channel_groups":[{"custom":{}}]}})", "tours.channel_groups[0].custom"},
                        Case{R"({"tours":{"configs":[{"win_map":[{"window":true}]}]}})",
                             "tours.configs[0].win_map[0].window"},
                        Case{R"({"tours":[]})", "world.tours"}}) {
    testing::ExpectRefusalNames(c.json, c.named);
  }
}

}  // namespace
}  // namespace cloudsim
