// The heat-area overlay of a playback cell and its flow pop-up: the
// polygon hit test on edges and vertices, the areas' choice, the overlay
// drawn over a heat picture and probed by pixels, presses passed on to the
// video window, and the flow figures.
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/gfx/color.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/gfx/surface.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "video/overlays/hot_area_dlg.h"
#include "testkit/fake_fixture.h"
#include "ui/controls/hot_area_ui.h"
#include "ui/lang_text.h"

namespace {

// Checks first the pure geometry, HotPolygonContains and HotAreaIndexAt, then a CDlgHotArea window
// driven by sent mouse messages and simulated time. The fixture puts picture size, areas and flow
// figures into the fake hub; OpenWithPicture then hands the dialog a picture record, and timer
// ticks make the overlay visible. PressAt sends a press, whose effect is read from the pop-up's
// labels and from HotVideoWindow, which logs what the overlay passes on. Areas are stated in
// picture pixels (1000 x 800) and presses in dialog pixels (500 x 400), so each coordinate is
// halved between them.
struct PolygonCase {
  const char* name;
  POINT point;
  bool inside;
};

TEST(FrontdeskHotPolygon, EdgesAndVerticesFollowTheHalfOpenSpanAndTheIntegerCrossing) {
  const std::vector<POINT> square{{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  // The expected values fit counting the edge crossings to the right of the point, odd meaning
  // inside. At y 15 the square is crossed at x 10 and 20: from x 10 one crossing lies further
  // right, from x 20 none, from x 9 both, which is even again.
  const PolygonCase cases[] = {
      {"inside", {15, 15}, true},
      {"left edge: inside", {10, 15}, true},
      {"right edge: outside", {20, 15}, false},
      {"top edge: inside (lower bound of the span)", {15, 10}, true},
      {"bottom edge: outside (upper bound left out)", {15, 20}, false},
      {"top-left vertex", {10, 10}, true},
      {"top-right vertex", {20, 10}, false},
      {"bottom-left vertex", {10, 20}, false},
      {"bottom-right vertex", {20, 20}, false},
      {"left of it", {9, 15}, false},
  };
  for (const PolygonCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HotPolygonContains(square, c.point), c.inside);
  }
  // A slanted edge from (0,0) to (3,10): at y 5 the crossing is 15/10 = 1.
  const std::vector<POINT> slanted{{0, 0}, {3, 10}, {20, 10}, {20, 0}};
  EXPECT_TRUE(HotPolygonContains(slanted, POINT{1, 5})) << "left of the true edge (1.5), not of its integer crossing";
  // The slanted edge crosses at 1 and the right one at 20, both right of x 0, so the count is
  // even.
  EXPECT_FALSE(HotPolygonContains(slanted, POINT{0, 5}));
  EXPECT_FALSE(HotPolygonContains({{0, 0}, {10, 0}}, POINT{5, 0})) << "horizontal edges never count";
}

// Zeroing the struct first is what terminates the name, since strncpy copies at most one byte less
// than the field. Callers keep the list within the points array.
SdkHotAreaItem HotDlgArea(int id, const char* name, std::initializer_list<SdkHotPoint> points) {
  SdkHotAreaItem area{};
  std::strcpy(area.sn, "sn-heat");
  area.id = id;
  std::strncpy(area.pointarea_name, name, sizeof(area.pointarea_name) - 1);
  area.point_count = static_cast<int32_t>(points.size());
  int i = 0;
  for (const SdkHotPoint& p : points) area.points[i++] = p;
  return area;
}

TEST(FrontdeskHotPolygon, TheFirstNamedAreaOfThreePointsOrMoreHoldingThePointIsChosenOnTheScaledPicture) {
  SdkHotBkInfo picture{};
  std::strcpy(picture.sn, "sn-heat");
  picture.back_img_width = 1000;
  picture.back_img_height = 800;
  const SIZE dialog{500, 400};
  // Picture pixels, halved on the dialog.
  const std::vector<SdkHotAreaItem> areas{
      HotDlgArea(1, "", {{0, 0}, {400, 0}, {400, 400}, {0, 400}}),
      HotDlgArea(2, "line", {{0, 0}, {400, 400}}),
      HotDlgArea(3, "first", {{100, 100}, {500, 100}, {500, 500}, {100, 500}}),
      HotDlgArea(4, "second", {{200, 200}, {800, 200}, {800, 700}, {200, 700}}),
  };
  // Dialog (20, 20) is picture (40, 40), inside the unnamed square and on the two-point line.
  // Likewise (150, 150) becomes (300, 300), which both named areas hold; (300, 300) becomes (600,
  // 600), in the second alone; and (450, 380) becomes (900, 760), below them all.
  EXPECT_EQ(HotAreaIndexAt(areas, picture, dialog, POINT{20, 20}), -1) << "unnamed and two-point areas hold nothing";
  EXPECT_EQ(HotAreaIndexAt(areas, picture, dialog, POINT{150, 150}), 2) << "overlap: the first in cache order";
  EXPECT_EQ(HotAreaIndexAt(areas, picture, dialog, POINT{300, 300}), 3);
  EXPECT_EQ(HotAreaIndexAt(areas, picture, dialog, POINT{450, 380}), -1);
  SdkHotBkInfo unsized = picture;
  unsized.back_img_height = 0;
  EXPECT_EQ(HotAreaIndexAt(areas, unsized, dialog, POINT{150, 150}), -1) << "a picture without size";
}

// The video window under the overlay: the mouse messages it is posted.
struct HotVideoWindow {
  // Static because the window procedure is a plain callback without an object; the constructor
  // empties it so that no test sees the messages of an earlier one.
  static inline std::vector<std::pair<UINT, LPARAM>> heard;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The range runs over presses, releases and the left double click; WM_MOUSEMOVE lies just
    // below it and is not logged.
    if (msg >= WM_LBUTTONDOWN && msg <= WM_RBUTTONUP) heard.emplace_back(msg, lParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  HotVideoWindow() {
    heard.clear();
    window = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc));
  }
  ~HotVideoWindow() {
    if (IsWindow(window)) DestroyWindow(window);
  }
  HWND hwnd() const { return window; }
  HWND window = nullptr;
};

class FrontdeskHotAreaDlgTest : public FrontdeskUiTest {
 protected:
  // On the dialog the entrance covers (50, 50) to (250, 250) and the till (300, 200) to (450,
  // 350). They are at index 0 and 1 of the cache, which is what selectedArea reports, while the
  // flow record refers to the till by its id, 8. The entrance has no record on purpose.
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    SdkHotBkInfo picture{};
    std::strcpy(picture.sn, "sn-heat");
    picture.back_img_width = 1000;
    picture.back_img_height = 800;
    hub().main().hotPictures = {picture};
    hub().main().hotAreas = {HotDlgArea(7, "entrance", {{100, 100}, {500, 100}, {500, 500}, {100, 500}}),
                             HotDlgArea(8, "till", {{600, 400}, {900, 400}, {900, 700}, {600, 700}})};
    SdkHotKeliuItem flow{};
    std::strcpy(flow.sn, "sn-heat");
    flow.area_id = 8;
    flow.keliu_count = 40;
    flow.stop_count = 10;
    flow.stop_time = 125;
    hub().main().hotFlows = {flow};
  }
  void TearDown() override {
    if (dialog_.GetHWND() && IsWindow(dialog_.GetHWND())) DestroyWindow(dialog_.GetHWND());
    FrontdeskUiTest::TearDown();
  }
  // The overlay over 500 x 400 at (100, 100), fed the camera's heat
  // picture (solid blue) for the recording target's window.
  void OpenWithPicture() {
    // A failed ASSERT leaves just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    ASSERT_TRUE(dialog_.Create(nullptr, L"CDlgHotArea", WS_POPUP, WS_EX_TOOLWINDOW));
    SetWindowPos(dialog_.GetHWND(), nullptr, 100, 100, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE);
    const std::string folder = GetConfigPtr()->GetPlayPicPath();
    ASSERT_TRUE(vexbase::EnsureFolder(folder));
    // The name carries the wall clock in whole seconds, and the dialog must arrive at the same
    // one, so this has to be computed within the same second as SaveAreaPicture.
    const std::string path =
        folder + "sn-heat_" + std::to_string(vexbase::Clock().WallTimeMs() / 1000) + ".png";
    vexgfx::Surface blue(100, 80);
    blue.Clear(0xFF0000C0);
    ASSERT_TRUE(vexgfx::SavePng(blue, path));
    SdkHotPicInfo record{};
    std::strcpy(record.sn, "sn-heat");
    std::strcpy(record.url, "http://pictures/heat.png");
    record.tag = static_cast<int32_t>(VexHandleValue(video_.hwnd()));
    dialog_.SaveAreaPicture(record);
    EXPECT_EQ(vexbase::WideToUtf8(dialog_.PicturePath()), path);
    ASSERT_EQ(hub().main().pictureDownloads.size(), 1u);
    EXPECT_EQ(hub().main().pictureDownloads[0], "http://pictures/heat.png " + path);
  }
  void PressAt(int x, int y, UINT message = WM_LBUTTONDOWN) {
    // The cursor is moved too, so that it agrees with the message: the dialog stands at (100, 100)
    // on the screen. The pump afterwards delivers what the handler posted.
    SetCursorPos(100 + x, 100 + y);
    SendMessageW(dialog_.GetHWND(), message, 0, MAKELPARAM(x, y));
    ui().Pump();
  }
  bool PopupShown() { return dialog_.Popup() && IsWindowVisible(dialog_.Popup()->GetHWND()); }

  CDlgHotArea dialog_;
  HotVideoWindow video_;
};

TEST_F(FrontdeskHotAreaDlgTest, AServiceSerialNamesThePictureOnlyAsOneSafeFileOfThePlayPictureFolder) {
  ASSERT_TRUE(dialog_.Create(nullptr, L"CDlgHotArea", WS_POPUP, WS_EX_TOOLWINDOW));
  const std::string folder = GetConfigPtr()->GetPlayPicPath();
  for (const char* serial : {"../../outside/x", "/etc/passwd", "a\\b/c"}) {
    SCOPED_TRACE(serial);
    // Cleared for each serial, so that the count of one below belongs to this record.
    hub().main().pictureDownloads.clear();
    SdkHotPicInfo record{};
    vexbase::CopyToField(serial, record.sn, sizeof(record.sn));
    std::strcpy(record.url, "http://pictures/heat.png");
    dialog_.SaveAreaPicture(record);
    const std::string path = vexbase::WideToUtf8(dialog_.PicturePath());
    ASSERT_EQ(path.rfind(folder, 0), 0u) << path;
    EXPECT_EQ(path.find('/', folder.size()), std::string::npos) << path;
    ASSERT_EQ(hub().main().pictureDownloads.size(), 1u);
    EXPECT_EQ(hub().main().pictureDownloads[0], "http://pictures/heat.png " + path);
  }
}

TEST_F(FrontdeskHotAreaDlgTest, ThePictureShowsOnTheFirstTimerTickWithTheAreasDrawnOverIt) {
  ASSERT_NO_FATAL_FAILURE(OpenWithPicture());
  EXPECT_FALSE(IsWindowVisible(dialog_.GetHWND()));
  ui().Advance(CDlgHotArea::kPictureMs);
  EXPECT_TRUE(IsWindowVisible(dialog_.GetHWND())) << "shown on the first tick";
  ui().Advance(CDlgHotArea::kPictureMs);
  vexwin32::headless::PumpUntilIdle();
  const std::string png = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png";
  ASSERT_TRUE(ui().SavePng(dialog_.GetHWND(), png));
  const std::optional<vexgfx::Surface> read = vexgfx::LoadImageFile(png);
  ASSERT_TRUE(read.has_value());
  const vexgfx::Surface& saved = *read;
  // The alpha byte is forced to opaque so that pixels compare by colour alone. (450, 30) is
  // outside both areas, while (60, 50) and (310, 210) belong to the entrance and the till, well
  // away from their centres at (150, 150) and (375, 275).
  const uint32_t outside = saved.GetPixel(450, 30) | 0xFF000000u;
  // Away from the names, which are written at the areas' centres.
  const uint32_t entrance = saved.GetPixel(60, 50) | 0xFF000000u;
  const uint32_t till = saved.GetPixel(310, 210) | 0xFF000000u;
  EXPECT_GT(vexgfx::BlueOf(outside), 0xA0) << "the heat picture under the areas";
  EXPECT_LT(vexgfx::RedOf(outside), 0x20);
  // The picture has no red, so any red here comes from the grey; OR can't clear bits, so the blue
  // of 0xC0 stays.
  EXPECT_GT(vexgfx::RedOf(entrance), 0x20) << "an area ORs grey onto the picture";
  EXPECT_GT(vexgfx::BlueOf(entrance), 0xA0);
  EXPECT_EQ(entrance, till);
  std::filesystem::remove(png);
}

TEST_F(FrontdeskHotAreaDlgTest, APressInsideAnAreaShowsItsFlowBesideTheOverlayAndOutsideHidesIt) {
  ASSERT_NO_FATAL_FAILURE(OpenWithPicture());
  ui().Advance(CDlgHotArea::kPictureMs);
  PressAt(370, 270);
  ASSERT_TRUE(PopupShown()) << "inside the till";
  EXPECT_EQ(dialog_.Areas()->selectedArea(), 1);
  EXPECT_EQ(ui().Text(L"LbKeliuCount"), L"pass count: 40");
  EXPECT_EQ(ui().Text(L"LbStopCount"), L"stop count: 10");
  EXPECT_EQ(ui().Text(L"LbStopRate"), L"stop rate: 25.00%");
  EXPECT_EQ(ui().Text(L"LbStopTime"), L"stop time: 12.50 s");
  RECT popup{};
  GetWindowRect(dialog_.Popup()->GetHWND(), &popup);
  EXPECT_EQ(popup.left, 100) << "at the overlay's bottom-left corner";
  EXPECT_EQ(popup.bottom, 500);
  // The video window underneath (at the screen's corner) hears the press at
  // its point, in its own pixels: its context menu opens where the user
  // clicked.
  ui().Pump();
  ASSERT_EQ(HotVideoWindow::heard.size(), 1u);
  EXPECT_EQ(HotVideoWindow::heard[0].first, static_cast<UINT>(WM_LBUTTONDOWN));
  // The video window is a borderless pop-up at (0, 0), so its pixels are screen pixels: 100 + 370
  // and 100 + 270.
  EXPECT_EQ(HotVideoWindow::heard[0].second, MAKELPARAM(470, 370));
  SendMessageW(dialog_.GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(370, 270));
  SendMessageW(dialog_.GetHWND(), WM_RBUTTONUP, 0, MAKELPARAM(380, 280));
  ui().Pump();
  ASSERT_EQ(HotVideoWindow::heard.size(), 3u) << "releases too";
  EXPECT_EQ(HotVideoWindow::heard[1].first, static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_EQ(HotVideoWindow::heard[2].first, static_cast<UINT>(WM_RBUTTONUP));
  EXPECT_EQ(HotVideoWindow::heard[2].second, MAKELPARAM(480, 380));

  PressAt(150, 150);
  ASSERT_TRUE(PopupShown()) << "the entrance";
  // A rate over zero passes has to come out as zero instead of dividing.
  EXPECT_EQ(ui().Text(L"LbStopRate"), L"stop rate: 0.00%") << "no flow record: zeros";
  EXPECT_EQ(ui().Text(L"LbStopTime"), L"stop time: 0.00 s");
  PressAt(480, 20);
  EXPECT_FALSE(PopupShown()) << "a press outside every area";
  EXPECT_EQ(dialog_.Areas()->selectedArea(), -1);

  PressAt(370, 270, WM_RBUTTONDOWN);
  ASSERT_TRUE(PopupShown());
  // Stopping 100 ms short and then adding them pins the hiding to kPopupMs from both sides.
  ui().Advance(CDlgHotArea::kPopupMs - 100);
  EXPECT_TRUE(PopupShown());
  ui().Advance(100);
  EXPECT_FALSE(PopupShown()) << "hidden 4 s after it was shown";
}

}  // namespace
