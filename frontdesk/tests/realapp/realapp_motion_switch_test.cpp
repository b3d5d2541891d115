// The playback page's full-frame-rate switch against the camera's motion
// recordings, in the real client over the demonstration world: yesterday
// from the camera's own card, a time outside its motion stretches plays
// the card's record and shows the switch; a time inside one (07:40 for six
// minutes) plays the motion list, where the switch goes away and a speed
// change is refused with the motion notice.
#include <gtest/gtest.h>

#include <string>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kMotionWaitMs = 30000;
constexpr uint32_t kNoticeGround = 0xFFFFFF;
constexpr char kMotionNotice[] = "A device plays back in motion-detection mode: playback speed cannot change";

class FrontdeskRealAppMotionSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    realapp::Session::Options options;
    options.width = 1366;
    options.height = 768;
    std::string error;
    ASSERT_TRUE(session_.StartMaximised(options, &error)) << error;
    std::string problem;
    ASSERT_TRUE(realapp::PlayDemoEntranceInFirstReplayCell(session_, &problem)) << problem;
  }

  bool Shown(const std::string& name) { return session_.probe().Find(name).value_or(realapp::Control{}).visible; }

  // Yesterday's button (on the first of a month the month arrow, which
  // keeps the day), until that day plays.
  void PlayYesterday() {
    const std::string control = realapp::YesterdayControl();
    const std::string before = session_.probe().Text("BtnReplayTime").value_or("");
    ASSERT_TRUE(session_.Click(control)) << control;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] { return Shown("BtnRePause") && session_.probe().Text("BtnReplayTime").value_or("") != before; },
        kMotionWaitMs))
        << "yesterday plays (" << session_.SaveScreen("no-yesterday") << ")";
  }

  // The record source button's menu, its item `text` picked.
  void PickSource(const std::string& text) {
    ASSERT_TRUE(session_.ClickUntilShown("BtnReVideoSource", "Local_Source"));
    ASSERT_TRUE(session_.Click("Local_Source")) << text;
    ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("BtnReVideoSource") == text; }, 10000))
        << "the source button shows " << session_.probe().Text("BtnReVideoSource").value_or("?");
  }

  // The play time typed into the time pop-up of the play-time button
  // ("hhmmss"), saved with Return, until the cell plays from there.
  void PlayAt(const std::string& digits, const std::string& shown) {
    ASSERT_TRUE(session_.Click("BtnReplayTime"));
    ASSERT_TRUE(session_.WaitForControl("EditHour", 10000)) << "the time pop-up";
    ASSERT_TRUE(session_.Click("EditHour"));
    for (char digit : digits) {
      ASSERT_TRUE(session_.screen().Type(std::string(1, digit)));
    }
    ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("EditSecond").value_or("") == digits.substr(4); },
                                   5000))
        << "the seconds typed";
    ASSERT_TRUE(session_.screen().Key("Return"));
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          const std::string time = session_.probe().Text("BtnReplayTime").value_or("");
          return Shown("BtnRePause") && time.rfind(shown, 0) == 0;
        },
        kMotionWaitMs))
        << "the cell plays from " << shown << ", the play time shows "
        << session_.probe().Text("BtnReplayTime").value_or("?") << " (" << session_.SaveScreen("not-played") << ")";
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppMotionSwitch, TheSwitchShowsOutsideMotionAndGoesAtAMotionStretch) {
  ASSERT_NO_FATAL_FAILURE(PlayYesterday());
  ASSERT_NO_FATAL_FAILURE(PickSource("Local"));

  ASSERT_NO_FATAL_FAILURE(PlayAt("090000", "09:0"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return Shown("BtnFullFrameRate"); }, kMotionWaitMs))
      << "outside motion the card's record plays with the switch (" << session_.SaveScreen("no-switch") << ")";
  session_.SaveScreen("card-record");

  ASSERT_NO_FATAL_FAILURE(PlayAt("074200", "07:4"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return !Shown("BtnFullFrameRate"); }, kMotionWaitMs))
      << "at a motion stretch the switch goes (" << session_.SaveScreen("switch-stays") << ")";
  ASSERT_TRUE(session_.ClickUntilShown("BtnReSpeed", "respeed_2_1"));
  ASSERT_TRUE(session_.Click("respeed_2_1"));
  // The notice's box is drawn on the screen: its text's place shows the
  // box's white ground, over the picture's colours.
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const auto notice = session_.probe().FindText(kMotionNotice);
        return notice && notice->visible && session_.screen().Grab(notice->rect).Share(kNoticeGround, 8) > 0.5;
      },
      10000))
      << "a speed change is refused with the motion notice (" << session_.SaveScreen("no-motion-notice") << ")";
  session_.SaveScreen("motion-record");
}

}  // namespace
