// The world of a large chain: the demonstration world with so many stores
// more, each with its cameras, in city groups of a region of its own, read
// back by the simulator's own world reader.
#include "cloudsim/chain_world.h"

#include <vexor/testsupport/temp_dir.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "cloudsim/world.h"

namespace cloudsim {
namespace {

const std::string kDemo = std::string(CLOUDSIM_WORLDS_DIR) + "/demo.json";

TEST(CloudsimChainWorld, AddsTheStoresAndCamerasInCitiesOfARegion) {
  World demo;
  std::string error;
  ASSERT_TRUE(LoadWorldFile(kDemo, &demo, &error)) << error;
  vextest::TempDir folder;
  const std::string file = folder.path() + "chain.json";
  ASSERT_TRUE(WriteChainWorld(kDemo, {120, 3}, file, &error)) << error;
  World chain;
  ASSERT_TRUE(LoadWorldFile(file, &chain, &error)) << error;

  EXPECT_EQ(chain.stores.size(), demo.stores.size() + 120);
  EXPECT_EQ(chain.devices.size(), demo.devices.size() + 360);
  EXPECT_EQ(chain.accounts.size(), demo.accounts.size()) << "the same people sign in";
  std::map<int64_t, const Group*> groups;
  for (const Group& group : chain.groups) groups[group.id] = &group;
  EXPECT_EQ(groups.size(), chain.groups.size()) << "group ids are unique";
  std::set<int64_t> storeIds;
  std::map<int64_t, int> storesOfGroup;
  for (const Store& store : chain.stores) {
    EXPECT_TRUE(storeIds.insert(store.id).second) << "store " << store.id << " twice";
    ASSERT_EQ(groups.count(store.groupId), 1u) << store.name;
    ++storesOfGroup[store.groupId];
  }
  std::set<std::string> serials;
  std::map<int64_t, int> camerasOfStore;
  for (const Device& device : chain.devices) {
    EXPECT_TRUE(serials.insert(device.serial).second) << device.serial << " twice";
    EXPECT_EQ(storeIds.count(device.storeId), 1u) << device.serial;
    camerasOfStore[device.storeId] += static_cast<int>(device.channels.size());
  }
  // Stores 1-50 and 51-100 in cities 1 and 2, the last 20 in city 3; the
  // cities in the region, the region under the chain's root.
  const Store& last = chain.stores.back();
  EXPECT_EQ(last.name, "Chain Store 120");
  EXPECT_EQ(camerasOfStore[last.id], 3);
  const Group& city = *groups.at(last.groupId);
  EXPECT_EQ(city.name, "Chain City 3");
  EXPECT_EQ(storesOfGroup[city.id], 20);
  const Group& region = *groups.at(city.parentId);
  EXPECT_EQ(region.name, "Chain region");
  EXPECT_EQ(groups.at(region.parentId)->parentId, 0) << "the region hangs under the root";
  EXPECT_GE(chain.devicesPerStreamServer, 360) << "a handful of stream servers for thousands of cameras";
}

TEST(CloudsimChainWorld, ABaseThatCannotBeReadIsAnError) {
  vextest::TempDir folder;
  std::string error;
  EXPECT_FALSE(WriteChainWorld(folder.path() + "none.json", {}, folder.path() + "out.json", &error));
  EXPECT_NE(error.find("none.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace cloudsim
