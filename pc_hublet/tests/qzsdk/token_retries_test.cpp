/*
 * Checks when a failed play-token request comes due again and which answers are still wanted. Time
 * is passed in as plain milliseconds, so no test has to wait. A window is first asked for, then
 * failed, then taken when due; forgetting or answering it ends the cycle.
 */
#include <gtest/gtest.h>

#include "modules/qzsdk/play/token_retries.h"
#include "modules/qzsdk/play/play_request_access.h"
#include "player_test_records.h"

namespace {

constexpr uint32_t kWindow = 0x10000;

PlayRequest Asked(TokenRetries& retries, uint32_t window = kWindow) {
  retries.Asked(window);
  return playertest::Request(window, "sn");
}

TEST(TokenRetries, EachFailureWaitsTwiceTheOneBeforeUpToEightSeconds) {
  const struct {
    int failures;
    // Doubles from 1000 and stays at 8000 from the fourth failure on; the 40 checks that the cap
    // holds far beyond that.
    uint64_t delayMs;
  } cases[] = {{1, 1000}, {2, 2000}, {3, 4000}, {4, 8000}, {5, 8000}, {40, 8000}};
  for (const auto& c : cases) EXPECT_EQ(TokenRetries::DelayAfter(c.failures), c.delayMs) << c.failures;

  TokenRetries retries;
  const PlayRequest request = Asked(retries);
  uint64_t now = 5000;
  for (const uint64_t delay : {1000, 2000, 4000, 8000, 8000}) {
    retries.Failed(request, now);
    // The first failure at 5000 is not due at 5999 but is at 6000; the following ones come due at
    // 8000, 12000, 20000 and 28000.
    EXPECT_TRUE(retries.TakeDue(now + delay - 1).empty()) << delay;
    const std::vector<PlayRequest> due = retries.TakeDue(now + delay);
    ASSERT_EQ(due.size(), 1u) << delay;
    EXPECT_EQ(play_request::Window(due[0]), kWindow);
    EXPECT_TRUE(retries.Empty()) << "taken out until it fails again";
    now += delay;
  }
}

TEST(TokenRetries, AStoppedOrAnsweredWindowIsNotAskedAgainAndANewAskStartsAtOneSecond) {
  TokenRetries retries;
  const PlayRequest request = Asked(retries);
  retries.Failed(request, 0);
  retries.Forget(kWindow);
  EXPECT_TRUE(retries.Empty());
  EXPECT_FALSE(retries.Wants(kWindow));
  // A failure that arrives after the stop must not bring the window back.
  retries.Failed(request, 0);
  EXPECT_TRUE(retries.TakeDue(100000).empty()) << "a stopped window is not asked for again";

  Asked(retries);
  retries.Failed(request, 0);
  retries.Failed(request, 0);
  // Without the reset this would lead to a third failure in a row, due only after 4000 ms instead
  // of 1000.
  Asked(retries);
  retries.Failed(request, 0);
  EXPECT_EQ(retries.TakeDue(1000).size(), 1u) << "a new ask counts its failures afresh";
  EXPECT_TRUE(retries.Answered(kWindow, true));
  EXPECT_FALSE(retries.Wants(kWindow)) << "the token came";

  const PlayRequest other = Asked(retries, kWindow + 1);
  Asked(retries);
  retries.Failed(other, 0);
  retries.Failed(request, 0);
  // Both windows failed at 0; forgetting one must leave the other's retry in place.
  retries.Forget(kWindow);
  EXPECT_EQ(retries.TakeDue(1000).size(), 1u) << "each window on its own";
}

TEST(TokenRetries, TheAnswerToAnAskMadeAgainForAWindowStoppedSinceIsDropped) {
  TokenRetries retries;
  const PlayRequest request = Asked(retries);
  retries.Failed(request, 0);
  ASSERT_EQ(retries.TakeDue(1000).size(), 1u);
  // The retry has already been taken out to be asked, so the stop can only take effect on its
  // answer: the next one is turned away, once.
  retries.Forget(kWindow);
  EXPECT_FALSE(retries.Answered(kWindow, true)) << "the user stopped the cell: it plays nothing";
  EXPECT_TRUE(retries.Answered(kWindow, true)) << "only that answer";

  Asked(retries);
  EXPECT_TRUE(retries.Answered(kWindow, false)) << "the answer of a first ask is never dropped";
  EXPECT_TRUE(retries.Answered(kWindow + 7, true)) << "nor one of a window never asked for here";
}

}  // namespace
