// A store manager's custom date range on the analytics pages in the real
// client under Xvfb against the simulator's demonstration world, picked
// with the mouse through X events: the range across a month boundary is
// chosen in the pop-up of the range fields of the plate, loss-prevention
// and blacklist pages (months browsed with the title row's arrows), and in
// the month grids of the human-alarm page's two date boxes; the search
// (on the blacklist page the pick itself) asks the simulator for that
// range (its journal) and the list shows the records of that range instead
// of the last seven days'.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "realapp_harness.h"
#include "sim_start.h"

namespace {

constexpr int kRangeWaitMs = 45000;
constexpr int kStandardService = 16;
constexpr int kBaseService = 14;
constexpr int kWebsiteService = 9;

struct Day {
  int year = 0;
  int month = 0;
  int day = 0;
  std::string Text() const {
    char text[16];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d", year, month, day);
    return text;
  }
};

// The first day a field writes ("YYYY-MM-DD", maybe more after it).
std::optional<Day> FirstDayIn(const std::string& text) {
  Day day;
  if (std::sscanf(text.c_str(), "%d-%d-%d", &day.year, &day.month, &day.day) != 3) return std::nullopt;
  return day;
}

// The day `days` from `day` (negative: back).
Day DayFrom(const Day& day, int days) {
  std::tm when{};
  when.tm_year = day.year - 1900;
  when.tm_mon = day.month - 1;
  when.tm_mday = day.day + days;
  when.tm_hour = 12;
  when.tm_isdst = -1;
  std::mktime(&when);
  return Day{when.tm_year + 1900, when.tm_mon + 1, when.tm_mday};
}
Day LastDayOfMonthBefore(const Day& day) { return DayFrom(Day{day.year, day.month, 1}, -1); }

// The local days, in order, of the demonstration's plate passes that lie
// more than a week back (the world gives them as seconds before now).
void EarlierPassDays(std::vector<Day>* days) {
  std::ifstream in(cloudsim::testing::WorldFile("demo"));
  Json::Value world;
  Json::CharReaderBuilder reader;
  std::string error;
  ASSERT_TRUE(Json::parseFromStream(reader, in, &world, &error)) << error;
  const std::time_t now = std::time(nullptr);
  for (const Json::Value& record : world["plates"]["records"]) {
    const int64_t offset = record["pass_offset"].asInt64();
    if (offset > -7 * 86400) continue;
    const std::time_t pass = now + offset;
    std::tm local{};
    localtime_r(&pass, &local);
    days->push_back(Day{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday});
  }
  std::sort(days->begin(), days->end(),
            [](const Day& a, const Day& b) { return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day); });
}

class FrontdeskRealAppDateRange : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // The filter rows with their search buttons lie in the page of a
    // maximised window.
    ASSERT_TRUE(session_.StartMaximised(realapp::Session::Options{}, &error)) << error;
  }

  void OpenApp(const std::string& button) {
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", button)) << button;
    ASSERT_TRUE(session_.Click(button)) << button;
  }
  void Click(const realapp::Rect& at) { session_.screen().Click(at.CentreX(), at.CentreY()); }

  std::set<std::string> Shown(const std::string& name) { return session_.ShownTexts(name); }
  // Waits until the visible texts of that name are exactly `wanted`.
  bool ListShows(const std::string& name, const std::set<std::string>& wanted) {
    return realapp::WaitUntil([&] { return Shown(name) == wanted; }, kRangeWaitMs);
  }
  static std::string Listed(const std::set<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) all += "[" + text + "]";
    return all;
  }

  // In the open pop-up showing `shown`'s month: the arrows to `day`'s
  // month (a year at a time, then a month), then the day.
  void BrowseAndPick(const realapp::Rect& grid, const Day& shown, const Day& day) {
    int months = (day.year * 12 + day.month) - (shown.year * 12 + shown.month);
    for (; months <= -12; months += 12) Click(realapp::CalendarTitleCell(grid, 0));
    for (; months >= 12; months -= 12) Click(realapp::CalendarTitleCell(grid, 6));
    for (; months < 0; ++months) Click(realapp::CalendarTitleCell(grid, 1));
    for (; months > 0; --months) Click(realapp::CalendarTitleCell(grid, 5));
    Click(realapp::CalendarDayCell(grid, day.year, day.month, day.day));
  }
  bool GridClosed() {
    return realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> grid = session_.probe().Find("dropdown_calendar");
          return !grid || !grid->visible;
        },
        10000);
  }

  // A range field: its pop-up opens on the month of the first day it
  // holds; the first day and then the last are clicked there.
  void PickRange(const std::string& field, const Day& first, const Day& last) {
    const std::optional<Day> shown = FirstDayIn(session_.probe().Text(field).value_or(""));
    ASSERT_TRUE(shown) << field << " writes its range";
    ASSERT_TRUE(session_.Click(field));
    const std::optional<realapp::Control> grid = realapp::WaitForCalendarGrid(session_.probe());
    ASSERT_TRUE(grid) << "the range pop-up opens";
    BrowseAndPick(grid->rect, *shown, first);
    session_.SaveScreen(field + "-first-day");
    BrowseAndPick(grid->rect, first, last);
    ASSERT_TRUE(GridClosed()) << "the last day closes the pop-up";
    EXPECT_TRUE(realapp::WaitUntil(
        [&] {
          const std::string text = session_.probe().Text(field).value_or("");
          return text.find(first.Text()) == 0 && text.find(last.Text()) != std::string::npos;
        },
        10000))
        << field << " shows " << session_.probe().Text(field).value_or("(none)");
  }
  // A date box: its grid opens on the day it writes; the day is clicked.
  void PickDay(const std::string& box, const Day& day) {
    const std::optional<Day> shown = FirstDayIn(session_.probe().Text(box).value_or(""));
    ASSERT_TRUE(shown) << box << " writes a day";
    ASSERT_TRUE(session_.Click(box));
    const std::optional<realapp::Control> grid = realapp::WaitForCalendarGrid(session_.probe());
    ASSERT_TRUE(grid) << "the month grid opens";
    BrowseAndPick(grid->rect, *shown, day);
    ASSERT_TRUE(GridClosed()) << "the day closes the grid";
    EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text(box) == day.Text(); }, 10000))
        << box << " shows " << session_.probe().Text(box).value_or("(none)");
  }

  // The last journal entry of that request once one came after the clear.
  std::optional<Json::Value> LastRequest(int service, const std::string& path) {
    std::optional<Json::Value> last;
    realapp::WaitUntil(
        [&] {
          const std::vector<Json::Value> found = session_.sim().JournalFor(service, path);
          if (!found.empty()) last = found.back();
          return last.has_value();
        },
        kRangeWaitMs);
    return last;
  }
  // The day a request's value writes (with or without leading zeros), as
  // "YYYY-MM-DD".
  static std::string DayOf(const std::string& text) {
    const std::optional<Day> day = FirstDayIn(text);
    return day ? day->Text() : "(no day: " + text + ")";
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppDateRange, APlateRangeAcrossAMonthIsPickedAndSearched) {
  ASSERT_NO_FATAL_FAILURE(OpenApp("BtnLicenseRecog"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.ClickUntilShown("BtnCarRegco", "btnCarNext"); }, kRangeWaitMs))
      << "the plate recognition tab";
  ASSERT_TRUE(ListShows("LbCarPlate", {"VX-404", "VX-505"})) << "the last seven days: " << Listed(Shown("LbCarPlate"));
  ASSERT_TRUE(session_.sim().ClearJournal());

  // From the last day of the month before the earlier passes to the day
  // after them (a day either side of their pass days as the test reckons
  // them), which leaves out the passes of the last hours.
  std::vector<Day> passes;
  ASSERT_NO_FATAL_FAILURE(EarlierPassDays(&passes));
  ASSERT_FALSE(passes.empty());
  const Day first = LastDayOfMonthBefore(DayFrom(passes.front(), -1)), last = DayFrom(passes.back(), 1);
  ASSERT_NO_FATAL_FAILURE(PickRange("btnCarTimeCustom", first, last));
  ASSERT_TRUE(session_.Click("btnQueryCar"));
  const std::optional<Json::Value> request = LastRequest(kStandardService, "/cheliu/get");
  ASSERT_TRUE(request) << "the search was sent";
  EXPECT_EQ(realapp::RequestValue(*request, "start_pass_time"), first.Text() + " 00:00:00");
  EXPECT_EQ(realapp::RequestValue(*request, "end_pass_time"), last.Text() + " 23:59:59");
  EXPECT_TRUE(ListShows("LbCarPlate", {"VX-101", "VX-202", "VX-303"}))
      << "the earlier passes, " << first.Text() << " to " << last.Text() << ": " << Listed(Shown("LbCarPlate"));
  session_.SaveScreen("plates-of-the-range");
}

// A search the service refuses leaves no list, so its pager has no page to
// step to: the next-page arrow asks nothing, and the search asks the shown
// page again.
TEST_F(FrontdeskRealAppDateRange, AFailedPlateSearchLeavesNoPageToStepTo) {
  ASSERT_NO_FATAL_FAILURE(OpenApp("BtnLicenseRecog"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.ClickUntilShown("BtnCarRegco", "btnCarNext"); }, kRangeWaitMs))
      << "the plate recognition tab";
  ASSERT_TRUE(ListShows("LbCarPlate", {"VX-404", "VX-505"})) << "the last seven days: " << Listed(Shown("LbCarPlate"));
  ASSERT_TRUE(session_.sim().RefuseWithServiceCode(kStandardService, "POST", "/cheliu/get", 1));
  ASSERT_TRUE(session_.Click("btnQueryCar"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session_.ClickIn("CMessageBoxDlg", "OK_Center") || session_.ClickIn("CMessageBoxDlg", "OK"); },
      kRangeWaitMs))
      << "the failure is told";
  ASSERT_TRUE(ListShows("LbCarPlate", {})) << "the list gone with the failed answer";
  session_.SaveScreen("plates-refused");
  ASSERT_TRUE(session_.sim().ClearJournal());
  const std::optional<realapp::Control> next = session_.probe().Find("btnCarNext");
  ASSERT_TRUE(next && next->visible);
  Click(next->rect);
  ASSERT_TRUE(session_.Click("btnQueryCar"));
  ASSERT_TRUE(ListShows("LbCarPlate", {"VX-404", "VX-505"})) << "the search again: " << Listed(Shown("LbCarPlate"));
  const std::vector<Json::Value> asked = session_.sim().JournalFor(kStandardService, "/cheliu/get");
  ASSERT_EQ(asked.size(), 1u) << "only the search asked";
  EXPECT_EQ(realapp::RequestValue(asked.front(), "page"), "1");
}

TEST_F(FrontdeskRealAppDateRange, AHumanAlarmRangeAcrossAMonthIsPickedInTheDateBoxesAndSearched) {
  ASSERT_NO_FATAL_FAILURE(OpenApp("BtnFaceAlarm"));
  ASSERT_TRUE(session_.WaitForControl("editHumanTimeS", kRangeWaitMs));
  ASSERT_TRUE(realapp::WaitUntil([&] { return !Shown("LbAlarmTime").empty(); }, kRangeWaitMs))
      << "the last seven days' alarms";
  const std::set<std::string> recent = Shown("LbAlarmTime");
  ASSERT_TRUE(session_.sim().ClearJournal());

  const Day first{2024, 5, 30}, last{2024, 6, 11};
  ASSERT_NO_FATAL_FAILURE(PickDay("editHumanTimeS", first));
  ASSERT_NO_FATAL_FAILURE(PickDay("editHumanTimeE", last));
  ASSERT_TRUE(session_.Click("btnQueryAlarm"));
  const std::optional<Json::Value> request = LastRequest(kBaseService, "/Human/alarm_list");
  ASSERT_TRUE(request) << "the search was sent";
  EXPECT_EQ(DayOf(realapp::RequestValue(*request, "start_time")), first.Text());
  EXPECT_EQ(DayOf(realapp::RequestValue(*request, "end_time")), last.Text());
  EXPECT_TRUE(ListShows("LbAlarmTime", {"2024-06-10 22:20:00", "2024-06-11 01:10:00"}))
      << "the untreated alarms of June 2024: " << Listed(Shown("LbAlarmTime")) << ", before: " << Listed(recent);
  session_.SaveScreen("alarms-of-the-range");
}

TEST_F(FrontdeskRealAppDateRange, ALossPreventionRangeAcrossAYearIsPickedAndSearched) {
  ASSERT_NO_FATAL_FAILURE(OpenApp("BtnCashProtect"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return !Shown("lbTradeNo").empty(); }, kRangeWaitMs))
      << "the last seven days' pending trades";
  const std::set<std::string> recent = Shown("lbTradeNo");
  ASSERT_TRUE(session_.sim().ClearJournal());

  const Day first{2025, 12, 30}, last{2026, 1, 6};
  ASSERT_NO_FATAL_FAILURE(PickRange("btnCashaDate", first, last));
  ASSERT_TRUE(session_.Click("btnCashaQuery"));
  const std::optional<Json::Value> request = LastRequest(kStandardService, "/pos/loss_prevent/get_unusual_cashier_list");
  ASSERT_TRUE(request) << "the search was sent";
  EXPECT_EQ(DayOf(realapp::RequestValue(*request, "start_date")), first.Text());
  EXPECT_EQ(DayOf(realapp::RequestValue(*request, "end_date")), last.Text());
  EXPECT_TRUE(ListShows("lbTradeNo", {"HC1-000101", "HC2-000201"}))
      << "the pending trades of 5 January 2026: " << Listed(Shown("lbTradeNo")) << ", before: " << Listed(recent);
  session_.SaveScreen("trades-of-the-range");
  // The other tabs' calendars hold the same range.
  ASSERT_TRUE(session_.Click("BtnCashpExceptPage"));
  EXPECT_TRUE(realapp::WaitUntil(
      [&] { return session_.probe().Text("btnCasheDate") == session_.probe().Text("btnCashaDate"); }, 10000));
}

// A range without exceptions after the last seven days' (kinds 1 and 5,
// half each): the ring's legend shows no rates, where it kept the earlier
// range's "50%" and "1" beside a ring of 0.
TEST_F(FrontdeskRealAppDateRange, ALossPreventionRangeWithoutExceptionsLeavesTheRingsLegendEmpty) {
  ASSERT_NO_FATAL_FAILURE(OpenApp("BtnCashProtect"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("lbCashaEPRate1").value_or("") == "50%"; },
                                 kRangeWaitMs))
      << "the last seven days' legend: " << session_.probe().Text("lbCashaEPRate1").value_or("(none)");
  const std::optional<Day> today = FirstDayIn(session_.probe().Text("btnCashaDate").value_or(""));
  ASSERT_TRUE(today);
  // Around the end of a month two months back, before the world's recent
  // trades.
  const Day monthEnd = LastDayOfMonthBefore(DayFrom(*today, -45));
  const Day first = DayFrom(monthEnd, -3), last = DayFrom(monthEnd, 3);
  ASSERT_TRUE(session_.sim().ClearJournal());
  ASSERT_NO_FATAL_FAILURE(PickRange("btnCashaDate", first, last));
  ASSERT_TRUE(session_.Click("btnCashaQuery"));
  ASSERT_TRUE(LastRequest(kStandardService, "/pos/loss_prevent/get_unusual_cashier_list")) << "the search was sent";
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("btnCashaDLExceptNum").value_or("") == "0"; },
                                 kRangeWaitMs))
      << "the range " << first.Text() << " - " << last.Text() << " holds no exceptions in the world";
  for (int row = 1; row <= 7; ++row) {
    for (const std::string label : {"lbCashaEPRate", "lbCashaEPCnt"}) {
      const std::string name = label + std::to_string(row);
      EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text(name).value_or("x").empty(); }, 5000))
          << name << " shows \"" << session_.probe().Text(name).value_or("") << "\"";
      const std::optional<realapp::Control> shown = session_.probe().Find(name);
      ASSERT_TRUE(shown);
      EXPECT_EQ(session_.screen().Grab(shown->rect).DistinctColours(), 1u)
          << name << " draws something (" << session_.SaveScreen("legend-of-an-empty-range") << ")";
    }
  }
}

TEST_F(FrontdeskRealAppDateRange, ABlacklistRangeAcrossAMonthIsPickedAndListedAtOnce) {
  ASSERT_NO_FATAL_FAILURE(OpenApp("BtnFaceList"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return !Shown("LbBlackTime").empty(); }, kRangeWaitMs))
      << "the last seven days' visits";
  const std::set<std::string> recent = Shown("LbBlackTime");
  ASSERT_TRUE(session_.sim().ClearJournal());

  // A range picked is asked for at once.
  const Day first{2024, 4, 29}, last{2024, 5, 21};
  ASSERT_NO_FATAL_FAILURE(PickRange("btnFaceTimeCustom", first, last));
  const std::optional<Json::Value> request = LastRequest(kWebsiteService, "/face/get");
  ASSERT_TRUE(request) << "the range was asked for";
  EXPECT_EQ(DayOf(realapp::RequestValue(*request, "start_arrive_time")), first.Text());
  EXPECT_EQ(DayOf(realapp::RequestValue(*request, "end_arrive_time")), last.Text());
  EXPECT_TRUE(ListShows("LbBlackTime", {"2024-05-20 09:10:00", "2024-05-21 10:00:00", "2024-05-21 11:30:00"}))
      << "the visits of May 2024: " << Listed(Shown("LbBlackTime")) << ", before: " << Listed(recent);
  session_.SaveScreen("visits-of-the-range");
}

}  // namespace
