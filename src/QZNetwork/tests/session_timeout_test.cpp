// When the watchdog drops a stream session.
#include <gtest/gtest.h>

#include "JWNet/session/session_timeout.h"

namespace qznet {
namespace {

constexpr uint32_t kTimeoutStart = 1'000'000;

SessionTicks Running(bool loggedIn, uint32_t lastLoginStart = 0) {
  return SessionTicks{true, loggedIn, kTimeoutStart, lastLoginStart};
}

TEST(QZNetStreamTimeout, BaseRuleTable) {
  struct Case {
    SessionTicks ticks;
    uint32_t now;
    bool expected;
  } cases[] = {
      {SessionTicks{false, true, kTimeoutStart, 0}, kTimeoutStart, true},             // worker ended
      {Running(true), kTimeoutStart + 100'000'000, false},                     // logged in: never
      {Running(false), kTimeoutStart + 600000, false},                         // at the limit
      {Running(false), kTimeoutStart + 600001, true},                          // past it, from the start
      {Running(false, kTimeoutStart + 500000), kTimeoutStart + 600001, false},        // a later attempt counts
      {Running(false, kTimeoutStart + 500000), kTimeoutStart + 1100001, true},
  };
  for (const Case& c : cases) EXPECT_EQ(SessionTimeout::Base(c.ticks, c.now), c.expected) << c.now - kTimeoutStart;
}

TEST(QZNetStreamTimeout, OneSessionsVerdictDoesNotTouchAnother) {
  // A session inside the limit asked first must not stop a later, older
  // one from being reported.
  EXPECT_FALSE(SessionTimeout::Base(Running(false), kTimeoutStart + 10));
  EXPECT_TRUE(SessionTimeout::Base(Running(false), kTimeoutStart + 700000));
}

TEST(QZNetStreamTimeout, PlaybackNeedsItsQueryWithinAMinute) {
  EXPECT_FALSE(SessionTimeout::Playback(Running(true), false, 0, kTimeoutStart + 60000));
  EXPECT_TRUE(SessionTimeout::Playback(Running(true), false, 0, kTimeoutStart + 60001));
  EXPECT_FALSE(SessionTimeout::Playback(Running(true), false, kTimeoutStart + 5, kTimeoutStart + 900000));
  EXPECT_FALSE(SessionTimeout::Playback(Running(true), true, 0, kTimeoutStart + 900000)) << "record list only";
}

TEST(QZNetStreamTimeout, ControlLivesAMinuteAfterTheLastPush) {
  EXPECT_FALSE(SessionTimeout::Control(Running(true), 0, kTimeoutStart + 60000));
  EXPECT_TRUE(SessionTimeout::Control(Running(true), 0, kTimeoutStart + 60001)) << "nothing was pushed";
  const uint32_t push = kTimeoutStart + 50000;
  EXPECT_FALSE(SessionTimeout::Control(Running(true), push, push + 60000));
  EXPECT_TRUE(SessionTimeout::Control(Running(true), push, push + 60001));
}

}  // namespace
}  // namespace qznet
