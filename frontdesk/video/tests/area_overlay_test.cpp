// The detection-area overlay painted into the headless window buffer and
// probed by pixels (black is the see-through colour key), and the state
// rules of its mode and point operations.
#include <vexor/gfx/color.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/pixel_buffer.h>
#include <vexor/win32/windows.h>

#include <memory>

#include "testkit/fake_fixture.h"
#include "video/cells/area_draw_state.h"
#include "video/cells/cell_wnd.h"

namespace {

constexpr uint32_t kSeeThrough = 0xFF000000;
constexpr uint32_t kAreaGreen = 0xFF37B534;
constexpr uint32_t kAreaRed = 0xFFFF0000;
constexpr uint32_t kAreaYellow = 0xFFFFFF00;
constexpr uint32_t kAreaBlue = 0xFF0000FF;
constexpr uint32_t kAreaOrange = 0xFFF28300;

class FrontdeskAreaOverlayTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    Open(200, 100);
  }
  void TearDown() override {
    if (cell_ && IsWindow(cell_->GetHWND())) DestroyWindow(cell_->GetHWND());
    cell_.reset();
    AreaDrawState::GetInstance()->cell = nullptr;
    FrontdeskUiTest::TearDown();
  }
  void Open(int w, int h) {
    if (cell_ && IsWindow(cell_->GetHWND())) DestroyWindow(cell_->GetHWND());
    cell_ = std::make_unique<CCellWnd>();
    cell_->autoDelete = false;
    ASSERT_NE(cell_->Create(nullptr, L"ControlWndUI", WS_POPUP, WS_EX_TRANSPARENT, 0, 0, w, h), nullptr);
    cell_->ShowWindow(true, false);
    AreaDrawState::GetInstance()->cell = cell_.get();
    vexwin32::headless::PumpUntilIdle();
  }
  void Paint(int mode) {
    DrawArea::SetMode(mode, cell_.get());
    vexwin32::headless::PumpUntilIdle();
  }
  uint32_t Pixel(int x, int y) {
    VexPixelBuffer buffer{};
    if (!VexGetWindowPixels(cell_->GetHWND(), &buffer) || !buffer.pixels || x >= buffer.width || y >= buffer.height)
      return 0;
    return buffer.pixels[y * (buffer.strideBytes / 4) + x];
  }
  // Some pixel within one pixel of (x, y) has the colour (aliased lines of
  // pen 2 may sit either side of the exact position).
  bool Near(int x, int y, uint32_t color) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (x + dx >= 0 && y + dy >= 0 && Pixel(x + dx, y + dy) == color) return true;
    return false;
  }
  void SetPoints(std::initializer_list<AreaPoint> points) {
    cell_->pointCount = 0;
    for (AreaPoint p : points) cell_->AppendPoint(p);
  }

  std::unique_ptr<CCellWnd> cell_;
};

TEST_F(FrontdeskAreaOverlayTest, IsAColourKeyedClickThroughPopupThatHidingEmpties) {
  const LONG ex = GetWindowLongW(cell_->GetHWND(), GWL_EXSTYLE);
  EXPECT_TRUE(ex & WS_EX_LAYERED);
  EXPECT_TRUE(ex & WS_EX_TRANSPARENT);
  EXPECT_TRUE(GetWindowLongW(cell_->GetHWND(), GWL_STYLE) & WS_POPUP);
  COLORREF key = 1;
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(cell_->GetHWND(), &key, &alpha, &flags));
  EXPECT_EQ(key, 0u) << "black is the colour key: the screen shows the video there";
  EXPECT_EQ(alpha, 1);
  EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));
  cell_->rect = {100, 100, 500, 500};
  SetPoints({{1, 2}, {3, 4}});
  Paint(kAreaModeRect);
  EXPECT_EQ(Pixel(150, 90), kSeeThrough) << "nothing drawn there is see-through black";
  SendMessageW(cell_->GetHWND(), WM_CLOSE, 0, 0);
  vexwin32::headless::PumpUntilIdle();
  EXPECT_TRUE(IsWindow(cell_->GetHWND())) << "closing only hides";
  EXPECT_FALSE(IsWindowVisible(cell_->GetHWND()));
  EXPECT_EQ(cell_->rect.x2, 0);
  EXPECT_EQ(cell_->pointCount, 0);
}

TEST_F(FrontdeskAreaOverlayTest, RectangleModeDrawsTheGreenOutlineInDownwardSpaceAndNothingWhenFlat) {
  cell_->rect = {100, 200, 500, 800};  // 20,20 .. 100,80 in a 200 x 100 window
  Paint(kAreaModeRect);
  EXPECT_EQ(Pixel(20, 50), kAreaGreen);
  EXPECT_EQ(Pixel(60, 20), kAreaGreen);
  EXPECT_EQ(Pixel(60, 50), kSeeThrough) << "an outline only";
  EXPECT_EQ(Pixel(150, 50), kSeeThrough);
  cell_->rect = {100, 200, 100, 800};
  Paint(kAreaModeRect);
  EXPECT_FALSE(Near(20, 50, kAreaGreen)) << "x1 equal to x2 draws nothing";
}

// Percentages of the picture in units of 5: a twentieth of the window (10
// by 5 pixels here; 22 by 14 in the configuration page's 442 by 284 cell).
TEST_F(FrontdeskAreaOverlayTest, GridModeDrawsRedLinesOnTwentiethsOfTheWindow) {
  cell_->rect = {0, 0, 10, 5};  // units 0..2 across, 0..1 down
  Paint(kAreaModeGrid);
  EXPECT_EQ(Pixel(5, 5), kAreaRed) << "second horizontal line";
  EXPECT_EQ(Pixel(10, 2), kAreaRed) << "middle vertical line";
  EXPECT_EQ(Pixel(5, 2), kSeeThrough);
  EXPECT_EQ(Pixel(30, 2), kSeeThrough) << "nothing right of unit 2";
  cell_->rect = {81, 20, 97, 60};  // a region on the right stays on the right
  Paint(kAreaModeGrid);
  EXPECT_EQ(Pixel(160, 30), kAreaRed) << "its left edge at 80 %";
  EXPECT_EQ(Pixel(190, 30), kAreaRed) << "its right edge at 95 %";
  EXPECT_EQ(Pixel(100, 30), kSeeThrough) << "nothing at half the width";
  cell_->rect = {10, 0, 10, 10};
  Paint(kAreaModeGrid);
  EXPECT_EQ(Pixel(20, 5), kAreaRed) << "equal x values still give one vertical line";
}

TEST_F(FrontdeskAreaOverlayTest, FlowModeDrawsPolygonRectangleAndBothCountingLines) {
  cell_->maxPoints = 4;
  SetPoints({{100, 900}, {500, 900}, {500, 500}});  // (20,10) (100,10) (100,50), upward y
  cell_->rect = {600, 900, 900, 600};                // 120,10 .. 180,40
  cell_->line1 = {{100, 700}, {900, 700}};           // y 69, downward
  cell_->line2 = {{100, 150}, {900, 150}};           // y 14
  Paint(kAreaModeFlow);
  EXPECT_TRUE(Near(60, 10, kAreaGreen)) << "P0-P1";
  EXPECT_TRUE(Near(100, 30, kAreaGreen)) << "P1-P2";
  EXPECT_TRUE(Near(60, 30, kAreaGreen)) << "the closing edge of three points";
  EXPECT_TRUE(Near(120, 25, kAreaRed)) << "the rectangle";
  EXPECT_EQ(Pixel(150, 69), kAreaYellow) << "line 1";
  EXPECT_EQ(Pixel(110, 14), kAreaBlue) << "line 2";

  cell_->drawing = true;
  Paint(kAreaModeFlow);
  EXPECT_FALSE(Near(60, 30, kAreaGreen)) << "no closing edge while a polyline is entered";

  cell_->drawing = false;
  cell_->maxPoints = 2;
  Paint(kAreaModeFlow);
  EXPECT_FALSE(Near(60, 10, kAreaGreen)) << "a list whose count - 1 reaches the limit is not drawn";
  EXPECT_EQ(Pixel(150, 69), kAreaYellow) << "the lines still are";
}

TEST_F(FrontdeskAreaOverlayTest, PolylineModeDrawsOrangeWithADashedRubberBand) {
  cell_->maxPoints = 4;
  SetPoints({{100, 900}, {500, 900}});
  cell_->drawing = true;
  cell_->rubberPoint = {500, 500};  // (100,50)
  Paint(kAreaModePolyline);
  EXPECT_TRUE(Near(60, 10, kAreaOrange));
  int orange = 0, gaps = 0;
  for (int y = 14; y <= 46; ++y) (Pixel(100, y) == kAreaOrange || Pixel(101, y) == kAreaOrange ? orange : gaps)++;
  EXPECT_GT(orange, 4) << "the band from the last point to the cursor";
  EXPECT_GT(gaps, 4) << "is dashed";
  EXPECT_TRUE(Near(60, 30, kAreaOrange)) << "and from the first point";
}

TEST_F(FrontdeskAreaOverlayTest, DoorSketchDrawsThresholdDoorAndHintBoxesOnThe640By480Reference) {
  Open(640, 480);
  Paint(kAreaModeDoorSketch);
  EXPECT_EQ(Pixel(50, 220), vexgfx::FromColorRef(0x0202FF)) << "threshold top line";
  EXPECT_EQ(Pixel(300, 1), vexgfx::FromColorRef(0x02FF02)) << "door top line";
  EXPECT_EQ(Pixel(160, 100), vexgfx::FromColorRef(0x02FF02)) << "door left side";
  EXPECT_EQ(Pixel(230, 300), vexgfx::FromColorRef(0xF79A4F)) << "hint box left side";
  EXPECT_EQ(Pixel(600, 100), kSeeThrough);
}

TEST_F(FrontdeskAreaOverlayTest, AnUnusableRectanglePaintsNothingAndRetriesEvery500Ms) {
  cell_->rect = {-1, 200, 500, 800};
  Paint(kAreaModeRect);
  cell_->rect = {100, 200, 500, 800};  // fixed without a repaint of its own
  ui().Advance(499);
  EXPECT_EQ(Pixel(20, 50), kSeeThrough);
  ui().Advance(1);
  EXPECT_EQ(Pixel(20, 50), kAreaGreen) << "the retry repainted";
}

TEST_F(FrontdeskAreaOverlayTest, ModeAndPointRulesAsATable) {
  struct Case {
    const char* name;
    int from;
    int to;
    bool keepsRect;
    bool keepsLines;
  } cases[] = {
      {"drawing mode to another", kAreaModeFlow, kAreaModeRect, false, true},
      {"from nothing", kAreaModeNone, kAreaModeRect, true, true},
      {"to nothing", kAreaModeRect, kAreaModeNone, true, true},
      {"same mode", kAreaModeFlow, kAreaModeFlow, true, true},
      {"clear", kAreaModeFlow, kAreaModeClear, false, false},
  };
  for (const Case& c : cases) {
    cell_->mode = c.from;
    cell_->rect = {1, 2, 3, 4};
    SetPoints({{5, 6}});
    cell_->line1 = {{1, 1}, {9, 1}};
    DrawArea::SetMode(c.to, cell_.get());
    EXPECT_EQ(cell_->rect.x2 == 3 && cell_->pointCount == 1, c.keepsRect) << c.name;
    EXPECT_EQ(!cell_->line1.IsEmpty(), c.keepsLines) << c.name;
    EXPECT_EQ(cell_->mode, c.to == kAreaModeClear ? kAreaModeNone : c.to) << c.name;
  }

  cell_->maxPoints = 3;
  cell_->pointCount = 0;
  const AreaPoint p{10, 20};
  DrawArea::SetPoints(cell_.get(), 0, &p);
  EXPECT_EQ(cell_->pointCount, 0) << "count 0 appends only to a started list";
  DrawArea::SetPoints(cell_.get(), 1, &p);
  EXPECT_EQ(cell_->pointCount, 1);
  EXPECT_TRUE(cell_->drawing);
  DrawArea::SetPoints(cell_.get(), 1, &p);
  DrawArea::SetPoints(cell_.get(), 1, &p);
  EXPECT_EQ(cell_->pointCount, 3);
  EXPECT_FALSE(cell_->drawing) << "the list reached its limit";
  const AreaPoint four[4] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
  DrawArea::SetPoints(cell_.get(), 4, four);
  EXPECT_EQ(cell_->pointCount, 3) << "more than the limit is refused";
  DrawArea::SetPoints(cell_.get(), 2, four);
  EXPECT_EQ(cell_->pointCount, 2);
  DrawArea::SetPoints(cell_.get(), 2, nullptr);
  EXPECT_EQ(cell_->pointCount, 2);
  cell_->maxPoints = 20;
  for (int i = 0; i < 15; ++i) cell_->AppendPoint(p);
  EXPECT_EQ(cell_->pointCount, kCellWndMaxStoredPoints) << "ten points are stored at most";
}

}  // namespace
