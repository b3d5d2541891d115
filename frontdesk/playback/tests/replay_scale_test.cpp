// The playback timeline drawn into a headless surface and probed by pixels,
// its record queries on the player module's spans, and the date functions.
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/surface.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/pixel_buffer.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <ctime>
#include <string>

#include "base/helpers/local_date.h"
#include "ui/controls/replay_scale_ui.h"
#include "playback/scale_time_tip_dlg.h"
#include "testkit/fake_fixture.h"

namespace {

// Drives the playback timeline headlessly with record spans planted in the fake player module, and
// checks what it draws, answers and announces. The fixture ties one device serial to both the
// control and its spans, so a test swaps spans, paints into a cleared surface and measures runs of
// one colour along a single row. Label and mouse tests put the control into a real host window
// instead, because they need fonts, window pixels and a notifier. The remaining tests cover the
// time tip and the date functions under a time zone set for one scope. Expected columns assume the
// box at the left plus 800 px of scale, unless a test places it otherwise.
constexpr uint32_t kScaleMidnight = 1699920000;  // 2023-11-14 00:00:00 UTC
constexpr uint32_t kScheduledColour = 0xFFFFE8D2;
constexpr int kScaleBox = 24;
constexpr int kScaleHeight = 30;
// At this row a record's fill is not mixed with ticks, which reach up only to row 22 of 30, so a
// run of one colour measures the record alone.
constexpr int kProbeRow = 10;  // above the ticks, below the top row
const char* const kScaleDevice = "SCALEDEV01";

class FrontdeskReplayScaleTest : public FrontdeskUiTest {
 protected:
  // The base set-up comes first, since the spans live in the hub it provides. Tests that set no
  // zoom level rely on the starting level 1: 86400 s over 800 px, or 108 s per column.
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    scale_.SetDeviceSn(kScaleDevice);
    scale_.SetCentreTime(kScaleMidnight);
    Place(kScaleBox + 800);
  }
  void Place(int width) { scale_.SetPos(RECT{0, 0, width, kScaleHeight}); }
  // Hands out the fake player's own entry for the device, so a test changes the spans between two
  // paints without telling the timeline.
  RecordSegmentInfo& Segments() { return hub().qzsdk().recordSegments[kScaleDevice]; }
  vexgfx::Surface Render() {
    // A surface needs at least one column even when the control has been given width 0.
    const int width = std::max(1, scale_.GetWidth());
    vexgfx::Surface surface(width, kScaleHeight);
    // Cleared to black, which is none of the colours probed, so a pixel the control leaves
    // unpainted cannot pass for a drawn one.
    surface.Clear(0xFF000000);
    vexgfx::DrawContext dc(surface);
    scale_.DoPaint(dc, RECT{0, 0, width, kScaleHeight});
    return surface;
  }
  // Extent of one colour in a row: first and last stay -1 when it is absent. The count is smaller
  // than last - first + 1 when something else, such as the play line, interrupts the run.
  struct ColourRun {
    int first = -1;
    int last = -1;
    int count = 0;
  };
  static ColourRun Run(const vexgfx::Surface& surface, uint32_t colour, int row = kProbeRow) {
    ColourRun run;
    for (int x = 0; x < surface.Width(); ++x) {
      // The alpha byte is forced to opaque before comparing, so only the red, green and blue drawn
      // decide a match.
      if ((surface.GetPixel(x, row) | 0xFF000000u) != colour) continue;
      if (run.first < 0) run.first = x;
      run.last = x;
      ++run.count;
    }
    return run;
  }

  playback::CReplayScaleUI scale_;
};

// One record placed relative to the centre, with the column where its fill must begin and the
// number of columns it must take.
struct ScaleColumnCase {
  int level;
  int32_t startFromCentre;
  uint32_t length;
  int firstColumn;
  int columns;
};

// Each start lies 100 columns into its window. At level 2, for example, 800 px show 14400 s, 18 s
// each: the record starts 7200 - 5400 = 1800 s in, at column 100, and its 900 s give 50 columns
// plus the extra one. The one-second records show that even the shortest record keeps one column.
TEST_F(FrontdeskReplayScaleTest, SegmentsTakeWholeColumnsPerZoomLevel) {
  // W = 800: levels 1 to 3 give a segment one column more than its exact
  // length; level 4 draws one second per pixel exactly.
  const ScaleColumnCase cases[] = {
      {1, -32400, 5400, kScaleBox + 100, 51}, {2, -5400, 900, kScaleBox + 100, 51},
      {3, -1350, 225, kScaleBox + 100, 51},   {4, -300, 50, kScaleBox + 100, 50},
      {1, -32400, 1, kScaleBox + 100, 1},     {4, -300, 1, kScaleBox + 100, 1},
  };
  scale_.SetCloudState(1);
  for (const ScaleColumnCase& c : cases) {
    SCOPED_TRACE(c.level);
    ASSERT_TRUE(scale_.SetZoomLevel(c.level));
    const uint32_t start = kScaleMidnight + c.startFromCentre;
    Segments().cloudSpans = {TimeSegment{start, start + c.length}};
    const ColourRun run = Run(Render(), kScheduledColour);
    EXPECT_EQ(run.first, c.firstColumn);
    EXPECT_EQ(run.count, c.columns);
  }
}

// At 108 s per column the cloud record takes 5400 / 108 + 1 = 51 columns, and the recorder's 3600
// s give 33 whole columns plus one, 34. The two lists have different colours, so each can be
// counted while the other is drawn.
TEST_F(FrontdeskReplayScaleTest, SourceModeAndStatesChooseTheListsDrawn) {
  Segments().cloudSpans = {TimeSegment{kScaleMidnight - 32400, kScaleMidnight - 27000}};
  Segments().recorderSpans = {TimeSegment{kScaleMidnight + 3600, kScaleMidnight + 7200}};
  scale_.SetCloudState(1);
  scale_.SetThirdState(1);
  EXPECT_EQ(Run(Render(), kScheduledColour).count, 51);
  EXPECT_EQ(Run(Render(), 0xFFCCF5CC).count, 34);
  scale_.SetSourceMode(playback::CReplayScaleUI::kSourceDevice);
  EXPECT_EQ(Run(Render(), kScheduledColour).count, 0);
  EXPECT_EQ(Run(Render(), 0xFFCCF5CC).count, 34);
  scale_.SetSourceMode(playback::CReplayScaleUI::kSourceCloud);
  EXPECT_EQ(Run(Render(), 0xFFCCF5CC).count, 0);
  // State -2 marks a list without records. The spans are still in the player module, yet nothing
  // is drawn and HasRecords is false: the state decides, not the spans.
  scale_.SetCloudState(-2);
  EXPECT_FALSE(scale_.HasRecords());
  EXPECT_EQ(Run(Render(), kScheduledColour).count, 0);
}

// The extra column of levels 1 to 3 must not bring back a record that clamping has left empty. One
// starting exactly at the window's end draws nothing, while one second inside gives the single
// column.
TEST_F(FrontdeskReplayScaleTest, SegmentClampedToNothingAtTheEdgeIsNotDrawn) {
  scale_.SetCloudState(1);
  const uint32_t windowEnd = kScaleMidnight + 43200;
  Segments().cloudSpans = {TimeSegment{windowEnd, windowEnd + 600}};
  EXPECT_EQ(Run(Render(), kScheduledColour).count, 0);
  Segments().cloudSpans = {TimeSegment{windowEnd - 1, windowEnd + 600}};
  EXPECT_EQ(Run(Render(), kScheduledColour).count, 1);
}

// At 4.5 s per column the first record starts 800 s into the window, column 177. The cut at now -
// 300 leaves 700 s, which is 155 whole columns and the extra one, so the last is 177 + 155.
TEST_F(FrontdeskReplayScaleTest, RecentRecordsStopFiveMinutesBeforeTheClocksNow) {
  const uint32_t now = static_cast<uint32_t>(clock().WallTimeMs() / 1000);
  scale_.SetCentreTime(now);
  scale_.SetZoomLevel(3);
  scale_.SetCloudState(1);
  scale_.SetClipRecent(true);
  Segments().cloudSpans = {TimeSegment{now - 1000, now + 1000}, TimeSegment{now - 250, now - 240}};
  ColourRun run = Run(Render(), kScheduledColour);
  // 700 s from the first; the second starts after the cut (else up to 368).
  EXPECT_EQ(run.first, kScaleBox + 177);
  EXPECT_EQ(run.last, kScaleBox + 177 + 155);
  // Only the clock moves, not the centre, so the start column stays while the cut moves on to 300
  // s after the centre. The run now crosses the play line at column 400, which is why its ends are
  // compared and not its count.
  clock().AdvanceMs(600'000);
  run = Run(Render(), kScheduledColour);
  EXPECT_EQ(run.first, kScaleBox + 177);
  EXPECT_EQ(run.last, kScaleBox + 177 + 288);  // 1300 s
}

// At level 2 a column is 18 s and the window starts 7200 s before midnight. Column 100 is then
// 5400 s before midnight, a multiple of 1800, and column 16 holds the first 300 s mark (16.7). The
// row just above each tick and the column between ticks must show plain background.
TEST_F(FrontdeskReplayScaleTest, TicksFallOnWholeMultiplesOfTheirPeriod) {
  scale_.SetZoomLevel(2);
  const vexgfx::Surface surface = Render();
  const int bottom = kScaleHeight;
  // Long ticks every 1800 s (100 px), short ticks every 300 s.
  EXPECT_EQ(surface.GetPixel(kScaleBox + 100, bottom - 3) | 0xFF000000u, 0xFFCBCBCBu);
  EXPECT_EQ(surface.GetPixel(kScaleBox + 100, bottom - 8) | 0xFF000000u, 0xFFCBCBCBu);
  EXPECT_EQ(surface.GetPixel(kScaleBox + 100, bottom - 9) | 0xFF000000u, 0xFFF1F2F8u);
  EXPECT_EQ(surface.GetPixel(kScaleBox + 16, bottom - 3) | 0xFF000000u, 0xFF666666u);
  EXPECT_EQ(surface.GetPixel(kScaleBox + 16, bottom - 5) | 0xFF000000u, 0xFFF1F2F8u);
  EXPECT_EQ(surface.GetPixel(kScaleBox + 8, bottom - 3) | 0xFF000000u, 0xFFF1F2F8u);
  // The play position in the middle, the white bottom row.
  EXPECT_EQ(surface.GetPixel(kScaleBox + 400, kProbeRow) | 0xFF000000u, 0xFFF5912Fu);
  EXPECT_EQ(surface.GetPixel(kScaleBox + 50, bottom - 1) | 0xFF000000u, 0xFFFFFFFFu);
}

// 3600 s over 4000 px is 0.9 s per pixel, so a whole number of seconds per pixel would round down
// to 0. The record starts 450 s in, at column 500, and its 225 s take 250 columns plus one.
TEST_F(FrontdeskReplayScaleTest, ScaleWiderThanItsSpanStillStepsBySeconds) {
  Place(kScaleBox + 4000);  // level 3: more pixels than seconds
  scale_.SetZoomLevel(3);
  scale_.SetCloudState(1);
  Segments().cloudSpans = {TimeSegment{kScaleMidnight - 1350, kScaleMidnight - 1125}};
  const ColourRun run = Run(Render(), kScheduledColour);
  EXPECT_EQ(run.first, kScaleBox + 500);
  EXPECT_EQ(run.count, 251);
}

// With no room beside the box the scale width must be 0, not negative, and every x answers with
// the centre time, since there is nothing to divide by. Record queries do not depend on the width,
// so the time inside the record still comes back.
TEST_F(FrontdeskReplayScaleTest, ScaleNoWiderThanItsBoxDrawsAndAnswersSafely) {
  scale_.SetCloudState(1);
  Segments().cloudSpans = {TimeSegment{kScaleMidnight - 100, kScaleMidnight + 100}};
  for (int width : {kScaleBox, kScaleBox - 10, 0}) {
    SCOPED_TRACE(width);
    Place(width);
    for (int level = 1; level <= 4; ++level) {
      scale_.SetZoomLevel(level);
      EXPECT_EQ(scale_.ScaleWidth(), 0);
      EXPECT_EQ(Run(Render(), kScheduledColour).count, 0);
      EXPECT_EQ(scale_.TimeAtX(5), kScaleMidnight);
    }
    EXPECT_EQ(scale_.FindPlayableTime(kScaleMidnight, 1), kScaleMidnight);
  }
}

// The box is not part of the scale: x = 24 is the window's first second, and 100 px further at
// level 1 adds 100 * 108 = 10800 s. Levels outside 1 to 4 are refused and leave the current one in
// force.
TEST_F(FrontdeskReplayScaleTest, TimeAtXMapsTheScaleAreaOntoTheWindow) {
  scale_.SetZoomLevel(1);
  EXPECT_EQ(scale_.TimeAtX(kScaleBox), kScaleMidnight - 43200);
  EXPECT_EQ(scale_.TimeAtX(kScaleBox + 400), kScaleMidnight);
  EXPECT_EQ(scale_.TimeAtX(kScaleBox + 100), kScaleMidnight - 43200 + 10800);
  scale_.SetZoomLevel(4);
  EXPECT_EQ(scale_.TimeAtX(kScaleBox + 401), kScaleMidnight + 1);
  EXPECT_FALSE(scale_.SetZoomLevel(5));
  EXPECT_FALSE(scale_.SetZoomLevel(0));
  EXPECT_EQ(scale_.GetZoomLevel(), 4);
}

TEST_F(FrontdeskReplayScaleTest, PlayTimeRedrawsMoreRarelyTheCoarserTheLevel) {
  // Indexed by level, so entry 0 is unused. The counts mean a redraw on every 12th, 8th, 4th and
  // 2nd call; 24 is a multiple of each, so a level leaves no part-finished count to the next.
  const int redrawsPer24[] = {0, 2, 3, 6, 12};
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE(level);
    scale_.SetZoomLevel(level);
    int redrawn = 0;
    for (uint32_t i = 1; i <= 24; ++i) redrawn += scale_.SetPlayTime(kScaleMidnight + i);
    EXPECT_EQ(redrawn, redrawsPer24[level]);
    // The centre follows every call, including those that do not redraw.
    EXPECT_EQ(scale_.GetCentreTime(), kScaleMidnight + 24);
  }
  // With following off a play time is ignored altogether: neither the centre nor the redraw count
  // moves.
  scale_.SetFollowPlay(false);
  const int before = scale_.RedrawCount();
  for (uint32_t i = 0; i < 24; ++i) EXPECT_FALSE(scale_.SetPlayTime(kScaleMidnight + 5000));
  EXPECT_EQ(scale_.GetCentreTime(), kScaleMidnight + 24);
  EXPECT_EQ(scale_.RedrawCount(), before);
}

// A query time with its source and list states, and both answers expected: the playable time, and
// whether the time itself lies in a record.
struct PlayableCase {
  int32_t t;  // from the centre
  int source;
  int cloudState, deviceState, thirdState;
  int64_t expected;  // from the centre; kNone for 0
  bool recorded;
};
constexpr int64_t kNone = INT64_MIN;

// Sources: 1 looks in all lists, 2 in the cloud's, 3 in the device's and the third, 4 in the third
// only. A time inside a record is its own answer; otherwise the nearest later start is taken, and
// 0 means none.
TEST_F(FrontdeskReplayScaleTest, FindPlayableTimeTable) {
  const uint32_t c = kScaleMidnight;
  // The later span is put first on purpose of the table: the search may not rely on the lists
  // being in time order, or -400 with source 4 would skip the start at 300.
  Segments().cloudSpans = {TimeSegment{c + 40000, c + 40010}, TimeSegment{c - 1000, c - 500}};
  Segments().deviceSpans = {TimeSegment{c + 100, c + 200}};
  Segments().recorderSpans = {TimeSegment{c + 50000, c + 50100}, TimeSegment{c + 300, c + 400}};
  const PlayableCase cases[] = {
      {-700, 1, 1, 1, 1, -700, true},     // inside a record: the time itself
      {-500, 2, 1, 1, 1, -500, true},     // the last second counts
      {-400, 1, 1, 1, 1, 100, false},      // the nearest start of all lists
      {-400, 2, 1, 1, 1, 40000, false},    // cloud only
      {-400, 4, 1, 1, 1, 300, false},      // third list only
      {150, 3, 1, 1, 1, 150, true},       // device list
      {150, 3, 1, -2, 1, 300, false},      // a list without records is not examined
      {450, 3, 1, 1, 1, kNone, false},     // next start lies beyond half a day
      {450, 1, 1, 1, 1, 40000, false},
      {50050, 4, 1, 1, 1, kNone, true},   // recorded, but beyond half a day
      {60000, 1, 1, 1, 1, kNone, false},   // past the last record
      {-700, 1, -1, -1, -1, kNone, false}, // nothing queried yet
  };
  for (const PlayableCase& k : cases) {
    SCOPED_TRACE(testing::Message() << k.t << " source " << k.source);
    scale_.SetCloudState(k.cloudState);
    scale_.SetDeviceState(k.deviceState);
    scale_.SetThirdState(k.thirdState);
    // The half-day limit counts from the centre, not from the time asked. That is why 50050, which
    // lies inside a record, gives 0 while IsTimeInRecord, which has no such limit, still says
    // true.
    const uint32_t expected = k.expected == kNone ? 0 : static_cast<uint32_t>(c + k.expected);
    EXPECT_EQ(scale_.FindPlayableTime(c + k.t, k.source), expected);
    EXPECT_EQ(scale_.IsTimeInRecord(c + k.t, k.source), k.recorded);
  }
  scale_.SetDeviceSn("UNKNOWNDEV");
  EXPECT_EQ(scale_.FindPlayableTime(c - 700, 1), 0u);
  EXPECT_EQ(scale_.GetPrevDeviceSn(), kScaleDevice);
}

class ReplayScaleHostWindow : public DirectUICore::CAppWindow {
 public:
  // 824 px is the box of 24 plus 800 px of scale, so the column arithmetic of the surface tests
  // holds in the window too.
  ReplayScaleHostWindow()
      : CAppWindow(L"<Window size=\"824,30\"><Font id=\"0\" name=\"Arial\" size=\"10\" default=\"true\"/>"
                   L"<Font id=\"2\" name=\"Arial\" size=\"10\"/><Font id=\"5\" name=\"Arial\" size=\"10\"/>"
                   L"<VerticalLayout><ReplayScale name=\"scale\" height=\"30\"/></VerticalLayout></Window>",
                   255, false) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    return std::wcscmp(className, L"ReplayScale") == 0 ? new playback::CReplayScaleUI : nullptr;
  }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"ReplayScaleHostWindow"; }
};

// Pixels of the label rows (between the top and the long ticks) of a host
// window in [left, right) that pass the test. The window is painted once
// (Pixel paints it), then its pixels are read.
template <typename Test>
int CountLabelInk(vexuidriver::UiDriver& driver, HWND window, int left, int right, Test test, int top = 1, int bottom = kScaleHeight - 8) {
  // The read below takes whatever the window's buffer holds, so the paint has to come first.
  driver.Pixel(window, 0, 0);
  VexPixelBuffer buffer{};
  // A window that gives no pixels counts as 0, the same as no ink. The label test therefore sets
  // positive counts from the same window beside its zero counts.
  if (!VexGetWindowPixels(window, &buffer)) return 0;
  int count = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, buffer.height); ++y) {
    // Rows are strideBytes apart, which need not equal the width, and the stride is turned into
    // 32-bit pixels for the pointer step.
    const uint32_t* row = buffer.pixels + static_cast<size_t>(y) * static_cast<size_t>(buffer.strideBytes / 4);
    for (int x = std::max(left, 0); x < std::min(right, buffer.width); ++x) count += test(row[x] | 0xFF000000u);
  }
  return count;
}

// Accepts the blended shades at the edges of orange letters, but not the play line's exact colour,
// which crosses the same columns. The cloud record fill FFE8D2 fails too: its red exceeds its blue
// by only 0x2D.
bool LabelOrange(uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return r > 0xD0 && r - b > 0x30 && g < 0xE0 && p != 0xFFF5912Fu;
}

// Tests green alone. The long ticks' CBCBCB stays above the limit, but the play line's 0x91 would
// pass, so this test is used only away from the middle.
bool LabelDark(uint32_t p) { return ((p >> 8) & 0xFF) < 0xC0; }

bool PlayLine(uint32_t p) { return p == 0xFFF5912Fu; }

// At level 1 two hours are 7200 / 108 = 66 columns, so labels stand at 66-column steps and odd
// hours at 33 have a tick only. Midnight falls on column 400, under the play line, and carries the
// date in orange.
TEST_F(FrontdeskReplayScaleTest, LabelsShowEvenHoursTheDateAtMidnightAndNoneCutAtTheEdgesOrUnderThePlayLine) {
  ReplayScaleHostWindow host;
  ASSERT_TRUE(host.Create(nullptr, L"scale", WS_POPUP, 0));
  host.ShowWindow(true);
  vexwin32::headless::PumpUntilIdle();
  auto* scale = dynamic_cast<playback::CReplayScaleUI*>(host.FindControl(L"scale"));
  ASSERT_NE(scale, nullptr);
  ASSERT_EQ(scale->GetInterface(L"ReplayScale"), scale);
  scale->SetCentreTime(kScaleMidnight);
  scale->Invalidate();
  vexwin32::headless::PumpUntilIdle();
  auto countInk = [&](int left, int right, auto test) { return CountLabelInk(ui(), host.GetHWND(), left, right, test); };
  const int midnightX = kScaleBox + 400;
  EXPECT_GT(countInk(midnightX - 34, midnightX + 34, LabelOrange), 0);  // month-day at midnight
  EXPECT_GT(countInk(kScaleBox + 66 - 16, kScaleBox + 66 + 16, LabelDark), 0);  // 14:00
  EXPECT_EQ(countInk(kScaleBox + 33 - 8, kScaleBox + 33 + 8, LabelDark), 0);    // 13:00: tick only
  // The label at the right end (12:00 of the next day, centred on the last
  // pixel) would be cut by the edge: it is left out, as the ones too near
  // the left edge are; the one before it stays whole.
  const int right = kScaleBox + 800;
  EXPECT_EQ(countInk(right - 30, right, LabelDark), 0) << "no part of 12:00 at the edge";
  EXPECT_GT(countInk(right - 66 - 16, right - 66 + 16, LabelDark), 0) << "10:00 is drawn";
  // The play line in the middle is broken where the month-day label under it is written.
  const HWND window = host.GetHWND();
  EXPECT_GT(CountLabelInk(ui(), window, midnightX, midnightX + 1, PlayLine, 0, 3), 0) << "the play line above";
  EXPECT_EQ(CountLabelInk(ui(), window, midnightX, midnightX + 1, PlayLine, kScaleHeight - 18, kScaleHeight - 10), 0)
      << "no play line through the date label";
  // The last row is left out because it is the white bottom row.
  EXPECT_GT(CountLabelInk(ui(), window, midnightX, midnightX + 1, PlayLine, kScaleHeight - 8, kScaleHeight - 1), 0)
      << "the play line among the ticks";
  DestroyWindow(host.GetHWND());
}

class ReplayScaleNoticeLog : public DirectUICore::INotifyUI {
 public:
  // Keeps only types that begin with "scale_", so the window's other notices do not disturb the
  // expected list. Each line holds type, wParam and lParam.
  bool Notify(DirectUICore::TNotifyUI& msg) override {
    if (msg.type.rfind(L"scale_", 0) != 0) return false;
    lines.push_back(vexbase::WideToUtf8(msg.type) + " " + std::to_string(msg.wParam) + " " +
                    std::to_string(msg.lParam));
    return true;
  }
  std::vector<std::string> lines;
};

// A drag is measured from the press point and the centre at that moment: 224 to 324 is 100 px
// right, so 100 * 108 = 10800 s earlier, and 300 gives 76 * 108 = 8208 s. The time under the
// cursor stays the same throughout, 21600 s before midnight in both tips.
TEST_F(FrontdeskReplayScaleTest, DragClickDoubleClickAndWheelGiveTheirNotifications) {
  ReplayScaleHostWindow host;
  ASSERT_TRUE(host.Create(nullptr, L"scale", WS_POPUP, 0));
  host.ShowWindow(true);
  vexwin32::headless::PumpUntilIdle();
  auto* scale = dynamic_cast<playback::CReplayScaleUI*>(host.FindControl(L"scale"));
  ASSERT_NE(scale, nullptr);
  ReplayScaleNoticeLog log;
  host.GetPaintManager().AddNotifier(&log);
  scale->SetCentreTime(kScaleMidnight);
  scale->SetWindowNumber(7);
  auto fire = [&](int type, int x, WPARAM wParam = 0) {
    DirectUICore::TEventUI event;
    event.type = type;
    event.sender = scale;
    event.mouse = POINT{x, 10};
    event.wParam = wParam;
    scale->Event(event);
    // Pumped after every event, so notices that arrive through the message queue are logged before
    // the next event is fired.
    vexwin32::headless::PumpUntilIdle();
  };
  auto at = [](int64_t fromCentre) { return std::to_string(kScaleMidnight + fromCentre); };
  fire(DirectUICore::UIEVENT_BUTTONDOWN, 224);
  fire(DirectUICore::UIEVENT_MOUSEMOVE, 324);  // right: earlier times
  // Play must not pull the timeline away while it is being dragged; the later notices still count
  // from the centre at the press.
  EXPECT_FALSE(scale->SetPlayTime(kScaleMidnight + 99999));
  // Returning to the press point gives no notice, as the expected list shows by going straight
  // from -10800 to -8208.
  fire(DirectUICore::UIEVENT_MOUSEMOVE, 224);  // back at the press point
  fire(DirectUICore::UIEVENT_MOUSEMOVE, 300);
  fire(DirectUICore::UIEVENT_BUTTONUP, 300);
  fire(DirectUICore::UIEVENT_BUTTONDOWN, 500);  // a click changes nothing
  fire(DirectUICore::UIEVENT_BUTTONUP, 500);
  fire(DirectUICore::UIEVENT_DBLCLICK, 24 + 100);
  fire(DirectUICore::UIEVENT_SCROLLWHEEL, 400, MAKEWPARAM(0, 120));
  fire(DirectUICore::UIEVENT_SCROLLWHEEL, 10, MAKEWPARAM(0, 120));  // over the box: passed on
  fire(DirectUICore::UIEVENT_MOUSEMOVE, 10);
  const std::vector<std::string> expected = {
      "scale_timechangedmove " + at(-10800) + " 7",
      "scale_timetipshow " + at(-10800 - 43200 + 324 * 108 - 24 * 108) + " 7",
      "scale_timechangedmove " + at(-8208) + " 7",
      "scale_timetipshow " + at(-8208 - 43200 + 276 * 108) + " 7",
      "scale_timechangedfinish " + at(-8208) + " 7",
      "scale_dbclick_seek " + at(-8208 - 43200 + 100 * 108) + " 7",
      "scale_scalezoom 2 0",
      "scale_timetiphide 0 0",
  };
  EXPECT_EQ(log.lines, expected);
  scale->SetZoomLevel(4);
  log.lines.clear();
  // Already at the finest level, so turning the wheel further neither changes the level nor sends
  // a notice.
  fire(DirectUICore::UIEVENT_SCROLLWHEEL, 400, MAKEWPARAM(0, 120));
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(scale->GetZoomLevel(), 4);
  // The wheel delta is a signed value in the high word of wParam, so -120 is cast to WORD to keep
  // its bits.
  fire(DirectUICore::UIEVENT_SCROLLWHEEL, 400, MAKEWPARAM(0, static_cast<WORD>(-120)));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"scale_scalezoom 3 0"}));
  // The log is declared after the host and destroyed before it, so it has to be taken off the
  // notifier list while both still exist.
  host.GetPaintManager().RemoveNotifier(&log);
  DestroyWindow(host.GetHWND());
}

// Sets the process's time zone for one scope.
class ScopedReplayScaleZone {
 public:
  // The old value is copied into a string because setenv may invalidate the pointer getenv
  // returned. tzset makes the C library take up the new zone. The setting holds for the whole
  // process, so scopes must nest and not overlap between threads.
  explicit ScopedReplayScaleZone(const char* zone) {
    const char* current = std::getenv("TZ");
    had_ = current != nullptr;
    if (had_) saved_ = current;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedReplayScaleZone() {
    // A variable that was not set before is removed again, since an empty TZ is not the same as
    // none.
    if (had_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

// The first time is 01:01:01 UTC, shown eight hours later as 09:01:01. The second, 23:59:59 UTC,
// passes midnight and shows 07:59:59, with the label updated as soon as ShowTip returns.
TEST_F(FrontdeskReplayScaleTest, TimeTipShowsTheLocalTimeWhereTheHostPlacesIt) {
  ScopedReplayScaleZone zone("Asia/Shanghai");
  CScaleTimeTipDlg tip;
  ASSERT_TRUE(tip.Create(nullptr, L"tip", WS_POPUP, 0));
  tip.ShowTipNoActivate(RECT{100, 200, 160, 220}, kScaleMidnight + 3661);
  vexwin32::headless::PumpUntilIdle();
  RECT placed{};
  GetWindowRect(tip.GetHWND(), &placed);
  EXPECT_EQ((std::vector<long>{placed.left, placed.top, placed.right, placed.bottom}),
            (std::vector<long>{100, 200, 160, 220}));
  EXPECT_TRUE(IsWindowVisible(tip.GetHWND()));
  DirectUICore::CControlUI* label = tip.FindControl(L"scaletimetip");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetText(), L"09:01:01");
  EXPECT_EQ(ui().Pixel(tip.GetHWND(), 1, 1) | 0xFF000000u, 0xFFFE870Bu);
  tip.ShowTip(RECT{10, 20, 70, 40}, kScaleMidnight + 86399);
  EXPECT_EQ(label->GetText(), L"07:59:59");
  DestroyWindow(tip.GetHWND());
}

class FrontdeskLocalDateTest : public testing::Test {};

// Covers the century rule: 1900 is no leap year, 2000 is one.
TEST_F(FrontdeskLocalDateTest, MonthDaysTable) {
  struct MonthCase {
    int year, month, days;
    bool known;
  } cases[] = {{2023, 1, 31, true},  {2023, 2, 28, true}, {2024, 2, 29, true}, {1900, 2, 28, true},
               {2000, 2, 29, true},  {2023, 4, 30, true}, {2023, 12, 31, true}, {2023, 13, 0, false},
               {2023, 11, 30, true}, {2023, 8, 31, true}};
  for (const MonthCase& c : cases) {
    // Starts at -1 so that month 13 proves the function writes 0 as well as returning false.
    int days = -1;
    EXPECT_EQ(GetMonthDays(c.year, c.month, &days), c.known) << c.year << "-" << c.month;
    EXPECT_EQ(days, c.days) << c.year << "-" << c.month;
  }
}

// 1700000000 is 22:13:20 UTC on the 14th, so Shanghai is already on the 15th, a Wednesday (3,
// counting from Sunday as 0). The inner scope ends before Berlin is set, which keeps the two zones
// apart.
TEST_F(FrontdeskLocalDateTest, LocalTimeFollowsTheZoneRules) {
  {
    ScopedReplayScaleZone zone("Asia/Shanghai");
    int year, month, day, hour, minute, second;
    EXPECT_EQ(SplitLocalTime(1700000000, &year, &month, &day, &hour, &minute, &second), 1);
    EXPECT_EQ((std::vector<int>{year, month, day, hour, minute, second}),
              (std::vector<int>{2023, 11, 15, 6, 13, 20}));
    LocalSystemTime local;
    UnixTimeToLocalTime(1700000000, &local);
    EXPECT_EQ(local.wDayOfWeek, 3);
    EXPECT_EQ(LocalTimeToUnixTime(local), 1700000000u);
  }
  // Daylight saving: 2023-07-01 12:00 in Berlin is 10:00 UTC.
  ScopedReplayScaleZone zone("Europe/Berlin");
  LocalSystemTime summer;
  summer.wYear = 2023;
  summer.wMonth = 7;
  summer.wDay = 1;
  summer.wHour = 12;
  // Noon must be read with the summer offset of two hours. The winter offset of one hour would
  // give 1688209200, an hour later.
  EXPECT_EQ(LocalTimeToUnixTime(summer), 1688205600u);
  LocalSystemTime local;
  UnixTimeToLocalTime(1688205600, &local);
  EXPECT_EQ(local.wHour, 12);
}

}  // namespace
