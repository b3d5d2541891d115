// The week period editor in a headless window: periods dragged, merged,
// selected and deleted through the window's mouse messages, the plan's
// bytes both ways, the buttons and time label it drives, painted pixels.
#include <vexor/directui/app_window.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devconfig/device_config_controls.h"
#include "devconfig/week_period_ui.h"
#include "devconfig/tests/devconfig_window_probe.h"
#include "testkit/fake_fixture.h"

namespace {

constexpr int kWeekLeft = 10;  // the control's left edge in the window
// The bar starts 50 pixels into the control, so hour 0 lies at window x 60.
constexpr int kWeekBar = kWeekLeft + 50;

// Hosts the editor with its two buttons and a floating label box, so that tests can drive it by
// window messages. The label sits inside a container, which takes ShowTimeLabel through the branch
// that writes to the first child.
class WeekPeriodHost : public DirectUICore::CAppWindow {
 public:
  WeekPeriodHost()
      : CAppWindow(L"<Window size=\"600,400\"><Font id=\"0\" name=\"Arial\" size=\"12\" default=\"true\"/>"
                   L"<VerticalLayout bkcolor=\"#FFFFFFFF\" inset=\"10,0,0,0\">"
                   L"<WeekPeriod name=\"WpSdcard\" width=\"540\" height=\"330\"/>"
                   L"<HorizontalLayout height=\"30\"><Button name=\"BtnSdTimeDel\" width=\"60\"/>"
                   L"<Button name=\"BtnSdTimeClear\" width=\"60\"/></HorizontalLayout>"
                   L"<HorizontalLayout name=\"htSdcardShow\" float=\"true\" pos=\"0,0,80,20\" visible=\"false\">"
                   L"<Label name=\"lbSdcardTime\"/></HorizontalLayout></VerticalLayout></Window>",
                   255, false) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override { return CreateDeviceConfigControl(className); }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"WeekPeriodHost"; }
};

// The window x of a bar position and the y of a day's bar.
int BarX(int position) { return kWeekBar + position; }
// A day's bar runs from 20 to 35 within a 45 pixel row, so 27 is about its middle: day 2 gives
// 117, between 110 and 125.
int RowY(int day) { return 27 + 45 * day; }
// Whole pixels at 20 an hour, cut down: 1:10 gives 20 + 200 / 60 = 23, which reads back as 1:09.
int AtHour(int hour, int minute = 0) { return hour * 20 + minute * 20 / 60; }

using WeekSpans = std::vector<std::pair<int, int>>;

// Each test starts with a new window and an empty week. Snap has to run before At, which reads the
// surface that Snap stored.
class FrontdeskWeekPeriodTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    ASSERT_TRUE(host_.Create(nullptr, L"week periods", WS_POPUP, 0));
    host_.ShowWindow(true);
    vexwin32::headless::PumpUntilIdle();
    week_ = dynamic_cast<CWeekPeriodUI*>(host_.FindControl(L"WpSdcard"));
    ASSERT_NE(week_, nullptr);
    // The controls are handed over before SetPlan, whose UpdateButtons call then disables both
    // buttons for the empty week.
    week_->SetControls(host_.FindControl(L"htSdcardShow"), host_.FindControl(L"BtnSdTimeDel"),
                       host_.FindControl(L"BtnSdTimeClear"));
    week_->SetPlan(nullptr);
  }
  void TearDown() override {
    DestroyWindow(host_.GetHWND());
    FrontdeskUiTest::TearDown();
  }
  void Send(UINT msg, int x, int y, WPARAM keys = 0) { SendDevconfigMouse(host_.GetHWND(), msg, x, y, keys); }
  // The range may run either way. The release is on the drag's own row, so Release takes `to` as
  // the final position.
  void Drag(int day, int from, int to) {
    Send(WM_MOUSEMOVE, BarX(from), RowY(day));
    Send(WM_LBUTTONDOWN, BarX(from), RowY(day), MK_LBUTTON);
    Send(WM_MOUSEMOVE, BarX((from + to) / 2), RowY(day), MK_LBUTTON);
    Send(WM_MOUSEMOVE, BarX(to), RowY(day), MK_LBUTTON);
    Send(WM_LBUTTONUP, BarX(to), RowY(day));
  }
  // Down and up at one point: on a period this toggles its selection, on free bar it leaves a
  // zero-length range that Release discards.
  void Press(int day, int at) {
    Send(WM_LBUTTONDOWN, BarX(at), RowY(day), MK_LBUTTON);
    Send(WM_LBUTTONUP, BarX(at), RowY(day));
  }
  // PeriodCount stops at the first unused slot, so a hole in a day's slots would show up here as
  // missing periods.
  WeekSpans Spans(int day) const {
    WeekSpans spans;
    for (int i = 0; i < week_->PeriodCount(day); ++i) spans.emplace_back(week_->periodStart(day, i), week_->periodEnd(day, i));
    return spans;
  }
  void Snap() {
    shot_ = SnapDevconfigWindow(ui(), host_.GetHWND(), "week_periods.png");
    ASSERT_TRUE(shot_.has_value());
  }
  // Alpha is forced to opaque, so the comparisons are about colour alone.
  uint32_t At(int x, int y) const { return shot_->GetPixel(x, y) | 0xFF000000u; }

  WeekPeriodHost host_;
  CWeekPeriodUI* week_ = nullptr;
  std::optional<vexgfx::Surface> shot_;
};

TEST_F(FrontdeskWeekPeriodTest, OverlappingAndTouchingDragsMergeAndAPressInPlaceAddsNothing) {
  EXPECT_STREQ(week_->GetClass(), L"WeekPeriodUI");
  EXPECT_EQ(week_->GetInterface(L"WeekPeriod"), week_);
  Press(0, AtHour(10));
  EXPECT_TRUE(Spans(0).empty());
  EXPECT_FALSE(week_->modified());
  Drag(0, AtHour(2), AtHour(4));
  EXPECT_EQ(Spans(0), (WeekSpans{{40, 80}}));
  EXPECT_TRUE(week_->modified());
  // The drag covers 60 to 120 and the period 40 to 80: their lengths, 60 + 40 = 100, exceed the
  // joint span of 80, so they merge.
  Drag(0, AtHour(6), AtHour(3));  // ends inside the period
  EXPECT_EQ(Spans(0), (WeekSpans{{40, 120}}));
  // 120 to 160 against 40 to 120: the lengths 40 + 80 equal the joint span of 120, so a shared end
  // is enough.
  Drag(0, AtHour(8), AtHour(6));  // touching ends merge
  EXPECT_EQ(Spans(0), (WeekSpans{{40, 160}}));
  // Three periods spanned by one drag become one; the later ones move down.
  week_->SetPlan(nullptr);
  Drag(2, AtHour(1), AtHour(2));
  Drag(2, AtHour(3), AtHour(4));
  Drag(2, AtHour(5), AtHour(6));
  Drag(2, AtHour(9), AtHour(10));
  Drag(2, AtHour(12), AtHour(13));
  EXPECT_EQ(Spans(2).size(), 5u);
  // The range 10 to 140 swallows slots 0 to 2, which become slot 0. The periods at 180 and 240
  // move from slots 3 and 4 to 1 and 2.
  Drag(2, AtHour(0, 30), AtHour(7));
  EXPECT_EQ(Spans(2), (WeekSpans{{10, 140}, {180, 200}, {240, 260}}));
  EXPECT_TRUE(Spans(0).empty());
}

TEST_F(FrontdeskWeekPeriodTest, AFullDayTakesNoNinthPeriodAndSelectionDrivesTheButtons) {
  // The odd hours stay free, so the eight periods do not touch and none of them merge.
  for (int h = 0; h < 8; ++h) Drag(4, AtHour(2 * h), AtHour(2 * h + 1));
  ASSERT_EQ(week_->PeriodCount(4), 8);
  // FindPeriod answers 8 for free bar on a full day, so Press neither starts a drag nor selects
  // anything.
  Drag(4, AtHour(23), AtHour(23, 30));  // the press finds the day full
  EXPECT_EQ(week_->PeriodCount(4), 8);
  EXPECT_EQ(week_->periodEnd(4, 7), AtHour(15));
  EXPECT_FALSE(ui().Enabled(L"BtnSdTimeDel"));
  EXPECT_TRUE(ui().Enabled(L"BtnSdTimeClear"));

  // 4:30 is position 90, inside slot 2 (80 to 100).
  Press(4, AtHour(4, 30));
  EXPECT_EQ(week_->selectedPeriod(4), 2);
  Snap();
  EXPECT_EQ(At(BarX(AtHour(4, 30)), RowY(4)), 0xFFFF3A3Au) << "the selected period is red";
  EXPECT_EQ(At(BarX(AtHour(6, 30)), RowY(4)), 0xFFFF860Du);
  EXPECT_EQ(At(BarX(AtHour(5, 30)), RowY(4)), 0xFFCCCCCCu) << "the bar between periods";
  EXPECT_TRUE(ui().Enabled(L"BtnSdTimeDel"));
  Press(4, AtHour(4, 30));
  EXPECT_EQ(week_->selectedPeriod(4), -1);
  EXPECT_FALSE(ui().Enabled(L"BtnSdTimeDel"));

  // Each day has its own selection, so one DeleteSelected call removes a period from Tuesday and
  // one from Friday. Friday's slots then close up, and the period from 2:00 becomes its first.
  Drag(1, AtHour(9), AtHour(11));
  Press(4, AtHour(0, 30));
  Press(1, AtHour(10));
  week_->DeleteSelected();
  EXPECT_TRUE(Spans(1).empty());
  ASSERT_EQ(week_->PeriodCount(4), 7);
  EXPECT_EQ(week_->periodStart(4, 0), AtHour(2));
  EXPECT_EQ(week_->selectedPeriod(4), -1);
  EXPECT_FALSE(ui().Enabled(L"BtnSdTimeDel"));

  // A press on a day now with a free place starts a drag again.
  Drag(4, AtHour(23), AtHour(23, 30));
  EXPECT_EQ(week_->PeriodCount(4), 8);
  week_->ClearAll();
  EXPECT_EQ(week_->PeriodCount(4), 0);
  EXPECT_FALSE(ui().Enabled(L"BtnSdTimeClear"));
  EXPECT_TRUE(week_->modified());
}

TEST_F(FrontdeskWeekPeriodTest, ThePlanBytesLoadAtBarResolutionAndUntouchedWeeksAreNotModified) {
  WeekPlan plan{};
  // At 20 pixels an hour 8:10 maps to 160 + 20 * 600 / 3600 = 163. The 30 seconds after 13:00 are
  // too short for a pixel, so that start is 260.
  const SdkPlanPeriod monday[] = {{{8, 10, 0}, {12, 0, 0}}, {{13, 0, 30}, {24, 0, 0}}};
  plan.days[0][0] = monday[0];
  plan.days[0][1] = monday[1];
  plan.days[3][0] = SdkPlanPeriod{{1, 0, 0}, {1, 0, 0}};  // ends Thursday's list at once
  plan.days[3][1] = SdkPlanPeriod{{2, 0, 0}, {3, 0, 0}};
  plan.days[6][7] = SdkPlanPeriod{{2, 0, 0}, {3, 0, 0}};  // after an empty period: ignored
  week_->SetPlan(&plan);
  EXPECT_EQ(Spans(0), (WeekSpans{{163, 240}, {260, 480}}));
  EXPECT_EQ(week_->PeriodCount(3), 0);
  EXPECT_EQ(week_->PeriodCount(6), 0);

  WeekPlan back{};
  // Filled with junk first, so the comparison also proves that GetPlan clears the slots it has no
  // period for.
  std::memset(&back, 0xEE, sizeof(back));
  EXPECT_FALSE(week_->GetPlan(&back));  // nothing touched: the loaded times as they were
  WeekPlan expected{};
  expected.days[0][0] = monday[0];
  expected.days[0][1] = monday[1];
  EXPECT_EQ(std::memcmp(&back, &expected, sizeof(WeekPlan)), 0);
  // A period takes six bytes, hour, minute and second of the start and then of the end, so eight
  // periods fill the 48 bytes of a day.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&back);
  EXPECT_EQ(bytes[1], 10);
  EXPECT_EQ(bytes[8], 30) << "Monday's second start second";
  EXPECT_EQ(bytes[9], 24) << "Monday's second end hour";
  EXPECT_EQ(bytes[48], 0) << "Tuesday starts at byte 48";
  EXPECT_FALSE(week_->GetPlan(nullptr));

  // A new period before the loaded ones moves them up a place; they keep
  // their times, the new one is written at the bar's resolution.
  Drag(0, AtHour(1, 10), AtHour(5));
  // 20:10 lands on position 403, and 3 * 60 / 20 gives back minute 9.
  Drag(5, AtHour(20, 10), AtHour(22));
  EXPECT_TRUE(week_->GetPlan(&back));
  EXPECT_EQ(back.days[0][0].start[0], 1);
  EXPECT_EQ(back.days[0][0].start[1], 9);
  EXPECT_EQ(std::memcmp(&back.days[0][1], &monday[0], sizeof(SdkPlanPeriod)), 0);
  EXPECT_EQ(std::memcmp(&back.days[0][2], &monday[1], sizeof(SdkPlanPeriod)), 0);
  EXPECT_EQ(back.days[5][0].start[0], 20);
  EXPECT_EQ(back.days[5][0].start[1], 9);
  EXPECT_EQ(back.days[5][0].end[0], 22);
  // Joined to a new range, a loaded period is reshaped: bar resolution.
  Drag(0, AtHour(7), AtHour(8, 20));
  // The drag covers 140 to 166 and meets the loaded period at 163 to 240. The joined 140 to 240 no
  // longer keeps a loaded time and is written from the bar.
  week_->GetPlan(&back);
  const SdkPlanPeriod joined{{7, 0, 0}, {12, 0, 0}};
  EXPECT_EQ(std::memcmp(&back.days[0][1], &joined, sizeof(SdkPlanPeriod)), 0);
  for (int day = 0; day < 7; ++day) {
    for (int i = 0; i < 8; ++i) {
      // One pixel is 3 minutes here, so minutes read from the bar are multiples of 3. The period
      // still kept as loaded passes because its minutes are 0.
      EXPECT_EQ(back.days[day][i].start[1] % 3, 0);
      EXPECT_EQ(back.days[day][i].end[1] % 3, 0);
    }
  }
  // Deleting a period before a loaded one keeps the loaded time with it.
  Press(0, AtHour(2));
  // MoveSlot carries the loaded time along with the positions, so 13:00:30 survives the move from
  // slot 2 to slot 1.
  week_->DeleteSelected();
  week_->GetPlan(&back);
  EXPECT_EQ(std::memcmp(&back.days[0][1], &monday[1], sizeof(SdkPlanPeriod)), 0);
  week_->SetPlan(nullptr);
  EXPECT_FALSE(week_->modified());
  EXPECT_EQ(week_->PeriodCount(0), 0);
}

TEST_F(FrontdeskWeekPeriodTest, TheTimeLabelFollowsTheMouseOverAPeriodAndHidesOffTheRows) {
  Drag(2, AtHour(6), AtHour(9));
  Send(WM_MOUSEMOVE, BarX(AtHour(7)), RowY(2));
  EXPECT_TRUE(ui().Visible(L"htSdcardShow"));
  EXPECT_EQ(ui().Text(L"lbSdcardTime"), L"06:00-09:00");
  const RECT pos = host_.FindControl(L"htSdcardShow")->GetPos();
  // The label is 80 wide and its middle belongs under the middle of the period: 60 + 150 - 40 =
  // 170.
  EXPECT_EQ(pos.left, kWeekLeft + 10 + (AtHour(6) + AtHour(9)) / 2);
  EXPECT_EQ(pos.top, 38 + 45 * 2);
  EXPECT_EQ(pos.right - pos.left, 80);
  // y 147 is below Wednesday's bar, which ends at 125, and above Thursday's, which starts at 155,
  // so HitRow finds no row.
  Send(WM_MOUSEMOVE, BarX(AtHour(7)), RowY(2) + 30);  // between rows
  EXPECT_FALSE(ui().Visible(L"htSdcardShow"));
}

}  // namespace
