// Controls show their state in their own drawing: check boxes, radio
// options, tab options, state strips, sliders, progress bars and picture
// buttons, read back from the window rendered to PNG.
#include <gtest/gtest.h>

#include <algorithm>

#include "ui_driver.h"
#include "vexor/base/text.h"
#include "vexor/directui/button.h"
#include "vexor/directui/combo.h"
#include "vexor/directui/progress.h"
#include "vexor/gfx/image_codec.h"
#include "vexor/gfx/surface.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/headless.h"

namespace directui_test {
namespace {

constexpr uint32_t kLookAccent = 0xFFFF860D;
constexpr uint32_t kLookWhite = 0xFFFFFFFF;
constexpr uint32_t kLookPale = 0xFFE6EAF0;
constexpr uint32_t kLookTrack = 0xFFC8CED8;
constexpr uint32_t kLookTrackDisabled = 0xFFDCE0E8;

class DirectUIStateLookTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_NE(window_.CreateShown(), nullptr);
  }
  template <typename T>
  T* Get(const wchar_t* name) {
    return static_cast<T*>(window_.FindControl(name));
  }
  // The window drawn to a PNG file and read back.
  vexgfx::Surface Shot() {
    Pump();
    const std::string path = dir_.path() + "shot.png";
    EXPECT_TRUE(vexwin32::headless::SaveWindowPng(window_.GetHWND(), path));
    auto image = vexgfx::LoadImageFile(path);
    EXPECT_TRUE(image.has_value());
    return image ? std::move(*image) : vexgfx::Surface(1, 1);
  }
  uint32_t At(const wchar_t* name, int dx, int dy) {
    const RECT rc = window_.FindControl(name)->GetPos();
    return Shot().GetPixel(rc.left + dx, rc.top + dy);
  }
  // A 20-px picture, clear but for a black 8-px square in its middle; its
  // path ("" when it could not be saved).
  std::string DotPicture() {
    vexgfx::Surface dot(20, 20);
    dot.Clear(0);
    for (int x = 6; x < 14; ++x)
      for (int y = 6; y < 14; ++y) dot.SetPixel(x, y, 0xFF000000);
    const std::string file = dir_.path() + "dot.png";
    return vexgfx::SavePng(dot, file) ? file : std::string();
  }
  void Hover(const wchar_t* name) {
    const RECT rc = window_.FindControl(name)->GetPos();
    vexwin32::headless::InjectMouse(window_.GetHWND(), WM_MOUSEMOVE, (rc.left + rc.right) / 2,
                                    (rc.top + rc.bottom) / 2);
    Pump();
  }

  vextest::TempDir dir_;
  RecordingWindow window_{L"layout_states.xml"};
};

TEST_F(DirectUIStateLookTest, ACheckBoxDrawsAnEmptyBoxAndATickedOne) {
  auto* box = Get<CCheckBoxUI>(L"box");
  // The box is 14 px, at the left, centred in the 20-px row.
  EXPECT_EQ(At(L"box", 7, 5), kLookWhite) << "unchecked: the box is empty";
  EXPECT_NE(At(L"box", 0, 10), kLookWhite) << "unchecked: the box has an edge";
  box->SetCheck(true, false);
  EXPECT_EQ(At(L"box", 7, 5), kLookAccent) << "checked: the box is filled";
  EXPECT_EQ(At(L"box", 7, 11), kLookWhite) << "checked: the tick";
  // The text follows the box, left aligned, clear of it.
  vexgfx::Surface shot = Shot();
  const RECT rc = box->GetPos();
  int firstInk = -1;
  for (int x = rc.left + 15; x < rc.right && firstInk < 0; ++x) {
    for (int y = rc.top; y < rc.bottom; ++y) {
      if ((shot.GetPixel(x, y) & 0xFF) < 0x80) {
        firstInk = x - rc.left;
        break;
      }
    }
  }
  EXPECT_GE(firstInk, 20);
  EXPECT_LT(firstInk, 30) << "not centred far from the box";
  box->SetEnabled(false);
  EXPECT_NE(At(L"box", 7, 5), kLookAccent) << "disabled: greyed";
}

TEST_F(DirectUIStateLookTest, GroupedOptionsDrawARingWithADotOnTheSelectedOne) {
  auto* a = Get<COptionUI>(L"radioA");
  auto* b = Get<COptionUI>(L"radioB");
  a->Selected(true, false);
  // The 14-px ring is centred in the 20-px padding before the text.
  const RECT ra = a->GetPos();
  const int cx = 1 + 7, cy = 10;
  vexgfx::Surface shot = Shot();
  EXPECT_EQ(shot.GetPixel(ra.left + cx, ra.top + cy), kLookAccent) << "selected: the dot";
  EXPECT_EQ(shot.GetPixel(b->GetPos().left + cx, b->GetPos().top + cy), kLookWhite) << "not selected: an empty ring";
  b->Selected(true, false);
  shot = Shot();
  EXPECT_EQ(shot.GetPixel(ra.left + cx, ra.top + cy), kLookWhite);
  EXPECT_EQ(shot.GetPixel(b->GetPos().left + cx, b->GetPos().top + cy), kLookAccent);
}

TEST_F(DirectUIStateLookTest, AGroupedOptionWithoutSelectedColoursIsARadioChoiceToo) {
  Get<COptionUI>(L"choiceB")->Selected(true, false);
  EXPECT_EQ(At(L"choiceB", 7, 10), kLookAccent) << "the dot";
  EXPECT_EQ(At(L"choiceA", 7, 10), kLookWhite) << "an empty ring";
  EXPECT_NE(At(L"choiceA", 0, 10), kLookWhite) << "the ring's edge";
}

// Hover and selection look different on a tab option: a faint line under
// the hot one, the accent line under the selected one, nothing on a hot
// selected one beyond its own line.
TEST_F(DirectUIStateLookTest, AHotTabOptionShowsAFaintLineNotTheSelectedOne) {
  Get<COptionUI>(L"tabA")->Selected(true, false);
  Hover(L"tabB");
  const uint32_t hot = At(L"tabB", 30, 23);
  EXPECT_NE(hot, kLookWhite) << "hot: a line";
  EXPECT_NE(hot, kLookAccent) << "hot: not the selected line";
  EXPECT_EQ(At(L"tabA", 30, 23), kLookAccent);
  vexwin32::headless::InjectMouse(window_.GetHWND(), WM_MOUSEMOVE, 290, 250);
  Pump();
  EXPECT_EQ(At(L"tabB", 30, 23), kLookWhite) << "the pointer gone: no line";
}

// A text button without a face of its own gets the accent backdrop while
// hot, a stronger one while pressed; a button with a face keeps it.
TEST_F(DirectUIStateLookTest, APlainTextButtonShowsHotAndPressed) {
  EXPECT_EQ(At(L"plain", 3, 10), kLookWhite) << "at rest";
  Hover(L"plain");
  const uint32_t hot = At(L"plain", 3, 10);
  EXPECT_NE(hot, kLookWhite) << "hot: a backdrop";
  const RECT rc = Get<CButtonUI>(L"plain")->GetPos();
  vexwin32::headless::InjectMouse(window_.GetHWND(), WM_LBUTTONDOWN, (rc.left + rc.right) / 2,
                                  (rc.top + rc.bottom) / 2);
  Pump();
  const uint32_t pressed = At(L"plain", 3, 10);
  EXPECT_NE(pressed, hot) << "pressed: not the hot look";
  EXPECT_NE(pressed, kLookWhite);
  vexwin32::headless::InjectMouse(window_.GetHWND(), WM_LBUTTONUP, (rc.left + rc.right) / 2,
                                  (rc.top + rc.bottom) / 2);
  Hover(L"faced");
  EXPECT_EQ(At(L"faced", 3, 10), 0xFF3C8CE6u) << "a face of its own is kept";
  // A tab marked selected by being disabled takes its disabled face.
  Get<CButtonUI>(L"faced")->SetEnabled(false);
  EXPECT_EQ(At(L"faced", 3, 10), kLookAccent) << "disabled: its disabled background";
}

TEST_F(DirectUIStateLookTest, AToggleOptionIsUnderlinedWhileSelected) {
  Get<COptionUI>(L"tabA")->Selected(true, false);
  EXPECT_EQ(At(L"tabA", 30, 23), kLookAccent);
  EXPECT_EQ(At(L"tabB", 30, 23), kLookWhite);
}

TEST_F(DirectUIStateLookTest, AStateStripShowsTheCellOfTheOptionsState) {
  // Six square cells: off, on, hot off, hot on, disabled off, disabled on.
  const uint32_t colours[] = {0xFF101010, 0xFF202020, 0xFF303030, 0xFF404040, 0xFF505050, 0xFF606060};
  vexgfx::Surface strip(6 * 12, 12);
  for (int cell = 0; cell < 6; ++cell) {
    for (int x = 0; x < 12; ++x)
      for (int y = 0; y < 12; ++y) strip.SetPixel(cell * 12 + x, y, colours[cell]);
  }
  const std::string file = dir_.path() + "marks.png";
  ASSERT_TRUE(vexgfx::SavePng(strip, file));
  auto* box = Get<CCheckBoxUI>(L"strip");
  box->SetNormalImage(L"file='" + vexbase::Utf8ToWide(file) + L"' dest='0,4,12,16'");
  struct Case {
    bool on, hot, enabled;
    uint32_t colour;
  };
  for (const Case& c : {Case{false, false, true, colours[0]}, Case{true, false, true, colours[1]},
                        Case{false, true, true, colours[2]}, Case{true, true, true, colours[3]},
                        Case{false, false, false, colours[4]}, Case{true, false, false, colours[5]}}) {
    box->SetEnabled(c.enabled);
    box->SetCheck(c.on, false);
    vexwin32::headless::InjectMouse(window_.GetHWND(), WM_MOUSEMOVE, 290, 250);
    Pump();
    if (c.hot) Hover(L"strip");
    EXPECT_EQ(At(L"strip", 6, 10), c.colour) << "on " << c.on << " hot " << c.hot << " enabled " << c.enabled;
  }
}

TEST_F(DirectUIStateLookTest, ASliderDrawsAGrooveFilledToItsValueAndARoundThumb) {
  auto* slider = Get<CSliderUI>(L"slider");
  EXPECT_EQ(At(L"slider", 50, 10), kLookAccent) << "a quarter: filled";
  // The empty groove is darker than the pale bars sliders sit in, so the
  // track shows at the value 0 too.
  EXPECT_EQ(At(L"slider", 150, 10), kLookTrack) << "three quarters: the empty groove";
  EXPECT_EQ(At(L"slider", 150, 3), kLookWhite) << "the groove is thin, not a box";
  EXPECT_EQ(At(L"slider", 100, 10), kLookWhite) << "the thumb's middle";
  slider->SetValue(90);
  EXPECT_EQ(At(L"slider", 150, 10), kLookAccent);
  slider->SetValue(0);
  EXPECT_EQ(At(L"slider", 150, 10), kLookTrack) << "at 0 the whole groove is there";
  slider->SetEnabled(false);
  EXPECT_EQ(At(L"slider", 150, 10), kLookTrackDisabled) << "disabled: greyed, still there";
}

// A combo draws its drop arrow in its right padding; the pointer over it
// gives it an accent edge, and disabled it has a pale face and a pale arrow.
TEST_F(DirectUIStateLookTest, AComboShowsItsArrowAndItsHotAndDisabledStates) {
  auto* combo = Get<CComboUI>(L"combo");
  const RECT rc = combo->GetPos();
  const int width = rc.right - rc.left;
  auto arrowInk = [&]() {
    vexgfx::Surface shot = Shot();
    int ink = 0;
    for (int x = rc.right - 20; x < rc.right - 1; ++x)
      for (int y = rc.top + 2; y < rc.bottom - 2; ++y)
        if ((shot.GetPixel(x, y) & 0xFF) < 0xC0) ++ink;
    return ink;
  };
  EXPECT_GT(arrowInk(), 6) << "an arrow in the right padding";
  EXPECT_EQ(At(L"combo", width / 2, 0), 0xFFA0A0A0u) << "a grey edge at rest";
  Hover(L"combo");
  EXPECT_EQ(At(L"combo", width / 2, 0), kLookAccent) << "hot: an accent edge";
  vexwin32::headless::InjectMouse(window_.GetHWND(), WM_MOUSEMOVE, 290, 250);
  Pump();
  EXPECT_EQ(At(L"combo", width / 2, 0), 0xFFA0A0A0u) << "the pointer gone: grey again";
  combo->SetEnabled(false);
  EXPECT_EQ(At(L"combo", 10, rc.bottom - rc.top - 4), kLookPale) << "disabled: a pale face";
  EXPECT_EQ(arrowInk(), 0) << "disabled: the arrow is pale";
}

// A switch's picture shows faded while it is disabled, selected or not.
TEST_F(DirectUIStateLookTest, ADisabledOptionShowsItsSelectedPictureFaded) {
  const std::string file = DotPicture();
  ASSERT_FALSE(file.empty());
  auto* option = Get<COptionUI>(L"switch");
  option->SetSelectedImage(L"file='" + vexbase::Utf8ToWide(file) + L"'");
  option->Selected(true, false);
  const RECT rc = option->GetPos();
  const int mx = (rc.right - rc.left) / 2, my = (rc.bottom - rc.top) / 2;
  EXPECT_EQ(At(L"switch", mx, my), 0xFF000000u) << "selected: the picture";
  option->SetEnabled(false);
  const uint32_t faded = At(L"switch", mx, my);
  EXPECT_NE(faded, 0xFF000000u) << "disabled: the picture is faded";
  EXPECT_GT(faded & 0xFF, 0x40u);
}

// The 12-px round thumb of a 200-px slider lies whole on its track at
// either end as in the middle: its ring at its outer edge, white inside.
TEST_F(DirectUIStateLookTest, ASlidersWholeThumbStaysOnItsTrackAtEveryValue) {
  auto* slider = Get<CSliderUI>(L"slider");
  struct Case {
    int value;
    int ringX;    // a pixel of the ring just inside the thumb's outer edge
    int middleX;  // the thumb's middle
  };
  for (const Case& c : {Case{0, 1, 6}, Case{100, 198, 194}, Case{50, 95, 100}}) {
    slider->SetValue(c.value);
    const RECT thumb = slider->GetThumbRect();
    const RECT rc = slider->GetPos();
    EXPECT_GE(thumb.left, rc.left) << c.value;
    EXPECT_LE(thumb.right, rc.right) << c.value;
    EXPECT_EQ(At(L"slider", c.ringX, 10), kLookAccent) << "value " << c.value << ": the thumb's edge is drawn";
    EXPECT_EQ(At(L"slider", c.middleX, 10), kLookWhite) << "value " << c.value << ": the thumb's middle";
  }
}

TEST_F(DirectUIStateLookTest, ASliderOnABackgroundBandFillsTheBandNotTheWholeControl) {
  auto* slider = Get<CSliderUI>(L"slider");
  slider->SetBkImage(L"file='no_such_band.png' dest='0,2,200,5'");
  EXPECT_EQ(At(L"slider", 50, 3), kLookAccent) << "the band is filled up to the value";
  EXPECT_NE(At(L"slider", 50, 12), kLookAccent) << "below the band nothing is filled";
  EXPECT_NE(At(L"slider", 50, 12), 0xFF3C8CE6u) << "no bar colour over the control";
  EXPECT_NE(At(L"slider", 150, 3), kLookAccent) << "past the value the band stays empty";
  EXPECT_EQ(At(L"slider", 100, 3), kLookWhite) << "the thumb sits on the band";
}

TEST_F(DirectUIStateLookTest, AProgressBarWithoutColoursShowsItsEmptyPart) {
  auto* bar = Get<CProgressUI>(L"bar");
  EXPECT_EQ(At(L"bar", 20, 5), 0xFF3C8CE6u);
  EXPECT_EQ(At(L"bar", 150, 5), kLookPale);
  bar->SetValue(100);
  EXPECT_EQ(At(L"bar", 150, 5), 0xFF3C8CE6u);
}

TEST_F(DirectUIStateLookTest, APictureButtonShowsHotAndDisabledWithoutPicturesForThem) {
  const std::string file = DotPicture();
  ASSERT_FALSE(file.empty());
  auto* pic = Get<CButtonUI>(L"pic");
  pic->SetNormalImage(L"file='" + vexbase::Utf8ToWide(file) + L"'");
  EXPECT_EQ(At(L"pic", 2, 10), kLookWhite) << "normal: the picture's clear part shows the window";
  EXPECT_EQ(At(L"pic", 10, 10), 0xFF000000u);
  Hover(L"pic");
  EXPECT_NE(At(L"pic", 2, 10), kLookWhite) << "hot: a backdrop behind the picture";
  vexwin32::headless::InjectMouse(window_.GetHWND(), WM_MOUSEMOVE, 290, 250);
  pic->SetEnabled(false);
  const uint32_t faded = At(L"pic", 10, 10);
  EXPECT_NE(faded, 0xFF000000u) << "disabled: the picture is faded";
  EXPECT_GT(faded & 0xFF, 0x40u);
}

// A button's caption beside it is part of it: the pointer over the caption
// lights the button as over the button itself, and a click there clicks it.
TEST_F(DirectUIStateLookTest, ACaptionForAButtonHoversAndClicksTheButton) {
  const std::string file = DotPicture();
  ASSERT_FALSE(file.empty());
  Get<CButtonUI>(L"captioned")->SetNormalImage(L"file='" + vexbase::Utf8ToWide(file) + L"'");
  EXPECT_EQ(At(L"captioned", 2, 10), kLookWhite) << "not hovered: no backdrop";
  Hover(L"caption");
  EXPECT_NE(At(L"captioned", 2, 10), kLookWhite) << "the pointer over the caption lights the button";
  vexwin32::headless::InjectMouse(window_.GetHWND(), WM_MOUSEMOVE, 290, 250);
  Pump();
  EXPECT_EQ(At(L"captioned", 2, 10), kLookWhite) << "the pointer gone: the button is plain again";
  window_.seen.clear();
  ASSERT_TRUE(Click(window_.GetPaintManager(), L"caption"));
  EXPECT_EQ(std::count(window_.seen.begin(), window_.seen.end(), "click:captioned"), 1)
      << "a click on the caption clicks the button";
}

TEST_F(DirectUIStateLookTest, AnIconKeepsItsShapeInAWideButtonAndABackgroundFillsIt) {
  vexgfx::Surface icon(20, 20);
  icon.Clear(0xFF000000);
  const std::string file = dir_.path() + "icon.png";
  ASSERT_TRUE(vexgfx::SavePng(icon, file));
  auto* wide = Get<CButtonUI>(L"wide");
  wide->SetNormalImage(L"file='" + vexbase::Utf8ToWide(file) + L"'");
  EXPECT_EQ(At(L"wide", 30, 10), 0xFF000000u) << "centred";
  EXPECT_EQ(At(L"wide", 5, 10), kLookWhite) << "not stretched across the button";
  wide->SetNormalImage(L"file='" + vexbase::Utf8ToWide(file) + L"' dest='0,0,60,20'");
  EXPECT_EQ(At(L"wide", 5, 10), 0xFF000000u) << "a dest is kept as named";
  // A part cut from a sheet keeps its proportions too: 20x10 fits 40x20.
  wide->SetNormalImage(L"file='" + vexbase::Utf8ToWide(file) + L"' source='0,0,20,10'");
  EXPECT_EQ(At(L"wide", 30, 10), 0xFF000000u);
  EXPECT_EQ(At(L"wide", 5, 10), kLookWhite);
  // A picture that is not square and names no part fills the button.
  vexgfx::Surface band(30, 10);
  band.Clear(0xFF000000);
  const std::string bandFile = dir_.path() + "band.png";
  ASSERT_TRUE(vexgfx::SavePng(band, bandFile));
  wide->SetNormalImage(L"file='" + vexbase::Utf8ToWide(bandFile) + L"'");
  EXPECT_EQ(At(L"wide", 5, 2), 0xFF000000u) << "a background stretches";
}

}  // namespace
}  // namespace directui_test
