// The loss-prevention list of open cases keeps to the case kinds asked:
// one kind, several, or every kind ("0", or none given).
#include "sim_fixture.h"

#include <set>
#include <string>

namespace cloudsim {
namespace {

using CloudsimLossRoutes = testing::DemoWorldFixture;

TEST_F(CloudsimLossRoutes, TheOpenCasesListHoldsTheKindsAskedOnly) {
  struct Case {
    const char* type;
    std::set<std::string> kinds;
  } const cases[] = {{"&type=5", {"5"}}, {"&type=1", {"1"}}, {"&type=1,5", {"1", "5"}}, {"&type=0", {"1", "5"}},
                     {"", {"1", "5"}}, {"&type=3", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const Json::Value answer =
        PostJson(kStandardService, "/pos/loss_prevent/get_unusual_cashier_list",
                 std::string("start_date=2000-01-01&end_date=2100-01-01&store_ids=2001,2002&page=1&page_size=50") +
                     c.type);
    ASSERT_EQ(answer["code"].asInt(), 0) << answer.toStyledString();
    std::set<std::string> listed;
    for (const Json::Value& entry : answer["data"]["list"]) listed.insert(entry["type"].asString());
    EXPECT_EQ(listed, c.kinds);
  }
}

}  // namespace
}  // namespace cloudsim
