// The cash and scan-code charts and the cash picture tiles, painted into a
// headless window (written out as PNG) and probed by pixels against tables
// of slot positions, bar heights, arcs and axis labels; hover, press and
// drag through the window's own mouse messages.
#include <vexor/directui/app_window.h>
#include <vexor/gfx/color.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/gfx/surface.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cash/overlay/cash_controls.h"
#include "cash/overlay/cash_pic_ui.h"
#include "cash/overlay/cash_report_ui.h"
#include "cash/protect/cashp_ring_map_ui.h"
#include "cash/protect/cashp_store_report_ui.h"
#include "cash/scan_code/scan_report_ui.h"
#include "base/stores/org_tree_cache.h"
#include "testkit/fake_fixture.h"

namespace {

// Opaque ARGB values, because At sets the alpha byte before a test compares the pixel.
constexpr uint32_t kChartBar = 0xFF2EC8CA;
constexpr uint32_t kChartAxis = 0xFFE4E4E4;
constexpr uint32_t kStoreBlue = 0xFF1890FF;
// Window rows where the layout's second, third and fourth strips begin: 200, 200 + 200 = 400 and
// 400 + 190 = 590. They have to follow any change of a strip's height in CashChartsHost, or the
// probes miss their charts.
constexpr int kCashTop = 200;
constexpr int kRingTop = 400;
constexpr int kStoreTop = 590;
constexpr int kChartBottomRow = 168;  // last bar row of a 200-high chart

// Holds all the probed controls in one 800 by 900 window with fixed sizes, so that pixel positions
// can be worked out by hand. The chart widths of 600 and 778 and the white background go into the
// columns and colours the tests expect.
class CashChartsHost : public DirectUICore::CAppWindow {
 public:
  CashChartsHost()
      : CAppWindow(L"<Window size=\"800,900\"><Font id=\"0\" name=\"Arial\" size=\"12\" default=\"true\"/>"
                   L"<Font id=\"2\" name=\"Arial\" size=\"12\"/><Font id=\"6\" name=\"Arial\" size=\"24\"/>"
                   L"<VerticalLayout bkcolor=\"#FFFFFFFF\">"
                   L"<HorizontalLayout height=\"200\"><ScanReport name=\"scan\" width=\"600\"/><Control/>"
                   L"</HorizontalLayout>"
                   L"<HorizontalLayout height=\"200\"><CashReport name=\"cash\" width=\"600\"/><Control/>"
                   L"</HorizontalLayout>"
                   L"<HorizontalLayout height=\"190\"><CashpRingMap name=\"ringMap\" width=\"190\"/>"
                   L"<Control width=\"10\"/><CashProtectPic name=\"picCasheVideo\" width=\"100\" height=\"100\">"
                   L"<Button name=\"btnCasheVideoOk\" visible=\"false\" width=\"20\" height=\"20\"/></CashProtectPic>"
                   L"<Control/></HorizontalLayout>"
                   L"<HorizontalLayout height=\"300\"><CashpStoreReport name=\"storeReport\" width=\"778\"/>"
                   L"<Control/></HorizontalLayout><Control/>"
                   L"<VerticalLayout name=\"vtCashaASInfo\" float=\"true\" pos=\"0,0,110,190\" visible=\"false\">"
                   L"<Label name=\"lbCashaASStore\"/><Label name=\"lbCashaASAll\"/><Label name=\"lbCashaASVip\"/>"
                   L"<Label name=\"lbCashaASLarge\"/><Label name=\"lbCashaASRelate\"/><Label name=\"lbCashaASSale\"/>"
                   L"<Label name=\"lbCashaASBack\"/><Label name=\"lbCashaASPay\"/><Label name=\"lbCashaASTrade\"/>"
                   L"</VerticalLayout></VerticalLayout></Window>",
                   255, false) {}
  // Custom tags of the layout, such as ScanReport or CashpRingMap, become controls here. If a tag
  // produced another class, the cast in SetUp would give null.
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override { return CreateCashControl(className); }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CashChartsHost"; }
};

// Each test gets a new host window, feeds a chart, calls Snap and reads the stored picture through
// At, BarHeight, Count or TypesAround. The probes see the last Snap and not the live window, so
// new data or a new hover needs another Snap before its pixels are tested.
class FrontdeskCashChartsTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    ASSERT_TRUE(host_.Create(nullptr, L"cash charts", WS_POPUP, 0));
    host_.ShowWindow(true);
    vexwin32::headless::PumpUntilIdle();
    scan_ = dynamic_cast<CScanReportUI*>(host_.FindControl(L"scan"));
    cash_ = dynamic_cast<CCashReportUI*>(host_.FindControl(L"cash"));
    ring_ = dynamic_cast<CCashpRingMapUI*>(host_.FindControl(L"ringMap"));
    store_ = dynamic_cast<CCashpStoreReportUI*>(host_.FindControl(L"storeReport"));
    // A fatal failure in SetUp keeps the test body from running, so the tests use these pointers
    // without checking them again.
    ASSERT_TRUE(scan_ && cash_ && ring_ && store_);
  }
  void TearDown() override {
    // The tree cache is a singleton that outlives the fixture; a node left in it would name a
    // store in a later test of the same process.
    OrgTreeCache::GetInstance()->Clear();
    DestroyWindow(host_.GetHWND());
    FrontdeskUiTest::TearDown();
  }
  HWND Hwnd() { return host_.GetHWND(); }
  // Paints the window, writes it as PNG and reads it back for the probes.
  void Snap(const char* name = "cash_charts.png") {
    // Pending messages go first, so the picture shows the state after the last change of data or
    // mouse position.
    vexwin32::headless::PumpUntilIdle();
    // Named by the test: ctest runs the tests of this file side by side.
    const std::string path = (std::filesystem::path(testing::TempDir()) / (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + name)).string();
    // ASSERT leaves only this helper, not the calling test: after a failed save the probes still
    // read the previous picture, after a failed load they get 0 everywhere.
    ASSERT_TRUE(ui().SavePng(Hwnd(), path));
    shot_ = vexgfx::LoadImageFile(path);
    ASSERT_TRUE(shot_.has_value());
  }
  // Gives 0 without a picture or outside it. That equals none of the expected colours, which are
  // opaque, while a real pixel has its alpha forced to 0xFF.
  uint32_t At(int x, int y) const {
    if (!shot_ || x < 0 || y < 0 || x >= shot_->Width() || y >= shot_->Height()) return 0;
    return shot_->GetPixel(x, y) | 0xFF000000u;
  }
  // Rows of bar colour up from a chart's last bar row in one column.
  int BarHeight(int x, int bottomRow, uint32_t colour = kChartBar) {
    // Stops at the first pixel of another colour, so a column whose bottom row is not bar colour
    // gives 0. With bottom row 168, a bar filling rows 104 to 168 gives 65.
    int height = 0;
    while (bottomRow - height >= 0 && At(x, bottomRow - height) == colour) ++height;
    return height;
  }
  // The right and bottom edges are exclusive: 17, 176, 47, 188 covers 30 by 12 pixels. The result
  // of the test is added as 0 or 1.
  template <class Test>
  int Count(int left, int top, int right, int bottom, Test test) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) count += test(At(x, y));
    return count;
  }
  // Finds text by its dark pixels. The bars (green 0xC8), the axis (0xE4) and the store blue
  // (green exactly 0x90) do not count as dark, so they may lie in a probed area. The areas must
  // stay inside the picture, since the 0 At gives outside would count.
  static bool Dark(uint32_t p) { return vexgfx::RedOf(p) < 0x90 && vexgfx::GreenOf(p) < 0x90; }
  // SendMessageW returns after the control has handled the message; the pump then deals with
  // whatever that posted, so the test can check notices and state at once.
  void Mouse(UINT msg, int x, int y, WPARAM keys = 0) {
    SendMessageW(Hwnd(), msg, keys, MAKELPARAM(x, y));
    vexwin32::headless::PumpUntilIdle();
  }
  // Types under the ring's circle of radius r, clockwise from the top.
  std::vector<int> TypesAround(double radius) {
    // Neighbouring points of one type merge into one run, and 0 is a colour that belongs to no
    // arc. Three arcs with gaps between them therefore give 1, 0, 2, 0, 3.
    std::vector<int> runs;
    // The last of the 3560 steps is at 627.9 degrees, which is 267.9: the walk ends just before
    // the top at 270, so the first arc cannot turn up a second time at the end of the list.
    for (int step = 0; step < 3560; ++step) {
      const double degrees = 272.0 + step * 0.1;  // past the last arc's end
      const double a = degrees * 3.14159265358979 / 180.0;
      const int x = static_cast<int>(std::lround(93 + radius * std::cos(a)));
      const int y = static_cast<int>(std::lround(kRingTop + 93 + radius * std::sin(a)));
      const int type = CCashpRingMapUI::TypeOfColour(At(x, y));
      if (runs.empty() || runs.back() != type) runs.push_back(type);
    }
    return runs;
  }
  // Angles grow clockwise because window rows grow downwards: 0 is right, 90 is down and 270 is
  // the top. RingPoint(180, 68) is column 93 - 68 = 25 in row 400 + 93 = 493.
  POINT RingPoint(double degrees, double radius) {
    const double a = degrees * 3.14159265358979 / 180.0;
    return POINT{static_cast<int>(std::lround(93 + radius * std::cos(a))),
                 static_cast<int>(std::lround(kRingTop + 93 + radius * std::sin(a)))};
  }

  CashChartsHost host_;
  CScanReportUI* scan_ = nullptr;
  CCashReportUI* cash_ = nullptr;
  CCashpRingMapUI* ring_ = nullptr;
  CCashpStoreReportUI* store_ = nullptr;
  std::optional<vexgfx::Surface> shot_;
};

struct ChartBarCase {
  int x;  // window column in the bar's middle
  int height;
};

// Item 24 has the largest count, 40, and sets the scale though it gets no bar. So 20 gives 65 of
// the 130 rows, 10 gives 32.5 cut to 32, and 5 gives 16.25 cut to 16.
TEST_F(FrontdeskCashChartsTest, HourlyScanBarsSitInTheirSlotsAndStopAtTheTwentyFourthItem) {
  hub().Script("HubletCfg.GetLanguageType", 2);
  std::vector<SdkScanHourlyItem> hours(25);
  hours[0].count = 20;
  hours[5].count = 10;
  hours[23].count = 5;
  hours[24].count = 40;  // beyond the slots: only the scale
  scan_->SetHourData(hours);
  Snap("scan_hourly.png");
  // W = 600: gap 7; slot i at 11 + 7 (i + 1) + 16 i; plot height 130.
  const ChartBarCase cases[] = {{26, 65}, {141, 32}, {555, 16}, {578, 0}, {49, 0}};
  // The columns are slot middles: slot 5 starts at 11 + 42 + 80 = 133, and 8 more is 141. Column
  // 578 is where a 25th slot would have its middle, and 49 is the middle of slot 1, whose count is
  // 0.
  for (const ChartBarCase& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(BarHeight(c.x, kChartBottomRow), c.height);
  }
  EXPECT_EQ(At(10, 100), kChartAxis);
  EXPECT_EQ(At(100, 170), kChartAxis);
  EXPECT_EQ(At(10, 12), kChartAxis) << "the vertical arrow";
  EXPECT_EQ(At(587, 168), kChartAxis) << "the horizontal arrow";
  EXPECT_EQ(At(587, 165), 0xFFFFFFFFu);
  EXPECT_EQ(At(448, 6), kChartBar) << "the legend box";
  EXPECT_GT(Count(17, 176, 47, 188, Dark), 0) << "the label 0h";
  // The bar's top row is 19 + 150 - 65 = 104, and its value is looked for in the rows 87 to 98
  // just above.
  EXPECT_GT(Count(20, 19 + 150 - 65 - 17, 33, 19 + 150 - 65 - 5, Dark), 0) << "the value above the bar";
  EXPECT_EQ(Count(240, 70, 360, 100, Dark), 0) << "no \"no data\" over data";

  // With 24 zeros there is no largest value to scale by. The hours still exist, so their labels
  // are drawn, unlike the daily view without series, which has none.
  scan_->SetHourData(std::vector<SdkScanHourlyItem>(24));
  Snap();
  EXPECT_EQ(Count(11, 19, 581, 169, [](uint32_t p) { return p == kChartBar; }), 0) << "largest 0: no bars";
  EXPECT_GT(Count(17, 176, 47, 188, Dark), 0) << "the labels stay";
  EXPECT_GT(Count(240, 70, 360, 100, Dark), 0) << "\"no data\" in the middle";
}

ReportYearSeries ScanYear(int year, std::vector<ReportMonthSeries> months) { return {year, std::move(months)}; }
ReportMonthSeries ScanMonth(int month, std::vector<ReportDayValue> days) { return {month, std::move(days)}; }

// The "no data" text is expected exactly where labels is false.
struct DailyCase {
  const char* what;
  std::vector<ReportYearSeries> series;
  std::vector<ChartBarCase> bars;
  bool labels;
};

// The shape of the data picks the view: one year with one month gives days, one year with several
// months gives months, several years give years. In the month case March sums to 2 + 4 = 6 and
// fills the 130 rows, so December's 3 reaches 65. The year 2026 has no months but still takes the
// third slot.
TEST_F(FrontdeskCashChartsTest, DailyScanViewsChooseSlotsByDayMonthOrYear) {
  // The columns follow from the distance between slots: day 31 at 21 + 30 * 18 = 561, month 12 at
  // 144 + 9 * 47 = 567, the third year at 191 + 2 * 188 = 567.
  const DailyCase cases[] = {
      {"day view: day 31 in its own slot", {ScanYear(2026, {ScanMonth(11, {{1, 2}, {31, 4}})})},
       {{21, 65}, {561, 130}, {44, 0}}, true},
      {"month view: sums by month number",
       {ScanYear(2026, {ScanMonth(3, {{1, 2}, {2, 4}}), ScanMonth(12, {{5, 3}})})}, {{144, 130}, {567, 65}}, true},
      {"year view: one slot per series", {ScanYear(2024, {ScanMonth(1, {{1, 5}})}),
                                           ScanYear(2025, {ScanMonth(1, {{1, 10}})}), ScanYear(2026, {})},
       {{191, 65}, {379, 130}, {567, 0}}, true},
      {"no series: axes, legend and \"no data\"", {}, {{26, 0}}, false},
  };
  for (const DailyCase& c : cases) {
    SCOPED_TRACE(c.what);
    scan_->SetDayData(c.series);
    Snap("scan_daily.png");
    // SetDayData leaves the hourly view even when the list is empty; Clear, after the loop, brings
    // it back.
    EXPECT_FALSE(scan_->HourlyView());
    for (const ChartBarCase& bar : c.bars) EXPECT_EQ(BarHeight(bar.x, kChartBottomRow), bar.height) << bar.x;
    EXPECT_EQ(Count(10, 176, 590, 188, Dark) > 0, c.labels);
    EXPECT_EQ(Count(240, 70, 360, 100, Dark) > 0, !c.labels) << "\"no data\" without series";
    EXPECT_EQ(At(448, 6), kChartBar);
  }
  scan_->Clear();
  EXPECT_TRUE(scan_->HourlyView());
}

// values[25] has no slot, yet as the largest it sets the scale: 8 of 16 gives 65 rows, 4 of 16
// gives 32.5 cut to 32. Column 302 is the middle of slot 12, 11 + 7 * 13 + 16 * 12 + 8.
TEST_F(FrontdeskCashChartsTest, CashHourlyBarsScaleByTheLargestOfAllValues) {
  std::vector<int32_t> values(30);
  values[0] = 8;
  values[12] = 4;
  values[25] = 16;
  cash_->SetHourValues(values);
  values[0] = 1000;  // the page's record changes; the chart kept its copy
  const int bottom = kCashTop + kChartBottomRow;
  Snap("cash_hourly.png");
  EXPECT_EQ(BarHeight(26, bottom), 65);
  EXPECT_EQ(BarHeight(302, bottom), 32);
  // Labels at 0, 6, 12, 18 and 23 only.
  EXPECT_GT(Count(155, kCashTop + 176, 185, kCashTop + 188, Dark), 0) << "6";
  // Slot 3 starts at 11 + 28 + 48 = 87, so a label for it would fall into this area.
  EXPECT_EQ(Count(86, kCashTop + 176, 116, kCashTop + 188, Dark), 0) << "no 3";
  EXPECT_EQ(At(10, kCashTop + 100), kChartAxis);
  EXPECT_EQ(Count(240, kCashTop + 70, 360, kCashTop + 100, Dark), 0);
  cash_->SetHourValues(std::vector<int32_t>(24, 0));
  Snap();
  EXPECT_EQ(Count(11, kCashTop + 19, 581, bottom + 1, [](uint32_t p) { return p == kChartBar; }), 0);
  EXPECT_GT(Count(240, kCashTop + 70, 360, kCashTop + 100, Dark), 0) << "\"no data\"";
  EXPECT_EQ(At(448, kCashTop + 6), kChartBar);
}

// The zeroed struct and copies of at most one byte less than the field keep both texts terminated,
// even when they are cut.
SdkCashUnusualRate RingRate(int type, const char* name, int count, const char* share) {
  SdkCashUnusualRate rate{};
  rate.nType = type;
  std::strncpy(rate.achName, name, sizeof(rate.achName) - 1);
  rate.nCount = count;
  std::strncpy(rate.achRate, share, sizeof(rate.achRate) - 1);
  return rate;
}

// The rates come as types 3, 1, 2, but the arcs go by type, clockwise from the top: 25 percent for
// type 1 spans 270 to 360 degrees, type 2 spans 0 to 90 and the 50 of type 3 spans 90 to 270, less
// the gaps. The probes at 315, 45 and 180 are the middles of the arcs.
TEST_F(FrontdeskCashChartsTest, RingArcsFollowTheTypeOrderWithGapsAndHoverWidensOne) {
  auto record = std::make_unique<SdkCashOverviewInfo>();
  *record = SdkCashOverviewInfo{};
  record->nTotalUnusualCount = 100;
  record->stRates[0] = RingRate(3, "relate", 50, "50");
  record->stRates[1] = RingRate(1, "vip", 25, "25");
  record->stRates[2] = RingRate(2, "lager", 25, "25.0");
  // The ring has to take its own copy, because the record is freed before the next paint.
  ring_->SetData(record.get());
  record.reset();  // the page replaced its record
  Snap("ring.png");
  EXPECT_EQ(At(RingPoint(315, 68).x, RingPoint(315, 68).y), 0xFF1890FFu) << "type 1 from the top";
  EXPECT_EQ(At(RingPoint(45, 68).x, RingPoint(45, 68).y), 0xFFFACC14u) << "then type 2";
  EXPECT_EQ(At(RingPoint(180, 68).x, RingPoint(180, 68).y), 0xFF13C2C2u) << "then type 3";
  const std::vector<int> runs = TypesAround(68);
  std::vector<int> arcs;
  for (int type : runs)
    if (type != 0) arcs.push_back(type);
  EXPECT_EQ(arcs, (std::vector<int>{1, 2, 3})) << "each arc once, a gap between";
  // A lower bound, since a gap after the last arc may add a sixth run.
  EXPECT_GE(runs.size(), 5u);
  const int totalText = Count(45, kRingTop + 52, 139, kRingTop + 102, Dark);
  EXPECT_GT(totalText, 0);

  ui().Watch(host_.GetPaintManager());
  const POINT overTwo = RingPoint(45, 68);
  // Radius 82 lies outside the ring at its normal width, so this point turns from white to the
  // arc's colour only when hovering widens it.
  EXPECT_EQ(At(RingPoint(45, 82).x, RingPoint(45, 82).y), 0xFFFFFFFFu);
  Mouse(WM_MOUSEMOVE, overTwo.x, overTwo.y);
  Snap("ring_hover.png");
  EXPECT_EQ(ring_->HoveredType(), 2);
  EXPECT_EQ(At(RingPoint(45, 82).x, RingPoint(45, 82).y), 0xFFFACC14u) << "wider on the outer square";
  EXPECT_NE(Count(45, kRingTop + 52, 139, kRingTop + 102, Dark), totalText) << "the hovered count";
  Mouse(WM_MOUSEMOVE, 600, 500);  // outside the control: the highlight stays
  EXPECT_EQ(ring_->HoveredType(), 2);

  const POINT overThree = RingPoint(180, 68);
  Mouse(WM_LBUTTONDOWN, overThree.x, overThree.y, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, overThree.x, overThree.y);
  ASSERT_TRUE(ui().SawNotify("CashpRingSelect", "ringMap"));
  EXPECT_EQ(ui().Notifications().back().wParam, 3u);
  // Otherwise the notice of the first click would still be found after the click in the centre.
  ui().ClearRecords();
  Mouse(WM_LBUTTONDOWN, 93, kRingTop + 93, MK_LBUTTON);  // the centre
  Mouse(WM_LBUTTONUP, 93, kRingTop + 93);
  EXPECT_FALSE(ui().SawNotify("CashpRingSelect", "ringMap"));
  // A press in the centre ends the highlight, whereas moving the mouse out of the control kept it.
  EXPECT_EQ(ring_->HoveredType(), 0);
}

// A zeroed record and a missing one differ: the first draws a full grey ring around the total 0,
// the second leaves the ring's place white.
TEST_F(FrontdeskCashChartsTest, RingWithoutExceptionsIsOneGreyRing) {
  SdkCashOverviewInfo record{};
  ring_->SetData(&record);
  Snap("ring_empty.png");
  for (double degrees : {0.0, 90.0, 180.0, 270.0}) {
    const POINT p = RingPoint(degrees, 68);
    EXPECT_EQ(At(p.x, p.y), 0xFFC0C0C0u) << degrees;
  }
  EXPECT_GT(Count(45, kRingTop + 52, 139, kRingTop + 102, Dark), 0) << "the total 0";
  ring_->SetData(nullptr);
  Snap();
  EXPECT_EQ(At(RingPoint(0, 68).x, RingPoint(0, 68).y), 0xFFFFFFFFu);
}

// Labels are listed from the top of the axis down, with index 0 at the top value and index steps
// at zero.
struct StoreScaleCase {
  int largest;
  int top, steps;
  std::vector<std::string> labels;
};

// The top is a round value not below the largest. 7 gives 10 in four steps of 2.5, so its labels
// need a decimal, while 12 gives 20 in whole steps of 5. A largest value of 0 still gets the top
// 1, so bars have something to be scaled by.
TEST(FrontdeskCashStoreScale, AxisTopStepsAndLabels) {
  const StoreScaleCase cases[] = {
      {0, 1, 1, {"1", "0"}},
      {1, 1, 1, {"1", "0"}},
      {7, 10, 4, {"10.0", "7.5", "5.0", "2.5", "0.0"}},
      {12, 20, 4, {"20", "15", "10", "5", "0"}},
      {150, 200, 4, {"200", "150", "100", "50", "0"}},
      {1500, 2000, 4, {"2000", "1500", "1000", "500", "0"}},
  };
  for (const StoreScaleCase& c : cases) {
    SCOPED_TRACE(c.largest);
    const CCashpStoreReportUI::AxisScale scale = CCashpStoreReportUI::ScaleOf(c.largest);
    EXPECT_EQ(scale.top, c.top);
    EXPECT_EQ(scale.steps, c.steps);
    std::vector<std::string> labels;
    for (int j = 0; j <= scale.steps; ++j) labels.push_back(CCashpStoreReportUI::AxisLabel(scale, j));
    EXPECT_EQ(labels, c.labels);
  }
}

// The division cuts: a total of 7 gives the 3 that the tip shows for type 1. The type 9 rate of 5
// must not affect the bar, whose height comes from the total alone.
SdkCashStoreAnalysisItem StoreRecord(int id, int total) {
  SdkCashStoreAnalysisItem record{};
  record.nStoreId = id;
  record.nUnusualTradeCount = total;
  record.stRates[0] = RingRate(1, "vip", total / 2, "50");
  record.stRates[1] = RingRate(9, "other", 5, "0");
  return record;
}

// Stores 101 to 120 have the totals 7, 0 and then 3. The axis top is 10 over 200 rows, so 7 gives
// 140 and 3 gives 60. Slots are 90 wide, which puts the first bars at columns 103, 193 and 283 and
// lets 720 / 90 = 8 stores fit.
TEST_F(FrontdeskCashChartsTest, StoreBarsScrollByDragAndTellTheClickedStore) {
  OrgNodeRecord north{1, 101, 1, {}};
  std::strcpy(north.name, "North");
  OrgTreeCache::GetInstance()->AddNode(north);
  for (int i = 0; i < 20; ++i) hub().main().cashStores.push_back(StoreRecord(101 + i, i == 0 ? 7 : i == 1 ? 0 : 3));
  store_->Reload(host_.FindControl(L"vtCashaASInfo"));
  hub().main().cashStores.clear();  // the chart holds its copy
  EXPECT_EQ(store_->Records().size(), 20u);
  Snap("store_report.png");
  EXPECT_EQ(store_->FittingBars(), 8) << "slot 90 in 720";
  EXPECT_EQ(BarHeight(103, kStoreTop + 249, kStoreBlue), 140) << "7 of 10";
  EXPECT_EQ(BarHeight(193, kStoreTop + 249, kStoreBlue), 0) << "total 0";
  EXPECT_EQ(BarHeight(283, kStoreTop + 249, kStoreBlue), 60);
  EXPECT_EQ(At(300, kStoreTop + 250), 0xFFD9D9D9u) << "the base line";
  EXPECT_GT(Count(0, kStoreTop + 40, 55, kStoreTop + 60, Dark), 0) << "the label 10.0";
  EXPECT_GT(Count(60, kStoreTop + 260, 145, kStoreTop + 285, Dark), 0) << "North";
  EXPECT_EQ(Count(150, kStoreTop + 260, 235, kStoreTop + 285, Dark), 0) << "a store not in the tree";
  EXPECT_EQ(At(60, kStoreTop + 252), 0xFFFFFFFFu) << "nothing hidden on the left";
  EXPECT_EQ(At(773, kStoreTop + 252), 0xFFD9D9D9u) << "stores hidden on the right";

  ui().Watch(host_.GetPaintManager());
  Mouse(WM_MOUSEMOVE, 103, kStoreTop + 200);
  EXPECT_TRUE(ui().Visible(L"vtCashaASInfo"));
  EXPECT_EQ(ui().Text(L"lbCashaASStore"), L"North");
  EXPECT_EQ(ui().Text(L"lbCashaASAll"), L"the count of except : 7");
  EXPECT_EQ(ui().Text(L"lbCashaASVip"), L"vip : 3");
  Mouse(WM_MOUSEMOVE, 193, kStoreTop + 200);
  EXPECT_FALSE(ui().Visible(L"vtCashaASInfo")) << "no bar: no tip";
  Mouse(WM_LBUTTONDOWN, 103, kStoreTop + 200, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, 103, kStoreTop + 200);
  ASSERT_TRUE(ui().SawNotify("CashpReportSelect", "storeReport"));
  // The notice carries the store's id, not the index of its bar.
  EXPECT_EQ(ui().Notifications().back().wParam, 101u);

  // A 31-pixel drag through the names shows one store more on the right.
  int x = 500;
  Mouse(WM_LBUTTONDOWN, x, kStoreTop + 270, MK_LBUTTON);
  // This move does not set a new start for the drag: the next one, to 469, counts as 31 pixels
  // from the press at 500.
  Mouse(WM_MOUSEMOVE, x - 30, kStoreTop + 270, MK_LBUTTON);
  EXPECT_EQ(store_->Scroll(), 0) << "30 pixels are not enough";
  x -= 31;
  Mouse(WM_MOUSEMOVE, x, kStoreTop + 270, MK_LBUTTON);
  EXPECT_EQ(store_->Scroll(), 1);
  Snap();
  EXPECT_EQ(At(60, kStoreTop + 252), 0xFFD9D9D9u) << "a store hidden on the left";
  // With the first step this makes 15, but 20 stores less the 8 that fit allow a scroll of 12.
  for (int i = 0; i < 14; ++i) {
    x -= 31;
    Mouse(WM_MOUSEMOVE, x, kStoreTop + 270, MK_LBUTTON);
  }
  EXPECT_EQ(store_->Scroll(), 12) << "stops at the last 8";
  Snap();
  EXPECT_EQ(At(773, kStoreTop + 252), 0xFFFFFFFFu);
  // One step back scrolls at once, so the start of the drag must follow the mouse at the end stop
  // too. Counted from the press, 500 - 66 = 434 pixels would still be 14 steps, and the scroll
  // would stay at 12.
  Mouse(WM_MOUSEMOVE, x + 31, kStoreTop + 270, MK_LBUTTON);
  EXPECT_EQ(store_->Scroll(), 11);
  Mouse(WM_LBUTTONUP, x + 31, kStoreTop + 270);
}

TEST_F(FrontdeskCashChartsTest, ProtectTileShowsItsPlayButtonOnceThePictureIsOnDisk) {
  auto* tile = dynamic_cast<CCashProtectPicUI*>(host_.FindControl(L"picCasheVideo"));
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->GetInterface(L"DownLoadPic"), tile);
  const std::string path = (std::filesystem::path(testing::TempDir()) / (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_cash_protect_tile.png")).string();
  // A picture left by an earlier run would show the button before the test has written one.
  std::filesystem::remove(path);
  tile->SetLocalFile(path);
  Snap();
  EXPECT_FALSE(ui().Visible(L"btnCasheVideoOk"));
  vexgfx::Surface picture(20, 20);
  picture.Clear(0xFF336699);
  ASSERT_TRUE(vexgfx::SavePng(picture, path));
  // The file appears without the tile being told, so it needs a repaint to look for it again.
  tile->Invalidate();
  Snap();
  EXPECT_TRUE(ui().Visible(L"btnCasheVideoOk"));
  std::filesystem::remove(path);
}

// A name must not lead out of the folder: dots and both kinds of slash become underscores, three
// of them for "../up". A long name is cut to 59 characters, which makes 63 with ".jpg".
TEST_F(FrontdeskCashChartsTest, CashPictureNamesStayInThePlayPictureFolder) {
  struct NameCase {
    std::string name, file;
  };
  const NameCase cases[] = {
      {"receipt-1", "receipt-1.jpg"},
      {std::string(70, 'a'), std::string(59, 'a') + ".jpg"},
      {"../up", "___up.jpg"},
      {"a\\b/c", "a_b_c.jpg"},
  };
  for (const NameCase& c : cases) EXPECT_EQ(CCashPicUI::PictureFileName(c.name), c.file) << c.name;
  CCashPicUI tile;
  tile.SetPicture("receipt-1");
  EXPECT_EQ(tile.GetLocalPath(), hub().config().GetPlayPicPath() + "receipt-1.jpg");
  EXPECT_EQ(tile.GetInterface(L"CashPic"), &tile);
  EXPECT_EQ(std::wstring(tile.GetClass()), L"CashPicUI");
}

}  // namespace
