// The event timelines drawn into a headless surface and probed by pixels:
// the human-alarm marker, the scan marks, the mark columns of every zoom
// level (also for views that would divide by zero), and where an alarm or an
// arrival stands against the recorded lists.
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/surface.h>

#include <memory>
#include <optional>

#include "alarms/human_alarms/human_scale_ui.h"
#include "cash/scan_code/scan_scale_ui.h"
#include "playback/scale_marks.h"
#include "recognition/faces/black_scale_ui.h"
#include "testkit/fake_fixture.h"
#include "base/helpers/formats.h"

namespace {

constexpr uint32_t kEventTen = 1699956000;  // 2023-11-14 10:00:00 UTC
// Left strip that the marks stay clear of: the tests add it to each expected column, and the time
// axis gets what is left of the control's width.
constexpr int kEventBox = 24;
constexpr int kEventHeight = 30;
constexpr uint32_t kHumanMarkPixel = 0xFFD07E95;
constexpr uint32_t kScanMarkPixel = 0xFFF8A499;
const char* const kEventDevice = "EVENTDEV01";

// One row for MarkColumnsOf. `left` and `right` are set together or both left empty, because the
// loop tests only `left` for a value before it reads both.
struct MarkCase {
  const char* what;
  playback::ScaleMarkView view;
  int64_t from, to;
  // Decides what happens to a stretch that only meets the edge of the view. With false it gives no
  // columns, with true it gives one column at that edge.
  bool touching;
  std::optional<int> left, right;
};

// The right column is exclusive and rounded up. One hour over 600 px is 6 s per pixel, so 10:00:00
// lies at 1800 / 6 = 300 and 15 s more end at 302.5, hence 303. One day over 800 px is 108 s per
// pixel: 43200 / 108 = 400, and 3600 s more reach 433.3, hence 434. In the widest row a pixel is
// less than a second, so whole seconds per pixel would be 0.
TEST(FrontdeskEventScaleMarks, ColumnsFollowTheZoomLevelAndNeverDivideByZero) {
  const uint32_t s = kEventTen - 1800, e = kEventTen + 1800;
  const MarkCase cases[] = {
      {"15 s at one hour over 600 px", {3, 600, 3600, s, e}, kEventTen, kEventTen + 15, false, 300, 303},
      {"10 s before the view: the 5 s inside", {3, 600, 3600, kEventTen + 10, kEventTen + 3610}, kEventTen,
       kEventTen + 15, false, 0, 1},
      {"free level in floating point", {4, 800, 800, kEventTen - 400, kEventTen + 400}, kEventTen, kEventTen + 15,
       false, 400, 415},
      {"one day over 800 px", {1, 800, 86400, kEventTen - 43200, kEventTen + 43200}, kEventTen, kEventTen + 3600,
       false, 400, 434},
      {"wholly before", {3, 600, 3600, s, e}, s - 30, s - 15, false, std::nullopt, std::nullopt},
      {"wholly after", {3, 600, 3600, s, e}, e + 1, e + 16, false, std::nullopt, std::nullopt},
      {"touching the end, not marked", {3, 600, 3600, s, e}, e, e + 15, false, std::nullopt, std::nullopt},
      {"scan after the end, one column at it", {3, 600, 3600, s, e}, e, e + 20, true, 600, 601},
      {"scan touching the start", {3, 600, 3600, s, e}, s - 20, s, true, 0, 1},
      {"no width", {3, 0, 3600, s, e}, kEventTen, kEventTen + 15, true, std::nullopt, std::nullopt},
      {"empty span", {4, 600, 0, kEventTen, kEventTen}, kEventTen, kEventTen + 15, true, std::nullopt, std::nullopt},
      {"wider than its seconds", {1, 200000, 86400, kEventTen - 43200, kEventTen + 43200}, kEventTen,
       kEventTen + 15, false, 100000, 100035},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto columns = playback::MarkColumnsOf(c.view, c.from, c.to, c.touching);
    ASSERT_EQ(columns.has_value(), c.left.has_value());
    // Rows without columns end here, since neither optional holds a value to compare.
    if (!columns) continue;
    EXPECT_EQ(columns->left, *c.left);
    EXPECT_EQ(columns->right, *c.right);
  }
}

// One row for RecordEndAt. The expected value is 0 when the time is recorded, the end of the last
// stretch when it is not, and -1 when no usable list can tell.
struct RecordEndCase {
  const char* what;
  int kind, deviceState, cloudState;
  uint32_t t;
  int32_t expected;
};

// Kind 1 takes the device list if it is loaded and the cloud list otherwise, kind 2 only the
// cloud, kind 3 only the device. State 1 stands for a loaded list. At 5500 the cloud has a
// recording, yet kind 1 answers 4000 because the loaded device list decides alone. The end of a
// stretch still counts as recorded, and a time before the first stretch also gets the last end:
// 1500 against 5000 to 6000 gives 6000.
TEST(FrontdeskEventScaleMarks, RecordEndTellsRecordedLastEndOrUnknown) {
  RecordSegmentInfo info;
  info.deviceSpans = {TimeSegment{1000, 2000}, TimeSegment{3000, 4000}};
  info.cloudSpans = {TimeSegment{5000, 6000}};
  const RecordEndCase cases[] = {
      {"inside a device stretch", 1, 1, 1, 1500, 0},
      {"at a stretch's end", 3, 1, -1, 4000, 0},
      {"after the device records: their end, cloud not looked at", 1, 1, 1, 5500, 4000},
      {"no device records: the cloud", 1, -2, 1, 5500, 0},
      {"cloud only, outside", 2, 1, 1, 1500, 6000},
      {"device kind without device list", 3, -2, 1, 5500, -1},
      {"nothing loaded", 1, -1, -2, 1500, -1},
  };
  for (const RecordEndCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(playback::RecordEndAt(info, c.kind, c.deviceState, c.cloudState, c.t), c.expected);
  }
  // State 1 alone is not enough: with no stretch there is no last end to return, so the answer is
  // the same as for a list that never loaded.
  RecordSegmentInfo empty;
  EXPECT_EQ(playback::RecordEndAt(empty, 1, 1, 1, 1500), -1) << "a loaded list without stretches";
}

class FrontdeskEventScaleTest : public FrontdeskUiTest {
 protected:
  // Hands out a reference into the fake player module, so an assignment through it is what the
  // scales find at their next check.
  RecordSegmentInfo& Segments() { return hub().qzsdk().recordSegments[kEventDevice]; }
  // Puts a scale at 10:00:00 with 600 px of time axis, which makes level 3 six seconds per pixel
  // and level 4 one second per pixel. It returns void because ASSERT_TRUE leaves the function by a
  // plain return.
  template <class Scale>
  void Prepare(Scale& scale, int level) {
    scale.SetDeviceSn(kEventDevice);
    scale.SetCentreTime(kEventTen);
    scale.SetPos(RECT{0, 0, kEventBox + 600, kEventHeight});
    ASSERT_TRUE(scale.SetZoomLevel(level));
  }
  // Paints onto a new black surface at each call, so no mark of an earlier paint can be counted
  // again.
  template <class Scale>
  static vexgfx::Surface Render(Scale& scale) {
    vexgfx::Surface surface(scale.GetWidth(), kEventHeight);
    surface.Clear(0xFF000000);
    vexgfx::DrawContext dc(surface);
    scale.DoPaint(dc, RECT{0, 0, scale.GetWidth(), kEventHeight});
    return surface;
  }
  // First column and number of columns of a colour on a middle row.
  static std::pair<int, int> Run(const vexgfx::Surface& surface, uint32_t colour) {
    int first = -1, count = 0;
    for (int x = 0; x < surface.Width(); ++x) {
      // The alpha byte is forced to opaque before comparing, so only the colour channels decide.
      if ((surface.GetPixel(x, 10) | 0xFF000000u) != colour) continue;
      if (first < 0) first = x;
      ++count;
    }
    return {first, count};
  }
};

// At 6 s per pixel an alarm 60 s before the centre starts 10 px left of column 300, at 290, and
// its 15 s fill 2.5 px, drawn as 3.
TEST_F(FrontdeskEventScaleTest, HumanAlarmMarkerIsThreePixelsAtTheOneHourZoom) {
  CHumanScaleUI scale;
  Prepare(scale, 3);
  EXPECT_EQ(Run(Render(scale), kHumanMarkPixel).second, 0) << "no alarm time";
  // A minute before the play line in the middle.
  scale.SetAlarmTime(kEventTen - 60);
  EXPECT_EQ(Run(Render(scale), kHumanMarkPixel), std::make_pair(kEventBox + 290, 3));
  // The marker begins 10 s before the view's start at 09:30:00, so 5 of its 15 s remain, less than
  // one pixel.
  scale.SetAlarmTime(kEventTen - 1800 - 10);
  EXPECT_EQ(Run(Render(scale), kHumanMarkPixel), std::make_pair(kEventBox, 1)) << "5 s visible at the start";
  EXPECT_EQ(scale.GetInterface(L"HumanScale"), &scale);
  EXPECT_EQ(scale.GetInterface(L"ReplayScale"), &scale);
}

// A scan is marked from 10 s before to 10 s after its time. 09:58:00 is 180 s into the view, so
// the mark starts at column 170 and is 20 wide.
TEST_F(FrontdeskEventScaleTest, ScanMarksNeedABoundWindowAndCoverTwentySeconds) {
  CScanScaleUI scale;
  Prepare(scale, 4);  // one second per pixel, view 09:55:00 to 10:05:00
  auto goods = std::make_shared<ScanGoodsList>();
  goods->push_back(ScanCodeRecord{});
  goods->back().store_id = "1";
  goods->back().create_time = std::to_string(StringToTime("2023-11-14 09:58:00"));
  scale.SetGoodsList(goods);
  EXPECT_EQ(Run(Render(scale), kScanMarkPixel).second, 0) << "not bound";
  // The handle belongs to no real window; being bound to something other than null is enough for
  // the marks to appear.
  scale.BindVideoWindow(reinterpret_cast<HWND>(1));
  EXPECT_EQ(Run(Render(scale), kScanMarkPixel), std::make_pair(kEventBox + 170, 20));
  // The dialog replaces its list; the scale still holds what it drew.
  goods.reset();
  EXPECT_EQ(Run(Render(scale), kScanMarkPixel).second, 20);
  auto atStart = std::make_shared<ScanGoodsList>(1);
  atStart->front().create_time = std::to_string(StringToTime("2023-11-14 09:55:00"));
  scale.SetGoodsList(atStart);
  EXPECT_EQ(Run(Render(scale), kScanMarkPixel), std::make_pair(kEventBox, 10)) << "from the start to 10 s after";
  // Changed through the test's own pointer without another SetGoodsList: the scale shares the list
  // and reads the times again when it paints. The mark would end at 09:54:55, 5 s before the view.
  atStart->front().create_time = std::to_string(StringToTime("2023-11-14 09:54:45"));
  EXPECT_EQ(Run(Render(scale), kScanMarkPixel).second, 0) << "15 s before the view";
  // A time that cannot be parsed gives no mark rather than one at a wrong place.
  atStart->front().create_time = "not a time";
  EXPECT_EQ(Run(Render(scale), kScanMarkPixel).second, 0);
  scale.SetDeviceSn("SECOND");
  scale.SetPrevDeviceSn("ZERO");
  EXPECT_EQ(scale.GetDeviceSn(), "SECOND");
  EXPECT_EQ(scale.GetPrevDeviceSn(), "ZERO");
}

// The blacklist scale checks its centre time, the human scale its alarm time. Both read the same
// segments by serial, but each keeps its own device and cloud states.
TEST_F(FrontdeskEventScaleTest, BlacklistAndHumanChecksReadThePlayerModulesSegments) {
  CBlackScaleUI black;
  CHumanScaleUI human;
  EXPECT_EQ(black.CheckRecordAt(1), -1) << "no serial";
  Prepare(black, 3);
  Prepare(human, 3);
  EXPECT_EQ(black.CheckRecordAt(1), -1) << "no segments for the device";
  Segments().deviceSpans = {TimeSegment{kEventTen - 3600, kEventTen - 600}};
  Segments().cloudSpans = {TimeSegment{kEventTen - 60, kEventTen + 60}};
  black.SetDeviceState(1);
  black.SetCloudState(1);
  // The cloud stretch covers 10:00:00, but kind 1 stops at the loaded device list and returns its
  // end, 09:50:00.
  EXPECT_EQ(black.CheckRecordAt(1), int32_t(kEventTen - 600)) << "ten minutes after the last device stretch";
  EXPECT_EQ(black.CheckRecordAt(2), 0);
  black.SetDeviceState(-2);
  EXPECT_EQ(black.CheckRecordAt(1), 0) << "no device records, inside a cloud stretch";
  human.SetAlarmTime(kEventTen - 1200);
  human.SetDeviceState(1);
  EXPECT_EQ(human.FindRecordEnd(3), 0);
  human.SetAlarmTime(kEventTen);
  EXPECT_EQ(human.FindRecordEnd(3), int32_t(kEventTen - 600));
  human.SetDeviceState(-2);
  // The cloud stretch is there, but this scale was never told that its cloud list is loaded; the
  // state set on the other scale does not count here.
  EXPECT_EQ(human.FindRecordEnd(1), -1) << "no loaded list";
  human.SetCloudState(1);
  EXPECT_EQ(human.FindRecordEnd(1), 0);
}

}  // namespace
