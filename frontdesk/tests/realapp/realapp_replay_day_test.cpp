// The real client under Xvfb against the simulator's demonstration world:
// on the playback page a camera plays its records (all sources), and the
// first click on another day's button plays that day at the time of day
// the timeline showed: the button of that day wears the chosen day's
// orange border on the screen, the calendar shows the date and the play
// time runs on from that time of day, where the click once played today,
// twelve hours back. The one cell's timeline fills the timeline column
// with its records, and no hour label is cut at its right end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "realapp_card_records.h"
#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kDaySignInWaitMs = 60000;
constexpr int kCloudRecordService = 2;  // the simulator's cloud-recording service
constexpr char kCloudHistory[] = "/video/history";
// The time of day of the chosen day's play is the timeline's, taken when the
// camera opened a little before the click.
constexpr int kReplayDaySlackSeconds = 600;

std::tm ReplayDayLocal(time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

std::string ReplayDayDate(const std::tm& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
  return text;
}

// Pixels of the chosen day's border colour (#F5912F) in `image`.
size_t ReplayDayOrange(const realapp::Image& image) {
  size_t count = 0;
  for (uint32_t pixel : image.pixels) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    if (std::abs(r - 0xF5) < 24 && std::abs(g - 0x91) < 24 && std::abs(b - 0x2F) < 24) ++count;
  }
  return count;
}

class FrontdeskRealAppReplayDay : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.Start({}, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kDaySignInWaitMs)) << "signed in by hand-over";
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
  }

  // The playback page with the first store's Entrance camera playing in its
  // first cell, its records of today asked for and drawn on the cell's
  // timeline.
  void PlayTheEntrance() {
    ASSERT_TRUE(session_.Click("BtnRecordReplay"));
    const std::optional<realapp::Control> scale = session_.ShownControl("scale1");
    ASSERT_TRUE(scale) << "the playback page";
    const realapp::Rect timeline = scale->rect;
    const realapp::Image emptyTimeline = session_.screen().Grab(timeline);
    std::string problem;
    ASSERT_TRUE(realapp::PlayDemoEntranceInFirstReplayCell(session_, &problem))
        << problem << "; " << session_.SaveScreen("no-picture");
    ASSERT_TRUE(realapp::WaitUntil(
        [&] { return !session_.sim().JournalFor(kCloudRecordService, kCloudHistory).empty(); }, 20000))
        << "the cloud records of today asked for";
    ASSERT_TRUE(realapp::WaitUntil(
        [&] { return session_.screen().Grab(timeline).DiffersFrom(emptyTimeline) > 100; }, 20000))
        << "today's records on the timeline; " << session_.SaveScreen("no-records");
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppReplayDay, TheFirstClickOnAnotherDayPlaysThatDayAtTheTimeOfDayShown) {
  ASSERT_NO_FATAL_FAILURE(PlayTheEntrance());
  // Yesterday's button; on the first of a month the month arrow, which
  // keeps the day.
  const std::time_t now = std::time(nullptr);
  const std::tm today = ReplayDayLocal(now);
  std::tm chosen = today;
  chosen.tm_isdst = -1;
  std::string control;
  if (today.tm_mday > 1) {
    chosen.tm_mday -= 1;
    control = "BtnReDay" + std::to_string(chosen.tm_mday);
  } else {
    chosen.tm_mon -= 1;
    control = "BtnReMonthLeft";
  }
  std::mktime(&chosen);
  const std::string playTimeBefore = session_.probe().Text("BtnReplayTime").value_or("");
  ASSERT_TRUE(session_.Click(control)) << control;
  // The record plays: its play time, once it differs from the one the click
  // showed, has come from the pictures.
  std::string playTime;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        playTime = session_.probe().Text("BtnReplayTime").value_or("");
        return session_.probe().Find("BtnRePause").value_or(realapp::Control{}).visible && playTime != playTimeBefore;
      },
      30000))
      << "the chosen day plays; " << session_.SaveScreen("no-play");
  const std::string dayButton = "BtnReDay" + std::to_string(chosen.tm_mday);
  const std::optional<realapp::Control> shownButton = session_.ShownControl(dayButton);
  ASSERT_TRUE(shownButton) << dayButton;
  const realapp::Rect button = shownButton->rect;
  EXPECT_GT(ReplayDayOrange(session_.screen().Grab(button)), static_cast<size_t>(button.Width()))
      << dayButton << " wears the chosen day's border; " << session_.SaveScreen("chosen-day");
  EXPECT_EQ(session_.probe().Text("BtnDate").value_or(""), ReplayDayDate(chosen)) << "the calendar's date";
  EXPECT_LE(std::abs(realapp::DaySecondsAfter(realapp::LocalDaySeconds(now), realapp::DaySeconds(playTime))),
            kReplayDaySlackSeconds)
      << "the time of day played: " << playTime;
}

// The day a week back, the last the world's cloud recording holds (its
// cloud_record_days), chosen within a minute of the camera's opening: the
// play time lies in the first minute of the play token's cloud window,
// before the recording's start, and its playlist runs a cycle and a little
// more to now. It plays from the recording's first moment, where the
// playlist was refused and the cell said, after 40 s of loading, that the
// connection timed out.
TEST_F(FrontdeskRealAppReplayDay, TheDayAWeekBackPlaysFromTheFirstRecordedMoment) {
  ASSERT_NO_FATAL_FAILURE(PlayTheEntrance());
  const std::tm today = ReplayDayLocal(std::time(nullptr));
  std::tm chosen = today;
  chosen.tm_isdst = -1;
  chosen.tm_mday -= 7;
  std::mktime(&chosen);
  // A week back in the month before: the month arrow first (it keeps the
  // day of the month), then the day.
  if (chosen.tm_mon != today.tm_mon) {
    ASSERT_TRUE(session_.Click("BtnReMonthLeft"));
  }
  const std::string dayButton = "BtnReDay" + std::to_string(chosen.tm_mday);
  const std::string playTimeBefore = session_.probe().Text("BtnReplayTime").value_or("");
  ASSERT_TRUE(session_.Click(dayButton)) << dayButton;
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("BtnDate").value_or("") == ReplayDayDate(chosen); },
                                 10000))
      << "the calendar's date: " << session_.probe().Text("BtnDate").value_or("");
  const std::string clicked = session_.probe().Text("BtnReplayTime").value_or("");
  std::string playTime;
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        playTime = session_.probe().Text("BtnReplayTime").value_or("");
        return playTime != clicked && playTime != playTimeBefore;
      },
      60000))
      << "the week-back day's play time stays " << playTime << "; " << session_.SaveScreen("week-back-no-play");
  const std::optional<realapp::Control> shownCell = session_.ShownControl("ReplayWnd1");
  ASSERT_TRUE(shownCell) << "the playback cell";
  const realapp::Rect cell = shownCell->rect.Inset(4);
  EXPECT_TRUE(session_.screen().Moves(cell, 10000)) << "the cell's picture; " << session_.SaveScreen("week-back-still");
  EXPECT_GT(session_.screen().Grab(cell).DistinctColours(), 100u) << session_.SaveScreen("week-back-picture");
  session_.SaveScreen("week-back-plays");
}

// Pixels of the timeline's record colours (scheduled #FFE8D2, motion #CCF5CC) in a row.
int ReplayRecordColumns(const realapp::Image& image, int y) {
  int count = 0;
  for (int x = 0; x < image.width; ++x) {
    const uint32_t p = image.At(x, y) & 0xFFFFFF;
    count += p == 0xFFE8D2 || p == 0xCCF5CC;
  }
  return count;
}

// The day before is shown: it is recorded from its midnight to the next,
// where today's records reach only from midnight to now (none just after
// midnight).
TEST_F(FrontdeskRealAppReplayDay, OneCellsTimelineFillsTheColumnDownToItsTicks) {
  ASSERT_NO_FATAL_FAILURE(PlayTheEntrance());
  const std::optional<realapp::Control> shownColumn = session_.ShownControl("scaleBody");
  const std::optional<realapp::Control> shownTimeline = session_.ShownControl("scale1");
  ASSERT_TRUE(shownColumn && shownTimeline) << "the timeline column";
  const realapp::Rect column = shownColumn->rect;
  const realapp::Rect timeline = shownTimeline->rect;
  std::tm dayBefore = ReplayDayLocal(std::time(nullptr));
  dayBefore.tm_mday -= 1;
  dayBefore.tm_isdst = -1;
  std::mktime(&dayBefore);
  std::string problem;
  ASSERT_TRUE(realapp::PickReplayDay(session_, dayBefore, &problem)) << problem;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session_.probe().Text("BtnDate").value_or("") == ReplayDayDate(dayBefore); }, 10000))
      << "the calendar's date: " << session_.probe().Text("BtnDate").value_or("");
  realapp::Image look;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        look = session_.screen().Grab(column);
        return ReplayRecordColumns(look, column.Height() / 2) > column.Width() / 2;
      },
      30000))
      << "the day's records across the timeline; " << session_.SaveScreen("no-day-records");
  look.SavePng(session_.ArtifactFolder() + "timeline-column.png");
  // The day's records from the top of the column to the ticks at its foot.
  for (int y : {2, column.Height() - 22}) {
    EXPECT_GT(ReplayRecordColumns(look, y), column.Width() / 2) << "records drawn at row " << y << " of "
                                                                  << column.Height() << "; "
                                                                  << session_.SaveScreen("timeline-band");
  }
  EXPECT_GE(timeline.bottom, column.bottom - 1) << "the timeline reaches the column's foot";
  // Where the last hour label falls depends on the time of day (a whole
  // label may end at the edge), so the right edge's labels are checked in
  // the timeline's own test on a fixed day and time.
}

}  // namespace
