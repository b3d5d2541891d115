// The demonstration world's face users over the service: the person check
// without a person counts the blacklist (the persons the arrival list gives
// out), with one it gives that person's faces; the tags sent for a customer
// become its tags, so a tag left out is taken off; the face stores are the
// stores with arrivals, by their own ids; a merge keeps the customer
// named second and folds the look-alikes named first into it.
#include "sim_fixture.h"

#include <set>
#include <string>

namespace cloudsim {
namespace {

class CloudsimFaceUsers : public testing::DemoWorldFixture {
 protected:
  Json::Value Post(const std::string& path, const std::string& body) { return PostJson(kWebsiteService, path, body); }
  Json::Value Detail(const std::string& user) {
    return GetJson(kWebsiteService, "/member/user/detail?user_id=" + user + "&token=" + token_ + "&av=1&platform=pc");
  }
  Json::Value Merge(const std::string& lookAlikes, const std::string& customer) {
    return GetJson(kWebsiteService, "/face/mergeuser?token=" + token_ + "&av=1&platform=pc&user1=" + lookAlikes +
                                        "&user2=" + customer);
  }
  std::set<std::string> TagsOf(const std::string& user) {
    const Json::Value detail = Detail(user);
    std::set<std::string> names;
    for (const Json::Value& tag : detail["data"]["base_info"]["tag"]) names.insert(tag["tag_name"].asString());
    return names;
  }
};

TEST_F(CloudsimFaceUsers, ThePersonCheckWithoutAPersonCountsTheBlacklistOnceEach) {
  const Json::Value all = Post("/face/getuser", "&limit=20&page=0&isvip=4");
  ASSERT_EQ(all["code"].asInt(), 0) << all;
  std::set<std::string> persons;
  for (const Json::Value& face : all["data"]["data"]) {
    EXPECT_FALSE(face["imgurl"].asString().empty()) << face;
    EXPECT_TRUE(persons.insert(face["user_id"].asString()).second) << "once each: " << face;
  }
  EXPECT_EQ(persons, (std::set<std::string>{"FU1001", "FU1002", "FU 10\"03\" & \xE6\x9D\x8E", "FU1004"}));
  EXPECT_EQ(Post("/face/getuser", "&limit=2&page=0&isvip=4")["data"]["data"].size(), 2u) << "at most the limit";

  const Json::Value one = Post("/face/getuser", "&limit=20&page=0&isvip=4&user_id=FU1004");
  ASSERT_EQ(one["data"]["data"].size(), 2u) << one;
  EXPECT_EQ(one["data"]["data"][0]["user_id"].asString(), "FU1004");
}

TEST_F(CloudsimFaceUsers, TheTagsSentBecomeTheCustomersTags) {
  ASSERT_EQ(TagsOf("FU1001"), std::set<std::string>{"frequent"});
  const Json::Value added = Post("/face/addtag", "tag_name=Weekend");
  ASSERT_EQ(added["code"].asInt(), 0) << added;
  const std::string weekend = added["data"][0]["id"].asString();
  ASSERT_EQ(Post("/face/add_user_tag", "user_id=FU1001&tag_id_str=5," + weekend)["code"].asInt(), 0);
  EXPECT_EQ(TagsOf("FU1001"), (std::set<std::string>{"frequent", "Weekend"}));
  ASSERT_EQ(Post("/face/add_user_tag", "user_id=FU1001&tag_id_str=" + weekend)["code"].asInt(), 0);
  EXPECT_EQ(TagsOf("FU1001"), std::set<std::string>{"Weekend"}) << "the tag left out is taken off";
  EXPECT_NE(Post("/face/add_user_tag", "user_id=FU1001&tag_id_str=999")["code"].asInt(), 0) << "an unknown tag";
  EXPECT_EQ(TagsOf("FU1001"), std::set<std::string>{"Weekend"}) << "a refusal changes nothing";
}

TEST_F(CloudsimFaceUsers, TheFaceStoresAreTheStoresWithArrivalsByTheirOwnIds) {
  const Json::Value stores = GetJson(kWebsiteService, "/face/managestore?token=" + token_ + "&av=1&platform=web");
  ASSERT_EQ(stores["code"].asInt(), 0) << stores;
  std::set<std::string> ids;
  for (const Json::Value& store : stores["data"]) ids.insert(store["group_id"].asString());
  EXPECT_EQ(ids, (std::set<std::string>{"2001", "2002"})) << "Harbour City Store 1 and 2, not their city's group";
}

TEST_F(CloudsimFaceUsers, AMergeKeepsTheCustomerShownWithTheLookAlikesTagsAndArrivals) {
  // FU1001 holds the tag "frequent", FU1002 none; both arrived in the world.
  ASSERT_EQ(TagsOf("FU1002"), std::set<std::string>{});
  EXPECT_NE(Merge("FU1001,FU9999", "FU1002")["code"].asInt(), 0) << "an unknown look-alike";
  EXPECT_EQ(Detail("FU1001")["code"].asInt(), 0) << "a refused merge changes nothing";

  const Json::Value merged = Merge("FU1001", "FU1002");
  ASSERT_EQ(merged["code"].asInt(), 0) << merged;
  const Json::Value kept = Detail("FU1002");
  ASSERT_EQ(kept["code"].asInt(), 0) << "the customer shown stays: " << kept;
  EXPECT_EQ(TagsOf("FU1002"), std::set<std::string>{"frequent"}) << "with the look-alike's tag";
  EXPECT_NE(Detail("FU1001")["code"].asInt(), 0) << "the look-alike is gone";
  const Json::Value faces = Post("/face/getuser", "&limit=20&page=0&isvip=4&user_id=FU1002");
  std::set<std::string> owners;
  for (const Json::Value& face : faces["data"]["data"]) owners.insert(face["user_id"].asString());
  EXPECT_EQ(owners, std::set<std::string>{"FU1002"}) << faces;
  EXPECT_EQ(faces["data"]["data"].size(), 5u) << "its two arrivals and the look-alike's three: " << faces;
}

}  // namespace
}  // namespace cloudsim
