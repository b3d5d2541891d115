// The marks of the picture marking dialog drawn on real surfaces, the
// in-place text box, and the dialog itself on an ffmpeg-made JPEG: tools,
// undo and redo, the saved picture at its own size, a failed write.
#include <vexor/base/text.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/fake_fixture.h"
#include "ui/controls/input_edit.h"
#include "ui/lang_text.h"
#include "ui/controls/marking_shapes.h"
#include "video/snapshots/pic_mark_dlg.h"

namespace {

// Draws the mark shapes directly on small surfaces and probes single pixels, then runs CPicMarkDlg
// modally over a generated JPEG. In the dialog tests a callback given to AnswerModal is registered
// first, and ShowModal then runs it inside the modal loop, where it clicks tools, strokes and ends
// the dialog. ShowModal returns 1 after a save and 2 after a cancel or a failed write. The saved
// file is read back afterwards, so marks are checked both in dialog pixels and in picture pixels,
// 1.25 times as many.
constexpr vexgfx::Argb kMarkWhite = 0xFFFFFFFF;
constexpr vexgfx::Argb kMarkInkRed = 0xFFFF0000;

// A white surface with a red pen of one pixel, as the shapes draw on.
struct MarkCanvas {
  explicit MarkCanvas(int width, int height) : surface(width, height), dc(surface) {
    dc.FillRect(surface.Bounds(), kMarkWhite);
    dc.SetPen(vexgfx::Pen::Solid(kMarkInkRed, 1));
  }
  vexgfx::Surface surface;
  vexgfx::DrawContext dc;
};

// The corners are listed tip first, then the two ends of the head's base, and are compared in that
// order. The base lies 10 pixels behind the tip on straight arrows, as from x 60 to x 50.
struct ArrowCase {
  int tailX, tailY, tipX, tipY;
  std::vector<vexgfx::Point> corners;
};

TEST(FrontdeskMarkShapesTest, AnArrowHeadHasItsCornersCutTowardsZeroAndIsFilledRed) {
  const std::vector<ArrowCase> cases = {
      {10, 50, 60, 50, {{60, 50}, {50, 46}, {50, 55}}},  // horizontal: one side a pixel narrower
      {60, 50, 10, 50, {{10, 50}, {20, 55}, {20, 45}}},
      {40, 10, 40, 70, {{40, 70}, {45, 60}, {36, 60}}},
      {10, 10, 60, 60, {{60, 60}, {57, 50}, {50, 57}}},
  };
  for (const ArrowCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tailX << "," << c.tailY << " -> " << c.tipX << "," << c.tipY);
    CLine arrow(c.tailX, c.tailY, c.tipX, c.tipY);
    const std::vector<vexgfx::Point> corners = arrow.HeadCorners();
    ASSERT_EQ(corners.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(corners[i].x, c.corners[i].x) << i;
      EXPECT_EQ(corners[i].y, c.corners[i].y) << i;
    }
    MarkCanvas canvas(80, 80);
    arrow.Draw(canvas.dc);
    // Weighting the tip twice gives the point halfway between it and the middle of the base, which
    // is inside the head for any direction. For the first case that is (120 + 100) / 4 = 55 and
    // (100 + 101) / 4 = 50.
    const int insideX = (2 * c.tipX + c.corners[1].x + c.corners[2].x) / 4;
    const int insideY = (2 * c.tipY + c.corners[1].y + c.corners[2].y) / 4;
    EXPECT_EQ(canvas.dc.GetPixel(insideX, insideY), kMarkInkRed) << "inside the head";
    EXPECT_EQ(canvas.dc.GetPixel((c.tailX + c.tipX) / 2, (c.tailY + c.tipY) / 2), kMarkInkRed) << "the shaft";
  }
  MarkCanvas canvas(80, 80);
  CLine(10, 50, 60, 50).Draw(canvas.dc);
  // The point above lies on the shaft's own line and would be red without any fill. Here the shaft
  // is at y 50, so red at y 48 and 53 can come from the filled head alone.
  EXPECT_EQ(canvas.dc.GetPixel(52, 48), kMarkInkRed) << "the head is filled beside the shaft";
  EXPECT_EQ(canvas.dc.GetPixel(52, 53), kMarkInkRed);
  EXPECT_EQ(canvas.dc.GetPixel(52, 44), kMarkWhite) << "above the head";
  EXPECT_EQ(canvas.dc.GetPixel(64, 50), kMarkWhite) << "beyond the tip";
  EXPECT_EQ(canvas.dc.GetPixel(30, 47), kMarkWhite) << "beside the shaft";
}

TEST(FrontdeskMarkShapesTest, AnEllipseCurveAndTextDrawWhereTheyLie) {
  MarkCanvas canvas(120, 80);
  // Sorted, the corners are (10, 10) and (50, 30). The right and bottom bounds are left out, so
  // the outline's last pixels are at x 49 and y 29.
  CEllipse(50, 10, 10, 30).Draw(canvas.dc);  // corners in any order
  EXPECT_EQ(canvas.dc.GetPixel(10, 20), kMarkInkRed) << "left end";
  EXPECT_EQ(canvas.dc.GetPixel(49, 20), kMarkInkRed) << "right end";
  EXPECT_EQ(canvas.dc.GetPixel(30, 10), kMarkInkRed) << "top";
  EXPECT_EQ(canvas.dc.GetPixel(30, 29), kMarkInkRed) << "bottom";
  EXPECT_EQ(canvas.dc.GetPixel(30, 20), kMarkWhite) << "not filled";
  EXPECT_EQ(canvas.dc.GetPixel(11, 11), kMarkWhite) << "the rectangle's corner is outside the ellipse";

  CCurve({{60, 40}, {100, 40}, {100, 70}}).Draw(canvas.dc);
  EXPECT_EQ(canvas.dc.GetPixel(80, 40), kMarkInkRed);
  EXPECT_EQ(canvas.dc.GetPixel(100, 55), kMarkInkRed);
  // This is the midpoint of a straight line from the last point back to the first, so white here
  // shows that the curve is not closed.
  EXPECT_EQ(canvas.dc.GetPixel(80, 55), kMarkWhite);

  DirectUICore::CPaintManagerUI manager;
  manager.AddFont(0, L"Arial", 14, false, false, false, true);
  // A fresh surface, as the count below takes every pixel that isn't white for text.
  MarkCanvas text(120, 80);
  CEditText(10, 10, 60, 40, L"WWWWW WWWWW WWWWW WWWWW WWWWW", &manager).Draw(text.dc);
  int inside = 0, outside = 0;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 120; ++x) {
      const vexgfx::Argb pixel = text.dc.GetPixel(x, y);
      if (pixel == kMarkWhite) continue;
      // Smoothed glyph edges blend red with white, so the ink is tested by red exceeding green,
      // not by equality with the pen colour.
      EXPECT_GT(vexgfx::RedOf(pixel), vexgfx::GreenOf(pixel)) << x << "," << y << " is red ink";
      (x >= 10 && x < 60 && y >= 10 && y < 40 ? inside : outside)++;
    }
  }
  EXPECT_GT(inside, 50) << "broken into lines inside its rectangle";
  EXPECT_EQ(outside, 0) << "clipped at the rectangle";
}

TEST(FrontdeskMarkShapesTest, AMappedMosaicPixelatesInScaledCells) {
  vexgfx::Surface surface(40, 40);
  for (int y = 0; y < 40; ++y) {
    // Red rises by 4 per column up to 156, which fits a byte, so a cell's average tells which
    // columns went into it.
    for (int x = 0; x < 40; ++x) surface.SetPixel(x, y, vexgfx::MakeArgb(0xFF, uint8_t(x * 4), 0, 0));
  }
  vexgfx::DrawContext dc(surface);
  CMosaic mosaic;
  mosaic.SetRect(5, 5, 25, 15);
  // The origin is subtracted before scaling: the left edge becomes (5 - 5) * 2 = 0 and the right
  // one (25 - 5) * 2 = 40.
  ShapeMapping doubled;
  doubled.originX = 5;
  doubled.originY = 5;
  doubled.scaleX = 2;
  doubled.scaleY = 2;
  mosaic.Mapped(doubled)->Draw(dc);  // 0..40 x 0..20 in cells of 20
  // Cell 0..19: red samples 0, 8, ... 72 average 36; cell 20..39: 116.
  EXPECT_EQ(dc.GetPixel(0, 0), vexgfx::MakeArgb(0xFF, 36, 0, 0));
  // The last pixel of the first cell. Its 36 comes from every second column; averaging all twenty
  // would give 38.
  EXPECT_EQ(dc.GetPixel(19, 19), vexgfx::MakeArgb(0xFF, 36, 0, 0));
  EXPECT_EQ(dc.GetPixel(20, 0), vexgfx::MakeArgb(0xFF, 116, 0, 0));
  EXPECT_EQ(dc.GetPixel(3, 20), vexgfx::MakeArgb(0xFF, 12, 0, 0)) << "below the area";
}

// The dialog over an ffmpeg-made picture, driven by injected input.
class FrontdeskPicMarkTest : public FrontdeskUiTest {
 protected:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;

  void SetUp() override {
    FrontdeskUiTest::SetUp();
    folder_ = DataFolder() + "marks/";
    std::filesystem::create_directories(folder_);
    path_ = folder_ + "shot.jpg";
    // The tests need ffmpeg on the path. The file name is quoted for the shell, and a failed
    // command fails SetUp, so the test body isn't run.
    const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=0x2040C0:s=" +
                                std::to_string(kWidth) + "x" + std::to_string(kHeight) + " -frames:v 1 -q:v 2 '" +
                                path_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // Creates the dialog on the picture; the caller runs it modally.
  void Open(CPicMarkDlg& dialog) {
    // The window must exist before it gets the picture. The handle is kept last because Mouse and
    // RedOnScreen address the dialog through it.
    ASSERT_TRUE(dialog.Create(nullptr, L"CPicMarkDlg", WS_POPUP, 0));
    dialog.SetPicture(vexbase::Utf8ToWide(path_));
    dialog.CenterWindow();
    hwnd_ = dialog.GetHWND();
  }
  void Mouse(UINT msg, POINT p) {
    // The key state is the one after the event, so a release no longer reports the left button as
    // held.
    vexwin32::headless::InjectMouse(hwnd_, msg, p.x, p.y, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON);
    vexwin32::headless::PumpUntilIdle();
  }
  void Stroke(POINT from, POINT to) {
    Mouse(WM_LBUTTONDOWN, from);
    Mouse(WM_MOUSEMOVE, POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
    Mouse(WM_MOUSEMOVE, to);
    Mouse(WM_LBUTTONUP, to);
  }
  bool RedOnScreen(int x, int y) {
    const uint32_t pixel = ui().Pixel(hwnd_, x, y);
    // The screen shows marks uncompressed, so the limits can be strict: the picture itself has red
    // 32 and blue 192.
    return vexgfx::RedOf(pixel) > 200 && vexgfx::BlueOf(pixel) < 80;
  }

  std::string folder_;
  std::string path_;
  HWND hwnd_ = nullptr;
};

// Red over the blue picture, as JPEG's halved colour resolution leaves a
// thin red line: more red than blue (the picture is 0x2040C0).
bool RedInk(vexgfx::Argb pixel) {
  return vexgfx::RedOf(pixel) > 0x60 && vexgfx::RedOf(pixel) > vexgfx::BlueOf(pixel);
}

TEST_F(FrontdeskPicMarkTest, ARectangleAndATextAreSavedOnThePictureAtItsOwnSize) {
  CPicMarkDlg dialog;
  Open(dialog);
  bool shownWhileDrawing = false, textTyped = false;
  size_t shapesBeforeSave = 0;
  // Runs once ShowModal has started its loop, so the findings are kept in locals and checked after
  // it returns.
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    const RECT area = dialog.PictureArea();
    EXPECT_EQ(area.right - area.left, 1024);
    EXPECT_EQ(area.bottom - area.top, 576);
    ui().Click(L"BtnRectangle");
    // The picture area starts one pixel in, so 101 is area pixel 100 and picture pixel 125. The
    // opposite corner (301, 201) lands on (375, 250), and the text box at (601, 301) on (750,
    // 375), where the ink is counted later.
    Mouse(WM_LBUTTONDOWN, POINT{101, 101});
    Mouse(WM_MOUSEMOVE, POINT{301, 201});
    // During the drag the rectangle is on the screen but not yet in the list; the release adds it.
    shownWhileDrawing = RedOnScreen(101, 150) && dialog.shapes().empty();
    Mouse(WM_LBUTTONUP, POINT{301, 201});
    ui().Click(L"BtnText");
    Mouse(WM_LBUTTONDOWN, POINT{601, 301});
    Mouse(WM_LBUTTONUP, POINT{601, 301});
    vexwin32::headless::InjectText(dialog.textBox()->GetHWND(), L"  MARK\rHERE ");
    vexwin32::headless::PumpUntilIdle();
    textTyped = IsWindowVisible(dialog.textBox()->GetHWND()) && dialog.textBox()->Lines().size() == 2;
    ui().Click(L"BtnSave");  // the press ends the text first
    shapesBeforeSave = dialog.shapes().size();
  });
  EXPECT_EQ(dialog.ShowModal(), 1u);
  EXPECT_TRUE(shownWhileDrawing) << "the rubber band is painted over the picture";
  EXPECT_TRUE(textTyped);
  ASSERT_EQ(shapesBeforeSave, 2u);
  const auto* text = dynamic_cast<const CEditText*>(dialog.shapes()[1].get());
  ASSERT_NE(text, nullptr);
  // Trimming just decides whether there is any text: the typed spaces stay, and each line, the
  // last one too, ends in a line break.
  EXPECT_EQ(text->text(), L"  MARK\r\nHERE \r\n") << "line by line, once the trimmed text is not empty";

  std::optional<vexgfx::Picture> saved = vexgfx::Picture::FromFile(path_);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->Width(), kWidth);
  EXPECT_EQ(saved->Height(), kHeight);
  // Picture area pixel 100 is picture pixel 125 (scale 1.25 both ways).
  const vexgfx::Surface& s = saved->surface();
  EXPECT_TRUE(RedInk(s.GetPixel(125, 190))) << "the rectangle's left side";
  EXPECT_TRUE(RedInk(s.GetPixel(250, 125))) << "its top";
  EXPECT_FALSE(RedInk(s.GetPixel(250, 190))) << "its inside keeps the picture";
  // Glyph positions depend on the font, so ink is counted over the region instead of probing
  // single pixels.
  int ink = 0;
  for (int y = 375; y < 470; ++y) {
    for (int x = 750; x < 900; ++x) ink += RedInk(s.GetPixel(x, y));
  }
  EXPECT_GT(ink, 40) << "the text where its box was";
  EXPECT_FALSE(RedInk(s.GetPixel(1000, 600)));
}

TEST_F(FrontdeskPicMarkTest, UndoHidesRedoShowsAndANewShapeDropsWhatWasUndone) {
  CPicMarkDlg dialog;
  Open(dialog);
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    ui().Click(L"BtnUndo");
    ui().Click(L"BtnReUndo");
    EXPECT_EQ(dialog.lastVisible(), -1) << "nothing to undo or redo";
    ui().Click(L"BtnEllipse");
    Mouse(WM_LBUTTONDOWN, POINT{400, 400});
    Mouse(WM_LBUTTONUP, POINT{400, 400});
    EXPECT_TRUE(dialog.shapes().empty()) << "a click without a drag adds nothing";

    ui().Click(L"BtnRectangle");
    Stroke(POINT{50, 50}, POINT{100, 100});
    Stroke(POINT{200, 50}, POINT{250, 100});
    Stroke(POINT{350, 50}, POINT{400, 100});
    EXPECT_TRUE(RedOnScreen(350, 75));
    ui().Click(L"BtnUndo");
    EXPECT_EQ(dialog.lastVisible(), 1);
    // Undo keeps the shape in the list and hides it, which is what lets redo bring it back;
    // lastVisible is the index of the last one shown, -1 for none.
    EXPECT_FALSE(dialog.shapes()[2]->visible);
    EXPECT_FALSE(RedOnScreen(350, 75)) << "an undone shape is painted no more";
    EXPECT_TRUE(RedOnScreen(200, 75));
    ui().Click(L"BtnReUndo");
    EXPECT_EQ(dialog.lastVisible(), 2);
    EXPECT_TRUE(RedOnScreen(350, 75));
    ui().Click(L"BtnReUndo");
    EXPECT_EQ(dialog.lastVisible(), 2) << "nothing undone";

    ui().Click(L"BtnUndo");
    ui().Click(L"BtnUndo");
    ui().Click(L"BtnArrow");
    Stroke(POINT{500, 300}, POINT{600, 300});
    // Two undos left shape 0 visible and 1 and 2 hidden. The arrow drops both and takes index 1.
    EXPECT_EQ(dialog.shapes().size(), 2u) << "the undone shapes are gone";
    EXPECT_NE(dynamic_cast<const CLine*>(dialog.shapes()[1].get()), nullptr);
    ui().Click(L"BtnReUndo");
    EXPECT_EQ(dialog.lastVisible(), 1) << "nothing left to redo";

    ui().Click(L"BtnRectangle");
    Stroke(POINT{900, 500}, POINT{1200, 700});  // released outside the picture
    const RECT area = dialog.PictureArea();
    EXPECT_EQ(dialog.shapes().back()->right, area.right);
    EXPECT_EQ(dialog.shapes().back()->bottom, area.bottom);

    ui().Click(L"BtnMosaic");
    Mouse(WM_LBUTTONDOWN, POINT{700, 100});
    Mouse(WM_MOUSEMOVE, POINT{760, 160});
    // Unlike the rectangle, the mosaic enters the list during the drag. Later moves and the
    // release must replace that entry, so the count stays at rectangle, arrow, rectangle and
    // mosaic.
    EXPECT_EQ(dialog.shapes().size(), 4u) << "the mosaic is shown while the mouse moves";
    Mouse(WM_MOUSEMOVE, POINT{780, 180});
    Mouse(WM_LBUTTONUP, POINT{790, 190});
    ASSERT_EQ(dialog.shapes().size(), 4u) << "and not added twice";
    EXPECT_EQ(dialog.shapes().back()->right, 790);

    ui().Click(L"BtnText");
    // A new box is 50 x 16, so opened here it would reach past the corner and has to be shifted
    // back.
    Mouse(WM_LBUTTONDOWN, POINT{1020, 570});
    Mouse(WM_LBUTTONUP, POINT{1020, 570});
    const RECT box = dialog.textBox()->BoxRect();
    EXPECT_EQ(box.right, area.right) << "a box at the corner stays inside the picture";
    EXPECT_EQ(box.bottom, area.bottom);
    vexwin32::headless::InjectText(dialog.textBox()->GetHWND(), L" \r ");
    vexwin32::headless::PumpUntilIdle();
    // A press elsewhere ends the text being typed, which is when the blank check applies.
    Mouse(WM_LBUTTONDOWN, POINT{300, 300});
    Mouse(WM_LBUTTONUP, POINT{300, 300});
    EXPECT_EQ(dialog.shapes().size(), 4u) << "a blank text adds nothing";
    ui().Click(L"BtnCancel");
  });
  EXPECT_EQ(dialog.ShowModal(), 2u);
  std::optional<vexgfx::Picture> kept = vexgfx::Picture::FromFile(path_);
  ASSERT_TRUE(kept.has_value());
  // The first rectangle's corner (50, 50) would fall at about 49 * 1.25 = 61 in the file, so a
  // save would leave ink close to this pixel.
  EXPECT_FALSE(RedInk(kept->surface().GetPixel(62, 62))) << "cancel leaves the file";
}

TEST_F(FrontdeskPicMarkTest, AFailedWriteEndsWithTwoAndANotice) {
  CPicMarkDlg dialog;
  Open(dialog);
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    ui().Click(L"BtnRectangle");
    Stroke(POINT{50, 50}, POINT{100, 100});
    // Drawing goes on from the picture already loaded, so the missing folder shows up only when
    // saving.
    std::filesystem::remove_all(folder_);  // the snapshot folder went away meanwhile
    ui().Click(L"BtnSave");
  });
  EXPECT_EQ(dialog.ShowModal(), 2u);
  vexwin32::headless::PumpUntilIdle();
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_MARK_SAVE_FAIL_PKG"));
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(FrontdeskPicMarkTest, TheTextBoxGrowsWithItsTextAndIsDraggedOnlyInsideThePicture) {
  CPicMarkDlg dialog;
  Open(dialog);
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    const RECT area = dialog.PictureArea();
    ui().Click(L"BtnText");
    Mouse(WM_LBUTTONDOWN, POINT{500, 300});
    Mouse(WM_LBUTTONUP, POINT{500, 300});
    CInputEdit* box = dialog.textBox();
    const RECT opened = box->BoxRect();
    EXPECT_EQ(opened.left, 500);
    EXPECT_EQ(opened.right - opened.left, 50);
    EXPECT_EQ(opened.bottom - opened.top, 16);
    vexwin32::headless::InjectText(box->GetHWND(), L"a rather long line of text");
    vexwin32::headless::PumpUntilIdle();
    const RECT grown = box->BoxRect();
    EXPECT_GT(grown.right - grown.left, 50) << "wider as the line nears its edge";
    EXPECT_GT(grown.bottom - grown.top, 16) << "room for the next line";
    EXPECT_EQ(grown.left, 500);

    const HWND edit = box->GetHWND();
    // These coordinates are relative to the edit window, not the dialog, and the messages go to
    // its own handle. The press at (2, 2) is the grip that the moves drag.
    vexwin32::headless::InjectMouse(edit, WM_LBUTTONDOWN, 2, 2, MK_LBUTTON);
    vexwin32::headless::InjectMouse(edit, WM_MOUSEMOVE, -2000, -2000, MK_LBUTTON);
    vexwin32::headless::PumpUntilIdle();
    const RECT dragged = box->BoxRect();
    EXPECT_EQ(dragged.left, area.left + 1) << "1 pixel inside the left edge";
    EXPECT_EQ(dragged.top, area.top + 1);
    EXPECT_EQ(dragged.right - dragged.left, grown.right - grown.left) << "the size is kept";
    // No release came in between, so this continues the same drag towards the opposite corner.
    // Dragging stops a pixel short of the edge, whereas a newly opened box may touch it.
    vexwin32::headless::InjectMouse(edit, WM_MOUSEMOVE, 5000, 5000, MK_LBUTTON);
    vexwin32::headless::InjectMouse(edit, WM_LBUTTONUP, 5000, 5000, 0);
    vexwin32::headless::PumpUntilIdle();
    const RECT far = box->BoxRect();
    EXPECT_EQ(far.right, area.right - 1);
    EXPECT_EQ(far.bottom, area.bottom - 1);
    EXPECT_FALSE(box->dragging());
    ui().Click(L"BtnCancel");
  });
  EXPECT_EQ(dialog.ShowModal(), 2u);
}

TEST_F(FrontdeskPicMarkTest, OnASmallWorkAreaTheDialogAndTheSavedPictureAreaShrink) {
  // The monitors are set before Open, as the dialog takes its size from the work area while it is
  // being set up.
  vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors("800x600+0+0"));
  CPicMarkDlg dialog;
  Open(dialog);
  RECT client{};
  GetClientRect(hwnd_, &client);
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 560) << "the work area less its bar";
  const RECT area = dialog.PictureArea();
  // The 800 pixels less one on either side.
  EXPECT_EQ(area.right - area.left, 798);
  DestroyWindow(hwnd_);
  // The monitor layout is shared by the whole process, so it is put back for the tests that
  // follow.
  vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors("1920x1080+0+0"));
}

}  // namespace
