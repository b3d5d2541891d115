// The calendar's date field as a user works it: the pop-up opens on the
// field's date (today without one), the title row's arrows step years and
// months, and a date typed on the keyboard is picked with Return.
#include <algorithm>
#include <ctime>

#include "ui_driver.h"
#include "vexor/base/text.h"
#include "vexor/directui/calendar.h"
#include "vexor/directui/dropdown.h"
#include "vexor/uidriver/ui_driver.h"

namespace directui_test {
namespace {

// The pop-up is looked up anew on each call instead of being kept in a member, because it comes
// and goes with the clicks and keys of a test.
class DirectUICalendarFieldTest : public ShownWindowTest {
 protected:
  void SetUp() override {
    ShownWindowTest::SetUp();
    ASSERT_TRUE(Show(new RecordingWindow(L"layout_controls.xml")));
  }
  CCalendarUI* Field() { return static_cast<CCalendarUI*>(main_->FindControl(L"datefield")); }
  // Null when no drop-down is open and also when the open one is of another kind, so a test
  // asserts it before reaching into the grid.
  CCalendarDropDown* Popup() { return dynamic_cast<CCalendarDropDown*>(CDropDownWnd::GetCurrent()); }
  // The local date of the test clock.
  UIDate ClockDay() {
    // The test clock counts milliseconds while time_t counts seconds.
    const time_t now = static_cast<time_t>(clock_.WallTimeMs() / 1000);
    struct tm local {};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 become 2026 and 12.
    return UIDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  }
  // A click in column `column` (0..6) of the pop-up grid's title row.
  void ClickTitleColumn(int column) {
    // The pop-up must be open here, as its grid is read without a check. The point is the middle
    // of one of seven equal columns, a sixteenth of the height down: in a grid 210 wide, column 5
    // is hit at 5 * 30 + 15 = 165 from the left.
    CCalendarUI* grid = Popup()->GetCalendar();
    const RECT rc = grid->GetPos();
    const int cell = (rc.right - rc.left) / 7;
    const POINT at{rc.left + column * cell + cell / 2, rc.top + (rc.bottom - rc.top) / 16};
    // A failed ASSERT leaves only this helper, not the test that called it, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(driver_.ClickAt(Popup()->GetPaintManager(), at));
  }
  void Keys(HWND window, const std::wstring& text) {
    // The characters are queued in order and handled only in Pump, as typed keys would be.
    for (wchar_t ch : text) PostMessageW(window, WM_CHAR, ch, 0);
    Pump();
  }

  vexuidriver::UiDriver driver_{&clock_};
};

// An empty UIDate is what a refused text gives. The refused rows cover a month 13, a 29 February
// outside a leap year, a two-digit year, a missing day, a separator left at the end, and texts
// with no date at all.
TEST_F(DirectUICalendarFieldTest, ADateIsReadInItsThreeWritings) {
  const struct {
    const wchar_t* text;
    UIDate date;
  } cases[] = {
      {L"2021-12-10", {2021, 12, 10}}, {L"2021/1/5", {2021, 1, 5}},  {L"20240229", {2024, 2, 29}},
      {L"2021-13-01", {}},             {L"2023-02-29", {}},           {L"21-01-01", {}},
      {L"2021-01", {}},                {L"2021-01-01-", {}},          {L"abc", {}},
      {L"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(CCalendarUI::ParseDate(c.text), c.date) << vexbase::WideToUtf8(c.text);
}

TEST_F(DirectUICalendarFieldTest, ThePopUpOpensOnTodayThenOnTheDateTheFieldWrites) {
  ASSERT_TRUE(driver_.Click(L"datefield"));
  ASSERT_NE(Popup(), nullptr);
  const UIDate today = ClockDay();
  // The shown month is given as its first day, so today's own day is replaced by 1 before
  // comparing.
  EXPECT_EQ(Popup()->GetCalendar()->GetShownMonth(), (UIDate{today.year, today.month, 1})) << "not January 2000";
  // Escape ends this pop-up, so that the next click opens a new one that has to look at the
  // field's date again.
  ASSERT_TRUE(driver_.Key(VK_ESCAPE));

  Field()->SetText(L"2019-07-21");
  ASSERT_TRUE(driver_.Click(L"datefield"));
  ASSERT_NE(Popup(), nullptr);
  EXPECT_EQ(Popup()->GetCalendar()->GetShownMonth(), (UIDate{2019, 7, 1}));
  ASSERT_TRUE(driver_.Key(VK_ESCAPE));

  ASSERT_TRUE(Field()->SetSelectedDate(UIDate{2022, 3, 4}));
  ASSERT_TRUE(driver_.Click(L"datefield"));
  EXPECT_EQ(Popup()->GetCalendar()->GetShownMonth(), (UIDate{2022, 3, 1})) << "the chosen date comes first";
}

// The columns used are 0 for a year back, 1 for a month back, 5 for a month on and 6 for a year
// on. Each check starts from the month the one before it left.
TEST_F(DirectUICalendarFieldTest, TheTitleArrowsStepYearsAndMonths) {
  ASSERT_TRUE(Field()->SetSelectedDate(UIDate{2026, 12, 15}));
  ASSERT_TRUE(driver_.Click(L"datefield"));
  ASSERT_NE(Popup(), nullptr);
  for (int i = 0; i < 5; ++i) ASSERT_NO_FATAL_FAILURE(ClickTitleColumn(0));
  EXPECT_EQ(Popup()->GetCalendar()->GetShownMonth(), (UIDate{2021, 12, 1})) << "five years back in five clicks";
  ASSERT_NO_FATAL_FAILURE(ClickTitleColumn(1));
  EXPECT_EQ(Popup()->GetCalendar()->GetShownMonth(), (UIDate{2021, 11, 1}));
  // Two months on from November 2021 pass December and must carry into the next year, giving
  // January 2022.
  ASSERT_NO_FATAL_FAILURE(ClickTitleColumn(5));
  ASSERT_NO_FATAL_FAILURE(ClickTitleColumn(5));
  EXPECT_EQ(Popup()->GetCalendar()->GetShownMonth(), (UIDate{2022, 1, 1}));
  ASSERT_NO_FATAL_FAILURE(ClickTitleColumn(6));
  EXPECT_EQ(Popup()->GetCalendar()->GetShownMonth(), (UIDate{2023, 1, 1}));
  ASSERT_NO_FATAL_FAILURE(ClickTitleColumn(3));
  EXPECT_EQ(Popup()->GetCalendar()->GetShownMonth(), (UIDate{2023, 1, 1})) << "the month itself does not step";
  EXPECT_NE(Popup(), nullptr) << "arrows pick no day";
}

TEST_F(DirectUICalendarFieldTest, ADateTypedInThePopUpIsPickedWithReturn) {
  ASSERT_TRUE(driver_.Click(L"datefield"));
  ASSERT_NE(Popup(), nullptr);
  const HWND popup = Popup()->GetHWND();
  // The x is dropped, which leaves 2020-02-30: complete in form, but February 2020 has only 29
  // days, so Return must pick nothing and leave the pop-up open.
  Keys(popup, L"2020-02-3x0");
  EXPECT_EQ(Popup()->GetCalendar()->GetTypedText(), L"2020-02-30") << "only digits and separators";
  ASSERT_TRUE(driver_.Key(VK_RETURN));
  ASSERT_NE(Popup(), nullptr) << "no such day: nothing picked";
  // Two backspaces cut 2020-02-30 down to 2020-02-, and the 29 typed next completes a day that
  // exists.
  ASSERT_TRUE(driver_.Key(VK_BACK));
  ASSERT_TRUE(driver_.Key(VK_BACK));
  Keys(popup, L"29");
  EXPECT_EQ(Popup()->GetCalendar()->GetShownMonth(), (UIDate{2020, 2, 1})) << "a whole date shows its month";
  ASSERT_TRUE(driver_.Key(VK_RETURN));
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(Field()->GetSelectedDate(), (UIDate{2020, 2, 29}));
  // The pick must also reach the main window as a notification under the field's name, not just
  // change the field.
  EXPECT_NE(std::find(main_->seen.begin(), main_->seen.end(), "itemselect:datefield"), main_->seen.end());
}

// On screen the owner window may keep the keyboard while the pop-up is
// open: the keys it takes reach the pop-up's grid.
TEST_F(DirectUICalendarFieldTest, KeysTheOwnerKeepsReachThePopUp) {
  ASSERT_TRUE(Field()->OpenPopup());
  Pump();
  ASSERT_NE(Popup(), nullptr);
  // The keys go to the main window's handle, not the pop-up's. Eight digits without separators are
  // a whole date, here 2 January 2025.
  Keys(main_->GetHWND(), L"20250102");
  PostMessageW(main_->GetHWND(), WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(Field()->GetSelectedDate(), (UIDate{2025, 1, 2}));
}

// Keys typed right behind the click that opens the pop-up are queued before
// it is ever painted: its grid takes them all the same.
TEST_F(DirectUICalendarFieldTest, ADateTypedRightBehindTheOpeningClickIsPicked) {
  const RECT field = Field()->GetPos();
  const LPARAM at = MAKELPARAM((field.left + field.right) / 2, (field.top + field.bottom) / 2);
  // All messages are posted before the one Pump, so none is handled until the last is queued. A
  // Pump after the click would give the pop-up time to paint and the test would no longer cover
  // its case.
  PostMessageW(main_->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(main_->GetHWND(), WM_LBUTTONUP, 0, at);
  for (wchar_t ch : std::wstring(L"2024-06-01")) PostMessageW(main_->GetHWND(), WM_CHAR, ch, 0);
  PostMessageW(main_->GetHWND(), WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_EQ(Popup(), nullptr) << "the typed date picked, the pop-up closed";
  EXPECT_EQ(Field()->GetSelectedDate(), (UIDate{2024, 6, 1}));
}

}  // namespace
}  // namespace directui_test
