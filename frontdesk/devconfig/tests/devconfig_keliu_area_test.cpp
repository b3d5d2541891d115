// The counting-area control in a headless window: areas drawn through the
// window's own mouse and key messages, coordinates both ways, the overlap
// table, validation and the copied record, and painted pixels.
#include <vexor/directui/app_window.h>
#include <vexor/gfx/color.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "devconfig/device_config_controls.h"
#include "devconfig/keliu_draw_area_ui.h"
#include "devconfig/tests/devconfig_window_probe.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"

namespace {

// Runs the counting-area control inside a small popup window and checks what it stores, reports
// and paints. Tests either draw with synthetic mouse and key messages or set corner lists
// directly, then read the control back by area tag: 1 to 5 for the non-detection areas, 6 for the
// outside area, 7 for the entering one. Stored corners live in a 0 to 1000 space whose origin is
// the bottom left, so vertical pixels are flipped. The fixture shares one window, one control
// pointer and the latest screenshot; a screenshot must be taken before pixels are read.
constexpr int kAreaWidth = 500;
// Width and height must agree with the markup below: the control fills the window's width and its
// top 250 pixels, so mouse positions in the window are also positions in the control. One pixel is
// 1000/500 = 2 area units across and 1000/250 = 4 units up.
constexpr int kAreaHeight = 250;

// The empty Control under the drawing area takes up the remaining 50 pixels of the 300. The
// drawing area's black background differs from the white layout, which lets the paint test tell a
// missing picture from a white one.
class KeliuAreaHost : public DirectUICore::CAppWindow {
 public:
  KeliuAreaHost()
      : CAppWindow(L"<Window size=\"500,300\"><Font id=\"0\" name=\"Arial\" size=\"12\" default=\"true\"/>"
                   L"<VerticalLayout bkcolor=\"#FFFFFFFF\">"
                   L"<KeliuDrawArea name=\"KLAreaDraw\" height=\"250\" bkcolor=\"#FF000000\"/><Control/>"
                   L"</VerticalLayout></Window>",
                   255, false) {}
  // The markup's KeliuDrawArea element becomes a real control through this hook, which uses the
  // dialog's own factory; the factory answers null for a name it doesn't know.
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override { return CreateDeviceConfigControl(className); }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"KeliuAreaHost"; }
};

// Corners are given in area units, not pixels. The casts are needed because the record's
// coordinates are 16 bits wide and braces refuse a narrowing int.
std::vector<SdkSettingPoint> KeliuPoints(std::initializer_list<std::pair<int, int>> xy) {
  std::vector<SdkSettingPoint> points;
  for (const auto& [x, y] : xy) points.push_back(SdkSettingPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
  return points;
}

class FrontdeskKeliuAreaTest : public FrontdeskUiTest {
 protected:
  // The control exists only once the window has been created from its markup, so the lookup comes
  // after Create. Watching the window's paint manager comes last and lets EndedTags read the
  // control's notifications.
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    ASSERT_TRUE(host_.Create(nullptr, L"keliu areas", WS_POPUP, 0));
    host_.ShowWindow(true);
    vexwin32::headless::PumpUntilIdle();
    area_ = dynamic_cast<CKeliuDrawAreaUI*>(host_.FindControl(L"KLAreaDraw"));
    ASSERT_NE(area_, nullptr);
    ui().Watch(*ui().ManagerOf(L"KLAreaDraw"));
  }
  // The window goes first, while the test environment set up by the base class is still there;
  // host_ itself lives on until the fixture is destroyed.
  void TearDown() override {
    DestroyWindow(host_.GetHWND());
    FrontdeskUiTest::TearDown();
  }
  void Send(UINT msg, int x, int y, WPARAM keys = 0) { SendDevconfigMouse(host_.GetHWND(), msg, x, y, keys); }
  // The release carries no MK_LBUTTON, as in Windows, where the flags of a button-up message no
  // longer include the released button.
  void Click(int x, int y) {
    Send(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    Send(WM_LBUTTONUP, x, y);
  }
  void Escape() {
    SendMessageW(host_.GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
    vexwin32::headless::PumpUntilIdle();
  }
  // Gives the tags of the drawings that ended, in order, since the test began: the list isn't
  // reset between drawings, so two in one test give two entries. The tag travels in wParam.
  std::vector<WPARAM> EndedTags() {
    std::vector<WPARAM> tags;
    for (const auto& n : ui().Notifications()) {
      if (n.type == "KeliuAreaDraw" && n.sender == "KLAreaDraw") tags.push_back(n.wParam);
    }
    return tags;
  }
  // Replaces the kept screenshot, so At reads the state as of the last call; call it again after
  // each change to the control.
  void Snap() {
    shot_ = SnapDevconfigWindow(ui(), host_.GetHWND(), "keliu_areas.png");
    ASSERT_TRUE(shot_.has_value());
  }
  // Alpha is forced to opaque so that comparisons depend on the colour channels alone.
  uint32_t At(int x, int y) const { return shot_->GetPixel(x, y) | 0xFF000000u; }
  // The colour `fill` blended over an opaque background.
  static uint32_t Over(uint32_t fill, uint32_t background) {
    // The top byte is the fill's opacity, and adding 127 before dividing rounds to the nearest
    // value. For 0x96C8C8C8 over white: (200 * 150 + 255 * 105 + 127) / 255 = 223 in each channel.
    const uint32_t a = fill >> 24;
    const auto mix = [&](int shift) {
      const uint32_t f = (fill >> shift) & 0xFF, b = (background >> shift) & 0xFF;
      return ((f * a + b * (255 - a) + 127) / 255) << shift;
    };
    return 0xFF000000u | mix(16) | mix(8) | mix(0);
  }
  // Allows a difference of up to 3 in each colour channel, which absorbs rounding in the painter's
  // blending; alpha isn't compared.
  static bool Near(uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0}) {
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3) return false;
    }
    return true;
  }

  KeliuAreaHost host_;
  CKeliuDrawAreaUI* area_ = nullptr;
  std::optional<vexgfx::Surface> shot_;
};

TEST_F(FrontdeskKeliuAreaTest, TheFactoryBuildsTheControlAndCornersMapToTheAreaSpaceAndBack) {
  EXPECT_STREQ(area_->GetClass(), L"KeliuDrawAreaUI");
  EXPECT_EQ(area_->GetInterface(L"KeliuDrawArea"), area_);
  EXPECT_EQ(CreateDeviceConfigControl(L"Nothing"), nullptr);
  struct RoundTrip {
    POINT mouse;
    int x, y;
    POINT surface;
  };
  // The vertical flip shows in the first two rows: the bottom left pixel corner is (0, 0) and the
  // top right (1000, 1000). For (333, 77), x is 333 * 2 = 666 and y is (250 - 77) * 4 = 692. Area
  // units are finer than pixels here, so the way back returns the exact pixel.
  const RoundTrip cases[] = {
      {{0, kAreaHeight}, 0, 0, {0, kAreaHeight}},
      {{kAreaWidth, 0}, 1000, 1000, {kAreaWidth, 0}},
      {{kAreaWidth / 2, kAreaHeight / 2}, 500, 500, {kAreaWidth / 2, kAreaHeight / 2}},
      {{1, kAreaHeight - 1}, 2, 4, {1, kAreaHeight - 1}},
      {{333, 77}, 666, 692, {333, 77}},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.x);
    const SdkSettingPoint p = area_->ToAreaPoint(c.mouse);
    EXPECT_EQ(p.pos_x, c.x);
    EXPECT_EQ(p.pos_y, c.y);
    const POINT back = CKeliuDrawAreaUI::ToSurfacePoint(p, kAreaWidth, kAreaHeight);
    EXPECT_EQ(back.x, c.surface.x);
    EXPECT_EQ(back.y, c.surface.y);
  }
}

TEST_F(FrontdeskKeliuAreaTest, APolygonTakesItsCornersFromClicksAndMovesAndEndsOnTheRightButton) {
  area_->SetDrawingArea(3);
  Click(50, 200);
  EXPECT_EQ(area_->PointCount(3), 1);
  Send(WM_MOUSEMOVE, 150, 200);
  // The moving corner counts as a point, so the polygon has one fixed and one loose corner here; a
  // right click can't finish it with fewer than three.
  Send(WM_RBUTTONDOWN, 150, 200);  // two corners: ignored
  EXPECT_EQ(area_->drawingArea(), 3);
  Click(150, 200);
  Send(WM_MOUSEMOVE, 150, 100);
  Click(150, 100);
  Send(WM_MOUSEMOVE, 100, 50);
  Send(WM_MOUSEMOVE, 50, 50);  // the loose corner follows the mouse
  // The right button keeps the loose corner as the last one: (50, 50) becomes (100, 800), the
  // fourth corner, although it was never clicked.
  Send(WM_RBUTTONDOWN, 50, 50);
  EXPECT_EQ(area_->drawingArea(), 0);
  ASSERT_EQ(area_->PointCount(3), 4);
  const std::pair<int, int> corners[] = {{100, 200}, {300, 200}, {300, 600}, {100, 800}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(area_->PointOf(3, i).pos_x, corners[i].first) << i;
    EXPECT_EQ(area_->PointOf(3, i).pos_y, corners[i].second) << i;
  }
  EXPECT_EQ(EndedTags(), std::vector<WPARAM>{3});
  // Idle again: the mouse no longer draws.
  Click(400, 10);
  EXPECT_EQ(area_->PointCount(3), 4);
}

TEST_F(FrontdeskKeliuAreaTest, TheSeventhCornerEndsAPolygonAndEscapeEmptiesTheOutsideArea) {
  area_->SetDrawingArea(CKeliuDrawAreaUI::kOutsideTag);
  const POINT path[] = {{10, 10}, {60, 10}, {110, 20}, {160, 60}, {210, 100}, {260, 150}};
  Click(path[0].x, path[0].y);
  // Each move adds a loose corner and the click fixes it, so after this loop six corners are fixed
  // and drawing is still on.
  for (int i = 1; i < 6; ++i) {
    Send(WM_MOUSEMOVE, path[i].x, path[i].y);
    Click(path[i].x, path[i].y);
    EXPECT_EQ(area_->drawingArea(), CKeliuDrawAreaUI::kOutsideTag) << i;
  }
  Send(WM_MOUSEMOVE, 300, 200);
  EXPECT_EQ(area_->PointCount(CKeliuDrawAreaUI::kOutsideTag), 7);
  // Drawing ends on the press, not the release. The release that follows arrives when the control
  // is idle and must not add or change a corner.
  Send(WM_LBUTTONDOWN, 300, 200, MK_LBUTTON);  // the seventh press
  EXPECT_EQ(area_->drawingArea(), 0);
  Send(WM_LBUTTONUP, 300, 200);
  EXPECT_EQ(area_->PointCount(CKeliuDrawAreaUI::kOutsideTag), 7);

  area_->SetDrawingArea(CKeliuDrawAreaUI::kOutsideTag);
  EXPECT_FALSE(area_->HasAreaPoints(CKeliuDrawAreaUI::kOutsideTag));  // drawn anew
  Click(10, 10);
  Send(WM_MOUSEMOVE, 100, 100);
  Click(100, 100);
  Send(WM_MOUSEMOVE, 200, 10);
  // Escape discards the corners already clicked as well as the loose one, yet still reports the
  // end of drawing; hence the second 6 in the list below.
  Escape();
  EXPECT_EQ(area_->drawingArea(), 0);
  EXPECT_FALSE(area_->HasAreaPoints(CKeliuDrawAreaUI::kOutsideTag));
  const std::vector<WPARAM> expected{6, 6};
  EXPECT_EQ(EndedTags(), expected);
}

TEST_F(FrontdeskKeliuAreaTest, TheEnteringRectangleIsDraggedAndIgnoresEscapeAndTheRightButton) {
  // Unlike the polygons, this area is one drag: the press sets the first corner and the release
  // ends it. Escape and the right button in the middle leave the drag running.
  area_->SetDrawingArea(CKeliuDrawAreaUI::kEnteringTag);
  Send(WM_LBUTTONDOWN, 100, 200, MK_LBUTTON);
  EXPECT_EQ(area_->PointCount(CKeliuDrawAreaUI::kEnteringTag), 1);
  Send(WM_MOUSEMOVE, 200, 150, MK_LBUTTON);
  Escape();
  Send(WM_RBUTTONDOWN, 200, 150);
  EXPECT_EQ(area_->drawingArea(), CKeliuDrawAreaUI::kEnteringTag);
  Send(WM_MOUSEMOVE, 300, 100, MK_LBUTTON);
  Send(WM_LBUTTONUP, 300, 100);
  EXPECT_EQ(area_->drawingArea(), 0);
  ASSERT_EQ(area_->PointCount(CKeliuDrawAreaUI::kEnteringTag), 4);
  // The drag from pixel (100, 200) to (300, 100) gives opposite corners (200, 200) and (600, 600);
  // the control fills in the other two, starting from the pressed corner.
  const std::pair<int, int> corners[] = {{200, 200}, {600, 200}, {600, 600}, {200, 600}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(area_->PointOf(CKeliuDrawAreaUI::kEnteringTag, i).pos_x, corners[i].first) << i;
    EXPECT_EQ(area_->PointOf(CKeliuDrawAreaUI::kEnteringTag, i).pos_y, corners[i].second) << i;
  }
  EXPECT_EQ(EndedTags(), std::vector<WPARAM>{7});
}

struct OverlapCase {
  const char* name;
  std::vector<SdkSettingPoint> a;
  std::vector<SdkSettingPoint> b;
  bool intersect;
};

// The check is static and needs no window, so this is a plain TEST without the fixture.
TEST(FrontdeskKeliuOverlap, EdgesThatCrossOrPartsInsideOverlapButSharedEdgesAndCornersDoNot) {
  const auto square = KeliuPoints({{100, 100}, {300, 100}, {300, 300}, {100, 300}});
  // Two cases can't be settled by edge crossings or by corners strictly inside: the same square
  // and the diagonal half have all corners on the other's outline, yet they cover common ground.
  // The two-point case runs straight through the square and is still false, because fewer than
  // three points enclose nothing.
  const OverlapCase cases[] = {
      {"crossing squares", square, KeliuPoints({{200, 200}, {400, 200}, {400, 400}, {200, 400}}), true},
      {"shared edge", square, KeliuPoints({{300, 100}, {500, 100}, {500, 300}, {300, 300}}), false},
      {"part of an edge shared", square, KeliuPoints({{300, 150}, {500, 150}, {500, 250}, {300, 250}}), false},
      {"shared corner", square, KeliuPoints({{300, 300}, {500, 300}, {500, 500}, {300, 500}}), false},
      {"contained", square, KeliuPoints({{150, 150}, {250, 150}, {250, 250}, {150, 250}}), true},
      {"containing", KeliuPoints({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}), square, true},
      {"inside, touching an edge", square, KeliuPoints({{100, 150}, {200, 150}, {200, 250}, {100, 250}}), true},
      {"diagonal half", square, KeliuPoints({{100, 100}, {300, 300}, {100, 300}}), true},
      {"the same square", square, square, true},
      {"apart", square, KeliuPoints({{600, 600}, {700, 600}, {700, 700}}), false},
      // The bow tie's lobes meet at (200, 200); a square in its empty
      // top wedge meets neither lobe, one over a lobe does.
      {"bow tie, empty wedge", KeliuPoints({{100, 100}, {300, 300}, {300, 100}, {100, 300}}),
       KeliuPoints({{180, 260}, {220, 260}, {220, 290}, {180, 290}}), false},
      {"bow tie, over a lobe", KeliuPoints({{100, 100}, {300, 300}, {300, 100}, {100, 300}}),
       KeliuPoints({{120, 180}, {150, 180}, {150, 220}, {120, 220}}), true},
      {"two points only", square, KeliuPoints({{0, 0}, {1000, 1000}}), false},
  };
  for (const OverlapCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CKeliuDrawAreaUI::AreasIntersect(c.a.data(), int(c.a.size()), c.b.data(), int(c.b.size())),
              c.intersect);
    // The answer must not depend on which area comes first, so every case is also run with the
    // arguments swapped.
    EXPECT_EQ(CKeliuDrawAreaUI::AreasIntersect(c.b.data(), int(c.b.size()), c.a.data(), int(c.a.size())),
              c.intersect);
  }
}

TEST_F(FrontdeskKeliuAreaTest, ValidationNamesTheFirstFaultAndCopiesTheAreasOnlyWhenAllAreSound) {
  const auto outside = KeliuPoints({{100, 100}, {500, 100}, {500, 500}, {100, 500}});
  const auto entering = KeliuPoints({{400, 400}, {700, 400}, {700, 700}, {400, 700}});
  const auto apart = KeliuPoints({{800, 800}, {900, 800}, {900, 900}, {800, 900}});
  const auto left = KeliuPoints({{0, 0}, {50, 0}, {50, 50}, {0, 50}});
  const auto touching = KeliuPoints({{50, 0}, {90, 0}, {90, 50}, {50, 50}});
  const auto crossing = KeliuPoints({{20, 20}, {80, 20}, {80, 80}});
  SdkDeviceSettingParam param{};
  // A non-zero fill makes any stray write visible: the failed calls must leave the whole record
  // equal to the copy, and the successful one everything outside the area block.
  std::memset(&param, 0x5A, sizeof(param));
  const SdkDeviceSettingParam untouched = param;

  // Faults are reported in a fixed order: outside area, entering area, their overlap, then the
  // non-detection areas. Each step below repairs just the fault named before it, so the next one
  // surfaces.
  EXPECT_EQ(area_->GetAreaParam(&param), LangText("STRING_KELIU_OUTSIDE_UNFINISHED"));
  area_->SetOutsidePoints(outside.data(), 4);
  EXPECT_EQ(area_->GetAreaParam(&param), LangText("STRING_KELIU_ENTERING_UNFINISHED"));
  area_->SetInsidePoints(apart.data(), 4);
  EXPECT_EQ(area_->GetAreaParam(&param), LangText("STRING_KELIU_AREAS_MUST_MEET"));
  area_->SetInsidePoints(entering.data(), 4);
  area_->SetNondetectPoints(0, left.data(), 4);
  area_->SetNondetectPoints(4, crossing.data(), 3);
  EXPECT_EQ(area_->GetAreaParam(&param), LangText("STRING_KELIU_NONDETECT_CROSS"));
  EXPECT_EQ(std::memcmp(&param, &untouched, sizeof(param)), 0);

  // Replaces the triangle that cut into the first area. The two squares now share only the edge at
  // x = 50, which doesn't count as overlap.
  area_->SetNondetectPoints(4, touching.data(), 4);
  area_->SetNondetectPoints(7, crossing.data(), 3);  // no such area
  EXPECT_EQ(area_->GetAreaParam(&param), L"");
  EXPECT_EQ(param.keliuArea.nPointCount, 4);
  EXPECT_EQ(param.keliuArea.point_list[2].pos_x, 500);
  EXPECT_EQ(param.keliuArea.nPointCount2, 4);
  EXPECT_EQ(param.keliuArea.point_list2[3].pos_y, 700);
  // Areas keep their own slots: with the first and fifth drawn, the three empty ones between stay
  // at zero rather than the fifth moving up.
  const int32_t regionCounts[kKeliuRegions] = {4, 0, 0, 0, 4};
  EXPECT_EQ(std::memcmp(param.keliuArea.anRegionCount, regionCounts, sizeof(regionCounts)), 0);
  EXPECT_EQ(param.keliuArea.non_check_point[4][0].pos_x, 50);
  EXPECT_EQ(param.emType, untouched.emType);  // only the area block is written
  EXPECT_EQ(std::memcmp(param.achDeviceSn, untouched.achDeviceSn, sizeof(param.achDeviceSn)), 0);

  // An optional entering area never drawn is dropped.
  area_->SetEntryOptional(1);
  // A single corner is too few for an area. With the optional flag set, the call succeeds and also
  // removes that corner from the control, so reading the record changes what is drawn.
  area_->SetInsidePoints(entering.data(), 1);
  EXPECT_EQ(area_->GetAreaParam(&param), L"");
  EXPECT_EQ(param.keliuArea.nPointCount2, 0);
  EXPECT_FALSE(area_->HasAreaPoints(CKeliuDrawAreaUI::kEnteringTag));

  // Counts above ten are cut to ten.
  std::vector<SdkSettingPoint> many(12, SdkSettingPoint{1, 1});
  area_->SetOutsidePoints(many.data(), 12);
  EXPECT_EQ(area_->PointCount(CKeliuDrawAreaUI::kOutsideTag), 10);
  // Tag 0 stands for all areas at once; a tag past 7 simply has no points.
  area_->ClearArea(0);
  for (int tag = 1; tag <= 7; ++tag) EXPECT_FALSE(area_->HasAreaPoints(tag)) << tag;
  EXPECT_FALSE(area_->HasAreaPoints(8));
}

TEST_F(FrontdeskKeliuAreaTest, AreasArePaintedGreyOverThePictureAndATipDarkensEverything) {
  // A white picture stretched over the control.
  const std::string picture = (std::filesystem::path(testing::TempDir()) / (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_keliu_white.png")).string();
  ASSERT_TRUE(vexgfx::Picture(64, 32, 0xFFFFFFFF).Save(picture, vexgfx::ImageFormat::Png));
  area_->SetImageFile(std::wstring(picture.begin(), picture.end()));
  const auto outside = KeliuPoints({{0, 0}, {400, 0}, {400, 1000}, {0, 1000}});      // x 0-200
  const auto entering = KeliuPoints({{600, 0}, {800, 0}, {800, 1000}, {600, 1000}});  // x 300-400
  // Area units (900, 600) to (1000, 1000) are pixels x 450-500 and y 0-100 from the top, so the
  // sample at (470, 20) falls inside.
  const auto nondetect = KeliuPoints({{900, 600}, {1000, 600}, {1000, 1000}, {900, 1000}});
  area_->SetOutsidePoints(outside.data(), 4);
  area_->SetInsidePoints(entering.data(), 4);
  area_->SetNondetectPoints(1, nondetect.data(), 4);  // area 2: grey 130
  Snap();
  const uint32_t white = 0xFFFFFFFF;
  EXPECT_EQ(At(250, 240), white) << "the picture between the areas";
  EXPECT_TRUE(Near(At(20, 230), Over(0x96C8C8C8, white))) << std::hex << At(20, 230);
  EXPECT_TRUE(Near(At(320, 230), Over(0x96B4B4B4, white))) << std::hex << At(320, 230);
  EXPECT_TRUE(Near(At(470, 20), Over(0x96828282, white))) << std::hex << At(470, 20);
  EXPECT_EQ(At(300, 125) & 0xFFFF0000u, 0xFFFF0000u) << "the entering outline is red";

  area_->SetSelectedArea(CKeliuDrawAreaUI::kOutsideTag);
  Snap();
  int orange = 0;
  // The outside area's right edge lies at x = 400 / 2 = 200. One orange pixel in a band around it
  // is enough, so the test doesn't fix the line's exact width; x = 205 must already be clear of
  // it.
  for (int x = 196; x <= 203; ++x) orange += Near(At(x, 230), 0xFFFF8F0D);
  EXPECT_GE(orange, 1) << "the selected area is outlined";
  EXPECT_EQ(Near(At(205, 230), 0xFFFF8F0D), false);

  area_->SetTipText(L"wait");
  Snap();
  EXPECT_TRUE(Near(At(250, 240), Over(0xB4464646, white))) << std::hex << At(250, 240);
  // The same shade as at (250, 240) proves the area isn't painted beneath: over its grey of 223
  // the tip would give about 115 instead of 124, beyond the tolerance of 3.
  EXPECT_TRUE(Near(At(20, 230), Over(0xB4464646, white))) << "areas hidden under the tip";

  area_->SetTipText(L"");
  // A file that can't be loaded also drops the earlier white picture; the sampled point lies
  // outside all areas, so the markup's black is seen unblended.
  area_->SetImageFile(L"/nonexistent/keliu.jpg");
  Snap();
  EXPECT_EQ(At(250, 240), 0xFF000000u) << "no picture: the background shows";
}

}  // namespace
