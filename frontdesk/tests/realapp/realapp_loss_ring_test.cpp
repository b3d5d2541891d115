// The loss-prevention ring in the real client under Xvfb against the
// simulator's demonstration world: a click on an arc opens the exception
// tab on that kind alone; the service is asked for that kind and the tiles
// are that kind's trades only.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "realapp_harness.h"

namespace {

constexpr int kRingWaitMs = 45000;
constexpr int kRingStandardService = 16;
const char* const kOpenCases = "/pos/loss_prevent/get_unusual_cashier_list";

class FrontdeskRealAppLossRing : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.StartMaximised(realapp::Session::Options{}, &error)) << error;
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnCashProtect"));
    ASSERT_TRUE(session_.Click("BtnCashProtect"));
    // The world's open cases: one refund (kind 1) and one cancelled trade
    // (kind 5), half of the ring each, kind 1 on the right.
    ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("lbCashaEPCnt5") == std::string("1"); },
                                   kRingWaitMs))
        << "the overview's kinds";
  }

  // Clicks the ring `dx` pixels right of its centre, on the band, once the
  // page's answers gave it back to the user.
  void ClickRing(int dx) {
    std::optional<realapp::Control> ring;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          ring = session_.probe().Find("ringMap");
          return ring && ring->visible && ring->enabled;
        },
        kRingWaitMs))
        << "the ring takes clicks";
    ASSERT_TRUE(session_.sim().ClearJournal());
    session_.screen().Click(ring->rect.left + 93 + dx, ring->rect.top + 93);
  }
  // The kinds the last open-cases request asked for.
  std::string AskedKinds() {
    std::string kinds;
    realapp::WaitUntil(
        [&] {
          const std::vector<Json::Value> found = session_.sim().JournalFor(kRingStandardService, kOpenCases);
          if (!found.empty()) kinds = realapp::RequestValue(found.back(), "type");
          return !found.empty();
        },
        kRingWaitMs);
    return kinds;
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppLossRing, AClickOnAnArcListsThatKindsTradesOnly) {
  struct Case {
    int dx;
    const char* kind;
    const char* trade;
  } const cases[] = {{-68, "5", "Cancelled after scanning"}, {68, "1", "Refund without customer"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(session_.Click("BtnCashpIntellectPage"));
    ASSERT_NO_FATAL_FAILURE(ClickRing(c.dx));
    EXPECT_EQ(AskedKinds(), c.kind);
    EXPECT_TRUE(realapp::WaitUntil([&] { return session_.ShownTexts("LbState") == std::set<std::string>{c.trade}; }, kRingWaitMs))
        << "the tiles of that kind";
    session_.SaveScreen(std::string("kind-") + c.kind);
  }
}

}  // namespace
