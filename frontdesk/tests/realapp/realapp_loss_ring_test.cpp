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
    // A click before the organisation tree is ready only selects the button.
    ASSERT_TRUE(session_.ClickUntilShown("BtnCashProtect", "BtnCashpHousePage"));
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

// The world's kinds are the codes 1 and 5, not 1..n: the kind filter, saved
// with both kinds ticked, shows both ticked when opened again (the all box
// too), and the exception tab asks for every kind.
TEST_F(FrontdeskRealAppLossRing, TheKindFilterSavedWithBothOfTheWorldsKindsShowsBothTickedAgain) {
  const char* const filter = "CDlgCashProtectTypes";
  ASSERT_TRUE(session_.Click("BtnCashpExceptPage"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> kinds = session_.probe().Find("BtnCasheStateType");
        return kinds && kinds->visible && kinds->enabled;
      },
      kRingWaitMs))
      << "the kinds button takes clicks";
  // The check pictures of the all box and the two kind boxes as the screen
  // shows them; empty while the filter is not on top there.
  const auto ticks = [&] {
    std::vector<realapp::Image> pictures;
    const std::optional<realapp::Control> window = session_.probe().Window(filter);
    if (!window) return pictures;
    for (const realapp::Control& box : session_.probe().Controls(filter)) {
      if (!box.visible || (box.name != "BtnCasheState" && box.name != "BtnCasheStateAll")) continue;
      if (session_.screen().TopWindowAt(box.rect.left + 8, box.rect.top + 15) != window->window) return std::vector<realapp::Image>{};
      pictures.push_back(session_.screen().Grab(realapp::Rect{box.rect.left, box.rect.top + 7, box.rect.left + 16,
                                                              box.rect.top + 23}));
    }
    return pictures;
  };
  // The same pictures twice in a row: the filter drawn.
  const auto settledTicks = [&] {
    std::vector<realapp::Image> last;
    realapp::WaitUntil(
        [&] {
          std::vector<realapp::Image> now = ticks();
          const bool same = now.size() == 3 && last.size() == 3 && now[0].DiffersFrom(last[0]) == 0 &&
                            now[1].DiffersFrom(last[1]) == 0 && now[2].DiffersFrom(last[2]) == 0;
          last = std::move(now);
          return same;
        },
        kRingWaitMs);
    return last;
  };
  const auto openFilter = [&] {
    return session_.Click("BtnCasheStateType") && session_.WaitForWindow(filter, kRingWaitMs);
  };
  ASSERT_TRUE(openFilter());
  const std::vector<realapp::Image> allTicked = settledTicks();
  ASSERT_EQ(allTicked.size(), 3u) << "the filter shows the all box and the world's two kinds";
  session_.SaveScreen("filter-opened");
  ASSERT_TRUE(session_.ClickIn(filter, "BtnOk"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return !session_.probe().Window(filter); }, kRingWaitMs));
  ASSERT_TRUE(session_.sim().ClearJournal());
  ASSERT_TRUE(session_.Click("btnCasheQuery"));
  EXPECT_EQ(AskedKinds(), "0") << "every kind is asked for";

  ASSERT_TRUE(openFilter());
  const std::vector<realapp::Image> reopened = settledTicks();
  session_.SaveScreen("filter-reopened");
  ASSERT_EQ(reopened.size(), allTicked.size());
  for (size_t box = 0; box < reopened.size(); ++box)
    EXPECT_EQ(reopened[box].DiffersFrom(allTicked[box]), 0u) << "box " << box << " is ticked as before";
  // The picture tells a tick: the all box takes every tick away.
  ASSERT_TRUE(session_.ClickIn(filter, "BtnCasheStateAll"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::vector<realapp::Image> now = ticks();
        return now.size() == 3 && now.back().DiffersFrom(allTicked.back()) > 10;
      },
      kRingWaitMs));
  ASSERT_TRUE(session_.ClickIn(filter, "BtnCancel"));
}

}  // namespace
