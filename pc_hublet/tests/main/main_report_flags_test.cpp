// The store-report flags end to end: the check in the simulator's journal,
// the flags it leaves for one login, and a check whose answer is unreadable.
#include <cloudsim/services.h>

#include <vector>

#include "hublet/hublet.h"
#include "hublet/wm_hub_ids.h"
#include "main_test_support.h"

namespace {

using maintest::Seen;

class MainStoreReports : public maintest::MainHub {};

TEST_F(MainStoreReports, TheFlagsBelongToOneLogin) {
  ASSERT_TRUE(SignIn());
  const std::vector<int32_t> stores{301, 302};
  ASSERT_EQ(Main().StoresHaveReport(&stores), 0);
  const Seen end = WaitFor(WM_HUB_STORES_HAVE_REPORT_RSP);
  EXPECT_EQ(end.wParam, 0u) << "a check that succeeded";
  EXPECT_EQ(Main().GetStoreReportFlag(301), 1) << "North One has reports";
  EXPECT_EQ(Main().GetStoreReportFlag(302), 0);
  EXPECT_EQ(Main().SetStoreReportFlag(302, 1), 1);
  EXPECT_EQ(Main().GetStoreReportFlag(302), 1);

  Logout();
  ASSERT_TRUE(SignInAs("bob@testmart.example", "small-pass-2"));
  EXPECT_EQ(Main().GetStoreReportFlag(301), 0) << "nothing of the first account";
  EXPECT_EQ(Main().GetStoreReportFlag(302), 0);

  const std::vector<int32_t> own{302};
  ASSERT_EQ(Main().StoresHaveReport(&own), 0);
  WaitFor(WM_HUB_STORES_HAVE_REPORT_RSP, 2);
  EXPECT_EQ(Main().GetStoreReportFlag(301), 0) << "the second check flags only what it asked";

  // A check whose answer is unreadable tells nothing and keeps the flags;
  // the next check is the only one told.
  EXPECT_EQ(Main().SetStoreReportFlag(302, 1), 1);
  // The check is a POST: a fault on another method would leave its answer readable.
  sim_->InjectFault({cloudsim::kStandardService, "POST", "/business/assistant/recordation/page"},
                    cloudsim::Fault::NonJson());
  ASSERT_EQ(Main().StoresHaveReport(&own), 0);
  ASSERT_TRUE(WaitForRequests(cloudsim::kStandardService, "/business/assistant/recordation/page", 3));
  const auto thirdAnswer = [&] {
    return sim_->JournalFor(cloudsim::kStandardService, "/business/assistant/recordation/page")[2].answeredBy;
  };
  ASSERT_TRUE(hubtest::PumpUntil([&] { return !thirdAnswer().empty(); }, 10000));
  EXPECT_EQ(thirdAnswer(), "fault:non-json") << "the third check was answered unreadably";
  sim_->ClearScripts();
  ASSERT_EQ(Main().StoresHaveReport(&own), 0);
  const Seen next = WaitFor(WM_HUB_STORES_HAVE_REPORT_RSP, 3);
  EXPECT_EQ(next.wParam, 0u);
  EXPECT_EQ(CountOf(WM_HUB_STORES_HAVE_REPORT_RSP), 3u) << "the unreadable check was told";
}

}  // namespace
