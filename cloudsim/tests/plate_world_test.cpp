// The plates part of a world file: both worlds' plate cameras and records
// name stores and devices they have (and picture files beside the world
// file), a pass given as an offset from now
// is written as local time, a record's recorded seconds go on its camera's
// card, and a member of the wrong type is named.
#include "cloudsim/world.h"

#include <gtest/gtest.h>
#include <vexor/base/clock.h>

#include <ctime>
#include <filesystem>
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
    // Empty lists would let the loops below pass without checking anything. The car parks have no
    // such check, so a world may have none.
    ASSERT_FALSE(plates.cameras.empty());
    ASSERT_FALSE(plates.records.empty());
    ASSERT_FALSE(plates.daily.empty());
    for (const PlateCamera& camera : plates.cameras) {
      EXPECT_NE(world.FindStore(camera.storeId), nullptr) << camera.cardeviceId;
      EXPECT_TRUE(HasSerial(world, camera.deviceId)) << camera.deviceId;
    }
    int pictures = 0;
    for (const PlateRecord& record : plates.records) {
      EXPECT_TRUE(HasSerial(world, record.deviceId)) << record.id;
      // A picture is optional for a record. Only named ones are counted and looked for on disk, by
      // the path as the loader left it.
      if (record.pictureFile.empty()) continue;
      ++pictures;
      EXPECT_TRUE(std::filesystem::exists(record.pictureFile)) << record.pictureFile;
    }
    // The small world may go without pictures, but the demonstration world needs at least one, or
    // the check for existing files would have had nothing to look at.
    if (std::string(file) == "/demo.json") {
      EXPECT_GT(pictures, 0) << "the demonstration's recent passes";
    }
    for (const CarPark& park : plates.parks) EXPECT_NE(world.FindStore(park.storeId), nullptr) << park.id;
    for (const DailyFlow& flow : plates.daily) EXPECT_NE(world.FindStore(flow.storeId), nullptr);
  }
}

// Turns local date text back into seconds since the epoch. Text that does not read gives 0, which
// is far below the range the caller expects and so fails there.
int64_t PlateWorldLocalSeconds(const std::string& text) {
  std::tm local{};
  if (!strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &local)) return 0;
  // A negative value lets mktime work out whether summer time holds on that date. The zero left by
  // the initialiser would mean standard time and put summer passes off by an hour.
  local.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&local));
}

TEST(CloudsimPlateWorld, APassOffsetIsLocalTimeAndItsRecordedSecondsGoOnTheCamerasCard) {
  World world;
  std::string error;
  // The wall clock is read on both sides of the parse, since the offset is applied at some moment
  // in between. If it reads 1000 before and 1001 after, an offset of -300 must give 700 or 701.
  const int64_t before = vexbase::Clock().WallTimeMs() / 1000;
  ASSERT_TRUE(ParseWorld(R"({
      "devices": [{"device_auto_id": 7003, "sn": "CAM-A", "store_id": 301, "channels": [{"channel_id": 1}]},
                  {"device_auto_id": 7004, "sn": "CAM-B", "store_id": 301, "channels": [{"channel_id": 1}]}],
      "plates": {"records": [
        {"id": "P1", "store_id": 301, "device_id": "CAM-A", "plate": "AB-1", "pass_offset": -300,
         "recorded_seconds": 90, "picture_file": "/pictures/P1.jpg"},
        {"id": "P2", "store_id": 301, "device_id": "CAM-B", "plate": "AB-2", "pass_time": "2024-03-01 10:40:00"}]}})",
                         &world, &error))
      << error;
  const int64_t after = vexbase::Clock().WallTimeMs() / 1000;
  ASSERT_EQ(world.plates.records.size(), 2u);
  const PlateRecord& recent = world.plates.records[0];
  const int64_t pass = PlateWorldLocalSeconds(recent.passTime);
  EXPECT_GE(pass, before - 300) << recent.passTime;
  EXPECT_LE(pass, after - 300) << recent.passTime;
  EXPECT_EQ(recent.pictureFile, "/pictures/P1.jpg");
  // A pass given as a plain time is kept as written, unlike the offset of the first record.
  EXPECT_EQ(world.plates.records[1].passTime, "2024-03-01 10:40:00");
  ASSERT_EQ(world.devices.size(), 2u);
  // The cameras are told apart by serial, so the test does not rely on the order of the devices.
  // The size check above has to come first, as both entries are read.
  const Device& camera = world.devices[0].serial == "CAM-A" ? world.devices[0] : world.devices[1];
  const Device& other = world.devices[0].serial == "CAM-A" ? world.devices[1] : world.devices[0];
  ASSERT_EQ(camera.records.size(), 1u);
  // The recorded seconds reach to either side of the pass: 90 gives a file of 180 seconds with the
  // pass in its middle.
  EXPECT_EQ(camera.records[0].start, pass - 90);
  EXPECT_EQ(camera.records[0].end, pass + 90);
  EXPECT_TRUE(other.records.empty()) << "a record without recorded seconds adds nothing";
}

TEST(CloudsimPlateWorld, WrongTypesAreNamed) {
  struct Case {
    const char* json;
    const char* named;
  };
  // Two of the cases have the right type but a value out of range: zero rows on a page and a
  // negative recorded length. The last gives an array where the whole plates member should be an
  // object, so the name stops at world.plates.
  for (const Case& c : {Case{R"({"plates":{"cameras":[{"store_id":"9"}]}})", "plates.cameras[0].store_id"},
                        Case{R"({"plates":{"records":[{"tag_ids":3}]}})", "plates.records[0].tag_ids"},
                        Case{R"({"plates":{"record_page_rows":0}})", "plates.record_page_rows"},
                        Case{R"({"plates":{"records":[{"recorded_seconds":-1}]}})", "recorded_seconds"},
                        Case{R"({"plates":{"records":[{"pass_offset":"-5"}]}})", "plates.records[0].pass_offset"},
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
