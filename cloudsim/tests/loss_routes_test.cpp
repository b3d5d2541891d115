// The loss-prevention list of cases keeps to the case kinds asked (one
// kind, several, or every kind: "0", or none given) and to the status asked.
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

// The status asked picks the cases: 1 the open ones, 2 the ones marked, 0
// every case, as does none (the client leaves out a status of 0). A marked
// case shows as solved.
TEST_F(CloudsimLossRoutes, TheCasesListHoldsTheStatusAskedOnly) {
  const Json::Value marked = PostJson(kStandardService, "/pos/loss_prevent/correct_all", "ids=R-2002-1_2");
  ASSERT_EQ(marked["code"].asInt(), 0) << marked.toStyledString();
  struct Case {
    const char* status;
    std::set<std::string> trades;
  } const cases[] = {{"&status=1", {"D-2001-1", "D-2002-1", "R-2002-2"}},
                     {"", {"D-2001-1", "D-2002-1", "R-2002-2", "R-2002-1"}},
                     {"&status=2", {"R-2002-1"}},
                     {"&status=0", {"D-2001-1", "D-2002-1", "R-2002-2", "R-2002-1"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const Json::Value answer = PostJson(
        kStandardService, "/pos/loss_prevent/get_unusual_cashier_list",
        std::string("start_date=2000-01-01&end_date=2100-01-01&store_ids=2001,2002&page=1&page_size=50") + c.status);
    ASSERT_EQ(answer["code"].asInt(), 0) << answer.toStyledString();
    std::set<std::string> listed;
    for (const Json::Value& entry : answer["data"]["list"]) {
      listed.insert(entry["trade_id"].asString());
      EXPECT_EQ(entry["status"].asString(), entry["trade_id"].asString() == "R-2002-1" ? "2" : "1");
    }
    EXPECT_EQ(listed, c.trades);
  }
}

}  // namespace
}  // namespace cloudsim
