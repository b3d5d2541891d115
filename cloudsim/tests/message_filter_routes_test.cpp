// The message groups' push filter of the demonstration world: each account
// keeps its own, so a filter one account sets is not another's.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "sim_fixture.h"

namespace cloudsim {
namespace {

using CloudsimMessageFilter = testing::DemoWorldFixture;

// Each group's title and status (0 pushed, 1 filtered out) in a listing.
std::map<std::string, int> Filter(const Json::Value& answer) {
  std::map<std::string, int> states;
  for (const Json::Value& group : answer["data"]) states[group["title"].asString()] = group["status"].asInt();
  return states;
}

TEST_F(CloudsimMessageFilter, AFilterOneAccountSetsIsNotAnothersAndStaysItsOwn) {
  const auto listed = [&](const std::string& token) {
    return Filter(GetJson(kBaseService, "/user/unpush_list?av=1&platform=pc&token=" + token));
  };
  const std::map<std::string, int> seeded = listed(token_);
  ASSERT_FALSE(seeded.empty());
  const Json::Value groups = GetJson(kBaseService, "/user/unpush_list?av=1&platform=pc&token=" + token_)["data"];
  const std::string firstId = groups[0]["id"].asString();
  const std::string firstTitle = groups[0]["title"].asString();

  const Json::Value changed =
      GetJson(kBaseService, "/user/unpush?av=1&platform=pc&message_group_ids=" + firstId + "&token=" + token_);
  ASSERT_EQ(changed["code"].asInt(), 0) << changed;
  std::map<std::string, int> mine = seeded;
  for (auto& [title, status] : mine) status = title == firstTitle ? 1 : 0;
  EXPECT_EQ(listed(token_), mine) << "the account's own filter";

  const std::string other = sim_->SignIn("manager@demofresh.example");
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(listed(other), seeded) << "another account keeps the world's filter";
  EXPECT_EQ(listed(sim_->SignIn("demo")), mine) << "the first account's filter stays across its sign-ins";
}

}  // namespace
}  // namespace cloudsim
