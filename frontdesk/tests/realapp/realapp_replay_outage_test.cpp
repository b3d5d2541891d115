// The playback page of the real client while the whole service is down
// (the simulator killed, then started again on its state folder): a camera
// opened meanwhile says in its cell that it waits for the service, and
// plays by itself once the service is back, where the cell stayed empty
// and silent; a day picked for a playing camera meanwhile says the
// device's details could not be had, where it said the device does not
// support playback; and a past day that plays through an outage plays on
// by itself once the service is back, where its picture froze for good
// with the controls saying it played, saying meanwhile over its last
// picture that it waits.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kOutageSignInWaitMs = 60000;
constexpr int kOutageNoticeWaitMs = 60000;
constexpr int kOutagePlayAgainWaitMs = 60000;
// The cell plays what its source holds before it runs dry: up to half a
// minute of a recording.
constexpr int kOutageRunDryWaitMs = 90000;
constexpr char kOutageWaitingNotice[] = "Equipment [Entrance] is waiting for the service";
constexpr char kOutageNoDetails[] = "Equipment information acquisition failed, please try again later.";
constexpr char kOutageNoPlayback[] = "The device does not support video playback.";
// The waiting strip's ground and letters.
constexpr uint32_t kOutageStripGround = 0xFF333333;
constexpr uint32_t kOutageNoticeInk = 0xFFFFC040;

class FrontdeskRealAppReplayOutage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.Start({}, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kOutageSignInWaitMs)) << "signed in by hand-over";
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
  }
  realapp::Rect FirstCell() { return session_.probe().Find("ReplayWnd1").value_or(realapp::Control{}).rect; }
  // Whether `text` shows, inside the first playback cell when `inCell`.
  bool Shows(const std::string& text, bool inCell) {
    const std::optional<realapp::Control> shown = session_.probe().FindText(text);
    if (!shown || !shown->visible || shown->rect.Empty()) return false;
    if (!inCell) return true;
    const realapp::Rect cell = FirstCell();
    const int x = shown->rect.CentreX(), y = shown->rect.CentreY();
    return x >= cell.left && x < cell.right && y >= cell.top && y < cell.bottom;
  }
  // Whether the first cell shows a picture (not a notice on black) that
  // changes within `ms`.
  bool Playing(int ms) {
    const realapp::Rect cell = FirstCell().Inset(4);
    const realapp::Image before = session_.screen().Grab(cell);
    if (before.DistinctColours() <= 100) return false;
    return realapp::WaitUntil([&] { return session_.screen().Grab(cell).DiffersFrom(before) > 200; }, ms);
  }
  // Whether the first cell's picture moves twice in a row: a picture
  // giving way to the loading notice moves only once.
  bool PlaysOn() { return Playing(1500) && Playing(1500); }

  // The playback page with the first store's channels listed in the tree;
  // then the service goes down and the Entrance camera is opened, and its
  // cell says it waits for the service.
  void OpenTheEntranceWhileTheServiceIsDown() {
    ASSERT_TRUE(session_.Click("BtnRecordReplay"));
    ASSERT_TRUE(session_.WaitForControl("ReplayWnd1")) << "the playback page";
    std::string problem;
    ASSERT_TRUE(realapp::OpenDemoStore(session_, "East region", "Harbour City", "Harbour City Store 1", &problem))
        << problem;
    ASSERT_TRUE(session_.ClickText("Entrance[")) << "the store's channels";
    ASSERT_TRUE(session_.sim().Kill()) << "the service is down";
    ASSERT_TRUE(session_.DoubleClickText("Entrance[")) << "the camera's row";
    ASSERT_TRUE(realapp::WaitUntil([&] { return Shows(kOutageWaitingNotice, true); }, kOutageNoticeWaitMs))
        << "the cell says it waits; " << session_.SaveScreen("no-waiting-notice");
    session_.SaveScreen("service-down");
  }

  // Yesterday played in the first cell; then the service goes down, and
  // the picture stops once the cell has played what it held of the
  // recording.
  void PlayYesterdayUntilItRunsDryInAnOutage() {
    std::string problem;
    ASSERT_TRUE(realapp::PlayDemoEntranceInFirstReplayCell(session_, &problem))
        << problem << "; " << session_.SaveScreen("no-picture");
    const std::string yesterday = realapp::YesterdayControl();
    ASSERT_TRUE(session_.Click(yesterday)) << yesterday;
    ASSERT_TRUE(realapp::WaitUntil([&] { return Playing(1500); }, kOutagePlayAgainWaitMs))
        << "yesterday plays; " << session_.SaveScreen("yesterday-not-playing");
    ASSERT_TRUE(session_.sim().Kill()) << "the service is down";
    const realapp::Rect cell = FirstCell().Inset(4);
    ASSERT_TRUE(realapp::WaitUntil([&] { return !session_.screen().Moves(cell, 3000); }, kOutageRunDryWaitMs))
        << "the picture stops once what the cell holds of the recording has played; "
        << session_.SaveScreen("played-on");
    session_.SaveScreen("past-day-ran-dry");
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppReplayOutage, ACameraOpenedWhileTheServiceIsDownWaitsInItsCellAndPlaysWhenItIsBack) {
  const pid_t client = session_.client().Pid();
  ASSERT_NO_FATAL_FAILURE(OpenTheEntranceWhileTheServiceIsDown());

  std::string error;
  ASSERT_TRUE(session_.sim().StartAgain(&error)) << error;
  EXPECT_TRUE(realapp::WaitUntil([&] { return !Shows(kOutageWaitingNotice, true) && Playing(1500); },
                                 kOutagePlayAgainWaitMs))
      << "the camera plays by itself; " << session_.SaveScreen("not-playing");
  EXPECT_EQ(session_.client().Pid(), client) << "the client did not start again";
  session_.SaveScreen("service-back-playing");
}

// Turned off while it waits, the cell goes empty and stays so once the
// service is back: the notice stayed, as the stop reported nothing.
TEST_F(FrontdeskRealAppReplayOutage, TurnedOffWhileItWaitsTheCellGoesEmptyAndStaysSoWhenTheServiceIsBack) {
  ASSERT_NO_FATAL_FAILURE(OpenTheEntranceWhileTheServiceIsDown());
  ASSERT_TRUE(session_.Click("BtnReStopAll"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return !Shows(kOutageWaitingNotice, true); }, kOutageNoticeWaitMs))
      << "the notice goes; " << session_.SaveScreen("still-waiting");
  std::string error;
  ASSERT_TRUE(session_.sim().StartAgain(&error)) << error;
  const realapp::Rect cell = FirstCell().Inset(4);
  EXPECT_FALSE(realapp::WaitUntil([&] { return session_.screen().Grab(cell).DistinctColours() > 100; }, 15000))
      << "nothing plays in the cell; " << session_.SaveScreen("played");
  EXPECT_FALSE(Shows(kOutageWaitingNotice, true)) << session_.SaveScreen("waiting-again");
}

TEST_F(FrontdeskRealAppReplayOutage, ADayPickedWhileTheServiceIsDownSaysTheDevicesDetailsCouldNotBeHad) {
  std::string problem;
  ASSERT_TRUE(realapp::PlayDemoEntranceInFirstReplayCell(session_, &problem))
      << problem << "; " << session_.SaveScreen("no-picture");
  ASSERT_TRUE(session_.sim().Kill()) << "the service is down";
  const std::string yesterday = realapp::YesterdayControl();
  ASSERT_TRUE(session_.Click(yesterday)) << yesterday;
  EXPECT_TRUE(realapp::WaitUntil([&] { return Shows(kOutageNoDetails, false) || Shows(kOutageNoPlayback, false); },
                                 kOutageNoticeWaitMs))
      << "a notice; " << session_.SaveScreen("no-notice");
  EXPECT_TRUE(Shows(kOutageNoDetails, false)) << session_.SaveScreen("notice");
  EXPECT_FALSE(Shows(kOutageNoPlayback, false)) << "the device was never asked about";
}

TEST_F(FrontdeskRealAppReplayOutage, APastDayPlayingThroughAnOutagePlaysOnByItselfWhenTheServiceIsBack) {
  ASSERT_NO_FATAL_FAILURE(PlayYesterdayUntilItRunsDryInAnOutage());
  const realapp::Rect label = session_.probe().Find("BtnReplayTime").value_or(realapp::Control{}).rect;
  ASSERT_FALSE(label.Empty()) << "the play time";

  std::string error;
  ASSERT_TRUE(session_.sim().StartAgain(&error)) << error;
  EXPECT_TRUE(realapp::WaitUntil([&] { return PlaysOn(); }, kOutagePlayAgainWaitMs))
      << "the past day plays on by itself; " << session_.SaveScreen("frozen");
  EXPECT_TRUE(session_.screen().Moves(label, kOutagePlayAgainWaitMs)) << "the play time moves on";
  session_.SaveScreen("past-day-playing-again");
}

// A past day whose recording runs dry during an outage says in its cell,
// over the last picture, that it waits for the service; the notice goes
// once the day plays on. The notice stood under the frozen picture: the
// player draws the picture over the cell's own controls on every paint.
TEST_F(FrontdeskRealAppReplayOutage, APastDayThatRanDryInAnOutageSaysOverItsPictureThatItWaits) {
  ASSERT_NO_FATAL_FAILURE(PlayYesterdayUntilItRunsDryInAnOutage());
  const realapp::Rect cell = FirstCell().Inset(4);
  ASSERT_TRUE(Shows(kOutageWaitingNotice, true))
      << "the cell says it waits; " << session_.SaveScreen("no-waiting-notice");
  // What the user sees where the notice stands: its light letters on its
  // own dark strip, not the picture.
  const auto noticeSeen = [&] {
    const std::optional<realapp::Control> notice = session_.probe().FindText(kOutageWaitingNotice);
    if (!notice || notice->rect.Empty()) return false;
    const realapp::Image shown = session_.screen().Grab(notice->rect);
    return shown.Share(kOutageStripGround, 8) > 0.5 && shown.Share(kOutageNoticeInk, 48) > 0.01;
  };
  EXPECT_TRUE(realapp::WaitUntil(noticeSeen, kOutageNoticeWaitMs))
      << "the notice is seen over the picture; " << session_.SaveScreen("notice-under-picture");
  EXPECT_TRUE(session_.screen().Grab(cell).DistinctColours() > 100) << "the last picture stands";
  session_.SaveScreen("waiting-over-picture");

  std::string error;
  ASSERT_TRUE(session_.sim().StartAgain(&error)) << error;
  EXPECT_TRUE(realapp::WaitUntil([&] { return PlaysOn() && !Shows(kOutageWaitingNotice, false); },
                                 kOutagePlayAgainWaitMs))
      << "the day plays on and the notice goes; " << session_.SaveScreen("still-waiting");
}

// A seek along the timeline of a past day while the service is down is
// refused (no token comes), and the day the cell shows plays on from what
// it holds: the play time follows that picture, where it stood still at
// the refused seek's time while the picture played on.
TEST_F(FrontdeskRealAppReplayOutage, ASeekRefusedInAnOutageLeavesThePlayTimeFollowingThePictureThatPlaysOn) {
  std::string problem;
  ASSERT_TRUE(realapp::PlayDemoEntranceInFirstReplayCell(session_, &problem))
      << problem << "; " << session_.SaveScreen("no-picture");
  ASSERT_TRUE(session_.ClickUntilShown("BtnReVideoSource", "Cloud_Source")) << "the source menu";
  ASSERT_TRUE(session_.Click("Cloud_Source"));
  const std::string yesterday = realapp::YesterdayControl();
  ASSERT_TRUE(session_.Click(yesterday)) << yesterday;
  ASSERT_TRUE(realapp::WaitUntil([&] { return Playing(1500); }, kOutagePlayAgainWaitMs))
      << "yesterday plays; " << session_.SaveScreen("yesterday-not-playing");
  const realapp::Rect label = session_.probe().Find("BtnReplayTime").value_or(realapp::Control{}).rect;
  const realapp::Rect timeline = session_.probe().Find("scaleBody").value_or(realapp::Control{}).rect;
  ASSERT_FALSE(label.Empty()) << "the play time";
  ASSERT_FALSE(timeline.Empty()) << "the timeline";

  ASSERT_TRUE(session_.sim().Kill()) << "the service is down";
  session_.screen().Drag(timeline.left + timeline.Width() * 2 / 3, timeline.CentreY(),
                         timeline.left + timeline.Width() / 3, timeline.CentreY());
  ASSERT_TRUE(realapp::WaitUntil([&] { return Shows(kOutageNoDetails, false); }, kOutageNoticeWaitMs))
      << "the seek is refused; " << session_.SaveScreen("seek-not-refused");
  ASSERT_TRUE(Playing(3000)) << "the day shown plays on; " << session_.SaveScreen("day-stopped");
  const realapp::Image shown = session_.screen().Grab(label);
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.screen().Grab(label).DiffersFrom(shown) > 10; }, 5000))
      << "the play time follows the picture; " << session_.SaveScreen("play-time-still");
  session_.SaveScreen("refused-seek-playing-on");
}

// The same day played from the device's own records: the stream server's
// reconnects run out during the outage, and the cell goes on with the
// past day once the service is back, where it turned to the camera's live
// view of today.
TEST_F(FrontdeskRealAppReplayOutage, APastDayOfTheDevicesRecordsStaysThatDayThroughAnOutage) {
  std::string problem;
  ASSERT_TRUE(realapp::PlayDemoEntranceInFirstReplayCell(session_, &problem))
      << problem << "; " << session_.SaveScreen("no-picture");
  ASSERT_TRUE(session_.ClickUntilShown("BtnReVideoSource", "Local_Source")) << "the source menu";
  ASSERT_TRUE(session_.Click("Local_Source"));
  const std::string yesterday = realapp::YesterdayControl();
  ASSERT_TRUE(session_.Click(yesterday)) << yesterday;
  const std::time_t dayBefore = std::time(nullptr) - 86400;
  std::tm day{};
  localtime_r(&dayBefore, &day);
  char date[16] = {};
  std::strftime(date, sizeof date, "%Y-%m-%d", &day);
  ASSERT_TRUE(realapp::WaitUntil([&] { return Shows(date, false) && Playing(1500); }, kOutagePlayAgainWaitMs))
      << "yesterday plays; " << session_.SaveScreen("yesterday-not-playing");

  ASSERT_TRUE(session_.sim().Kill()) << "the service is down";
  ASSERT_TRUE(realapp::WaitUntil([&] { return !session_.client().LogLines("Reconnect has exceeded").empty(); },
                                 kOutageRunDryWaitMs))
      << "the stream server's reconnects ran out";
  std::string error;
  ASSERT_TRUE(session_.sim().StartAgain(&error)) << error;
  EXPECT_TRUE(realapp::WaitUntil([&] { return PlaysOn(); }, kOutagePlayAgainWaitMs))
      << "the cell plays again; " << session_.SaveScreen("frozen");
  EXPECT_TRUE(Shows(date, false)) << "still " << date << "; " << session_.SaveScreen("another-day");
  session_.SaveScreen("device-day-playing-again");
}

}  // namespace
