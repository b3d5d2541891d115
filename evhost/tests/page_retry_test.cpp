// The tries after a lost page: a growing pause, a bound, a fresh count
// once the page stayed.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "page_retry.h"

namespace {

TEST(EvhostPageRetry, ThePauseDoublesUntilTheTriesAreSpent) {
  PageRetry retry;
  std::vector<std::optional<uint32_t>> pauses;
  uint64_t now = 1000;
  for (int trouble = 0; trouble <= kPageRetryTries; ++trouble) {
    pauses.push_back(retry.NextPauseMs(now));
    now += pauses.back().value_or(0) + 500;  // each try fails half a second after it ran
  }
  EXPECT_EQ(pauses, (std::vector<std::optional<uint32_t>>{2000, 4000, 8000, 16000, 32000, std::nullopt}));
  EXPECT_EQ(retry.NextPauseMs(now + 1000), std::nullopt) << "still spent a moment later";
  retry.Reset();
  EXPECT_EQ(retry.NextPauseMs(now + 2000), 2000u);
}

TEST(EvhostPageRetry, APageThatStayedAWhileSinceTheLastTryCountsAfresh) {
  const struct {
    uint64_t sinceTryMs;
    uint32_t pause;
  } cases[] = {{kPageRetrySettledMs - 1, 4000}, {kPageRetrySettledMs, 2000}, {10 * kPageRetrySettledMs, 2000}};
  for (const auto& c : cases) {
    PageRetry retry;
    ASSERT_EQ(retry.NextPauseMs(0), 2000u);
    EXPECT_EQ(retry.NextPauseMs(2000 + c.sinceTryMs), c.pause) << c.sinceTryMs;
  }
}

}  // namespace
