// The real client under Xvfb against the simulator's demonstration world:
// the playback page's day row and tool row on a screen 1280 by 800 pixels
// (the client opens 1024 pixels wide, with both side panels) and on a full
// HD one. Every control of the rows lies whole inside the row, none of
// their texts is drawn cut, the day row shows a run of days around the
// chosen one when the month's do not fit, and a click on the run's last
// day brings the days after it in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "realapp_card_records.h"
#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kReplayRowsShowMs = 20000;
constexpr int64_t kEntranceCamera = 50001;  // the first store's "Entrance"
// The seconds of the card's record the switch's test plays.
constexpr int kSwitchPlaySeconds = 60;

struct RowsScreen {
  int width;
  int height;
  bool wholeMonth;  // all the month's days fit
  bool panelOpen;   // the side tool panel stays open
};

// The screens: the 1280 one gives the rows too little room for the panel
// and a whole month; the full HD one has room for both.
const RowsScreen kRowsScreens[] = {{1280, 800, false, false}, {1920, 1080, true, true}};

int ReplayRowsDayOf(const std::string& date) { return date.size() == 10 ? std::atoi(date.c_str() + 8) : 0; }

class FrontdeskRealAppReplayRows : public ::testing::TestWithParam<RowsScreen> {
 protected:
  void SetUp() override {
    realapp::Session::Options options;
    options.english = true;
    options.textCuts = true;
    options.width = GetParam().width;
    options.height = GetParam().height;
    std::string error;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd"));
    ASSERT_TRUE(session_.WaitForControl("VideoLayout"));
  }

  // Before the simulator starts (SetUp), so no earlier than it reads its
  // world.
  const std::time_t simStarted_ = std::time(nullptr);
  realapp::Session session_;

  std::vector<realapp::Control> Shown() {
    std::vector<realapp::Control> shown;
    for (const realapp::Control& control : session_.probe().Controls("CMainWnd")) {
      if (control.visible && !control.rect.Empty()) shown.push_back(control);
    }
    return shown;
  }

  // The days whose buttons show, in order.
  std::vector<int> ShownDays() {
    std::vector<int> days;
    for (const realapp::Control& control : Shown()) {
      int day = 0;
      if (std::sscanf(control.name.c_str(), "BtnReDay%d", &day) == 1) days.push_back(day);
    }
    std::sort(days.begin(), days.end());
    return days;
  }

  std::string DateShown() {
    for (const realapp::Control& control : Shown()) {
      if (control.name == "BtnDate") return control.text;
    }
    return std::string();
  }
};

// A run of days: consecutive, holding `day`.
void ExpectDayRunAround(const std::vector<int>& days, int day) {
  ASSERT_FALSE(days.empty());
  for (size_t index = 1; index < days.size(); ++index) EXPECT_EQ(days[index], days[index - 1] + 1) << "a gap in the days";
  EXPECT_TRUE(std::find(days.begin(), days.end(), day) != days.end()) << "day " << day << " is not shown";
}

TEST_P(FrontdeskRealAppReplayRows, TheRowsShowWholeControlsAndTheDaysAroundTheChosenOne) {
  ASSERT_TRUE(session_.Click("BtnRecordReplay"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Find("BtnReDay1").has_value() && DateShown().size() == 10; },
                                 kReplayRowsShowMs));
  const bool panelOpen = GetParam().panelOpen;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session_.probe().Find("HLayoutReplayAppPage").value_or(realapp::Control{}).visible == panelOpen; },
      kReplayRowsShowMs))
      << "the side panel should be " << (panelOpen ? "open" : "collapsed");
  session_.SaveScreen("rows");

  // Whole controls inside their rows.
  const std::optional<realapp::Control> dayRow = session_.probe().Find("ReplayCalendarRow");
  const std::optional<realapp::Control> toolRow = session_.probe().Find("ReplayToolRow");
  ASSERT_TRUE(dayRow && toolRow);
  for (const realapp::Control& control : Shown()) {
    const bool inDayRow = control.name.rfind("BtnReDay", 0) == 0 || control.name == "BtnDate" ||
                          control.name == "BtnRescaleTip" || control.name == "BtnReMonthRight";
    const bool inToolRow = control.name == "BtnVideoDownLoad" || control.name == "BtnReplayFull" ||
                           control.name == "BtnReVideoSource" || control.name == "BtnReplayTime";
    if (!inDayRow && !inToolRow) continue;
    const realapp::Rect row = inDayRow ? dayRow->rect : toolRow->rect;
    EXPECT_LE(control.rect.right, row.right) << control.name << " runs out of its row " << control.rect.Text();
    EXPECT_GE(control.rect.left, row.left) << control.name;
  }
  for (const realapp::TextCut& cut : session_.probe().TextCuts()) ADD_FAILURE() << cut.Describe();

  // The days around today's.
  const int today = ReplayRowsDayOf(DateShown());
  const std::vector<int> days = ShownDays();
  ExpectDayRunAround(days, today);
  if (GetParam().wholeMonth) {
    EXPECT_EQ(days.front(), 1);
    EXPECT_GE(days.back(), 28);
    return;
  }
  EXPECT_LT(days.size(), 28u) << "a 1024-pixel window has no room for the whole month";

  // The last day shown, chosen, brings the days after it in.
  const int last = days.back();
  const std::optional<realapp::Control> lastButton = session_.probe().Find("BtnReDay" + std::to_string(last));
  ASSERT_TRUE(lastButton);
  session_.screen().Click(lastButton->rect.CentreX(), lastButton->rect.CentreY());
  ASSERT_TRUE(realapp::WaitUntil([&] { return ReplayRowsDayOf(DateShown()) == last; }, kReplayRowsShowMs)) << DateShown();
  session_.SaveScreen("rows-after-last-day");
  const std::vector<int> after = ShownDays();
  ExpectDayRunAround(after, last);
  if (last < 28) {
    EXPECT_GT(after.back(), last) << "no day after the chosen one came in";
  }
  EXPECT_EQ(after.size(), days.size()) << "the run keeps its length";
}

// A card playback of a camera that can play every frame (the world's
// Entrance) shows the full-frame-rate switch in the tool row: its name is
// drawn whole and it lies inside the row; a click turns it on.
TEST_P(FrontdeskRealAppReplayRows, TheFullFrameRateSwitchOfACardPlaybackShowsWholeAndTurnsOn) {
  std::string problem;
  ASSERT_TRUE(realapp::PlayDemoEntranceInFirstReplayCell(session_, &problem)) << problem;
  ASSERT_TRUE(session_.ClickUntilShown("BtnReVideoSource", "Local_Source"));
  ASSERT_TRUE(session_.Click("Local_Source"));
  // The timeline's middle is now: left of it lie the last hours, which the
  // camera's card holds. A normal record of them about an hour and a half
  // ago is double-clicked where the pointer's time tip shows it: one played
  // from inside a motion-detection stretch plays the motion list, which
  // has no such switch.
  const std::optional<std::time_t> normal = realapp::NormalCardRecordTime(
      kEntranceCamera, std::time(nullptr) - 5400, kSwitchPlaySeconds, simStarted_, &problem);
  ASSERT_TRUE(normal) << problem;
  ASSERT_TRUE(realapp::DoubleClickTimelineAt(session_, "scale1", realapp::LocalDaySeconds(*normal), &problem))
      << problem << "; " << session_.SaveScreen("timeline-tip");
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session_.probe().Find("htFullFrameRate").value_or(realapp::Control{}).visible; }, 30000))
      << "the switch of the card's playback; " << session_.SaveScreen("no-switch");
  session_.SaveScreen("full-frame-rate");
  const std::optional<realapp::Control> toolRow = session_.probe().Find("ReplayToolRow");
  const std::optional<realapp::Control> box = session_.probe().Find("htFullFrameRate");
  ASSERT_TRUE(toolRow && box);
  EXPECT_LE(box->rect.right, toolRow->rect.right) << "the switch runs out of its row " << box->rect.Text();
  for (const realapp::TextCut& cut : session_.probe().TextCutsIn("CMainWnd", {"htFullFrameRate"})) {
    ADD_FAILURE() << cut.Describe();
  }
  ASSERT_TRUE(session_.Click("BtnFullFrameRate"));
  EXPECT_TRUE(realapp::WaitUntil(
      [&] { return session_.probe().Find("BtnFullFrameRate").value_or(realapp::Control{}).selected; }, 5000))
      << "the switch is on";
}

INSTANTIATE_TEST_SUITE_P(Screens, FrontdeskRealAppReplayRows, ::testing::ValuesIn(kRowsScreens),
                         [](const ::testing::TestParamInfo<RowsScreen>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
