// The task pages of the demonstration world: status 3 lists the tasks in
// progress (the seeded ones, then the world's), status 1 adds the expired
// ones, pages are cut by the count, a world task's details are found, and a
// "missions" member of the wrong type is named.
#include "sim_fixture.h"
#include "world_refusal.h"

#include <string>
#include <vector>

namespace cloudsim {
namespace {

class CloudsimMissionPages : public testing::DemoWorldFixture {
 protected:
  Json::Value Page(int page, int count, int status) {
    return GetJson(kExamineService, "/business/mission/pagePc?token=" + token_ + "&av=3&platform=pc&page=" +
                                        std::to_string(page) + "&count=" + std::to_string(count) +
                                        "&user_id=1001&exceed_status=" + std::to_string(status));
  }
  // Keeps the order of the answer, so comparing with a vector checks the order of the tasks as
  // well as which are listed. An answer without items gives an empty vector.
  static std::vector<std::string> Ids(const Json::Value& answer) {
    std::vector<std::string> ids;
    for (const Json::Value& item : answer["data"]["items"]) ids.push_back(item["mission_id"].asString());
    return ids;
  }
};

TEST_F(CloudsimMissionPages, StatusThreeListsTasksInProgressAndOneAddsTheExpired) {
  const Json::Value live = Page(1, 16, 3);
  ASSERT_EQ(live["code"].asInt(), 0) << live;
  EXPECT_EQ(Ids(live), (std::vector<std::string>{"61", "62", "64", "65", "66"}));
  EXPECT_EQ(live["data"]["total_count"].asString(), "5");
  // Index 2 is task 64, by the order checked above (61, 62, 64). If the list were shorter, the
  // const lookup would give null and the checks would fail without a crash.
  const Json::Value& opening = live["data"]["items"][2];
  EXPECT_EQ(opening["title"].asString(), "Opening checklist");
  EXPECT_EQ(opening["start_time"].asString(), "2026-12-01");
  EXPECT_EQ(opening["end_time"].asString(), "2026-12-31");
  EXPECT_EQ(opening["cycle"].asString(), "1");
  EXPECT_EQ(opening["frequencg"].asString(), "1");
  EXPECT_EQ(opening["store"].size(), 3u);
  EXPECT_EQ(opening["examine_store_count"].asString(), "2");
  EXPECT_EQ(opening["examine_count"].asString(), "40");
  // 93 equals the three stores times the 31 days from 2026-12-01 to 2026-12-31.
  EXPECT_EQ(opening["all_count"].asString(), "93");
  EXPECT_EQ(opening["exceed_status"].asString(), "0");

  // Tasks 63 and 67 are the ones status 3 left out. Index 6 is therefore the expired 67, and index
  // 1 is 62, which both listings hold.
  const Json::Value every = Page(1, 16, 1);
  EXPECT_EQ(Ids(every), (std::vector<std::string>{"61", "62", "63", "64", "65", "66", "67"}));
  EXPECT_EQ(every["data"]["items"][6]["exceed_status"].asString(), "1");
  EXPECT_EQ(every["data"]["items"][1]["all_count"].asString(), "2") << "a seeded task: two per store";

  // Five tasks cut by two give 61 and 62, then 64 and 65, then 66 alone, so page 3 is the last.
  // There page_count repeats the count asked (2), not the number of pages (3), and next_page stays
  // at 3 instead of moving past the end.
  const Json::Value last = Page(3, 2, 3);
  EXPECT_EQ(Ids(last), (std::vector<std::string>{"66"}));
  EXPECT_EQ(last["data"]["page_count"].asString(), "2") << "the page size";
  EXPECT_EQ(last["data"]["next_page"].asString(), "3") << "the last page";
  EXPECT_EQ(last["data"]["current_page"].asString(), "3");
}

TEST_F(CloudsimMissionPages, AWorldTasksDetailsAndStoresAreFound) {
  const Json::Value detail =
      GetJson(kExamineService, "/business/mission?token=" + token_ + "&av=3&platform=pc&mission_id=65");
  ASSERT_EQ(detail["code"].asInt(), 0) << detail;
  EXPECT_EQ(detail["data"]["stores"].size(), 3u);
  EXPECT_FALSE(detail["data"]["template"].isNull());
  // Here tasks in progress are asked for with exceed_status 0, where the paged list takes 3. Only
  // task 65 may come back for store 2004.
  const Json::Value ofStore =
      GetJson(kExamineService, "/mission/all?token=" + token_ + "&av=2&platform=pc&exceed_status=0&store_id=2004");
  std::vector<std::string> ids;
  for (const Json::Value& item : ofStore["data"]["items"]) ids.push_back(item["mission_id"].asString());
  EXPECT_EQ(ids, (std::vector<std::string>{"65"})) << "the expired task of the store is left out";
}

TEST(CloudsimMissionWorld, WrongTypesAreNamed) {
  struct Case {
    const char* json;
    const char* named;
  };
  // Each world holds a single wrong member, so the name in the refusal can come from nothing else.
  // A quoted number is refused for mission_id, while a bare number is refused for cycle. The index
  // in the name is the entry's place in the array.
  for (const Case& c : {Case{R"({"missions":{}})", "world.missions"},
                        Case{R"({"missions":[{"mission_id":"64"}]})", "world.missions[0].mission_id"},
                        Case{R"({"missions":[{"store_ids":"2001"}]})", "world.missions[0].store_ids"},
                        Case{R"({"missions":[{"cycle":1}]})", "world.missions[0].cycle"}}) {
    testing::ExpectRefusalNames(c.json, c.named);
  }
}

TEST_F(CloudsimMissionPages, TheSeededInspectionsNameStoresOfTheWorld) {
  const World world = sim_->WorldCopy();
  for (const char* path : {"/examine/page", "/examine/draft/page"}) {
    SCOPED_TRACE(path);
    const Json::Value answer =
        GetJson(kExamineService, std::string(path) + "?token=" + token_ + "&av=3&platform=pc&page=1&count=10");
    ASSERT_EQ(answer["code"].asInt(), 0) << answer;
    // An empty list would let the loop below pass without checking a single store.
    ASSERT_FALSE(answer["data"]["items"].empty());
    for (const Json::Value& item : answer["data"]["items"]) {
      // The ids are answered as text. std::stoll throws on text that does not start with a number,
      // so an item without a store_id fails the test too.
      const Store* store = world.FindStore(std::stoll(item["store_id"].asString()));
      // Must stop the test here, as the next line reads through the pointer.
      ASSERT_NE(store, nullptr) << item;
      EXPECT_EQ(item["store_name"].asString(), store->name);
    }
  }
  // Task 61 comes from the seeded tasks, so this follows the same rule into a task's details: the
  // stores named there must be in the world as well.
  const Json::Value detail =
      GetJson(kExamineService, "/business/mission?token=" + token_ + "&av=3&platform=pc&mission_id=61");
  ASSERT_EQ(detail["code"].asInt(), 0) << detail;
  for (const Json::Value& store : detail["data"]["stores"])
    EXPECT_NE(world.FindStore(std::stoll(store["store_id"].asString())), nullptr) << store;
}

}  // namespace
}  // namespace cloudsim
