// The online check's related-event cards show each event's picture: the
// store events the demonstration world seeds name one in the service's
// storage, and every card of the first task's item draws it, in English on
// a 1366x768 screen and in Chinese on a 1280x800 one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "realapp_harness.h"

namespace {

constexpr int kRelatedWaitMs = 60000;
constexpr size_t kCards = 4;  // the item's events of the store
constexpr uint32_t kEmptyPlaceGround = 0xF3F5F8;
constexpr uint32_t kCardGround = 0xFFFFFF;

struct RelatedCase {
  const char* label;
  int width;
  int height;
  bool english;
  const char* button;  // the item's related-events button
};

class FrontdeskRealAppRelatedEventPictures : public ::testing::TestWithParam<RelatedCase> {
 protected:
  std::vector<realapp::Control> Pictures() {
    std::vector<realapp::Control> found;
    for (const realapp::Control& control : session_.probe().Controls("CDlgCheckRelateEvent"))
      if (control.visible && control.name == "EventPic" && !control.rect.Empty()) found.push_back(control);
    return found;
  }
  // The event's picture: neither the card's bare ground (an event without
  // a picture) nor its empty place (a light ground with a picture sign,
  // there until a picture is shown).
  bool Drawn(const realapp::Control& picture) {
    const realapp::Image place = session_.screen().Grab(picture.rect.Inset(2));
    return place.DistinctColours() >= 3 && place.Share(kCardGround, 4) < 0.2 && place.Share(kEmptyPlaceGround, 4) < 0.2;
  }
  realapp::Session session_;
};

TEST_P(FrontdeskRealAppRelatedEventPictures, EveryCardShowsItsEventsPicture) {
  const RelatedCase& c = GetParam();
  realapp::Session::Options options;
  options.width = c.width;
  options.height = c.height;
  options.english = c.english;
  std::string error;
  ASSERT_TRUE(session_.StartMaximised(options, &error)) << error;
  ASSERT_TRUE(session_.WaitForControl("VideoWnd0"));
  ASSERT_TRUE(session_.OpenTreePath({"All stores", "East region", "Harbour City", "Harbour City Store 1"}))
      << session_.Problem();
  ASSERT_TRUE(session_.DoubleClickText("Harbour City Store 1")) << "the store's row";
  ASSERT_TRUE(session_.DoubleClickText("Entrance[")) << "the store's first camera";
  // The check starts on a cell that plays live: clicked before the picture
  // comes, the client rightly answers that the cell shows no live video.
  const realapp::Rect cell = session_.probe().Find("VideoWnd0").value_or(realapp::Control{}).rect.Inset(4);
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.screen().Moves(cell, 1500); }, kRelatedWaitMs))
      << "the camera playing in the first cell (" << session_.SaveScreen("no-live-picture") << ")";
  ASSERT_TRUE(session_.Click("BtnVideoStartCheck"));
  ASSERT_TRUE(session_.WaitForWindow("CDlgOnlineCheck", kRelatedWaitMs)) << session_.SaveScreen("no-online-check");
  ASSERT_TRUE(session_.ClickText(c.button, kRelatedWaitMs)) << session_.SaveScreen("no-related-button");
  std::vector<realapp::Control> pictures;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (pictures = Pictures()).size() == kCards; }, kRelatedWaitMs))
      << "the item's four cards (" << session_.SaveScreen("no-related-cards") << ")";
  const auto allDrawn = [&] {
    for (const realapp::Control& picture : pictures)
      if (!Drawn(picture)) return false;
    return true;
  };
  EXPECT_TRUE(realapp::WaitUntil(allDrawn, kRelatedWaitMs))
      << "each card's picture (" << session_.SaveScreen("no-event-picture") << ")";
  session_.SaveScreen(std::string("related-events-") + c.label);
}

INSTANTIATE_TEST_SUITE_P(Screens, FrontdeskRealAppRelatedEventPictures,
                         ::testing::Values(RelatedCase{"english_1366", 1366, 768, true, "Related events (4)"},
                                           RelatedCase{"chinese_1280", 1280, 800, false, "关联事件（4）"}),
                         [](const ::testing::TestParamInfo<RelatedCase>& info) { return std::string(info.param.label); });

}  // namespace
