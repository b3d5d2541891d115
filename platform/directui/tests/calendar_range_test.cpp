// The date-range field as a user works it: one pop-up takes the first and
// the last day, across months browsed with the title row's arrows; a last
// day before the first is refused; the field reports the range it took
// and opens again on it; the weekday names follow the client's language.
#include <algorithm>
#include <vector>

#include "ui_driver.h"
#include "vexor/directui/calendar_ex.h"
#include "vexor/directui/date_edit.h"
#include "vexor/directui/dropdown.h"
#include "vexor/langsel/language_table.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/uidriver/ui_driver.h"

namespace directui_test {
namespace {

// The window holding the field keeps each range the field reports.
class RangeWindow : public RecordingWindow {
 public:
  using RecordingWindow::RecordingWindow;
  bool Notify(TNotifyUI& msg) override {
    // For this notification wParam holds the address of a UIDateRange, so a zero is skipped before
    // it is read. The range is copied, so the tests don't depend on how long the sender keeps it.
    if (msg.type == L"itemselect" && msg.sender && msg.sender->GetName() == L"rangefield" && msg.wParam) ranges.push_back(*reinterpret_cast<const UIDateRange*>(msg.wParam));
    // The base still gets the message, so it lands in the list of seen notifications as well.
    return RecordingWindow::Notify(msg);
  }
  std::vector<UIDateRange> ranges;
};

class DirectUICalendarRangeTest : public ShownWindowTest {
 protected:
  void SetUp() override {
    ShownWindowTest::SetUp();
    ASSERT_TRUE(Show(new RangeWindow(L"layout_range.xml")));
  }
  // The cast holds only because SetUp shows a RangeWindow; a test that shows another window must
  // not call this.
  std::vector<UIDateRange>& Ranges() { return static_cast<RangeWindow*>(main_)->ranges; }
  CCalendarExUI* Field() { return static_cast<CCalendarExUI*>(main_->FindControl(L"rangefield")); }
  // Null once the last day has closed the pop-up, which is how the tests see that a range is
  // complete.
  CCalendarRangeDropDown* Popup() { return dynamic_cast<CCalendarRangeDropDown*>(CDropDownWnd::GetCurrent()); }
  // Reads through Popup() without a check, so it may be called only while the range pop-up is
  // open, as may the two click helpers below.
  CCalendarUI* Grid() { return Popup()->GetCalendar(); }
  void ClickTitleColumn(int column) {
    const RECT rc = Grid()->GetPos();
    const int cell = (rc.right - rc.left) / 7;
    // A sixteenth of the height down lies in the title row, and the half cell added puts the point
    // in the middle of its column.
    const POINT at{rc.left + column * cell + cell / 2, rc.top + (rc.bottom - rc.top) / 16};
    ASSERT_TRUE(driver_.ClickAt(Popup()->GetPaintManager(), at));
  }
  void ClickDay(int day) {
    // The rectangle is asked for at each click because a day's cell depends on the month shown:
    // step to the month first, then click the day.
    const RECT rc = Grid()->GetDayRect(day);
    ASSERT_TRUE(driver_.ClickAt(Popup()->GetPaintManager(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
  }

  vexuidriver::UiDriver driver_{&clock_};
};

TEST_F(DirectUICalendarRangeTest, ARangeAcrossAMonthIsPickedInOnePopUpWithTheArrows) {
  ASSERT_TRUE(Field()->SetDateRange({2026, 12, 13}, {2026, 12, 19}));
  ASSERT_TRUE(driver_.Click(L"rangefield"));
  ASSERT_NE(Popup(), nullptr);
  EXPECT_EQ(Grid()->GetShownMonth(), (UIDate{2026, 12, 1})) << "on the month of the range's first day";
  // From December 2026 column 1 steps back to November, where the 28th becomes the first day.
  // Column 5 then returns to December, where the 3rd becomes the last, so the start has to outlive
  // the change of month.
  ASSERT_NO_FATAL_FAILURE(ClickTitleColumn(1));
  ASSERT_NO_FATAL_FAILURE(ClickDay(28));
  ASSERT_NE(Popup(), nullptr) << "the first day leaves the pop-up open for the last";
  EXPECT_EQ(Popup()->GetStart(), (UIDate{2026, 11, 28}));
  ASSERT_NO_FATAL_FAILURE(ClickTitleColumn(5));
  ASSERT_NO_FATAL_FAILURE(ClickDay(3));
  EXPECT_EQ(Popup(), nullptr) << "the last day closes it";
  // Two days were clicked but one notification is expected: the first day alone reports nothing.
  ASSERT_EQ(Ranges().size(), 1u);
  const UIDateRange picked{{2026, 11, 28}, {2026, 12, 3}};
  EXPECT_EQ(Ranges()[0], picked);
  EXPECT_EQ(Field()->GetDateRange(), picked);

  // It opens again on the range it holds.
  ASSERT_TRUE(driver_.Click(L"rangefield"));
  ASSERT_NE(Popup(), nullptr);
  // The new range starts in November, so the grid no longer opens on December, where the old one
  // began.
  EXPECT_EQ(Grid()->GetShownMonth(), (UIDate{2026, 11, 1}));
}

TEST_F(DirectUICalendarRangeTest, ALastDayBeforeTheFirstIsRefused) {
  ASSERT_TRUE(Field()->SetDateRange({2025, 3, 1}, {2025, 3, 2}));
  ASSERT_TRUE(driver_.Click(L"rangefield"));
  ASSERT_NE(Popup(), nullptr);
  // The 20th of March becomes the start. A month back, the 25th of February lies before it and is
  // refused, yet the start is kept: back in March, one more click on the 20th completes the range.
  ASSERT_NO_FATAL_FAILURE(ClickDay(20));
  ASSERT_NO_FATAL_FAILURE(ClickTitleColumn(1));
  ASSERT_NO_FATAL_FAILURE(ClickDay(25));
  ASSERT_NE(Popup(), nullptr) << "a day before the start ends nothing";
  EXPECT_TRUE(Ranges().empty());
  ASSERT_NO_FATAL_FAILURE(ClickTitleColumn(5));
  ASSERT_NO_FATAL_FAILURE(ClickDay(20));
  EXPECT_EQ(Popup(), nullptr) << "the start day itself ends a one-day range";
  ASSERT_EQ(Ranges().size(), 1u);
  EXPECT_EQ(Ranges()[0], (UIDateRange{{2025, 3, 20}, {2025, 3, 20}}));
}

// The rows are a range across a leap day, the same kind of range turned round, one whose first day
// does not exist, and a single day as both ends.
TEST_F(DirectUICalendarRangeTest, ARangeSetByCodeIsCheckedAndSendsNothing) {
  const struct {
    UIDate first;
    UIDate last;
    bool taken;
  } cases[] = {
      {{2024, 2, 28}, {2024, 3, 1}, true},
      {{2024, 3, 1}, {2024, 2, 28}, false},
      {{2023, 2, 29}, {2023, 3, 1}, false},
      {{2024, 5, 5}, {2024, 5, 5}, true},
  };
  // A known range to begin with. The rows build on each other: a refused one must leave what the
  // row before it set, so the second and third still expect 28 February to 1 March 2024.
  ASSERT_TRUE(Field()->SetDateRange({2020, 1, 1}, {2020, 1, 2}));
  for (const auto& c : cases) {
    const UIDateRange before = Field()->GetDateRange();
    EXPECT_EQ(Field()->SetDateRange(c.first, c.last), c.taken);
    const UIDateRange expected = c.taken ? UIDateRange{c.first, c.last} : before;
    EXPECT_EQ(Field()->GetDateRange(), expected);
  }
  // Neither the ranges taken nor those refused may have sent a notification; only a user's pick
  // does.
  EXPECT_TRUE(Ranges().empty());
}

// A full date edit takes no more typing; its calendar replaces the day.
TEST_F(DirectUICalendarRangeTest, ADateEditsGridOpensOnItsDayAndAPickedDayReplacesItsText) {
  auto* edit = static_cast<CDateEditUI*>(main_->FindControl(L"dateedit"));
  ASSERT_NE(edit, nullptr);
  edit->SetText(L"2024-06-11");
  ASSERT_TRUE(driver_.Click(L"dateedit"));
  // A date edit opens the single-date pop-up, so the fixture's helpers, which look for the range
  // pop-up, are not used here and the clicks are written out.
  auto* popup = dynamic_cast<CCalendarDropDown*>(CDropDownWnd::GetCurrent());
  ASSERT_NE(popup, nullptr) << "a click opens the month grid";
  EXPECT_EQ(popup->GetCalendar()->GetShownMonth(), (UIDate{2024, 6, 1})) << "on the day the edit writes";
  const RECT rc = popup->GetCalendar()->GetPos();
  const int cell = (rc.right - rc.left) / 7;
  // The middle of column 1 in the title row, which steps from June back to May.
  ASSERT_TRUE(driver_.ClickAt(popup->GetPaintManager(), POINT{rc.left + cell + cell / 2, rc.top + (rc.bottom - rc.top) / 16}));
  // Asked for only after the step, so that this is the cell of 30 May.
  const RECT day = popup->GetCalendar()->GetDayRect(30);
  ASSERT_TRUE(driver_.ClickAt(popup->GetPaintManager(), POINT{(day.left + day.right) / 2, (day.top + day.bottom) / 2}));
  EXPECT_EQ(CDropDownWnd::GetCurrent(), nullptr);
  EXPECT_EQ(edit->GetText(), L"2024-05-30");
  EXPECT_NE(std::find(main_->seen.begin(), main_->seen.end(), "itemselect:dateedit"), main_->seen.end());

  // Escape leaves the text; typing still edits it, at the caret the click
  // placed and End moved.
  ASSERT_TRUE(driver_.Click(L"dateedit"));
  ASSERT_NE(CDropDownWnd::GetCurrent(), nullptr);
  ASSERT_TRUE(driver_.Key(VK_ESCAPE));
  EXPECT_EQ(CDropDownWnd::GetCurrent(), nullptr);
  EXPECT_EQ(edit->GetText(), L"2024-05-30");
  PostMessageW(main_->GetHWND(), WM_KEYDOWN, VK_END, 0);
  // End puts the caret behind the last character, the backspace takes the 0 off 2024-05-30 and the
  // 1 makes it the 31st. Without the backspace the full edit would not take the 1.
  for (wchar_t ch : std::wstring(L"\b1")) PostMessageW(main_->GetHWND(), WM_CHAR, ch, 0);
  Pump();
  EXPECT_EQ(edit->GetText(), L"2024-05-31");
}

TEST_F(DirectUICalendarRangeTest, TheWeekdayNamesFollowTheClientsLanguage) {
  vextest::TempDir dir;
  // The two files differ in what they lack: this one has no Monday, the Chinese one has no
  // Tuesday, so both loads also test the built-in short names.
  vextest::WriteFile(dir.path() + "English.lang", "STRING_WEEK_PERIOD_SUN=Sun\nSTRING_OTHER=x\n");
  vextest::WriteFile(dir.path() + "chinese.lang", "STRING_WEEK_PERIOD_SUN=周日\nSTRING_WEEK_PERIOD_MON=周一\n");
  ASSERT_TRUE(langsel::CurrentLanguage().Load(dir.path(), "chinese"));
  EXPECT_EQ(CCalendarUI::WeekdayName(0), L"周日");
  EXPECT_EQ(CCalendarUI::WeekdayName(1), L"周一");
  EXPECT_EQ(CCalendarUI::WeekdayName(2), L"Tu") << "a name the language lacks";
  // Loading another language must replace the first one whole. Monday is missing here and has to
  // fall back to Mo, not keep the Chinese name from the load before.
  ASSERT_TRUE(langsel::CurrentLanguage().Load(dir.path(), "English"));
  EXPECT_EQ(CCalendarUI::WeekdayName(0), L"Sun");
  EXPECT_EQ(CCalendarUI::WeekdayName(1), L"Mo");
}

}  // namespace
}  // namespace directui_test
