// The camera-picture mark control: marks drawn at their per-mille places
// with their floor-plan coordinates (probed by pixels of the saved window),
// placing by mode, and the editor requests it sends its owner.
#include <vexor/directui/app_window.h>
#include <vexor/gfx/color.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "alarms/mark_map_ui.h"
#include "testkit/fake_fixture.h"

namespace {

// Runs CMarkMapUI in a real 400 x 300 window and judges it from outside, by pixels of the saved
// window, by its points and hit rectangles, and by the requests it sends its owner. The fixture
// creates the window, lets it settle, finds the control by name and empties the request list, so
// that each test starts from nothing recorded. Tests then set points or release the mouse at
// window pixels. The control turns these into per-mille of its size: (100,60) becomes 250 and 200,
// since 100 * 1000 / 400 = 250 and 60 * 1000 / 300 = 200.
class MarkMapHost : public DirectUICore::CAppWindow {
 public:
  MarkMapHost()
      : CAppWindow(L"<Window size=\"400,300\"><Font id=\"0\" name=\"Arial\" size=\"12\" default=\"true\"/>"
                   L"<Font id=\"1\" name=\"Arial\" size=\"12\"/><Font id=\"2\" name=\"Arial\" size=\"12\"/>"
                   L"<VerticalLayout><MarkMap name=\"markMap\" bkcolor=\"#FF000000\"/></VerticalLayout></Window>",
                   255, false) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    if (std::wstring(className) == L"MarkMap") return new CMarkMapUI();
    return nullptr;
  }
  // Keeps both parameters of each request and still passes the message to the base window. The
  // tests read {1, 0} as show the editor of point 0 and {0, 0} as hide it.
  bool Notify(DirectUICore::TNotifyUI& msg) override {
    if (msg.type == L"ShowMarkOp") requests.emplace_back(msg.wParam, msg.lParam);
    return CAppWindow::Notify(msg);
  }
  std::vector<std::pair<WPARAM, LPARAM>> requests;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"MarkMapHost"; }
};

constexpr uint32_t kCentreColour = 0xFFFF4040;
constexpr uint32_t kAnchorColour = 0xFFFFA000;

class FrontdeskMarkMapTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    ASSERT_TRUE(host_.Create(nullptr, L"marks", WS_POPUP, 0));
    host_.ShowWindow(true);
    vexwin32::headless::PumpUntilIdle();
    marks_ = dynamic_cast<CMarkMapUI*>(host_.FindControl(L"markMap"));
    ASSERT_NE(marks_, nullptr);
    // The control also sends requests when its size changes, so whatever came while the window was
    // being shown is dropped here.
    host_.requests.clear();
  }
  void TearDown() override {
    DestroyWindow(host_.GetHWND());
    FrontdeskUiTest::TearDown();
  }
  static MuliHotMarkPoint Mark(int x, int y, int cadX, int cadY) {
    MuliHotMarkPoint point{};
    point.img_x = x;
    point.img_y = y;
    point.cad_x = cadX;
    point.cad_y = cadY;
    return point;
  }
  // The window as saved to PNG and read back.
  vexgfx::Surface Saved() {
    vexwin32::headless::PumpUntilIdle();
    const std::string png = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png";
    // EXPECT, because a fatal assertion cannot be used in a function that returns a value. The
    // test goes on, and a picture that cannot be read becomes a 1 x 1 surface. PNG is lossless, so
    // exact colours can be counted afterwards.
    EXPECT_TRUE(ui().SavePng(host_.GetHWND(), png));
    std::optional<vexgfx::Surface> read = vexgfx::LoadImageFile(png);
    std::filesystem::remove(png);
    return read ? std::move(*read) : vexgfx::Surface(1, 1);
  }
  static int Count(const vexgfx::Surface& s, RECT box, uint32_t colour) {
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y) {
      // The alpha byte is forced to opaque, so only red, green and blue are compared. Right and
      // bottom are exclusive: the box {190, 140, 210, 160} holds 20 x 20 = 400 pixels.
      for (int x = box.left; x < box.right; ++x) count += (s.GetPixel(x, y) | 0xFF000000u) == colour;
    }
    return count;
  }
  static int Green(const vexgfx::Surface& s, RECT box) {
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) {
        const uint32_t p = s.GetPixel(x, y);
        // Smoothed text has no single colour, so thresholds pick out its green pixels. The centre
        // and anchor colours both have red 0xFF and are not counted.
        count += vexgfx::GreenOf(p) > 0x80 && vexgfx::RedOf(p) < 0x60 ? 1 : 0;
      }
    }
    return count;
  }
  void ReleaseAt(int x, int y) { ui().ClickAt(host_.GetPaintManager(), POINT{x, y}); }

  MarkMapHost host_;
  CMarkMapUI* marks_ = nullptr;
};

TEST_F(FrontdeskMarkMapTest, MarksAreDrawnAtTheirPerMillePlacesWithTheirFloorPlanCoordinatesBelow) {
  // 400 x 300: the centre at (200,150), anchor 1 at (100,75).
  marks_->SetPoints({Mark(500, 500, 12, 34), Mark(250, 250, 5, 6), MuliHotMarkPoint{}, MuliHotMarkPoint{}});
  const vexgfx::Surface s = Saved();
  EXPECT_EQ(Count(s, RECT{190, 140, 210, 160}, kCentreColour), 400) << "the centre's 20 x 20 square";
  EXPECT_EQ(Count(s, RECT{93, 55, 106, 75}, kAnchorColour), 13 * 20) << "the anchor stands on its point";
  // The same 400 over the whole window shows that the centre colour appears nowhere outside its
  // square.
  EXPECT_EQ(Count(s, RECT{0, 0, 400, 300}, kCentreColour), 400);
  EXPECT_GT(Green(s, RECT{160, 161, 240, 177}), 10) << "the centre's coordinates under it";
  EXPECT_GT(Green(s, RECT{60, 76, 140, 92}), 10) << "the anchor's";
  EXPECT_EQ(Green(s, RECT{0, 0, 400, 54}), 0);
  const RECT centre = marks_->HitRect(0);
  EXPECT_EQ(centre.left, 190);
  EXPECT_EQ(centre.bottom, 160);
  EXPECT_EQ(marks_->HitRect(2).right, 0) << "an unplaced point has no hit rectangle";

  // Points 2 and 3 are placed here, but points 0 and 1 are not, and that alone must keep the map
  // empty.
  marks_->SetPoints({MuliHotMarkPoint{}, MuliHotMarkPoint{}, Mark(250, 250, 1, 1), Mark(750, 750, 2, 2)});
  const vexgfx::Surface bare = Saved();
  EXPECT_EQ(Count(bare, RECT{0, 0, 400, 300}, kAnchorColour), 0)
      << "without the centre and anchor 1 nothing is drawn";
  EXPECT_EQ(Green(bare, RECT{0, 0, 400, 300}), 0);
}

TEST_F(FrontdeskMarkMapTest, ReleasesPlaceByModeOnceAndAReleaseOnAPointAsksForItsEditor) {
  marks_->mode = CMarkMapUI::kNoPlacing;
  ReleaseAt(100, 60);
  EXPECT_FALSE(CMarkMapUI::Placed(marks_->points[0])) << "mode 0 places nothing";
  marks_->mode = CMarkMapUI::kPlaceCentre;
  ReleaseAt(100, 60);
  EXPECT_EQ(marks_->points[0].img_x, 250);
  EXPECT_EQ(marks_->points[0].img_y, 200);
  // Would give 750 and 800 if a placed centre could be moved this way.
  ReleaseAt(300, 240);
  EXPECT_EQ(marks_->points[0].img_x, 250) << "a placed centre stays";
  marks_->mode = CMarkMapUI::kPlaceAnchors;
  ReleaseAt(40, 30);
  // 0 * 1000 / 400 is 0, which counts as unplaced, so index 2 stays free and the next release
  // fills it with 750.
  ReleaseAt(0, 90);
  EXPECT_FALSE(CMarkMapUI::Placed(marks_->points[2])) << "the left edge gives 0: not placed";
  ReleaseAt(300, 90);
  ReleaseAt(320, 270);
  EXPECT_EQ(marks_->points[1].img_x, 100);
  EXPECT_EQ(marks_->points[2].img_x, 750);
  EXPECT_EQ(marks_->points[3].img_y, 900);
  const MuliHotMarkPoint third = marks_->points[3];
  ReleaseAt(380, 20);
  EXPECT_EQ(marks_->points[3].img_x, third.img_x) << "all anchors placed: a fourth does nothing";
  host_.requests.clear();

  vexwin32::headless::PumpUntilIdle();
  // Point 0 lies at 250 and 200 per mille, which is this same pixel, so the release hits the
  // centre instead of placing anything.
  ReleaseAt(100, 60);
  ASSERT_FALSE(host_.requests.empty());
  EXPECT_EQ(host_.requests.back(), (std::pair<WPARAM, LPARAM>{1, 0})) << "the centre's editor";
  ReleaseAt(200, 150);
  EXPECT_EQ(host_.requests.back(), (std::pair<WPARAM, LPARAM>{0, 0})) << "elsewhere: hide the editor";

  host_.requests.clear();
  // Only the width changes, from 400 to 500; that is enough for the control to ask for the editor
  // to be hidden.
  SetWindowPos(host_.GetHWND(), nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
  vexwin32::headless::PumpUntilIdle();
  ASSERT_FALSE(host_.requests.empty());
  EXPECT_EQ(host_.requests.back(), (std::pair<WPARAM, LPARAM>{0, 0})) << "moved: the editor bar is hidden";
}

}  // namespace
