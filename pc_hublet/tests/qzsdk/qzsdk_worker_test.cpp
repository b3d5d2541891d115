// The worker and the module's queues on the bed: player-record rows written
// and deleted in command order, the store-limit checks, timer 2989 and the
// activity reporter's questions.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "hublet/wm_hub_ids.h"
#include "modules/login/player_record_store.h"
#include "player_bed/player_bed.h"
#include "player_test_records.h"

namespace {

constexpr uint32_t kWorkWnd = 0x40001;

// Real-time bound for the worker thread to catch up (not a timing: the
// test waits for a count).
bool WorkerDidTurns(CQzSdk& module, uint64_t turns) {
  // Waits up to 5000 sleeps of a millisecond, so a stuck worker fails the test instead of hanging
  // it. The turn count runs on for the module's life, so callers pass running totals and not the
  // turns since the last wait.
  for (int i = 0; i < 5000 && module.WorkerTurns() < turns; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return module.WorkerTurns() >= turns;
}

// Gives each row as key, kind and cell: "live-sn 1:2" is a live row (kind 1) in cell 2, and kind 2
// is playback. The rows are selected again first, so the text shows what the worker has stored and
// not an older cache.
std::vector<std::string> RowTexts() {
  PlayerRecordStore::GetInstance()->SelectPlayerRecords();
  std::vector<std::string> rows;
  for (const Player_Record& row : PlayerRecordStore::GetInstance()->Cached())
    rows.push_back(row.channelKey + " " + std::to_string(row.kind) + ":" + std::to_string(row.window));
  return rows;
}

class QzSdkWorkerTest : public ::testing::Test {
 protected:
  // Each test signs in under an account of its own, so rows of an earlier test cannot turn up. The
  // counter is static because the framework builds a new fixture object for each test.
  void SetUp() override { PlayerRecordStore::GetInstance()->SetAccount("worker-" + std::to_string(++accounts_)); }
  static int accounts_;
  playerbed::PlayerBed bed_;
  CQzSdk& module() { return bed_.module(); }
};
int QzSdkWorkerTest::accounts_ = 0;

TEST_F(QzSdkWorkerTest, RowsOfLiveAndPlaybackWindowsAreWrittenAndDeletedInCommandOrder) {
  // The page maps turn a window handle into its cell number, and the map in which a window is
  // found decides the kind of its row.
  module().SetLiveWndMap({{WindowHandle(kWorkWnd), 2}});
  module().SetReplayWndMap({{WindowHandle(kWorkWnd + 1), 5}});
  PlayWndInfo live = bed_.AddPlaying(playertest::Window(kWorkWnd, "live-sn", "dl"));
  PlayWndInfo playback = playertest::Window(kWorkWnd + 1, "back-sn", "db", em_Playback);
  playback.llPlayTime = 1700000000;
  bed_.AddPlaying(playback);
  module().PostWorkerRecord(kWorkerSaveRecords, live);
  module().PostWorkerRecord(kWorkerSaveRecords, playback);
  // This window is in neither map. Its command still takes a worker turn, which is why three turns
  // are awaited for two rows.
  module().PostWorkerRecord(kWorkerSaveRecords, playertest::Window(kWorkWnd + 9, "no-page"));
  ASSERT_TRUE(WorkerDidTurns(module(), 3));
  EXPECT_EQ(RowTexts(), (std::vector<std::string>{"live-sn 1:2", "back-sn 2:5"})) << "no page: no row";

  module().StopPlayerWindow(WindowHandle(kWorkWnd + 1), 0);
  module().StopPlayerWindow(WindowHandle(kWorkWnd), 0);
  // Each stop posts one delete: three saves and two deletes make five turns.
  ASSERT_TRUE(WorkerDidTurns(module(), 5));
  EXPECT_TRUE(RowTexts().empty()) << "the playback row goes as well as the live one";
}

// The live page parks a hidden live cell: it puts the record on the resume
// list and stops the window. The row stays for the next sign-in's question;
// the user closing the parked cell takes it away.
TEST_F(QzSdkWorkerTest, AParkedLiveWindowKeepsItsRowUntilTheUserClosesIt) {
  module().SetLiveWndMap({{WindowHandle(kWorkWnd), 0}, {WindowHandle(kWorkWnd + 1), 1}});
  const PlayWndInfo parked = bed_.AddPlaying(playertest::Window(kWorkWnd, "parked-sn", "dp"));
  const PlayWndInfo other = bed_.AddPlaying(playertest::Window(kWorkWnd + 1, "other-sn", "do"));
  module().PostWorkerRecord(kWorkerSaveRecords, parked);
  module().PostWorkerRecord(kWorkerSaveRecords, other);
  ASSERT_TRUE(WorkerDidTurns(module(), 2));

  // The resume entry must be made before the stop. The stop looks for it and, finding it, posts no
  // delete for the row.
  module().AddResumeWnd(&parked);
  module().StopPlayerWindow(WindowHandle(kWorkWnd), 0);
  module().StopPlayerWindow(WindowHandle(kWorkWnd + 1), 0);
  // Two saves and one delete make three. A delete for the parked window would leave the second
  // half of the check, its row, missing.
  ASSERT_TRUE(WorkerDidTurns(module(), 3)) << "only the unparked window's row is deleted";
  EXPECT_EQ(RowTexts(), (std::vector<std::string>{"parked-sn 1:0"}));

  // Restarted from the resume list: saved again in the same cell, one row.
  const HWND cell = WindowHandle(kWorkWnd);
  module().RemoveResumeWnd(&cell);
  bed_.AddPlaying(parked);
  module().PostWorkerRecord(kWorkerSaveRecords, parked);
  // Saving the same channel into the cell it already has must not add a second row.
  ASSERT_TRUE(WorkerDidTurns(module(), 4));
  EXPECT_EQ(RowTexts(), (std::vector<std::string>{"parked-sn 1:0"}));

  module().AddResumeWnd(&parked);
  module().StopPlayerWindow(WindowHandle(kWorkWnd), 0);
  // The first stop parks the window and posts nothing. The second finds a parked window that is no
  // longer playing, which is the user's close, so it deletes the row and takes the resume entry
  // away.
  module().StopPlayerWindow(WindowHandle(kWorkWnd), 0);
  ASSERT_TRUE(WorkerDidTurns(module(), 5)) << "the close deletes the parked row";
  EXPECT_TRUE(RowTexts().empty());
  std::vector<PlayWndInfo> resume;
  module().GetResumeWndList(&resume);
  EXPECT_TRUE(resume.empty()) << "a closed cell is not restarted";

  // Another channel played in a parked window replaces the row; stopping it
  // deletes its own row.
  module().AddResumeWnd(&parked);
  const PlayWndInfo replacing = bed_.AddPlaying(playertest::Window(kWorkWnd, "new-sn", "dn"));
  module().PostWorkerRecord(kWorkerSaveRecords, replacing);
  ASSERT_TRUE(WorkerDidTurns(module(), 6));
  EXPECT_EQ(RowTexts(), (std::vector<std::string>{"new-sn 1:0"}));
  // This first stop deletes at once, unlike the stop of a parked window above, because the window
  // now plays a channel other than the parked one.
  module().StopPlayerWindow(WindowHandle(kWorkWnd), 0);
  ASSERT_TRUE(WorkerDidTurns(module(), 7));
  EXPECT_TRUE(RowTexts().empty());
}

TEST_F(QzSdkWorkerTest, ExchangedLiveCellsSwapInTheMapAndTheRowsButPlaybackRowsStay) {
  module().SetLiveWndMap({{WindowHandle(kWorkWnd), 2}, {WindowHandle(kWorkWnd + 1), 5}});
  module().SetReplayWndMap({{WindowHandle(kWorkWnd + 2), 2}});
  module().PostWorkerRecord(kWorkerSaveRecords, playertest::Window(kWorkWnd, "a"));
  module().PostWorkerRecord(kWorkerSaveRecords, playertest::Window(kWorkWnd + 1, "b"));
  module().PostWorkerRecord(kWorkerSaveRecords, playertest::Window(kWorkWnd + 2, "c"));
  // The arguments are cell numbers and not window handles. Equal cells are left alone, so the
  // total is three saves and one exchange.
  module().ExchangePlayWnd(2, 2);
  module().ExchangePlayWnd(2, 5);
  ASSERT_TRUE(WorkerDidTurns(module(), 4)) << "equal cells post nothing";
  // Cells 2 and 5 have changed places in the live rows. The playback row also sits in cell 2 but
  // has kind 2, so the exchange passes it by.
  EXPECT_EQ(RowTexts(), (std::vector<std::string>{"a 1:5", "b 1:2", "c 2:2"}));
  // A window saved after the exchange takes its new cell.
  module().PostWorkerRecord(kWorkerDeleteRecords, playertest::Window(kWorkWnd, "a"));
  module().PostWorkerRecord(kWorkerSaveRecords, playertest::Window(kWorkWnd, "a2"));
  ASSERT_TRUE(WorkerDidTurns(module(), 6));
  EXPECT_EQ(RowTexts(), (std::vector<std::string>{"b 1:2", "c 2:2", "a2 1:5"}));
}

TEST_F(QzSdkWorkerTest, CommandsAboveTheTableAreRefusedAndUnknownOnesDoNothing) {
  module().PostWorkerRecord(103, playertest::Window(kWorkWnd, "x"));
  module().PostWorkerCommand(0);
  module().PostWorkerCommand(7);
  // Commands 0 and 7 are queued and each takes a turn without doing anything; 103 takes none.
  ASSERT_TRUE(WorkerDidTurns(module(), 2));
  EXPECT_EQ(module().TakeWorkerCommand(), 0) << "103 was never queued";
}

class QzSdkQueueTest : public ::testing::Test {
 protected:
  playerbed::PlayerBed bed_;
  CQzSdk& module() { return bed_.module(); }
};

TEST_F(QzSdkQueueTest, OneStoreLimitCheckIsInFlightAndStaleOnesAreDropped) {
  // False means that nothing is in flight and the caller should send the check itself; true means
  // it was queued behind another one.
  EXPECT_FALSE(module().QueueStoreLimitCheck(10, WindowHandle(1))) << "sent at once";
  EXPECT_TRUE(module().QueueStoreLimitCheck(10, WindowHandle(2)));
  EXPECT_TRUE(module().QueueStoreLimitCheck(11, WindowHandle(2))) << "replaces the pending one";
  // The check in flight is counted too: window 1's, and the one for window 2 with store 11 in
  // place of store 10.
  EXPECT_EQ(module().PendingStoreLimitChecks(), 2u);
  StoreLimitCheck answer{1, 10, 0, 0};
  // The argument works both ways: it names the answered check going in and holds the next one to
  // send coming out.
  EXPECT_EQ(module().NextStoreLimitCheck(&answer), 1);
  EXPECT_EQ(answer.hPlayWnd, 2u);
  EXPECT_EQ(answer.nStoreId, 11);

  EXPECT_TRUE(module().QueueStoreLimitCheck(12, WindowHandle(3)));
  bed_.loop().Advance(31'000);
  // Window 2's check was the one in flight and goes with its answer. Window 3's was queued 31
  // seconds ago, so it is dropped rather than sent.
  EXPECT_EQ(module().NextStoreLimitCheck(&answer), 0) << "the answered window goes; the rest is older than 30 s";
  EXPECT_EQ(module().PendingStoreLimitChecks(), 0u);
}

TEST_F(QzSdkQueueTest, TheReferenceClockComesBackOnceTheMoveHasSettled) {
  // The clock moves and timer 2989 ticks on the driver window.
  const auto RefClockTick = [this](uint64_t ms) { bed_.loop().Advance(ms); };
  PlayWndInfo a = bed_.AddPlaying(playertest::Window(kWorkWnd, "a", "da"));
  PlayWndInfo b = bed_.AddPlaying(playertest::Window(kWorkWnd + 1, "b", "db"));
  PlayWndInfo gone = playertest::Window(kWorkWnd + 2, "c", "dc", em_Playback);
  bed_.AddPlaying(gone);
  module().QueueRefClockWindow(WindowHandle(kWorkWnd));
  RefClockTick(3000);
  // The first window moved at 0 s and again at 3 s. Its wait starts over, so at 7 s it has waited
  // four seconds, and at 8 s the five are complete. A second entry for it would have been due at 5
  // s.
  module().QueueRefClockWindow(WindowHandle(kWorkWnd));  // moved again: one entry, due later
  module().QueueRefClockWindow(WindowHandle(kWorkWnd + 1));
  module().QueueRefClockWindow(WindowHandle(kWorkWnd + 2));
  RefClockTick(4000);
  EXPECT_TRUE(bed_.native().CallsOf("enableRefClock").empty()) << "4 s after the move is not yet due";
  RefClockTick(1000);
  EXPECT_EQ(bed_.native().CallsOf("enableRefClock"), (std::vector<std::string>{"enableRefClock da/0/0"}));
  RefClockTick(1000);
  RefClockTick(1000);
  EXPECT_EQ(bed_.native().CallsOf("enableRefClock"),
            (std::vector<std::string>{"enableRefClock da/0/0", "enableRefClock db/0/0"}))
      << "one window per tick; the window that left live play is dropped";
  RefClockTick(1000);
  // Null means that the queue is empty: two windows were served and the playback window was
  // discarded without a facade call.
  EXPECT_EQ(bed_.module().TakeRefClockWindow(), nullptr);
  bed_.native().ClearCalls();
  RefClockTick(10'000);
  EXPECT_TRUE(bed_.native().Calls().empty()) << "the timer stopped with the queue empty";
  (void)a;
  (void)b;
}

TEST_F(QzSdkQueueTest, PlayingTimesComeFromTheFacadeInStartedSeconds) {
  PlayWndInfo live = bed_.AddPlaying(playertest::Window(kWorkWnd, "a", "da"));
  PlayWndInfo playback = playertest::Window(kWorkWnd + 1, "b", "db", em_Playback);
  playback.llPlayTime = 1700000000;
  bed_.AddPlaying(playback);
  struct Case {
    int32_t ms;
    int seconds;
  };
  // Part seconds count as whole ones: 2500 ms gives 3 and 999 ms gives 1, while 0 stays 0. A
  // negative value is passed through unchanged, so -4 is not divided.
  for (const Case c : {Case{2500, 3}, Case{999, 1}, Case{0, 0}, Case{-4, -4}}) {
    playerbed::FakeElement element;
    element.playingMs = c.ms;
    bed_.native().PutElement(NativeKeyOf(live), element);
    int isLive = -1;
    EXPECT_EQ(module().ActPlayerInfo().GetPlayingTime(static_cast<int32_t>(kWorkWnd), &isLive), c.seconds) << c.ms;
    EXPECT_EQ(isLive, 1);
  }
  int isLive = -1;
  module().GetPlayingTime(WindowHandle(kWorkWnd + 1), &isLive);
  EXPECT_EQ(isLive, 0);
  // Set back to -1 so that the 1 found below must have been written by the call. An unknown window
  // returns -1 but is still reported as live.
  isLive = -1;
  EXPECT_EQ(module().GetPlayingTime(WindowHandle(0x999), &isLive), -1);
  EXPECT_EQ(isLive, 1);
}

TEST_F(QzSdkQueueTest, TheStreamStatisticAnswersForTourWindowsOfTheTourApplication) {
  PlayWndInfo tour = playertest::Window(kWorkWnd, "a", "da", em_GroupTour);
  bed_.AddPlaying(tour);
  playerbed::FakeElement element;
  element.statistic = 4096;
  bed_.native().PutElement(NativeKeyOf(tour), element);
  bed_.AddPlaying(playertest::Window(kWorkWnd + 1, "b", "db"));
  int function = 0;
  // The window is in a group tour and the control application is still the tour's, so the facade's
  // figure comes through along with that application's id.
  EXPECT_EQ(module().ActPlayerInfo().GetStreamStatistic(static_cast<int32_t>(kWorkWnd), &function), 4096);
  EXPECT_EQ(function, CQzSdk::kTourControlAppId);
  EXPECT_EQ(module().ActPlayerInfo().GetStreamStatistic(static_cast<int32_t>(kWorkWnd + 1), &function), 0);
  EXPECT_EQ(function, 0) << "a live window is reported with no function";
  module().SetControlAppId(5);
  // With another application in control the same tour window gives 0, although the facade still
  // holds 4096. The function then names the application that was set, 5.
  EXPECT_EQ(module().ActPlayerInfo().GetStreamStatistic(static_cast<int32_t>(kWorkWnd), &function), 0);
  EXPECT_EQ(function, 5);
}

}  // namespace
