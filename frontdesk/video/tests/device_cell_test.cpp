// The device configuration's video cell: mouse strokes into detection-area
// geometry as a table, the counting-line order, the posts to the
// configuration dialog, and the overlay following the play state.
#include <vexor/directui/app_window.h>
#include <vexor/directui/dpi_manager.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "video/cells/area_draw_state.h"
#include "video/cells/cell_wnd.h"
#include "video/cells/device_wnd_ui.h"

namespace {

class DeviceCellTestPage : public DirectUICore::CAppWindow {
 public:
  DeviceCellTestPage()
      : CAppWindow(L"<Window size=\"500,250\"><VerticalLayout>"
                   L"<DeviceWnd name=\"DeviceWnd0\" skinxml=\"VIDEO_WND.xml\"/>"
                   L"</VerticalLayout></Window>",
                   255, false) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    return std::wstring(className) == L"DeviceWnd" ? new CDeviceWndUI() : nullptr;
  }
  // The cast holds because CreateControl answers DeviceWnd with a CDeviceWndUI. A missing control
  // gives null, which SetUp asserts against before a test uses the cell.
  CDeviceWndUI* cell() { return static_cast<CDeviceWndUI*>(FindControl(L"DeviceWnd0")); }
};

// One mouse message in the cell's client pixels; x and y may be negative or past the edge to act
// as a release outside the cell.
struct Stroke {
  UINT msg;
  int x;
  int y;
};

class FrontdeskDeviceCellTest : public FrontdeskUiTest {
 protected:
  // The page is pumped, laid out and pumped again so that the cell has its window and size before
  // the client rectangle is measured. If an ASSERT stops SetUp part way, TearDown still runs,
  // which is why it tests its pointers.
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    page_ = std::make_unique<DeviceCellTestPage>();
    ASSERT_NE(page_->Create(nullptr, L"device", WS_POPUP, 0, 100, 100, 500, 250), nullptr);
    page_->ShowWindow(true);
    vexwin32::headless::PumpUntilIdle();
    page_->GetPaintManager().UpdateLayout();
    vexwin32::headless::PumpUntilIdle();
    ASSERT_NE(page_->cell(), nullptr);
    overlay_ = std::make_unique<CCellWnd>();
    // The unique_ptr owns the overlay and TearDown destroys its window before resetting the
    // pointer, so the object must not delete itself along with the window.
    overlay_->autoDelete = false;
    ASSERT_NE(overlay_->Create(nullptr, L"ControlWndUI", WS_POPUP, WS_EX_TRANSPARENT, 0, 0, 0, 0), nullptr);
    AreaDrawState* state = AreaDrawState::GetInstance();
    state->cell = overlay_.get();
    state->dialogWindow = dialog_.hwnd();
    state->tool = kAreaToolNone;
    RECT client{};
    GetClientRect(Cell(), &client);
    // The expected numbers in the tables rest on this size: pixel 50 of 500 is 100 thousandths or
    // 10 percent, and so is pixel 25 of 250.
    ASSERT_EQ(client.right, 500);
    ASSERT_EQ(client.bottom, 250);
  }
  void TearDown() override {
    // The singleton outlives the test, so its pointers are cleared before the overlay they refer
    // to is destroyed.
    AreaDrawState* state = AreaDrawState::GetInstance();
    state->cell = nullptr;
    state->dialogWindow = nullptr;
    state->tool = kAreaToolNone;
    // The screen scale test leaves a larger monitor and a scale of 125 behind; both are put back
    // here so that the next test starts unscaled.
    DirectUICore::DpiManager::GetInstance()->Reset();
    vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors("1920x1080+0+0"));
    if (overlay_ && IsWindow(overlay_->GetHWND())) DestroyWindow(overlay_->GetHWND());
    overlay_.reset();
    if (page_ && IsWindow(page_->GetHWND())) DestroyWindow(page_->GetHWND());
    page_.reset();
    FrontdeskUiTest::TearDown();
  }
  HWND Cell() { return page_->cell()->GetHWND(); }
  // Casting through short keeps a negative coordinate intact in its 16-bit half of lParam: -50 is
  // packed as 0xFFCE and reads back as -50. SendMessageW returns after the cell has handled the
  // stroke, and the pump then delivers what was posted to the dialog.
  void Run(const std::vector<Stroke>& strokes) {
    for (const Stroke& s : strokes)
      SendMessageW(Cell(), s.msg, 0, MAKELPARAM(static_cast<WORD>(static_cast<short>(s.x)), static_cast<WORD>(static_cast<short>(s.y))));
    vexwin32::headless::PumpUntilIdle();
  }
  std::vector<std::pair<WPARAM, LPARAM>> Posts() {
    std::vector<std::pair<WPARAM, LPARAM>> posts;
    for (const auto& r : dialog_.received())
      if (r.msg == WM_UI_DEVICE_CELL_STATE) posts.emplace_back(r.wParam, r.lParam);
    return posts;
  }
  // Cases share one overlay and one dialog record, so this must run before the strokes of each
  // case. The points array keeps its old values; setting pointCount to 0 is what empties it.
  void Reset(int mode, int tool) {
    overlay_->rect = {};
    overlay_->pointCount = 0;
    overlay_->line1 = {};
    overlay_->line2 = {};
    overlay_->drawing = false;
    overlay_->maxPoints = 4;
    overlay_->mode = mode;  // the dialog chose the area before the strokes
    page_->cell()->drawMode = mode;
    AreaDrawState::GetInstance()->tool = tool;
    dialog_.Clear();
  }

  RecordingTarget dialog_;
  std::unique_ptr<DeviceCellTestPage> page_;
  std::unique_ptr<CCellWnd> overlay_;
};

using AreaPoints = std::vector<std::pair<int, int>>;

// Flow and polyline areas count y upwards: pixel 25 of 250 is 100 thousandths from the top and is
// stored as 1000 - 100 = 900, while the plain rectangle stores 100. A flow drag from (50, 25) to
// (-50, 300) is limited to the cell and gets its left edge first, giving {0, 900, 100, 0}.
TEST_F(FrontdeskDeviceCellTest, StrokesBecomeGeometryAsATable) {
  constexpr UINT kDown = WM_LBUTTONDOWN, kMove = WM_MOUSEMOVE, kUp = WM_LBUTTONUP;
  struct Case {
    const char* name;
    int mode;
    int tool;
    std::vector<Stroke> strokes;
    CCellWnd::AreaRect rect;
    AreaPoints points;
    // A flow rectangle posts its width so far in wParam: a move from pixel 50 to 150 gives 300 -
    // 100 = 200, and the release at 250 gives 400. A finished four-corner area posts (0, 1)
    // instead.
    std::vector<std::pair<WPARAM, LPARAM>> posts;
  } cases[] = {
      {"rectangle, downward", kAreaModeRect, kAreaToolRect, {{kDown, 50, 25}, {kUp, 250, 200}}, {100, 100, 500, 800}, {}, {}},
      {"rectangle released outside is limited", kAreaModeRect, kAreaToolRect, {{kDown, 50, 25}, {kUp, 600, 300}},
       {100, 100, 1000, 1000}, {}, {}},
      {"flow rectangle, upward, posts its width", kAreaModeFlow, kAreaToolRect,
       {{kDown, 50, 25}, {kMove, 150, 100}, {kUp, 250, 200}}, {100, 900, 500, 200}, {}, {{200, 0}, {400, 0}}},
      {"flow rectangle released outside is limited", kAreaModeFlow, kAreaToolRect, {{kDown, 50, 25}, {kUp, -50, 300}},
       {0, 900, 100, 0}, {}, {{100, 0}}},
      {"grid rectangle in percent", kAreaModeGrid, kAreaToolRect, {{kDown, 50, 25}, {kUp, 250, 200}}, {10, 10, 50, 80}, {}, {}},
      {"grid rectangle released left of the cell is cancelled", kAreaModeGrid, kAreaToolRect,
       {{kDown, 50, 25}, {kUp, -5, 100}}, {}, {}, {}},
      {"a right press cancels a drag", kAreaModeRect, kAreaToolRect,
       {{kDown, 50, 25}, {WM_RBUTTONDOWN, 60, 30}, {kMove, 250, 200}, {kUp, 250, 200}}, {}, {}, {}},
      {"four corners", kAreaModeFlow, kAreaToolFourCorner, {{kDown, 50, 25}, {kUp, 250, 200}}, {},
       {{100, 900}, {500, 900}, {500, 200}, {100, 200}}, {{0, 1}}},
      {"four corners released beyond the cell keep the last move", kAreaModeFlow, kAreaToolFourCorner,
       {{kDown, 50, 25}, {kMove, 100, 50}, {kUp, 600, 200}}, {}, {{100, 900}, {200, 900}, {200, 800}, {100, 800}}, {{0, 1}}},
      {"polyline finished with the right button", kAreaModePolyline, kAreaToolPolyline,
       {{kDown, 50, 25}, {kUp, 50, 25}, {kDown, 250, 25}, {kUp, 250, 25}, {WM_RBUTTONUP, 250, 200}}, {},
       {{100, 900}, {500, 900}, {500, 200}}, {}},
      {"polyline points beyond the limit are ignored", kAreaModePolyline, kAreaToolPolyline,
       {{kDown, 0, 0}, {kUp, 0, 0}, {kDown, 50, 0}, {kUp, 50, 0}, {kDown, 100, 0}, {kUp, 100, 0}, {kDown, 150, 0},
        {kUp, 150, 0}, {kDown, 200, 0}, {kUp, 200, 0}, {WM_RBUTTONUP, 250, 0}},
       {}, {{0, 1000}, {100, 1000}, {200, 1000}, {300, 1000}}, {}},
  };
  for (const Case& c : cases) {
    Reset(c.mode, c.tool);
    Run(c.strokes);
    EXPECT_EQ(overlay_->rect.x1, c.rect.x1) << c.name;
    EXPECT_EQ(overlay_->rect.y1, c.rect.y1) << c.name;
    EXPECT_EQ(overlay_->rect.x2, c.rect.x2) << c.name;
    EXPECT_EQ(overlay_->rect.y2, c.rect.y2) << c.name;
    AreaPoints points;
    for (int i = 0; i < overlay_->pointCount; ++i) points.emplace_back(overlay_->points[i].x, overlay_->points[i].y);
    EXPECT_EQ(points, c.points) << c.name;
    EXPECT_EQ(Posts(), c.posts) << c.name;
    EXPECT_EQ(page_->cell()->StrokeTool(), kAreaToolNone) << c.name << ": the stroke ended";
  }
  // This looks at the state after the last row, which is a polyline; a row with another tool added
  // below it would change what is checked.
  EXPECT_EQ(AreaDrawState::GetInstance()->tool, kAreaToolNone) << "finishing a polyline puts the tool down";
}

// The strokes are already device pixels, so the scale must not enter the result. Were the press
// divided by 1.25, pixel 50 would become 40 and give 8 percent instead of 10.
TEST_F(FrontdeskDeviceCellTest, GridPercentagesAreDeviceSpaceAtAnyScreenScale) {
  vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors("2560x1440+0+0"));
  DirectUICore::DpiManager* dpi = DirectUICore::DpiManager::GetInstance();
  ASSERT_TRUE(dpi->SetAdaptDPI());
  dpi->SetScale(dpi->GetMainMonitorDPI());
  ASSERT_EQ(dpi->GetScale(), 125);
  Reset(kAreaModeGrid, kAreaToolRect);
  Run({{WM_LBUTTONDOWN, 50, 25}, {WM_LBUTTONUP, 250, 200}});
  EXPECT_EQ(overlay_->rect.x1, 10);
  EXPECT_EQ(overlay_->rect.y1, 10);
  EXPECT_EQ(overlay_->rect.x2, 50);
  EXPECT_EQ(overlay_->rect.y2, 80);
}

TEST_F(FrontdeskDeviceCellTest, CountingLine1StaysBelowLine2AndACrossingLineIsDropped) {
  struct Case {
    const char* name;
    int tool;
    int otherY;  // the other line's start y (0: none)
    int strokeY;
    bool taken;
  } cases[] = {
      {"line 1 with no line 2", kAreaToolLine1, 0, 125, true},
      {"line 1 below line 2", kAreaToolLine1, 300, 125, true},
      {"line 1 above line 2", kAreaToolLine1, 600, 125, false},
      {"line 2 with no line 1", kAreaToolLine2, 0, 125, true},
      {"line 2 above line 1", kAreaToolLine2, 700, 125, true},
      {"line 2 below line 1", kAreaToolLine2, 300, 125, false},
  };
  for (const Case& c : cases) {
    Reset(kAreaModeFlow, c.tool);
    CCellWnd::AreaLine& other = c.tool == kAreaToolLine1 ? overlay_->line2 : overlay_->line1;
    CCellWnd::AreaLine& drawn = c.tool == kAreaToolLine1 ? overlay_->line1 : overlay_->line2;
    // An otherY of 0 leaves the other line empty as Reset made it, so there is nothing to compare
    // with and the drawn line is taken.
    if (c.otherY) other = {{0, static_cast<uint16_t>(c.otherY)}, {1000, static_cast<uint16_t>(c.otherY)}};
    Run({{WM_LBUTTONDOWN, 0, c.strokeY}, {WM_MOUSEMOVE, 250, c.strokeY}, {WM_LBUTTONUP, 500, c.strokeY}});
    EXPECT_EQ(!drawn.IsEmpty(), c.taken) << c.name;
    if (c.taken) {
      EXPECT_EQ(drawn.start.y, 500) << c.name;
      EXPECT_EQ(drawn.end.x, 1000) << c.name;
    }
    // The post comes whether the line was kept or dropped, so the dialog has to look at the line
    // itself to learn the outcome.
    EXPECT_EQ(Posts(), (std::vector<std::pair<WPARAM, LPARAM>>{{0, 1}})) << c.name << ": a finished line is told";
  }
}

// The left button is up again when the cursor moves, yet the polyline is still being entered, so
// drawing stays true. Pixel (250, 125) is the middle of the cell, hence (500, 500).
TEST_F(FrontdeskDeviceCellTest, APolylineRubberBandFollowsTheCursorWhileEntered) {
  Reset(kAreaModePolyline, kAreaToolPolyline);
  Run({{WM_LBUTTONDOWN, 50, 25}, {WM_LBUTTONUP, 50, 25}, {WM_MOUSEMOVE, 250, 125}});
  EXPECT_TRUE(overlay_->drawing);
  EXPECT_EQ(overlay_->rubberPoint.x, 500);
  EXPECT_EQ(overlay_->rubberPoint.y, 500);
  // Pixel 600 is past the 500 wide cell. The move is ignored rather than limited, which would have
  // put the band at 1000.
  Run({{WM_MOUSEMOVE, 600, 125}});
  EXPECT_EQ(overlay_->rubberPoint.x, 500) << "outside the picture the band stays";
}

// SetUp creates the overlay with no size and does not show it, so the matching rectangles prove
// that the cell placed it. The cell's drawMode is set alone, and the overlay's mode must follow
// from it.
TEST_F(FrontdeskDeviceCellTest, ALoadedPlayShowsTheOverlayOverTheCellAndAFailureClearsWhatItShows) {
  page_->cell()->drawMode = kAreaModeFlow;
  overlay_->rect = {100, 900, 500, 200};
  SendMessageW(Cell(), WM_UI_PLAYER_LOADED, static_cast<WPARAM>(VexHandleValue(Cell())), 0);
  vexwin32::headless::PumpUntilIdle();
  RECT cell{}, shown{};
  GetWindowRect(Cell(), &cell);
  GetWindowRect(overlay_->GetHWND(), &shown);
  EXPECT_TRUE(IsWindowVisible(overlay_->GetHWND()));
  EXPECT_EQ(shown.left, cell.left);
  EXPECT_EQ(shown.top, cell.top);
  EXPECT_EQ(shown.right, cell.right);
  EXPECT_EQ(shown.bottom, cell.bottom);
  EXPECT_EQ(overlay_->mode, kAreaModeFlow);
  EXPECT_EQ(page_->cell()->GetPlayStateCode(), kCellStreamShown);

  PlayWndInfo record{};
  record.hWnd = VexHandleValue(Cell());
  // The record is passed by address; it can live on the stack because SendMessageW does not return
  // until the cell has handled the message.
  SendMessageW(Cell(), WM_UI_PLAY_FAILED, reinterpret_cast<WPARAM>(&record), 3);
  vexwin32::headless::PumpUntilIdle();
  EXPECT_EQ(overlay_->mode, kAreaModeNone);
  EXPECT_EQ(overlay_->rect.x2, 500) << "the geometry stays until the mode changes";
  EXPECT_EQ(page_->cell()->GetPlayStateCode(), kCellViewLimit);
}

}  // namespace
