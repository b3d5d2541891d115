// The widgets part of a world file: read from both shipped worlds, and a
// member of the wrong type named in the error.
#include "cloudsim/world.h"
#include "world_refusal.h"

#include <gtest/gtest.h>

#include <string>

namespace cloudsim {
namespace {

// Loads whole world files with LoadWorldFile and short inline texts with ParseWorld, then looks at
// the widgets member of the World they fill. The first test builds its paths from
// CLOUDSIM_WORLDS_DIR and checks that ids used by widgets resolve within the same world. The
// second checks nested modules, then passes malformed texts to the shared refusal helper, which
// parses each into a World of its own.
TEST(CloudsimWidgetWorld, ShippedWorldsCarryRightsModelsAndBilling) {
  for (const char* name : {"small.json", "demo.json"}) {
    SCOPED_TRACE(name);
    World world;
    std::string error;
    ASSERT_TRUE(LoadWorldFile(std::string(CLOUDSIM_WORLDS_DIR) + "/" + name, &world, &error)) << error;
    EXPECT_FALSE(world.widgets.rights.empty());
    EXPECT_FALSE(world.widgets.modules.empty());
    EXPECT_FALSE(world.widgets.channels.empty());
    EXPECT_TRUE(world.widgets.billing.present);
    for (const WidgetChannel& channel : world.widgets.channels) {
      EXPECT_NE(world.FindDevice(channel.deviceAutoId), nullptr) << channel.deviceAutoId;
    }
    for (const UserRights& rights : world.widgets.rights) EXPECT_NE(world.FindUser(rights.userId), nullptr);
  }
}

TEST(CloudsimWidgetWorld, NestedModulesAndWrongTypes) {
  World world;
  std::string error;
  ASSERT_TRUE(ParseWorld(R"({"widgets":{"modules":[{"code":"1000","name":"A","sub":[{"code":"10001004",
      "name":"B","sub":[{"code":"100010041000","name":"C"}]}]}]}})",
                         &world, &error))
      << error;
  // Ends the test on a wrong count, because the next line indexes the vector.
  ASSERT_EQ(world.widgets.modules.size(), 1u);
  EXPECT_EQ(world.widgets.modules[0].sub[0].sub[0].name, "C");
  // Billing is absent from this text, which parses all the same and leaves present false.
  EXPECT_FALSE(world.widgets.billing.present);

  struct Case {
    const char* json;
    const char* named;
  };
  // Each path only has to occur somewhere in the error; array positions count from 0.
  for (const Case& c : {Case{R"({"widgets":{"rights":[{"user_id":"501"}]}})", "widgets.rights[0].user_id"},
                        Case{R"({"widgets":{"rights":[{"permissions":[1000]}]}})", "widgets.rights[0].permissions[0]"},
                        Case{R"({"widgets":{"modules":[{"sub":[{"name":7}]}]}})", "widgets.modules[0].sub[0].name"},
                        Case{R"({"widgets":{"device_models":[{"talk_channels":["1"]}]}})",
                             "widgets.device_models[0].talk_channels[0]"},
                        Case{R"({"widgets":[]})", "world.widgets"}}) {
    testing::ExpectRefusalNames(c.json, c.named);
  }
}

}  // namespace
}  // namespace cloudsim
