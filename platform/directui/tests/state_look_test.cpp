// Controls show their state in their own drawing: check boxes, radio
// options, tab options, state strips, sliders, progress bars and picture
// buttons, read back from the window rendered to PNG.
#include <gtest/gtest.h>

#include <algorithm>

#include "ui_driver.h"
#include "vexor/base/text.h"
#include "vexor/directui/button.h"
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
  EXPECT_EQ(At(L"slider", 150, 10), kLookPale) << "three quarters: the empty groove";
  EXPECT_EQ(At(L"slider", 150, 3), kLookWhite) << "the groove is thin, not a box";
  EXPECT_EQ(At(L"slider", 100, 10), kLookWhite) << "the thumb's middle";
  slider->SetValue(90);
  EXPECT_EQ(At(L"slider", 150, 10), kLookAccent);
  slider->SetEnabled(false);
  EXPECT_NE(At(L"slider", 150, 10), kLookAccent) << "disabled: greyed";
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
