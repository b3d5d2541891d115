/*
 * Hovers a menu button with injected mouse moves and checks when its tip appears, how wide it
 * grows, how line breaks are drawn and what makes it go away. A test sets the tip's text, moves
 * the mouse over the button and then advances the manual clock, because the tip waits for the
 * hover delay. Moving on to the label "Status" ends the hover. The driver runs on the clock that
 * UiTest installed, so no test waits in real time. Pixel checks save the tip's window as a PNG and
 * load that picture again.
 */
#include "vexor/directui/tooltip.h"

#include <optional>
#include <string>

#include "ui_driver.h"
#include "vexor/directui/control.h"
#include "vexor/gfx/image_codec.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/uidriver/ui_driver.h"
#include "vexor/win32/headless.h"

namespace directui_test {
namespace {

class DirectUIMenuToolTipTest : public UiTest {
 protected:
  // The base runs first: it sets the font, the monitor and the resource folder from which Create
  // loads the layout.
  void SetUp() override {
    UiTest::SetUp();
    main_ = new RecordingWindow(L"driver_main.xml");
    ASSERT_NE(main_->Create(nullptr, L"main", WS_POPUP, 0, 0, 0, 300, 300), nullptr);
    main_->ShowWindow(true);
    Pump();
  }
  void TearDown() override {
    // A test may have ended the window already, hence the check. The window goes before the base's
    // TearDown, which pumps and clears the builder's cache.
    if (IsWindow(main_->GetHWND())) DestroyWindow(main_->GetHWND());
    UiTest::TearDown();
  }
  void HoverOver(const UIString& name) {
    const RECT rc = main_->FindControl(name)->GetPos();
    vexwin32::headless::InjectMouse(main_->GetHWND(), WM_MOUSEMOVE, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    Pump();
  }
  // The tip `text` shows over the menu button, as read back from its
  // window; the tip is hidden again before this returns.
  std::optional<vexgfx::Surface> ShownTip(const UIString& text) {
    main_->FindControl(L"BtnMenu")->SetToolTip(text);
    main_->FindControl(L"BtnMenu")->SetToolTipWidth(300);
    HoverOver(L"BtnMenu");
    driver_.Advance(kToolTipDelayMs);
    CToolTipWnd* tip = CToolTipFilter::GetCurrentTip();
    if (!tip) return std::nullopt;
    // The counter gives each picture its own name, so three calls in one test leave tip1.png,
    // tip2.png and tip3.png.
    const std::string file = dir_.path() + "tip" + std::to_string(++shots_) + ".png";
    const bool saved = driver_.SavePng(tip->GetHWND(), file);
    // The picture has to be saved before this move, which destroys the tip's window. Leaving the
    // button also lets the next call start a new hover.
    HoverOver(L"Status");
    return saved ? vexgfx::LoadImageFile(file) : std::nullopt;
  }
  RecordingWindow* main_ = nullptr;
  vexuidriver::UiDriver driver_{&clock_};
  vextest::TempDir dir_;
  int shots_ = 0;
};

TEST_F(DirectUIMenuToolTipTest, ShowsAfterTheDelayWrappedToTheMaximumWidthAndHidesOnLeaving) {
  CControlUI* button = main_->FindControl(L"BtnMenu");
  button->SetToolTip(L"a rather long tooltip text that has to wrap onto several lines");
  button->SetToolTipWidth(120);
  HoverOver(L"BtnMenu");
  // One millisecond short of the delay nothing may show; the next one completes it.
  driver_.Advance(kToolTipDelayMs - 1);
  EXPECT_EQ(CToolTipFilter::GetCurrentTip(), nullptr);
  driver_.Advance(1);
  CToolTipWnd* tip = CToolTipFilter::GetCurrentTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->GetTipText(), button->GetToolTip());
  RECT rc{};
  GetWindowRect(tip->GetHWND(), &rc);
  EXPECT_LE(rc.right - rc.left, 120 + 10) << "the width limit (plus padding and border)";
  EXPECT_GT(rc.bottom - rc.top, 2 * 20) << "wrapped onto several lines";
  EXPECT_TRUE(IsWindowVisible(tip->GetHWND()));
  // The handle is kept by itself because the tip object is not to be used once its window is gone.
  const HWND tipHwnd = tip->GetHWND();
  HoverOver(L"Status");
  EXPECT_FALSE(IsWindow(tipHwnd)) << "moving to another control hides it";
  driver_.Advance(kToolTipDelayMs);
  EXPECT_EQ(CToolTipFilter::GetCurrentTip(), nullptr) << "the label has no tooltip";
}

// Tips of several lines end their lines in CR LF: the pair is one line
// break, drawn exactly as a lone line feed and with no mark for the CR.
TEST_F(DirectUIMenuToolTipTest, ACarriageReturnAndLineFeedBreakTheTipIntoTwoLinesWithNothingDrawnForTheReturn) {
  const auto single = ShownTip(L"Name: Store A");
  const auto crlf = ShownTip(L"Name: Store A\r\nOrganization: Demo\\North");
  const auto lf = ShownTip(L"Name: Store A\nOrganization: Demo\\North");
  ASSERT_TRUE(single && crlf && lf);
  // With a single-line tip 26 pixels high a line is 20, so the two-line tip must be at least 44
  // and less than 66 high.
  const int lineHeight = single->Height() - 6;  // less padding and border
  EXPECT_GE(crlf->Height(), single->Height() + lineHeight - 2) << "a second line";
  EXPECT_LT(crlf->Height(), single->Height() + 2 * lineHeight) << "not a third";
  // The sizes must agree before the loops below, which read both pictures at the same coordinates.
  ASSERT_EQ(crlf->Width(), lf->Width());
  ASSERT_EQ(crlf->Height(), lf->Height());
  int differing = 0;
  int inked = 0;
  for (int y = 0; y < crlf->Height(); ++y) {
    for (int x = 0; x < crlf->Width(); ++x) {
      differing += crlf->GetPixel(x, y) != lf->GetPixel(x, y) ? 1 : 0;
      const bool inside = x > 1 && y > 1 && x < crlf->Width() - 2 && y < crlf->Height() - 2;  // not the border
      // The low byte is blue; below 0x80 the pixel counts as dark text.
      inked += inside && (crlf->GetPixel(x, y) & 0xFF) < 0x80 ? 1 : 0;
    }
  }
  EXPECT_GT(inked, 100) << "both lines are drawn";
  EXPECT_EQ(differing, 0) << "the same pixels as the line feed alone";
  // The first line's end is blank after "Store A", where a stray glyph
  // for the CR would stand.
  int inkedPastFirstLine = 0;
  // The second line is the longer one, so the tip reaches past the first line's width. The strip
  // checked there is only as high as the first line.
  for (int y = 2; y < single->Height() - 4; ++y)
    for (int x = single->Width() - 4; x < crlf->Width() - 2; ++x)
      inkedPastFirstLine += (crlf->GetPixel(x, y) & 0xFF) < 0x80 ? 1 : 0;
  EXPECT_EQ(inkedPastFirstLine, 0);
}

TEST_F(DirectUIMenuToolTipTest, APressBeforeTheDelayShowsNothing) {
  main_->FindControl(L"BtnMenu")->SetToolTip(L"tip");
  HoverOver(L"BtnMenu");
  ASSERT_TRUE(driver_.Click(L"BtnMenu"));
  // Twice the delay leaves room for a tip that the press had merely postponed.
  driver_.Advance(kToolTipDelayMs * 2);
  EXPECT_EQ(CToolTipFilter::GetCurrentTip(), nullptr);
}

}  // namespace
}  // namespace directui_test
