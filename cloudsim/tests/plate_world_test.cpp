// The plates part of a world file: both worlds' plate cameras and records
// name stores and devices they have, and a member of the wrong type is
// named.
#include "cloudsim/world.h"

#include <gtest/gtest.h>

#include <string>

namespace cloudsim {
namespace {

bool HasSerial(const World& world, const std::string& serial) {
  for (const Device& device : world.devices) {
    if (device.serial == serial) return true;
  }
  return false;
}

TEST(CloudsimPlateWorld, SeededWorldsNameTheirOwnStoresAndDevices) {
  for (const char* file : {"/small.json", "/demo.json"}) {
    SCOPED_TRACE(file);
    World world;
    std::string error;
    ASSERT_TRUE(LoadWorldFile(std::string(CLOUDSIM_WORLDS_DIR) + file, &world, &error)) << error;
    const PlateWorld& plates = world.plates;
    ASSERT_FALSE(plates.cameras.empty());
    ASSERT_FALSE(plates.records.empty());
    ASSERT_FALSE(plates.daily.empty());
    for (const PlateCamera& camera : plates.cameras) {
      EXPECT_NE(world.FindStore(camera.storeId), nullptr) << camera.cardeviceId;
      EXPECT_TRUE(HasSerial(world, camera.deviceId)) << camera.deviceId;
    }
    for (const PlateRecord& record : plates.records) EXPECT_TRUE(HasSerial(world, record.deviceId)) << record.id;
    for (const CarPark& park : plates.parks) EXPECT_NE(world.FindStore(park.storeId), nullptr) << park.id;
    for (const DailyFlow& flow : plates.daily) EXPECT_NE(world.FindStore(flow.storeId), nullptr);
  }
}

TEST(CloudsimPlateWorld, WrongTypesAreNamed) {
  struct Case {
    const char* json;
    const char* named;
  };
  for (const Case& c : {Case{R"({"plates":{"cameras":[{"store_id":"9"}]}})", "plates.cameras[0].store_id"},
                        Case{R"({"plates":{"records":[{"tag_ids":3}]}})", "plates.records[0].tag_ids"},
                        Case{R"({"plates":{"record_page_rows":0}})", "plates.record_page_rows"},
                        Case{R"({"plates":[]})", "world.plates"}}) {
    SCOPED_TRACE(c.json);
    World untouched;
    std::string error;
    EXPECT_FALSE(ParseWorld(c.json, &untouched, &error));
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace cloudsim
