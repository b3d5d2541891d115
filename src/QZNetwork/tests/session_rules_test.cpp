// Reconnect back-off, request queues and record-list bookkeeping of a
// stream session, on the manual clock.
#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "JWNet/camera/nvr_history_book.h"
#include "JWNet/camera/reconnect_backoff.h"
#include "JWNet/session/session_requests.h"
#include "vexor/testsupport/scoped_clock.h"

namespace qznet {
namespace {

// Checks a session's bookkeeping without any socket: the reconnect delays, the request queues and
// the record-list book. The fixture supplies a manual clock, and TimedFail lets sleeps advance it
// by themselves, so waits of many seconds take no real time and can be compared exactly.
// QZNetHistoryBook builds on it and collects the book's reports as flags and entry counts. Its
// tests move the clock, ask for missing answers and compare the collected list.
class QZNetStreamRules : public ::testing::Test {
 protected:

  // Runs one Fail with sleeps that move the clock, and returns the
  // milliseconds it waited.
  uint64_t TimedFail(ReconnectBackoff& backoff, ReconnectBackoff::Turn* turn) {
    clock_->SetAutoAdvance(true);
    const uint64_t start = clock_->MonotonicMs();
    *turn = backoff.Fail();
    // Switched off again so that later sleeps wait for the test to move the clock, as the stop
    // test needs.
    clock_->SetAutoAdvance(false);
    return clock_->MonotonicMs() - start;
  }

  vextest::ScopedManualClock clock_{7'000'000};
};

TEST_F(QZNetStreamRules, DelaysDoubleUntilTheLimitGivesUp) {
  ReconnectBackoff backoff;
  ReconnectBackoff::Turn turn;
  // Six failures wait 500 ms doubled each time, 31.5 s in all. The seventh gives up at once,
  // without a wait.
  for (uint64_t expected : {500u, 1000u, 2000u, 4000u, 8000u, 16000u}) {
    EXPECT_EQ(TimedFail(backoff, &turn), expected);
    EXPECT_EQ(turn, ReconnectBackoff::Turn::kRetry);
  }
  EXPECT_EQ(TimedFail(backoff, &turn), 0u);
  EXPECT_EQ(turn, ReconnectBackoff::Turn::kGiveUp);
}

TEST_F(QZNetStreamRules, ALoginStartsTheDelaysAgain) {
  ReconnectBackoff backoff;
  ReconnectBackoff::Turn turn;
  // These wait 500, 1000, 2000, 4000 and 8000 ms, which leaves 16000 as the next delay.
  for (int i = 0; i < 5; ++i) TimedFail(backoff, &turn);
  EXPECT_EQ(backoff.DelayMs(), 16000u);
  backoff.OnLoggedIn();
  EXPECT_EQ(TimedFail(backoff, &turn), 500u);
  EXPECT_EQ(turn, ReconnectBackoff::Turn::kRetry);
}

TEST_F(QZNetStreamRules, StopEndsAWaitWithoutTheClockMoving) {
  ReconnectBackoff backoff;
  // Five failures bring the next wait to 16 s, long enough to tell a stopped wait from one that
  // ran out.
  for (int i = 0; i < 5; ++i) {
    ReconnectBackoff::Turn turn;
    TimedFail(backoff, &turn);
  }
  const uint64_t start = clock_->MonotonicMs();
  auto done = std::async(std::launch::async, [&] { return backoff.Fail(); });
  // Makes sure Fail is already waiting; otherwise Stop might come first and the test wouldn't show
  // a running wait being ended.
  ASSERT_TRUE(clock_->WaitForSleepers(1));
  backoff.Stop();
  clock_->AdvanceMs(ReconnectBackoff::kSliceMs);  // the slice in progress ends
  EXPECT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // One slice of clock time is all the 16 s wait may use once stopped.
  EXPECT_LE(clock_->MonotonicMs() - start, ReconnectBackoff::kSliceMs);
}

TEST_F(QZNetStreamRules, TalkAudioIsCutIntoPiecesAndSlices) {
  SessionRequests requests;
  std::vector<uint8_t> audio(300000);
  // Multiplying by 7 runs through all 256 byte values before repeating, so a cut misplaced by a
  // few bytes shows when the rebuilt audio is compared.
  for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(requests.PushAudioData(audio.data(), static_cast<uint32_t>(audio.size())));
  std::vector<uint32_t> totals, sequences;
  std::vector<uint8_t> rebuilt;
  int slicesOfFirst = 0;
  while (auto slice = requests.TakeTalkSlice(16384, true)) {
    // A changed sequence number marks a new piece, so each piece's total is noted once, however
    // many slices it has.
    if (totals.empty() || sequences.back() != slice->sequence) {
      totals.push_back(slice->total);
      sequences.push_back(slice->sequence);
    }
    if (sequences.size() == 1) ++slicesOfFirst;
    ASSERT_LE(slice->bytes.size(), 16384u);
    rebuilt.insert(rebuilt.end(), slice->bytes.begin(), slice->bytes.end());
  }
  // 300000 bytes are two full pieces of 131072 and a rest of 37856.
  EXPECT_EQ(totals, (std::vector<uint32_t>{131072, 131072, 37856}));
  ASSERT_EQ(sequences.size(), 3u);
  EXPECT_EQ(sequences[1], sequences[0] + 1);
  EXPECT_EQ(sequences[2], sequences[1] + 1);
  // 131072 / 16384 gives exactly 8 slices.
  EXPECT_EQ(slicesOfFirst, 8);
  EXPECT_EQ(rebuilt, audio);
}

TEST_F(QZNetStreamRules, TwoZeroBytesEndTheTalkStream) {
  SessionRequests requests;
  const uint8_t end[2] = {0, 0};
  requests.PushAudioData(end, 2);
  // With true as the second argument, the two zero bytes come out as an end marker; with false
  // below, they stay ordinary data.
  auto slice = requests.TakeTalkSlice(16384, true);
  ASSERT_TRUE(slice);
  EXPECT_TRUE(slice->endMarker);
  EXPECT_FALSE(requests.HasTalk());
  requests.PushAudioData(end, 2);
  slice = requests.TakeTalkSlice(8192, false);
  ASSERT_TRUE(slice);
  EXPECT_FALSE(slice->endMarker) << "the direct link sends the bytes as they are";
  EXPECT_EQ(slice->bytes.size(), 2u);
}

TEST_F(QZNetStreamRules, DeviceDataAboveTheLimitIsRefused) {
  SessionRequests requests;
  std::vector<uint8_t> block(8193, 1);
  EXPECT_FALSE(requests.PushOemData(block.data(), 8193));
  // A refused block must not count as a push, so the tick is still at its initial 0.
  EXPECT_EQ(requests.LastPushTick(), 0u);
  EXPECT_TRUE(requests.PushOemData(block.data(), 8192));
  EXPECT_EQ(requests.LastPushTick(), clock_->TickCount());
  auto taken = requests.TakeOemData();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->size(), 8192u);
  // Only the accepted block was queued; the one of 8193 bytes left nothing behind.
  EXPECT_FALSE(requests.TakeOemData());
}

TEST_F(QZNetStreamRules, HistoryQueriesAndActionsKeepTheirOrder) {
  SessionRequests requests;
  requests.PushAction(8, 0, 0);
  requests.PushAction(3, 5, 0);
  // One call queues two queries, kind 1 and then kind 2. They have their own queue, so taking the
  // actions first doesn't disturb them.
  requests.PushHistoryQueries(100, 200);
  EXPECT_EQ(requests.TakeAction()->code, 8);
  EXPECT_EQ(requests.TakeAction()->parameter, 5);
  EXPECT_EQ(requests.TakeHistoryQuery()->kind, 1);
  auto second = requests.TakeHistoryQuery();
  EXPECT_EQ(second->kind, 2);
  EXPECT_EQ(second->end, 200u);
  EXPECT_FALSE(requests.HasHistoryQuery());
}

struct Reported {
  int flags;
  size_t entries;
  // Lets a whole list of reports be compared in one expectation.
  bool operator==(const Reported&) const = default;
};

// A record-list query's bookkeeping, its reports to the host collected.
class QZNetHistoryBook : public QZNetStreamRules {
 protected:
  NvrHistoryBook book_;
  std::vector<Reported> reports_;
  const HistoryReport report_ = [this](int flags, const HistoryRanges& ranges) {
    reports_.push_back({flags, ranges.size()});
  };

  // Nothing missing for `waitMs`, then both answers reported missing once.
  void ExpectBothMissingOnceAfter(uint32_t waitMs) {
    clock_->AdvanceMs(waitMs);
    book_.CheckMissing(report_);
    EXPECT_TRUE(reports_.empty());
    // The limit itself still counts as waiting: after exactly 3000 ms nothing is reported, after
    // 3001 ms both answers are.
    clock_->AdvanceMs(1);
    book_.CheckMissing(report_);
    // The second call must add nothing, as each missing answer is reported once.
    book_.CheckMissing(report_);
    EXPECT_EQ(reports_, (std::vector<Reported>{{18, 0}, {49, 0}}));
  }
};

TEST_F(QZNetHistoryBook, BothAnswersYieldTheirFlagsThenNothingPending) {
  book_.OnQuery();
  book_.OnAnswer(2, 0, {{1, 2}}, report_);
  book_.OnAnswer(1, 0, {{3, 4}, {5, 6}}, report_);
  // Answer 2 gives one report, flags 18. Answer 1 gives two, 17 and 32, both with its two ranges.
  EXPECT_EQ(reports_, (std::vector<Reported>{{18, 1}, {17, 2}, {32, 2}}));
  clock_->AdvanceMs(5000);
  book_.CheckMissing(report_);
  EXPECT_EQ(reports_.size(), 3u) << "nothing is missing";
}

// The queries wait in the session until it has connected and logged in,
// which a busy machine or a slow link makes last seconds: the answers are
// awaited from when the queries leave, not from when they were queued.
TEST_F(QZNetHistoryBook, MissingAnswersAreReportedOnceTheWaitAfterTheQueriesLeftIsOver) {
  book_.OnQuery();
  // Far beyond the 3 s allowed after sending, but within the 30 s allowed to queries that never
  // left.
  clock_->AdvanceMs(20000);
  book_.CheckMissing(report_);
  EXPECT_TRUE(reports_.empty()) << "nothing is missing before the queries were sent";
  // The wait starts anew here: with 20000 ms already gone, the answers count as missing from 23001
  // ms on.
  book_.OnSent();
  ExpectBothMissingOnceAfter(3000);
  book_.OnAnswer(1, 0x80000000u, {{7, 8}}, report_);
  EXPECT_EQ(reports_.back(), (Reported{1, 1})) << "a late answer still reports its own list";
}

// Queries a session could not send (it never logged in) are reported
// missing once it has tried for 30 s.
TEST_F(QZNetHistoryBook, QueriesASessionNeverSentAreReportedMissingAfterThirtySeconds) {
  // OnSent is never called, so the 30 s run from this call.
  book_.OnQuery();
  ExpectBothMissingOnceAfter(30000);
}

}  // namespace
}  // namespace qznet
