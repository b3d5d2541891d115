/*
 * Checks an estimator that is fed pairs of arrival tick and media timestamp and answers how many
 * milliseconds arrival lags behind media time. The lag comes either from a single late step
 * between neighbouring pairs or from the drift between the oldest and newest pair kept. The
 * remaining tests pin down which pairs stay in the window: it is bounded in media time and in
 * count, and emptied by a flush or a timestamp that falls far back.
 */
#include "CNetworkCondition.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vexor/base/debug_output.h"

namespace {

using VEX_Common_HLS::CNetworkCondition;

struct Arrival {
  uint32_t tick;
  uint32_t timestamp;
};

TEST(MediaBufferNetwork, LagIsTheLatestStepOrTheDriftAtAnyTickOrigin) {
  struct Case {
    const char* what;
    std::vector<Arrival> arrivals;
    uint32_t lag;
  };
  // A step's lateness is its tick advance less its timestamp advance, and it counts only above 100
  // ms. In the second case both steps are 50 late, so the drift answers: 300 - 200 = 100. In the
  // last, the steps are 260 and 520 late and the larger wins, although the drift is negative.
  const Case cases[] = {
      {"one step 960 ms late", {{0, 0}, {1000, 40}, {1040, 80}}, 960},
      {"no late step, drift 100", {{0, 0}, {150, 100}, {300, 200}}, 100},
      {"on time", {{0, 0}, {40, 40}, {80, 80}}, 0},
      {"early arrivals", {{0, 0}, {10, 40}, {20, 80}}, 0},
      {"a 100 ms late step is not late yet", {{0, 0}, {140, 40}, {140, 140}}, 0},
      {"worst late step after catching up", {{0, 0}, {300, 40}, {340, 400}, {900, 440}, {900, 1000}}, 520},
  };
  // Tick origins near and across the 32-bit wrap, where sums of ticks overflow.
  const uint32_t origins[] = {0, 5000, 0xFFFFF000u, 0xFFFFFF9Cu, 0xFFFFFFFFu};
  for (const Case& c : cases) {
    for (uint32_t origin : origins) {
      CNetworkCondition estimate;
      // The sum wraps as unsigned: origin 0xFFFFFF9C plus tick 150 gives 50.
      for (const Arrival& a : c.arrivals) estimate.addSample(origin + a.tick, a.timestamp);
      // A nonzero start shows that an expected lag of 0 was really written.
      uint32_t lag = 12345;
      ASSERT_TRUE(estimate.estimate(&lag)) << c.what;
      EXPECT_EQ(c.lag, lag) << c.what << " at tick origin " << origin;
    }
  }
}

TEST(MediaBufferNetwork, UnavailableWithFewerThanTwoPairs) {
  CNetworkCondition estimate;
  uint32_t lag = 777;
  EXPECT_FALSE(estimate.estimate(&lag));
  estimate.addSample(100, 0);
  EXPECT_FALSE(estimate.estimate(&lag));
  // A failed estimate leaves the caller's value untouched.
  EXPECT_EQ(777u, lag);
  estimate.addSample(140, 40);
  EXPECT_TRUE(estimate.estimate(&lag));
  estimate.flush();
  EXPECT_EQ(0u, estimate.pairCount());
  EXPECT_FALSE(estimate.estimate(&lag));
}

TEST(MediaBufferNetwork, ClockRestartEmptiesTheWindow) {
  vexbase::DebugOutputCapture capture;
  CNetworkCondition estimate;
  for (uint32_t ts = 10000; ts <= 20000; ts += 1000) estimate.addSample(ts, ts);
  estimate.addSample(30000, 3000);
  // The one pair left is the sample that caused the restart.
  EXPECT_EQ(1u, estimate.pairCount());
  bool traced = false;
  for (const std::string& line : capture.Lines()) {
    traced |= line.find("VEX_Common_HLS::CNetworkCondition::addSample") != std::string::npos &&
              line.find("timestamp rollback, we need flush 3000 20000!") != std::string::npos;
  }
  EXPECT_TRUE(traced);
}

TEST(MediaBufferNetwork, TimestampBelowTheWindowDropsEveryPair) {
  CNetworkCondition estimate;
  for (uint32_t ts = 10001; ts <= 20000; ts += 333) estimate.addSample(ts, ts);
  estimate.addSample(20000, 20000);
  ASSERT_GT(estimate.pairCount(), 2u);
  estimate.addSample(21000, 6000);  // not below 5000: no restart, yet older than every pair
  EXPECT_EQ(1u, estimate.pairCount());
}

TEST(MediaBufferNetwork, WindowKeepsTenSecondsOfMediaTime) {
  struct Case {
    uint32_t advance;
    size_t pairsLeft;
  };
  // The bound is inclusive: a pair exactly 10000 ms older stays, one 10001 ms older goes.
  const Case cases[] = {{10000, 2}, {10001, 1}};
  for (const Case& c : cases) {
    CNetworkCondition estimate;
    estimate.addSample(0, 500);
    estimate.addSample(c.advance, 500 + c.advance);
    EXPECT_EQ(c.pairsLeft, estimate.pairCount()) << c.advance;
  }
}

TEST(MediaBufferNetwork, WindowStaysBoundedWhenMediaTimeStandsStill) {
  CNetworkCondition estimate;
  // Each step is only 40 ms late, under the 100 ms threshold, so the lag checked below is pure
  // drift.
  for (uint32_t i = 0; i < CNetworkCondition::kMaxPairs + 1000; ++i) estimate.addSample(i * 40, 7000);
  EXPECT_EQ(CNetworkCondition::kMaxPairs, estimate.pairCount());
  uint32_t lag = 0;
  ASSERT_TRUE(estimate.estimate(&lag));
  // The oldest pairs gave way: the drift spans only the kept ones.
  EXPECT_EQ((CNetworkCondition::kMaxPairs - 1) * 40, lag);
}

}  // namespace
