// Combo, slider, progress, splitter, calendar, tree list and animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "ui_driver.h"
#include "vexor/directui/animation.h"
#include "vexor/directui/button.h"
#include "vexor/directui/calendar.h"
#include "vexor/directui/combo.h"
#include "vexor/directui/container.h"
#include "vexor/directui/label.h"
#include "vexor/directui/progress.h"
#include "vexor/directui/tree_list.h"
#include "vexor/win32/headless.h"

namespace directui_test {
namespace {

namespace hl = vexwin32::headless;

class DirectUIControlsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_NE(window_.CreateShown(), nullptr);
    // Whatever was reported while the window was built and shown is dropped, so the counts in the
    // tests start at zero.
    window_.seen.clear();
  }
  // Sends a whole drag: a move to the start, the press, one move with the button held, and the
  // release. There are no steps in between, so a control must work from the end point and not from
  // the number of moves.
  void Drag(POINT from, POINT to) {
    HWND hwnd = window_.GetHWND();
    hl::InjectMouse(hwnd, WM_MOUSEMOVE, from.x, from.y);
    hl::InjectMouse(hwnd, WM_LBUTTONDOWN, from.x, from.y, MK_LBUTTON);
    hl::InjectMouse(hwnd, WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
    hl::InjectMouse(hwnd, WM_LBUTTONUP, to.x, to.y);
    Pump();
  }
  // Entries have the form type:name and must match whole, so click:rest does not count
  // dbclick:rest.
  size_t Count(const std::string& entry) const {
    return static_cast<size_t>(std::count(window_.seen.begin(), window_.seen.end(), entry));
  }

  RecordingWindow window_{L"layout_controls.xml"};
};

TEST_F(DirectUIControlsTest, ComboSelectsByCodeAndReportsIt) {
  auto* combo = static_cast<CComboUI*>(window_.FindControl(L"combo"));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_EQ(combo->GetText(), L"one");
  // The tag is a value of its own, not the index: tag 12 belongs to the item at index 2.
  EXPECT_EQ(combo->FindItemByTag(12), 2);
  ASSERT_TRUE(combo->SelectItem(2));
  EXPECT_EQ(Count("itemselect:combo"), 1u);
  EXPECT_EQ(combo->GetText(), L"two");
  EXPECT_TRUE(combo->SelectItem(2));
  EXPECT_EQ(Count("itemselect:combo"), 1u) << "no change, no notification";
  EXPECT_FALSE(combo->SelectItem(7));

  int opened = 0;
  // The handler is set for the class, not for this combo, and refers to variables of this test. It
  // has to be taken off again before they go out of scope, which the call after the click does.
  CComboUI::SetDropDownHandler([&](CComboUI& c) { opened += &c == combo; });
  ASSERT_TRUE(Click(window_.GetPaintManager(), L"combo"));
  CComboUI::SetDropDownHandler(nullptr);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(Count("dropdown:combo"), 1u);

  combo->SetEditable(true);
  ASSERT_TRUE(hl::InjectText(window_.GetHWND(), L"ab"));
  Pump();
  // The typed characters go behind the selected item's text, and each of the two reports its own
  // change.
  EXPECT_EQ(combo->GetText(), L"twoab");
  EXPECT_EQ(Count("textchanged:combo"), 2u);
}

TEST_F(DirectUIControlsTest, SliderDragSetsTheValueAndReportsOnRelease) {
  auto* slider = static_cast<CSliderUI*>(window_.FindControl(L"slider"));
  const RECT rc = slider->GetPos();
  const int y = (rc.top + rc.bottom) / 2;
  // The thumb's middle travels the track less half a thumb at each end.
  const int thumb = slider->GetThumbSize().cx;
  // The point a quarter along the thumb's travel. For a slider 200 wide with a thumb of 10 it lies
  // at 5 + 190 / 4 = 52 from the left, not at 50; taking a quarter of the full width would miss
  // the value.
  const int quarter = rc.left + thumb / 2 + (rc.right - rc.left - thumb) / 4;
  Drag(POINT{rc.left + 10, y}, POINT{quarter, y});
  EXPECT_EQ(slider->GetValue(), 25);
  const RECT drawn = slider->GetThumbRect();
  // One pixel is allowed because both the quarter and the drawn thumb come from whole-number
  // divisions.
  EXPECT_LE(std::abs((drawn.left + drawn.right) / 2 - quarter), 1) << "the thumb is under the pointer";
  EXPECT_EQ(Count("valuechanged:slider"), 1u);
  // By code the value is clamped, not refused, and the count below stays at the one from the drag.
  slider->SetValue(500);
  EXPECT_EQ(slider->GetValue(), 100) << "clamped to the range";
  EXPECT_EQ(Count("valuechanged:slider"), 1u) << "code sends nothing";
}

// One bar picture serves sliders of several widths: its band ends with the
// control, so the thumb stays on it and the end of the control is the
// maximum.
TEST_F(DirectUIControlsTest, ASlidersBarPictureWiderThanTheSliderEndsWithIt) {
  auto* slider = static_cast<CSliderUI*>(window_.FindControl(L"slider"));
  const RECT rc = slider->GetPos();
  const int width = rc.right - rc.left;
  // The picture reaches 110 pixels past the control: for a slider 200 wide its band would end at
  // 310. Were the track measured by the picture, the thumb of the maximum would lie outside the
  // slider.
  slider->SetBkImage(L"file='bar.png' dest='0,7," + std::to_wstring(width + 110) + L",10'");
  slider->SetValue(100);
  EXPECT_LE(slider->GetThumbRect().right, rc.right) << "the thumb of the maximum is on the slider";
  // Back to 0 first, so that the 100 checked below can only come from the drag.
  slider->SetValue(0);
  const int y = (rc.top + rc.bottom) / 2;
  Drag(POINT{rc.left + 2, y}, POINT{rc.right - 1, y});
  EXPECT_EQ(slider->GetValue(), 100) << "the end of the slider is the maximum";
}

TEST_F(DirectUIControlsTest, ProgressPaintsItsShare) {
  Pump();
  auto* progress = static_cast<CProgressUI*>(window_.FindControl(L"progress"));
  const RECT rc = progress->GetPos();
  VexPixelBuffer buffer{};
  ASSERT_TRUE(VexGetWindowPixels(window_.GetHWND(), &buffer));
  const int y = (rc.top + rc.bottom) / 2;
  // Pixels lie row by row, so y * width + x finds one. The two samples, 10 in from either end at
  // half height, must fall on different sides of the bar's edge: the left one in the filled part,
  // the right one in the empty part.
  EXPECT_EQ(buffer.pixels[y * buffer.width + rc.left + 10], 0xFF0000FFu);
  EXPECT_EQ(buffer.pixels[y * buffer.width + rc.right - 10], 0xFFFFFFFFu);
}

TEST_F(DirectUIControlsTest, SplitterResizesThePreviousControlWithinItsLimits) {
  CControlUI* pane = window_.FindControl(L"pane");
  const RECT rc = window_.FindControl(L"split")->GetPos();
  const POINT at{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  // 30 to the right gives 130, so the pane started at 100.
  Drag(at, POINT{at.x + 30, at.y});
  EXPECT_EQ(pane->GetWidth(), 130);
  // The splitter has moved with the first drag, so the second starts 30 further on. Its 170 more
  // would make the pane 300 wide, but it stops at its limit of 150.
  Drag(POINT{at.x + 30, at.y}, POINT{at.x + 200, at.y});
  EXPECT_EQ(pane->GetWidth(), 150);
}

TEST_F(DirectUIControlsTest, CalendarSelectsDaysInItsRangeOnly) {
  auto* cal = static_cast<CCalendarUI*>(window_.FindControl(L"cal"));
  // Days count from Sunday as 0, so 2 is a Tuesday, which 15 December 2026 is.
  EXPECT_EQ(CCalendarUI::DayOfWeek(UIDate{2026, 12, 15}), 2);
  // 2024 is a leap year by the rule of four; 2100 divides by 100 but not by 400, so its February
  // has 28 days.
  EXPECT_EQ(CCalendarUI::DaysInMonth(2024, 2), 29);
  EXPECT_EQ(CCalendarUI::DaysInMonth(2100, 2), 28);
  // The range holds for code and mouse alike: the 1st is refused when set by code, and the 3rd
  // when clicked. The 10th, set in between, shows that a refused click leaves the selection as it
  // was.
  cal->SetRange(UIDate{2026, 12, 5}, UIDate{2026, 12, 20});
  EXPECT_FALSE(cal->SetSelectedDate(UIDate{2026, 12, 1}));
  ASSERT_TRUE(cal->SetSelectedDate(UIDate{2026, 12, 10}));
  EXPECT_EQ(window_.seen.size(), 0u) << "code sends nothing";
  auto clickDay = [&](int day) {
    // The cell is looked up at each click, so the point follows the grid as it is then laid out.
    const RECT r = cal->GetDayRect(day);
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    hl::InjectMouse(window_.GetHWND(), WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    hl::InjectMouse(window_.GetHWND(), WM_LBUTTONUP, x, y);
    Pump();
  };
  clickDay(3);
  EXPECT_EQ(cal->GetSelectedDate(), (UIDate{2026, 12, 10}));
  EXPECT_EQ(Count("itemselect:cal"), 0u);
  clickDay(18);
  EXPECT_EQ(cal->GetSelectedDate(), (UIDate{2026, 12, 18}));
  EXPECT_EQ(Count("itemselect:cal"), 1u);
}

TEST_F(DirectUIControlsTest, TreeListHidesAndShowsSubtrees) {
  auto* tree = static_cast<CTreeListUI*>(window_.FindControl(L"tree"));
  auto row = [](const wchar_t* text) {
    auto* r = new CListLabelElementUI;
    r->SetText(text);
    return r;
  };
  // Builds group, with sub in it and device in sub, and then second beside group. Neither parent
  // is expanded yet.
  TreeListNode* group = tree->AddNode(row(L"group"), nullptr, true, L"g");
  TreeListNode* sub = tree->AddNode(row(L"sub"), group, true, L"s");
  TreeListNode* device = tree->AddNode(row(L"device"), sub, false, L"d");
  TreeListNode* second = tree->AddNode(row(L"second"), nullptr, false, L"g2");
  ASSERT_TRUE(group && sub && device && second);
  // Top nodes are level 1, so a grandchild is level 3.
  EXPECT_EQ(device->level, 3);
  // Rows come in tree order: a child right after its parent's subtree.
  EXPECT_EQ(tree->GetItemIndex(device->row), 2);
  EXPECT_EQ(tree->GetItemIndex(second->row), 3);
  EXPECT_FALSE(sub->row->IsVisible()) << "its parent is collapsed";
  tree->SetExpanded(group, true);
  EXPECT_TRUE(sub->row->IsVisible());
  // A row shows only when every node above it is expanded; group now is, but sub is not, so device
  // stays hidden.
  EXPECT_FALSE(device->row->IsVisible());
  tree->SetExpanded(sub, true);
  EXPECT_TRUE(device->row->IsVisible());
  // Closing group hides the whole subtree but leaves sub's own state alone. That is why opening
  // group again brings device back without another call for sub.
  tree->SetExpanded(group, false);
  EXPECT_FALSE(sub->row->IsVisible());
  EXPECT_FALSE(device->row->IsVisible());
  tree->SetExpanded(group, true);
  EXPECT_TRUE(device->row->IsVisible()) << "the sub-node kept its expanded state";
  EXPECT_EQ(tree->FindNode(L"d"), device);
  // Removing a node takes its subtree along: of the four rows, sub and device go and two are left.
  // The test does not use either pointer afterwards.
  ASSERT_TRUE(tree->RemoveNode(sub));
  EXPECT_EQ(tree->GetCount(), 2);
  EXPECT_EQ(tree->FindNode(L"d"), nullptr);
}

TEST_F(DirectUIControlsTest, TextLinkClickSendsLinkWithItsIndex) {
  auto* text = static_cast<CTextUI*>(window_.FindControl(L"txt"));
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->GetLinkCount(), 1) << "links are known once painted";
  EXPECT_EQ(text->GetLinkContent(0), L"go");
  const RECT rc = text->GetPos();
  const int y = (rc.top + rc.bottom) / 2;
  // The link stands at the start of the text, so a point 3 in from the left hits it, while the one
  // 3 in from the right, at the same height, does not.
  hl::InjectMouse(window_.GetHWND(), WM_LBUTTONDOWN, rc.left + 3, y, MK_LBUTTON);
  hl::InjectMouse(window_.GetHWND(), WM_LBUTTONUP, rc.left + 3, y);
  Pump();
  EXPECT_EQ(Count("link:txt"), 1u);
  hl::InjectMouse(window_.GetHWND(), WM_LBUTTONDOWN, rc.right - 3, y, MK_LBUTTON);
  hl::InjectMouse(window_.GetHWND(), WM_LBUTTONUP, rc.right - 3, y);
  Pump();
  EXPECT_EQ(Count("link:txt"), 1u) << "outside the link";
}

TEST_F(DirectUIControlsTest, AnimationStepsFramesOnTheClock) {
  auto* anim = static_cast<CAnimationUI*>(window_.FindControl(L"anim"));
  anim->SetLoop(false);
  anim->PlayAnimation();
  EXPECT_TRUE(anim->IsPlaying());
  // A frame lasts 100 ms. From frame 0, the first advance gives 1, and the next two give 3, the
  // last frame.
  hl::AdvanceClock(clock_, 100);
  EXPECT_EQ(anim->GetCurrentFrame(), 1);
  hl::AdvanceClock(clock_, 100);
  hl::AdvanceClock(clock_, 100);
  EXPECT_EQ(anim->GetCurrentFrame(), 3);
  hl::AdvanceClock(clock_, 100);
  // The fourth advance finds no further frame. With looping off, the animation stops there and
  // keeps frame 3 instead of going back to 0.
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_EQ(anim->GetCurrentFrame(), 3);
}

TEST_F(DirectUIControlsTest, ADoubleClickOnAnEnabledLabelSendsDbclick) {
  CControlUI* label = window_.FindControl(L"rest");
  ASSERT_NE(label, nullptr);
  const RECT rc = label->GetPos();
  const int x = (rc.left + rc.right) / 2;
  const int y = (rc.top + rc.bottom) / 2;
  // The order Windows uses for a double click: the second press arrives as WM_LBUTTONDBLCLK in
  // place of another WM_LBUTTONDOWN, and a release follows each press.
  const auto doubleClick = [&] {
    hl::InjectMouse(window_.GetHWND(), WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    hl::InjectMouse(window_.GetHWND(), WM_LBUTTONUP, x, y);
    hl::InjectMouse(window_.GetHWND(), WM_LBUTTONDBLCLK, x, y, MK_LBUTTON);
    hl::InjectMouse(window_.GetHWND(), WM_LBUTTONUP, x, y);
    Pump();
  };
  doubleClick();
  EXPECT_EQ(Count("dbclick:rest"), 1u);
  EXPECT_EQ(Count("click:rest"), 0u) << "a label is no button";
  label->SetEnabled(false);
  doubleClick();
  // The count is still the 1 from before the label was disabled, so the second double click added
  // nothing.
  EXPECT_EQ(Count("dbclick:rest"), 1u) << "a disabled label stays silent";
}

// A label that takes its text's height: as many lines as its text breaks
// into in its width, padding included, the controls below it moved along
// when its text changes; an empty text still takes one line.
TEST_F(DirectUIControlsTest, ALabelOfItsTextsHeightGrowsAndShrinksWithItsText) {
  RecordingWindow window{L"label_height.xml"};
  ASSERT_NE(window.CreateShown(), nullptr);
  auto* text = static_cast<CLabelUI*>(window.FindControl(L"text"));
  CControlUI* below = window.FindControl(L"below");
  ASSERT_NE(text, nullptr);
  ASSERT_NE(below, nullptr);
  // Reads the place again on each call, since every change of text may move the label's edges at
  // the next layout.
  const auto height = [&] { return text->GetPos().bottom - text->GetPos().top; };
  text->SetText(L"one line");
  Pump();
  const int oneLine = height();
  // The 8 is the label's padding, so oneLine - 8 is the height of a line alone.
  EXPECT_GT(oneLine, 8) << "a line and the padding";
  std::wstring longText;
  // 300 characters, enough to break into more than the three lines the check below asks for.
  for (int i = 0; i < 60; ++i) longText += L"word ";
  text->SetText(longText);
  Pump();
  EXPECT_GT(height(), 3 * (oneLine - 8)) << "broken into several lines";
  EXPECT_EQ(below->GetPos().top, text->GetPos().bottom) << "the next control moved below it";
  text->SetText(L"");
  Pump();
  EXPECT_EQ(height(), oneLine);
  EXPECT_EQ(below->GetPos().top, text->GetPos().bottom);
}

// A bar at the window's foot that grows by a line to hold its chooser when
// the chooser opens, as the live page's bottom bar does: the height it asks
// for in a layout pass takes a pass of its parent more.
class GrowingBar : public CVerticalLayoutUI {
 public:
  static constexpr int kLine = 40;
  // The bar sets its own height from inside its layout. The base is then called with the rectangle
  // of the pass already under way, perhaps still 40 high while 80 is now wanted, and only the
  // parent's next pass can give the bar its new room.
  void SetPos(RECT rc, bool needInvalidate = true) override {
    // The chooser is expected as the first item, so it has to be added before the row. An empty
    // bar, or one with its chooser hidden, asks for one line.
    const CControlUI* chooser = GetItemAt(0);
    const int wanted = chooser && chooser->IsVisible() ? 2 * kLine : kLine;
    // Only a changed height is set, so a second pass with the same chooser asks for nothing new
    // and the layout can settle.
    if (GetFixedHeight() != wanted) SetFixedHeight(wanted);
    CVerticalLayoutUI::SetPos(rc, needInvalidate);
  }
};

// Each button is one line high, so with both shown they fill the two lines the bar then asks for.
// The caller hands the new button to a container.
CButtonUI* LineButton(const wchar_t* name, bool visible) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetFixedHeight(GrowingBar::kLine);
  button->SetVisible(visible);
  return button;
}

// A window lays itself out whole before it paints: a click where a control
// that just opened is drawn reaches that control, though its opening made a
// bar grow and so moved it.
TEST_F(DirectUIControlsTest, AClickWhereAnOpenedControlIsDrawnReachesItThoughItsBarGrew) {
  RecordingWindow window{L"driver_main.xml"};
  ASSERT_NE(window.Create(nullptr, L"main", WS_POPUP, 0, 100, 100, 400, 400), nullptr);
  window.ShowWindow(true);
  auto* root = static_cast<CContainerUI*>(window.FindControl(L"root"));
  ASSERT_NE(root, nullptr);
  root->Add(new CControlUI);  // takes the room left, so the bar lies at the foot
  auto* bar = new GrowingBar;
  CButtonUI* chooser = LineButton(L"Chooser", false);
  // The chooser goes in first, both because the bar looks for it at index 0 and so that it opens
  // above the row.
  bar->Add(chooser);
  bar->Add(LineButton(L"Row", true));
  root->Add(bar);
  Pump();
  // Opening the chooser makes the bar grow from 40 to 80. With the bar at the foot of a root 400
  // high, its top, and the chooser with it, must move from 360 up to 320.
  chooser->SetVisible(true);
  // The layout the next paint draws; the click's own layout comes after.
  window.GetPaintManager().UpdateLayout();
  // A copy of the place as drawn; the checks at the end compare it with where the chooser lies
  // after the click.
  const RECT drawn = chooser->GetPos();
  ASSERT_GT(drawn.bottom - drawn.top, 0) << "the chooser is laid out once shown";
  const int x = (drawn.left + drawn.right) / 2, y = (drawn.top + drawn.bottom) / 2;
  // Cleared just before the click, so that a click found below can only come from these mouse
  // messages.
  window.seen.clear();
  ASSERT_TRUE(hl::InjectMouse(window.GetHWND(), WM_MOUSEMOVE, x, y, 0));
  ASSERT_TRUE(hl::InjectMouse(window.GetHWND(), WM_LBUTTONDOWN, x, y, MK_LBUTTON));
  ASSERT_TRUE(hl::InjectMouse(window.GetHWND(), WM_LBUTTONUP, x, y, 0));
  Pump();
  // Had the layout not settled before the paint, the one run for the click would move the chooser
  // away from the point and the click would land on something else. The message prints both places
  // to show such a move.
  EXPECT_NE(std::find(window.seen.begin(), window.seen.end(), "click:Chooser"), window.seen.end())
      << "clicked at " << x << "," << y << " where the chooser was drawn (" << drawn.top << "-" << drawn.bottom
      << "); it lies at " << chooser->GetPos().top << "-" << chooser->GetPos().bottom << " now";
  EXPECT_EQ(chooser->GetPos().top, drawn.top) << "the chooser moved after it was drawn";
}

}  // namespace
}  // namespace directui_test
