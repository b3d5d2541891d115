// End to end in the real main window: the loss-prevention application of
// the app centre against the demonstration world. Its analysis tab asks
// the service for the overview, the store ranking, the pending entries and
// the store analysis; answers that succeed fill the tab and raise no box,
// also when a range holds no trades at all (an empty ranking).
#include <gtest/gtest.h>
#include <vexor/directui/list.h>

#include "shell/tests/main_window_pages_fixture.h"

namespace {

const char* const kOverviewPath = "/pos/loss_prevent/analyse/overview";
const char* const kStoreRankPath = "/pos/loss_prevent/analyse/store_rank";
const char* const kStoreAnalysisPath = "/pos/loss_prevent/analyse/store";

class FrontdeskMainWindowCashProtectE2eTest : public MainWindowPagesTest {};

TEST_F(FrontdeskMainWindowCashProtectE2eTest, SucceedingAnalysisAnswersFillTheTabWithoutAFailureBox) {
  ASSERT_NO_FATAL_FAILURE(SignIntoDemo());
  ASSERT_NO_FATAL_FAILURE(OpenApp(L"BtnCashProtect"));
  ASSERT_TRUE(WaitForAsked(cloudsim::kStandardService, kOverviewPath));
  ASSERT_TRUE(WaitForAsked(cloudsim::kStandardService, kStoreRankPath));
  ASSERT_TRUE(WaitForAsked(cloudsim::kStandardService, kStoreAnalysisPath)) << "the overview's answer asks for it";
  for (const auto& entry : sim_->JournalFor(cloudsim::kStandardService, kOverviewPath))
    EXPECT_EQ(entry.answerStatus, 200);
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Enabled(L"btnCashaDLAllNum") && ui().Enabled(L"listCashaSES"); },
                                kPagesWaitMs))
      << "the overview and the store ranking unlock their parts: numbers " << ui().Enabled(L"btnCashaDLAllNum")
      << ", stores " << ui().Enabled(L"listCashaSES") << ", box " << NotifyBoxShown();
  // The world's four trades of the last days, two of them with a case.
  EXPECT_EQ(ui().Text(L"btnCashaDLAllNum"), L"4");
  EXPECT_EQ(ui().Text(L"btnCashaDLExceptNum"), L"2");
  auto* ranking = dynamic_cast<DirectUICore::CListUI*>(ui().Find(L"listCashaSES"));
  ASSERT_NE(ranking, nullptr);
  EXPECT_EQ(ranking->GetCount(), 1) << "the store of those trades ranked";
  EXPECT_TRUE(ui().Enabled(L"btnCashaQuery"));
  EXPECT_FALSE(NotifyBoxShown()) << "no \"fail to analyse cash\" for answers with code 0";
}

TEST_F(FrontdeskMainWindowCashProtectE2eTest, ARangeWithoutTradesShowsAnEmptyRankingWithoutAFailureBox) {
  cloudsim::Options options = cloudsim::testing::WorldOptions("demo");
  ASSERT_NO_FATAL_FAILURE(SignInto(options));
  sim_->EditWorld([](cloudsim::World& world) { world.cash.trades.clear(); });
  ASSERT_NO_FATAL_FAILURE(OpenApp(L"BtnCashProtect"));
  ASSERT_TRUE(WaitForAsked(cloudsim::kStandardService, kStoreRankPath));
  // The overview's answer, which may come after the ranking's, unlocks the
  // numbers.
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Enabled(L"btnCashaDLAllNum") && ui().Enabled(L"listCashaSES"); },
                                kPagesWaitMs));
  EXPECT_EQ(ui().Text(L"btnCashaDLAllNum"), L"0");
  EXPECT_FALSE(NotifyBoxShown()) << "no trades is no failure";
}

}  // namespace
