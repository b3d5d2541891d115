// The playback refill on the manual clock: after a drag seek of a device
// channel the facade's feeder asks the channel's camera for recorded video
// from further positions while the channel holds less than 20 seconds of
// media ahead of its player. Each 50 ms of the clock is one feeder pass;
// the refills are read from the facade's log lines, the seek counts they
// carry counting the passes, and from the stream server's record queries.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <regex>
#include <thread>
#include <utility>

#include "QZMediaPlayer.h"
#include "facade_fixture.h"
#include "player_fixture.h"
#include "road_servers.h"
#include "vexor/base/debug_output.h"
#include "vexor/testsupport/scoped_clock.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/windows.h"

namespace facadetest {
namespace {

constexpr uint64_t kPassMs = 50;
constexpr int32_t kDataSourceTs = 0;
constexpr const char* kRefillToken = "bG9naW4=";

struct Refill {
  int64_t target;
  int64_t seekCount;
};

class FacadeFeeder : public RoadFacadeTest {
 protected:
  void StartFacade(uint32_t clipMs) {
    OpenFacade(clipMs);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(StepUntil([&] { return events_.Count(EventKind::NetState, kEntryConfigLoaded) > 0; }, 60000))
        << events_.Describe();
  }
  void TearDown() override {
    EndTheFacadeWhileTimePasses();
    RoadFacadeTest::TearDown();
  }
  // The facade's workers sleep on the manual clock, so the facade goes on a
  // thread of its own while the clock moves a step at a time, at most a step
  // a real millisecond; whatever still sleeps after a minute of the clock is
  // set free. Setting the clock free at once would let every worker still
  // running race it through its sleeps, days of it in a second, and the
  // sound output, which plays by the clock, would play all that time into
  // the captured audio.
  void EndTheFacadeWhileTimePasses() {
    constexpr uint64_t kEndStepMs = 10;
    constexpr uint64_t kEndLimitMs = 60000;
    if (sdk_) sdk_->setCallback(nullptr);
    auto ended = std::async(std::launch::async, [this] { DestroyQZNativeSDKInstance(&sdk_); });
    uint64_t moved = 0;
    for (; moved < kEndLimitMs && ended.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready;
         moved += kEndStepMs) {
      clock_->AdvanceMs(kEndStepMs);
    }
    EXPECT_LT(moved, kEndLimitMs) << "the facade was still ending after a minute of the clock";
    clock_->ReleaseSleepers();
    ended.get();
  }
  // Between steps the road's own threads get a moment of real time for what
  // they do without the clock (loopback traffic, a download).
  template <typename Condition>
  bool StepUntil(Condition condition, uint64_t clockMs) {
    for (uint64_t moved = 0; moved < clockMs; moved += kPassMs) {
      if (!clock_->StaysQuietFor(kPassMs, condition, kPassMs)) return true;
      if (vextest::WaitUntil(condition, 5)) return true;
    }
    return condition();
  }
  // Runs `operation` on a thread of its own while the clock moves: a call
  // that waits for the feeder's pass, which may itself wait for a player
  // thread asleep on the clock, returns only as time passes.
  template <typename Operation>
  auto WhileTimePasses(Operation operation) {
    auto result = std::async(std::launch::async, operation);
    EXPECT_TRUE(StepUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                          60000));
    return result.get();
  }
  // A drag seek of dc to `second` from the TS store, which starts the
  // refill's second mode.
  void DragTo(const DeviceChannel& dc, int32_t second) {
    const PlayOption option{nullptr, 0, 1};
    ASSERT_TRUE(sdk_->startPlay(&dc, kRefillToken, window_, &option));
    ASSERT_TRUE(WhileTimePasses([&] { return sdk_->seekTo({&dc, second, 600, 1, kDataSourceTs}); }));
  }
  // Every refill the feeder logged so far, in order.
  std::vector<Refill> Refills() {
    static const std::regex line("seek (\\d+), is_drag = 0, playback_source_type = -?\\d+, seek_count = (\\d+)");
    std::vector<Refill> refills;
    for (const std::string& text : log_.Lines()) {
      std::smatch match;
      if (std::regex_search(text, match, line)) refills.push_back({std::stoll(match[1]), std::stoll(match[2])});
    }
    return refills;
  }
  // The buffered media each refill was made at, in ms.
  std::vector<int64_t> RefillCacheSizes() {
    static const std::regex line("player cache size:(-?\\d+) s");
    std::vector<int64_t> sizes;
    for (const std::string& text : log_.Lines()) {
      std::smatch match;
      if (std::regex_search(text, match, line)) sizes.push_back(std::stoll(match[1]));
    }
    return sizes;
  }

  vextest::ScopedManualClock clock_;
  vexbase::DebugOutputCapture log_;
};

// A channel whose device the entry servers do not know never gets media:
// the feeder asks for 20 seconds after the last refill on its first pass
// and then every 60th pass, each time on its own thread, until the play
// stops.
TEST_F(FacadeFeeder, ADraggedPlayWithoutMediaIsRefilledEverySixtiethPass) {
  StartFacade(1000);
  const DeviceChannel dc{"BAUG", 1, 0};
  const int32_t second = 1700000100;
  DragTo(dc, second);
  ASSERT_TRUE(StepUntil([&] { return Refills().size() >= 3; }, 20000)) << Refills().size() << " refills";
  const std::vector<Refill> refills = Refills();
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(refills[i].target, second + 20 * static_cast<int64_t>(i + 1)) << "refill " << i;
    EXPECT_EQ(refills[i].seekCount, 60 * static_cast<int64_t>(i)) << "refill " << i;
  }
  for (const int64_t size : RefillCacheSizes()) EXPECT_EQ(size, 0) << "no media arrived";
  size_t fromOtherThreads = 0;
  for (const Event& event : events_.Events()) {
    if (event.kind == EventKind::NetState && event.code == kStateOpenVideo && event.thread != std::this_thread::get_id()) {
      ++fromOtherThreads;
    }
  }
  EXPECT_GE(fromOtherThreads, 3u) << "each refill opens the video again, from the feeder";

  ASSERT_TRUE(WhileTimePasses([&] { return sdk_->stopPlay(&dc); }));
  const size_t made = Refills().size();
  EXPECT_TRUE(clock_->StaysQuietFor(4000, [&] { return Refills().size() > made; }, kPassMs))
      << "a stopped play is not refilled";
}

// The refill's measure is the media buffered ahead of the player. A
// recorded play from the memory card runs, drawn; a drag seek within it to
// the TS store (which seeks the running session) starts the refill. The
// first pass refills as soon as the channel holds less than 20 seconds;
// the 60th pass does so again only if it still does.
class FacadeFeederMeasure : public FacadeFeeder {
 protected:
  // The drag's media arrives on the network threads, which do not wait for
  // the clock: with the clock held, real time passes until the stream server
  // has sent media since the drag and neither it sends nor the channel
  // receives anything more, so the feeder's passes measure what arrived
  // however loaded the machine is.
  void WaitUntilTheMediaSettles(const DeviceChannel& dc, size_t framesBeforeTheDrag) {
    auto traffic = [&] { return std::make_pair(servers_.Stream().FramesSent(), sdk_->getStreamStatistic(&dc)); };
    auto last = traffic();
    for (int quietChecks = 0, checks = 0; (quietChecks < 3 || last.first == framesBeforeTheDrag) && checks < 200;
         ++checks) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const auto now = traffic();
      quietChecks = now == last ? quietChecks + 1 : 0;
      last = now;
    }
  }
  // The refills logged within 200 steps of the clock after the drag (a
  // step may pass while the feeder waits for a player thread, so that is
  // 60 passes and more), with `clipMs` of media served per record query.
  std::vector<Refill> RefillsAfterTheDrag(uint32_t clipMs) {
    StartFacade(clipMs);
    if (HasFatalFailure()) return {};
    const DeviceChannel dc = RoadServers::Channel(RoadServers::kRecordedChannel);
    const PlayOption option{nullptr, 0, 1};
    const int32_t second = static_cast<int32_t>(RoadServers::kRecordStart + 10);
    EXPECT_TRUE(sdk_->startPlay(&dc, kRefillToken, window_, &option));
    EXPECT_TRUE(WhileTimePasses([&] { return sdk_->seekTo({&dc, second, 600, 1, kDataSourceCard}); }));
    EXPECT_TRUE(StepUntil([&] { return playertest::PixelAt(window_, 80, 60) != 0; }, 20000)) << events_.Describe();
    const size_t framesBeforeTheDrag = servers_.Stream().FramesSent();
    EXPECT_TRUE(WhileTimePasses([&] { return sdk_->seekTo({&dc, second, 600, 1, kDataSourceTs}); }));
    WaitUntilTheMediaSettles(dc, framesBeforeTheDrag);
    StepUntil([] { return false; }, 200 * kPassMs);
    for (const int64_t size : RefillCacheSizes()) EXPECT_LT(size, 20000) << "refilled at " << size << " ms buffered";
    return Refills();
  }
};

// Four seconds of media a query: even the three queries of the play, the
// drag and the first refill keep the channel short of 20 seconds, so the
// 60th pass refills again, and each refill seeks the running session.
TEST_F(FacadeFeederMeasure, ShortMediaIsRefilledOnTheSixtiethPass) {
  const std::vector<Refill> refills = RefillsAfterTheDrag(4000);
  ASSERT_GE(refills.size(), 2u);
  EXPECT_EQ(refills[1].seekCount, 60);
  const auto queries = servers_.Stream().RecordQueries();
  ASSERT_FALSE(queries.empty());
  EXPECT_EQ(queries.back().query.startTime, static_cast<uint32_t>(refills.back().target));
}

// A minute a query: once it arrived, far more than 20 seconds wait for the
// player however far it played in the steps, and the 60th pass asks for
// nothing.
TEST_F(FacadeFeederMeasure, NothingIsAskedWhileTwentySecondsWait) {
  const std::vector<Refill> refills = RefillsAfterTheDrag(60000);
  EXPECT_LE(refills.size(), 1u);
}

}  // namespace
}  // namespace facadetest
