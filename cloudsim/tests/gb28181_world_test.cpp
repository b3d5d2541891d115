// The gb28181 and listening parts of a world file: the seeded recordings
// belong to GB28181 devices the world has, audio entries to its cameras,
// and a member of the wrong type is named.
#include "cloudsim/world.h"
#include "world_refusal.h"

#include <gtest/gtest.h>

#include <vexor/base/clock.h>

#include <string>

namespace cloudsim {
namespace {

// Finds the device by its exact id, then asks whether the id starts with "Gb"; rfind with position
// 0 matches at the start only. An id the world lacks gives false too, so one check covers both an
// unknown device and a device of another kind.
bool GbWorldIsGbDevice(const World& world, const std::string& deviceId) {
  for (const Device& device : world.devices) {
    if (device.deviceId == deviceId) return device.deviceId.rfind("Gb", 0) == 0;
  }
  return false;
}

bool GbWorldHasSerial(const World& world, const std::string& serial) {
  for (const Device& device : world.devices) {
    if (device.serial == serial) return true;
  }
  return false;
}

TEST(CloudsimGb28181World, SeededPartsNameDevicesAndStoresOfTheirWorld) {
  for (const char* name : {"small", "demo"}) {
    SCOPED_TRACE(name);
    World world;
    std::string error;
    ASSERT_TRUE(LoadWorldFile(std::string(CLOUDSIM_WORLDS_DIR) + "/" + name + ".json", &world, &error)) << error;
    ASSERT_FALSE(world.gb28181.recordings.empty());
    for (const GbRecording& r : world.gb28181.recordings) {
      EXPECT_TRUE(GbWorldIsGbDevice(world, r.deviceId)) << r.deviceId;
      // A recording must have a length: equal start and end fail as well.
      EXPECT_LT(r.start, r.end);
    }
    for (const GbLoss& loss : world.gb28181.losses) EXPECT_NE(world.FindStore(loss.storeId), nullptr);
    ASSERT_FALSE(world.listening.audio.empty());
    for (const ListeningAudio& a : world.listening.audio) EXPECT_TRUE(GbWorldHasSerial(world, a.bindSn)) << a.bindSn;
    for (const ListeningBinding& b : world.listening.bindings) {
      // Despite its name, the binding's deviceId is looked up among the serials, as bindSn is
      // above, and not among the device ids.
      EXPECT_TRUE(GbWorldHasSerial(world, b.deviceId));
      EXPECT_NE(world.FindStore(b.storeId), nullptr);
    }
    EXPECT_TRUE(world.gb28181.open.empty()) << "no stream is open before a request";
  }
  World small;
  std::string error;
  ASSERT_TRUE(LoadWorldFile(std::string(CLOUDSIM_WORLDS_DIR) + "/small.json", &small, &error)) << error;
  // The indexes here and in the next check follow the order of entries in small.json, so an entry
  // put in front of them there moves what is checked.
  EXPECT_EQ(small.listening.audio[1].fileSize, -1) << "an entry without a seeded size sends none";
  EXPECT_EQ(small.gb28181.recordings[2].unit, "mb");
}

// Seeded times not above 0 count back from the load, so the demonstration
// camera's clips and the GB28181 device's own records are of the last hours.
TEST(CloudsimGb28181World, TimesNotAboveZeroCountBackFromTheLoad) {
  // The first recording counts back from the load and the second has fixed times, so one parse
  // shows both readings side by side.
  const std::string json = R"({"gb28181":{"recordings":[{"device_id":"Gb1","start":-7200,"end":-3600},
    {"device_id":"Gb1","start":1700000000,"end":1700003600}]},
    "listening":{"audio":[{"id":"a","bind_sn":"S","start":-1500,"duration":8}]}})";
  World world;
  std::string error;
  // The load's own clock reading is not known, only that it lies between before and after. A start
  // of -7200 must therefore fall from before - 7200 to after - 7200, and each check uses the bound
  // on its side.
  const int64_t before = vexbase::Clock().WallTimeMs() / 1000;
  ASSERT_TRUE(ParseWorld(json, &world, &error)) << error;
  const int64_t after = vexbase::Clock().WallTimeMs() / 1000;
  ASSERT_EQ(world.gb28181.recordings.size(), 2u);
  EXPECT_GE(world.gb28181.recordings[0].start, before - 7200);
  EXPECT_LE(world.gb28181.recordings[0].end, after - 3600);
  // The length is exact, -3600 - (-7200) = 3600, so both ends must count back from the same
  // moment.
  EXPECT_EQ(world.gb28181.recordings[0].end - world.gb28181.recordings[0].start, 3600);
  EXPECT_EQ(world.gb28181.recordings[1].start, 1700000000) << "a time above 0 is kept";
  ASSERT_EQ(world.listening.audio.size(), 1u);
  EXPECT_GE(world.listening.audio[0].start, before - 1500);
  EXPECT_LE(world.listening.audio[0].start, after - 1500);
}

TEST(CloudsimGb28181World, WrongTypesAreNamed) {
  struct Case {
    const char* json;
    const char* named;
  };
  // The refusals go both ways: text where a number is wanted, as in "start", and a number where
  // text is wanted, as in "sn". An object in place of a list, or a list in place of a whole part,
  // is refused too.
  for (const Case& c : {Case{R"({"gb28181":{"recordings":[{"start":"1"}]}})", "gb28181.recordings[0].start"},
                        Case{R"({"gb28181":{"protocols":[{"live":"0"}]}})", "gb28181.protocols[0].live"},
                        Case{R"({"gb28181":{"losses":{}}})", "gb28181.losses"},
                        Case{R"({"listening":{"audio":[{"duration":"8"}]}})", "listening.audio[0].duration"},
                        Case{R"({"listening":{"bindings":[{"sn":1}]}})", "listening.bindings[0].sn"},
                        Case{R"({"listening":[]})", "world.listening"}}) {
    testing::ExpectRefusalNames(c.json, c.named);
  }
}

}  // namespace
}  // namespace cloudsim
