// The calendar strip of the playback page: its rules as tables (leap
// years, the years it converts, the month arrows at a month's end, daylight
// saving) and the strip in the page on the manual clock.
#include <vexor/directui/button.h>

#include "playback/calendar_strip.h"
#include "ui/lang_text.h"
#include "playback/tests/video_replay_page_fixture.h"

namespace {

// The year 2000 is a leap year because 400 divides it, while 1900 and 2100 are not. Months outside
// 1 to 12 give no days, and month 13 has no label either.
TEST(FrontdeskReplayCalendar, ShownDaysFollowTheMonthAndLeapYears) {
  const struct {
    int year;
    int month;
    int days;
  } cases[] = {{2024, 2, 29}, {2023, 2, 28}, {2000, 2, 29}, {1900, 2, 28}, {2100, 2, 28},
               {2024, 4, 30}, {2024, 12, 31}, {2024, 1, 31}, {2024, 13, 0}, {2024, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(calendar_strip::ShownDays(c.year, c.month), c.days) << c.year << "-" << c.month;
  }
  EXPECT_STREQ(calendar_strip::MonthLabelKey(1), "STRING_JAN_VEP");
  EXPECT_STREQ(calendar_strip::MonthLabelKey(12), "STRING_DEC_VEP");
  EXPECT_EQ(calendar_strip::MonthLabelKey(13), nullptr);
  EXPECT_EQ(calendar_strip::DayBorder(7, 7), calendar_strip::kChosenDayBorder);
  EXPECT_EQ(calendar_strip::DayBorder(8, 7), calendar_strip::kOtherDayBorder);
}

TEST(FrontdeskReplayCalendar, ANarrowRowShowsTheDaysAroundTheChosenOneInsideTheMonth) {
  const struct {
    // The room is the number of days that fit into the row.
    int days, chosen, room;
    int first, last;
  } cases[] = {
      {31, 17, 31, 1, 31}, {30, 17, 40, 1, 30}, {31, 17, 24, 6, 29}, {31, 1, 24, 1, 24},
      {31, 31, 24, 8, 31}, {28, 28, 10, 19, 28}, {31, 17, 1, 17, 17}, {31, 17, 0, 17, 17},
      {31, 2, 5, 1, 5},    {0, 5, 10, 1, 0},
  };
  for (const auto& c : cases) {
    const calendar_strip::DayRun run = calendar_strip::ShownDayRun(c.days, c.chosen, c.room);
    EXPECT_EQ(run.first, c.first) << c.days << " days, day " << c.chosen << ", room " << c.room;
    EXPECT_EQ(run.last, c.last) << c.days << " days, day " << c.chosen << ", room " << c.room;
  }
}

// The day is kept where the new month has it and cut to the last day where not: 31 March goes back
// to 29 February in 2024 and to 28 February in 2023.
TEST(FrontdeskReplayCalendar, TheMonthArrowsCrossYearsAndKeepTheDayInsideTheNewMonth) {
  const struct {
    int year, month, day, step;
    int toYear, toMonth, toDay;
  } cases[] = {
      {2024, 3, 31, -1, 2024, 2, 29}, {2023, 3, 31, -1, 2023, 2, 28}, {2024, 1, 15, -1, 2023, 12, 15},
      {2023, 12, 31, 1, 2024, 1, 31}, {2024, 1, 31, 1, 2024, 2, 29},  {2024, 5, 31, 1, 2024, 6, 30},
      {2024, 7, 20, 1, 2024, 8, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
    LocalSystemTime date{};
    date.wYear = static_cast<uint16_t>(c.year);
    date.wMonth = static_cast<uint16_t>(c.month);
    date.wDay = static_cast<uint16_t>(c.day);
    const LocalSystemTime moved = calendar_strip::StepMonth(date, c.step);
    EXPECT_EQ(moved.wYear, c.toYear);
    EXPECT_EQ(moved.wMonth, c.toMonth);
    EXPECT_EQ(moved.wDay, c.toDay);
  }
}

// The year, month and day come from the arguments and just the time of day from the timestamp,
// both read in the local zone. The result is again a Unix time.
TEST(FrontdeskReplayCalendar, ADayTakesTheTimeOfDayWithinTheConvertibleYearsInEachZone) {
  const struct {
    const char* zone;
    int year, month, day;
    uint32_t timeOfDay;
    uint32_t expected;
  } cases[] = {
      // 2024-02-10 12:00 in Shanghai gives its time to 2024-02-20.
      {"Asia/Shanghai", 2024, 2, 20, 1'707'537'600u, 1'708'401'600u},
      // Before 1970 and after 2037 the year is clamped: 10 May at 08:00.
      {"Asia/Shanghai", 1969, 5, 10, 1'707'523'200u, 11'145'600u},
      {"Asia/Shanghai", 2040, 5, 10, 1'707'523'200u, 2'125'526'400u},
      // A day past the month's end rolls on: 31 February is 2 March (2024)
      // or 3 March (2023).
      {"Asia/Shanghai", 2024, 2, 31, 1'707'526'800u, 1'709'341'200u},
      {"Asia/Shanghai", 2023, 2, 31, 1'707'526'800u, 1'677'805'200u},
      // The wall clock is kept across the change to summer time: 30 March
      // 12:00 CET to 31 March 12:00 CEST is 23 hours.
      {"Europe/Berlin", 2024, 3, 31, 1'711'796'400u, 1'711'879'200u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                 std::to_string(c.day));
    // The zone is set for one row at a time, because the same timestamp is another time of day in
    // another zone.
    ScopedReplayPageZone zone(c.zone);
    EXPECT_EQ(calendar_strip::DayAtTimeOf(c.year, c.month, c.day, c.timeOfDay), c.expected);
  }
}

class FrontdeskReplayCalendarPageTest : public ReplayPageFixture {
 protected:
  bool DayShown(int day) { return ui().Visible(L"BtnReDay" + std::to_wstring(day)); }
  // The button is used without a check, so the day must be one that the strip has a button for,
  // even if it is hidden.
  DWORD DayBorder(int day) { return ui().Find(L"BtnReDay" + std::to_wstring(day))->GetBorderColor(); }
  // Fields other than the date stay zero, so a date made here carries no time of day.
  LocalSystemTime Date(int year, int month, int day) {
    LocalSystemTime date{};
    date.wYear = static_cast<uint16_t>(year);
    date.wMonth = static_cast<uint16_t>(month);
    date.wDay = static_cast<uint16_t>(day);
    return date;
  }
};

TEST_F(FrontdeskReplayCalendarPageTest, TodayComesFromTheClockAndALeapFebruaryShowsTwentyNineDays) {
  ScopedReplayPageZone zone("Asia/Shanghai");
  // The clock is set before the page is shown, as the page takes today's date from it while it
  // opens.
  SetWallTime(1'707'537'600);  // 2024-02-10 12:00 in Shanghai
  ShownPage();
  EXPECT_EQ(ui().Text(L"BtnDate"), L"2024-02-10");
  EXPECT_EQ(ui().Text(L"LbReMonth"), LangText("STRING_FEB_VEP"));
  for (int day = 1; day <= 29; ++day) EXPECT_TRUE(DayShown(day)) << day;
  EXPECT_FALSE(DayShown(30));
  EXPECT_FALSE(DayShown(31));
  EXPECT_EQ(DayBorder(10), calendar_strip::kChosenDayBorder);
  EXPECT_EQ(DayBorder(9), calendar_strip::kOtherDayBorder);
  // Noon is 1'707'537'600, and 12 * 3600 = 43'200 less is midnight of the same day in Shanghai.
  EXPECT_EQ(Scale(1)->GetCentreTime(), 1'707'494'400u) << "the selected cell's timeline shows today from midnight";
  EXPECT_EQ(Scale(1)->GetZoomLevel(), 1);
}

TEST_F(FrontdeskReplayCalendarPageTest, ADayButtonMovesTheTimelineToThatDayAtItsTimeOfDay) {
  ScopedReplayPageZone zone("Asia/Shanghai");
  SetWallTime(1'707'537'600);
  ShownPage();
  Scale(1)->SetZoomLevel(3);
  // The timeline is put at another time than the clock's noon, so the result tells which of the
  // two the button takes the time of day from.
  Scale(1)->SetCentreTime(1'707'550'220);  // 2024-02-10 15:30:20
  ASSERT_TRUE(ui().Click(L"BtnReDay29"));
  ui().Pump();
  // From day 10 to day 29 is 19 * 86'400 = 1'641'600 seconds, added to 1'707'550'220.
  EXPECT_EQ(Scale(1)->GetCentreTime(), 1'709'191'820u) << "2024-02-29 15:30:20";
  EXPECT_EQ(ui().Text(L"BtnDate"), L"2024-02-29");
  EXPECT_EQ(DayBorder(29), calendar_strip::kChosenDayBorder);
  EXPECT_EQ(DayBorder(10), calendar_strip::kOtherDayBorder);
  EXPECT_EQ(Scale(1)->GetZoomLevel(), 1) << "a cell that plays nothing shows the whole day";

  ASSERT_TRUE(ui().Click(L"BtnReMonthRight"));
  ui().Pump();
  // The arrow steps from the chosen 29 February and keeps the 29th, although March has 31 days.
  EXPECT_EQ(ui().Text(L"BtnDate"), L"2024-03-29");
  EXPECT_EQ(ui().Text(L"LbReMonth"), LangText("STRING_MAR_VEP"));
  EXPECT_TRUE(DayShown(31));
}

TEST_F(FrontdeskReplayCalendarPageTest, TheLeftArrowFromTheThirtyFirstOfMarchGivesTheLastDayOfFebruary) {
  ScopedReplayPageZone zone("Europe/Berlin");
  SetWallTime(1'710'475'200);  // 2024-03-15
  CVideoReplayPage& page = ShownPage();
  // The clock stands at 15 March, but it is the timeline's noon of 30 March that the day button
  // must carry over.
  Scale(1)->SetCentreTime(1'711'796'400);  // 2024-03-30 12:00 CET
  ASSERT_TRUE(ui().Click(L"BtnReDay31"));
  ui().Pump();
  // The step is 82'800 seconds, 23 hours, since the night between the two days loses an hour.
  // Adding whole days of 86'400 would give 13:00.
  EXPECT_EQ(Scale(1)->GetCentreTime(), 1'711'879'200u) << "noon again, in summer time";
  ASSERT_TRUE(ui().Click(L"BtnReMonthLeft"));
  ui().Pump();
  EXPECT_EQ(ui().Text(L"BtnDate"), L"2024-02-29");
  EXPECT_FALSE(DayShown(30));
  LocalSystemTime shown{};
  // The timeline is converted back to local time, so the check covers the moment it really shows
  // and not just the label. Noon has survived the way back to winter time.
  UnixTimeToLocalTime(Scale(1)->GetCentreTime(), &shown);
  EXPECT_EQ(shown.wMonth, 2);
  EXPECT_EQ(shown.wDay, 29);
  EXPECT_EQ(shown.wHour, 12);

  page.ShowCalendarDate(Date(2023, 3, 31), false);
  ASSERT_TRUE(ui().Click(L"BtnReMonthLeft"));
  ui().Pump();
  EXPECT_EQ(ui().Text(L"BtnDate"), L"2023-02-28");
  // December and January both have 31 days, so the way back and forth over the new year ends on
  // the date it began with.
  page.ShowCalendarDate(Date(2024, 1, 31), false);
  ASSERT_TRUE(ui().Click(L"BtnReMonthLeft"));
  ui().Pump();
  EXPECT_EQ(ui().Text(L"BtnDate"), L"2023-12-31");
  ASSERT_TRUE(ui().Click(L"BtnReMonthRight"));
  ui().Pump();
  EXPECT_EQ(ui().Text(L"BtnDate"), L"2024-01-31");
}

TEST_F(FrontdeskReplayCalendarPageTest, YearsOutsideTheConvertibleRangeAreClampedBeforeTheDayIsMade) {
  ScopedReplayPageZone zone("Asia/Shanghai");
  CVideoReplayPage& page = ShownPage();
  Scale(1)->SetCentreTime(1'707'523'200);  // 08:00 local
  // The strip is put on a year below the range. The button then gives just the day, and the 08:00
  // comes from the timeline.
  page.ShowCalendarDate(Date(1969, 5, 3), false);
  ASSERT_TRUE(ui().Click(L"BtnReDay10"));
  ui().Pump();
  EXPECT_EQ(Scale(1)->GetCentreTime(), 11'145'600u) << "1970-05-10 08:00";
  EXPECT_EQ(ui().Text(L"BtnDate"), L"1970-05-10");
  page.ShowCalendarDate(Date(2040, 5, 3), false);
  // The first click left the timeline at 08:00 in 1970, so the time of day is still the same for
  // the clamp at the upper end.
  ASSERT_TRUE(ui().Click(L"BtnReDay10"));
  ui().Pump();
  EXPECT_EQ(Scale(1)->GetCentreTime(), 2'125'526'400u) << "2037-05-10 08:00";
}

TEST_F(FrontdeskReplayCalendarPageTest, InSynchronousPlaybackTheGroupsTimelinesFollowTheChosenDay) {
  ScopedReplayPageZone zone("Asia/Shanghai");
  SetWallTime(1'707'537'600);
  ShownPage();
  GetAppContext()->nSyncPlayback = 1;
  // Ten timelines get the same time, so a difference afterwards can only come from the click.
  for (int n = 1; n <= 10; ++n) Scale(n)->SetCentreTime(1'707'550'220);
  ASSERT_TRUE(ui().Click(L"BtnReDay20"));
  ui().Pump();
  // The nine timelines of the group move by 10 * 86'400 = 864'000 seconds and keep 15:30:20,
  // though the button was clicked once. The tenth shows where the group ends.
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(Scale(n)->GetCentreTime(), 1'708'414'220u) << n;
  EXPECT_EQ(Scale(10)->GetCentreTime(), 1'707'550'220u) << "outside the group";
}

}  // namespace
