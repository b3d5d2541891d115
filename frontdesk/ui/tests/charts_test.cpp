// The ring chart, the heat-area chart and the edit box with placeholder,
// painted into a headless window and probed by pixels.
#include <vexor/directui/edit.h>
#include <vexor/gfx/color.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/pixel_buffer.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "testkit/fake_fixture.h"
#include "ui/controls/arc_report_ui.h"
#include "ui/controls/edit_ui_ex.h"
#include "ui/controls/hot_area_ui.h"
#include "ui/lang_text.h"

namespace {

// The pixel positions in the tests follow from this layout: the ring fills 0,0 to 120,120, the
// narrow ring x 120 to 130 beside it, the heat area 0,120 to 200,220, and the edit box the 30 rows
// from y 220. A changed height or width here moves them all.
class ReportChartsHost : public DirectUICore::CAppWindow {
 public:
  ReportChartsHost()
      : CAppWindow(L"<Window size=\"400,400\"><Font id=\"0\" name=\"Arial\" size=\"12\" default=\"true\"/>"
                   L"<Font id=\"4\" name=\"Arial\" size=\"16\"/><VerticalLayout bkcolor=\"#FFFFFFFF\">"
                   L"<HorizontalLayout height=\"120\"><ArcReport name=\"ring\" width=\"120\"/>"
                   L"<ArcReport name=\"narrow\" width=\"10\"/><Control/></HorizontalLayout>"
                   L"<HorizontalLayout height=\"100\"><HotArea name=\"heat\" width=\"200\" bkcolor=\"#FF000000\"/>"
                   L"<Control/></HorizontalLayout>"
                   L"<EditEx name=\"search\" height=\"30\" emptytext=\"STRING_SELECT_STORE_MAMAGE\"/><Control/>"
                   L"</VerticalLayout></Window>",
                   255, false) {}
  // Resolves the layout's own element names, ArcReport, HotArea and EditEx, which the fixture then
  // finds by cast.
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override { return CreateReportControl(className); }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"ReportChartsHost"; }
};

class FrontdeskChartsTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    ASSERT_TRUE(host_.Create(nullptr, L"charts", WS_POPUP, 0));
    host_.ShowWindow(true);
    vexwin32::headless::PumpUntilIdle();
    // The cast gives null both for a missing control and for one of another class; the assertions
    // below catch either.
    ring_ = dynamic_cast<CArcReportUI*>(host_.FindControl(L"ring"));
    heat_ = dynamic_cast<CHotAreaUI*>(host_.FindControl(L"heat"));
    ASSERT_NE(ring_, nullptr);
    ASSERT_NE(heat_, nullptr);
  }
  void TearDown() override {
    // The window goes before the base fixture is torn down, in reverse order of SetUp.
    DestroyWindow(host_.GetHWND());
    FrontdeskUiTest::TearDown();
  }
  uint32_t At(int x, int y) {
    vexwin32::headless::PumpUntilIdle();
    // Alpha is forced to opaque, so that comparisons rest on the colour alone.
    return ui().Pixel(host_.GetHWND(), x, y) | 0xFF000000u;
  }
  // Pixels of a box whose colour satisfies `test`.
  // The window is painted once (Pixel paints it), then its pixels are read.
  template <class Test>
  int Count(int left, int top, int right, int bottom, Test test) {
    vexwin32::headless::PumpUntilIdle();
    ui().Pixel(host_.GetHWND(), 0, 0);
    VexPixelBuffer buffer{};
    if (!VexGetWindowPixels(host_.GetHWND(), &buffer)) return 0;
    int count = 0;
    // The box is clipped to the buffer, so a box reaching past the window reads no foreign memory.
    for (int y = std::max(top, 0); y < std::min(bottom, buffer.height); ++y) {
      // The stride is in bytes and a pixel has four, so the row step is a quarter of it.
      const uint32_t* row = buffer.pixels + static_cast<size_t>(y) * static_cast<size_t>(buffer.strideBytes / 4);
      for (int x = std::max(left, 0); x < std::min(right, buffer.width); ++x) count += test(row[x]);
    }
    return count;
  }

  ReportChartsHost host_;
  CArcReportUI* ring_ = nullptr;
  CHotAreaUI* heat_ = nullptr;
};

constexpr uint32_t kRingBlue = 0xFF1890FF;
constexpr uint32_t kRingGrey = 0xFFDDDDDD;

// The colours expected at three angles of the ring, and the caption for the same value.
struct RingCase {
  float value;
  uint32_t at45, at180, at300;
  const char* percent;
};

TEST_F(FrontdeskChartsTest, TheRingIsBlueOverTheShareCounterClockwiseAndGreyOverTheRest) {
  // Centre 60,60, radius 55: 45 degrees is up and right, 300 down and right.
  const RingCase cases[] = {
      {0.0f, kRingGrey, kRingGrey, kRingGrey, "0%"},
      {0.255f, kRingBlue, kRingGrey, kRingGrey, "25%"},
      {0.6f, kRingBlue, kRingBlue, kRingGrey, "60%"},
      {1.0f, kRingBlue, kRingBlue, kRingBlue, "100%"},
  };
  for (const RingCase& c : cases) {
    SCOPED_TRACE(c.value);
    ring_->SetValue(c.value);
    // For 45 degrees, 60 + 55 * 0.707 is about 99 and 60 - 55 * 0.707 about 21, as y grows
    // downwards. The points for 180 and 300 degrees are found the same way.
    EXPECT_EQ(At(99, 21), c.at45);
    EXPECT_EQ(At(5, 60), c.at180);
    EXPECT_EQ(At(88, 108), c.at300);
    EXPECT_EQ(CArcReportUI::PercentText(c.value), c.percent);
    EXPECT_EQ(At(60, 90), 0xFFFFFFFFu) << "inside the ring below the caption";
    EXPECT_GT(Count(40, 40, 80, 62, [](uint32_t p) { return vexgfx::RedOf(p) < 0x80; }), 5) << "the percentage";
  }
  EXPECT_EQ(Count(120, 0, 130, 120, [](uint32_t p) { return (p | 0xFF000000u) != 0xFFFFFFFFu; }), 0)
      << "a ring 10 pixels wide is not drawn";
}

// The record starts zeroed and the copy leaves out the last byte, so a name that is too long is
// cut but still terminated.
SdkHotAreaItem HeatAreaRecord(const char* name, std::initializer_list<SdkHotPoint> points) {
  SdkHotAreaItem area{};
  std::strcpy(area.sn, "SN1");
  std::strncpy(area.pointarea_name, name, sizeof(area.pointarea_name) - 1);
  area.point_count = static_cast<int32_t>(points.size());
  int i = 0;
  for (const SdkHotPoint& p : points) area.points[i++] = p;
  return area;
}

// Ranges instead of exact colours, so that blended pixels at the edge of a line or letter can
// count too.
bool IsHeatGreen(uint32_t p) { return vexgfx::GreenOf(p) > 0xC0 && vexgfx::RedOf(p) < 0x80; }
bool IsHeatWhite(uint32_t p) { return vexgfx::RedOf(p) > 0xC0 && vexgfx::GreenOf(p) > 0xC0 && vexgfx::BlueOf(p) > 0xC0; }

TEST_F(FrontdeskChartsTest, HeatAreasLightenThePictureAndTheSelectedOneIsOutlinedInGreen) {
  // The heat picture is 400 x 200, the control 200 x 100 at 0,120.
  hub().main().hotPictures.push_back(SdkHotBkInfo{"SN1", 400, 200});
  // The picture is shown at half size, 120 down: area A's 20 to 180 becomes x 10 to 90 and y 130
  // to 210 in the window. The probes at 15,200 and 85,135 lie inside it, 5,200 outside.
  hub().main().hotAreas = {
      HeatAreaRecord("A", {{20, 20}, {180, 20}, {180, 180}, {20, 180}}),
      HeatAreaRecord("B", {{220, 20}, {380, 180}}),                           // two points: skipped
      HeatAreaRecord("", {{220, 20}, {380, 20}, {380, 180}, {220, 180}}),    // no name: skipped
  };
  constexpr uint32_t kBlack = 0xFF000000, kLightened = 0xFF3C3C3C;
  EXPECT_EQ(At(15, 200), kBlack) << "without a device key only the picture";
  heat_->SetDeviceKey("SN1");
  EXPECT_EQ(At(15, 200), kLightened);
  EXPECT_EQ(At(85, 135), kLightened);
  EXPECT_EQ(At(5, 200), kBlack) << "outside the area";
  // Both skipped areas would have covered this point, as x 220 to 380 becomes 110 to 190.
  EXPECT_EQ(At(150, 170), kBlack) << "the areas left out";
  // The box surrounds the middle of area A, 50,170, where its name is drawn.
  EXPECT_GT(Count(35, 155, 65, 185, IsHeatWhite), 0) << "the name in white";
  // This narrow box straddles the area's left edge at x 10, where an outline would run.
  EXPECT_EQ(Count(5, 165, 15, 175, IsHeatGreen), 0) << "no outline";

  heat_->SetSelectedArea(0);
  EXPECT_GT(Count(5, 165, 15, 175, IsHeatGreen), 0) << "the outline";
  EXPECT_GT(Count(35, 155, 65, 185, IsHeatGreen), 0) << "the name in green";
  EXPECT_EQ(Count(35, 155, 65, 185, IsHeatWhite), 0);
  // -1 selects no area, and the outline must go again.
  heat_->SetSelectedArea(-1);
  EXPECT_EQ(Count(5, 165, 15, 175, IsHeatGreen), 0);

  // Without the picture's size the points cannot be scaled, so even a selected area is not drawn.
  hub().main().hotPictures.clear();
  heat_->SetSelectedArea(0);
  EXPECT_EQ(At(15, 200), kBlack) << "no heat picture size, no areas";
}

TEST_F(FrontdeskChartsTest, TheEditShowsItsPlaceholderInGreyUntilTheUserTypes) {
  auto* edit = dynamic_cast<CEditUIEx*>(host_.FindControl(L"search"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->placeholder(), LangText("STRING_SELECT_STORE_MAMAGE")) << "a key becomes its text";
  // Ink is any pixel that is not the white background; dark picks out the typed text, as the grey
  // placeholder stays above its limit.
  const auto ink = [](uint32_t p) { return (p | 0xFF000000u) != 0xFFFFFFFFu; };
  const auto dark = [](uint32_t p) { return vexgfx::GreenOf(p) < 0x90; };
  EXPECT_GT(Count(0, 220, 200, 250, ink), 20) << "the placeholder is drawn";
  EXPECT_EQ(Count(0, 220, 200, 250, dark), 0) << "in grey";
  ASSERT_TRUE(ui().Click(L"search"));
  EXPECT_GT(Count(0, 220, 200, 250, ink), 20) << "focused and empty it still shows";
  ASSERT_TRUE(ui().Type(L"search", L"Dana"));
  EXPECT_EQ(ui().Text(L"search"), L"Dana");
  EXPECT_GT(Count(0, 220, 200, 250, dark), 5) << "the typed text in the text colour";
  // Words that are no language key are kept as they are.
  edit->SetEmptyText(L"plain words");
  EXPECT_EQ(edit->placeholder(), L"plain words");
}

}  // namespace
