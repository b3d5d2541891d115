// The faces part of a world file: both worlds' face users, arrivals, heat
// cameras and floor plans name stores they have, a member of the wrong
// type is named, arrivals keep their mark and picture file, a message
// series makes its items, and a form body of about a megabyte (the projection
// table of a heat-map camera) reaches its route whole.
#include "cloudsim/simulator.h"
#include "cloudsim/world.h"
#include "curl_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace cloudsim {
namespace {

// Each list looked up in a loop is checked entry by entry against the stores of the same file, so
// a store that exists only in the other world does not count.
TEST(CloudsimFaceWorld, SeededWorldsNameTheirOwnStores) {
  for (const char* file : {"/small.json", "/demo.json"}) {
    SCOPED_TRACE(file);
    World world;
    std::string error;
    ASSERT_TRUE(LoadWorldFile(std::string(CLOUDSIM_WORLDS_DIR) + file, &world, &error)) << error;
    const FaceWorld& faces = world.faces;
    // A loop over an empty list would pass without checking anything, so users and arrivals must
    // hold entries first. Heat cameras and floor plans have no such demand.
    ASSERT_FALSE(faces.users.empty());
    ASSERT_FALSE(faces.arrivals.empty());
    ASSERT_FALSE(faces.heatAreas.empty());
    for (const FaceUser& user : faces.users) EXPECT_NE(world.FindStore(user.storeId), nullptr) << user.id;
    for (const FaceArrival& arrival : faces.arrivals) EXPECT_NE(world.FindStore(arrival.storeId), nullptr);
    for (const HeatCamera& camera : faces.heatCameras) EXPECT_NE(world.FindStore(camera.storeId), nullptr);
    for (const FloorPlan& plan : faces.floorPlans) EXPECT_NE(world.FindStore(plan.storeId), nullptr);
    // Only the last seeded tag is compared, which speaks for the whole list as long as the tags
    // are seeded in ascending id order.
    EXPECT_GT(faces.nextTagId, faces.tags.back().id);
  }
}

TEST(CloudsimFaceWorld, WrongTypesAreNamed) {
  struct Case {
    const char* json;
    const char* named;
  };
  // The names are paths with indexes from 0: a bad element inside a list ends in its own index,
  // while a wrong top-level part is named with "world." in front.
  for (const Case& c : {Case{R"({"faces":{"users":[{"store_id":"9"}]}})", "faces.users[0].store_id"},
                        Case{R"({"faces":{"heat_areas":[{"points":[[1]]}]}})", "faces.heat_areas[0].points[0]"},
                        Case{R"({"faces":{"privacy":[]}})", "faces.privacy"}, Case{R"({"faces":[]})", "world.faces"}}) {
    SCOPED_TRACE(c.json);
    World untouched;
    std::string error;
    EXPECT_FALSE(ParseWorld(c.json, &untouched, &error));
    // The path may stand anywhere in the message, so the wording around it is free to change.
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

TEST(CloudsimFaceWorld, AMegabyteFormReachesItsRouteWhole) {
  Options options;
  options.tls = false;
  auto sim = std::make_unique<Simulator>(options);
  // The route answers with the decoded field's length instead of the field, so a shortened body
  // shows as a smaller number. It asks for no token because the post below sends none.
  sim->AddRoute(
      kStandardService, "POST", "/echo/form",
      [](const Request& r, RouteContext&) { return Answer::Text(200, std::to_string(r.Value("table").size())); },
      TokenRule::None);
  std::string error;
  ASSERT_TRUE(sim->Start(&error)) << error;
  // 1 << 20 is 1,048,576 bytes; with "a=1&table=" in front the body is 1,048,586 bytes long.
  const std::string table(1 << 20, '7');
  const auto answer = testing::HttpPost(sim->BaseUrl(kStandardService) + "/echo/form", "a=1&table=" + table);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, std::to_string(table.size()));
}

}  // namespace
}  // namespace cloudsim

namespace cloudsim {
namespace {

TEST(CloudsimFaceWorld, ArrivalsKeepTheirMarkAndPictureAndASeriesMakesItsMessages) {
  World world;
  std::string error;
  ASSERT_TRUE(ParseWorld(R"({"faces":{"arrivals":[{"id":"A9","mark":"Banned","picture_file":"/tmp/a9.jpg"}]},)"
                         R"("messages":{"items":[{"category":"event","message_id":"e-1"}],)"
                         R"("series":[{"category":"system","prefix":"s","title":"Notice","count":3,"type":"5"}]}})",
                         &world, &error))
      << error;
  ASSERT_EQ(world.faces.arrivals.size(), 1u);
  EXPECT_EQ(world.faces.arrivals[0].mark, "Banned");
  EXPECT_EQ(world.faces.arrivals[0].pictureFile, "/tmp/a9.jpg");
  // One item plus a series with count 3 makes four messages, so index 3 is the third of the
  // series, with id "s-3" and title "Notice 3".
  ASSERT_EQ(world.messages.messages.size(), 4u) << "the item, then the series";
  EXPECT_EQ(world.messages.messages[0].messageId, "e-1");
  EXPECT_EQ(world.messages.messages[3].messageId, "s-3");
  EXPECT_EQ(world.messages.messages[3].category, "system");
  EXPECT_NE(world.messages.messages[3].itemJson.find(R"("title":"Notice 3")"), std::string::npos)
      << world.messages.messages[3].itemJson;
  // The prefix only helps to build the ids and must not leak into the JSON kept for the message.
  EXPECT_EQ(world.messages.messages[3].itemJson.find("prefix"), std::string::npos);
}

}  // namespace
}  // namespace cloudsim
