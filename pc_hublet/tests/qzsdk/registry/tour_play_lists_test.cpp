/*
 * Checks the two lists of streams that a touring window keeps: the poll plays, where a newly
 * started stream is confirmed or overtaken, and the recent plays, which expire by age. The lists
 * act on the player through the host interface, so a recording host stands in for it and the tests
 * compare the exact order of stops and messages. Time comes from a manual clock set close to the
 * 32-bit wrap, which makes ages cross it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vexor/base/clock.h>

#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/registry/tour_play_lists.h"
#include "qzsdk/player_test_records.h"

namespace {

using playertest::Window;

constexpr uint32_t kListTourWnd = 0x10000;

// The player module's side: what was stopped and told, in order.
class RecordingTourHost : public ITourPlayHost {
 public:
  // Stops and messages go into the same vector, so a test can see their order relative to each
  // other, as in "stop b" before the stopped message for b.
  void StopTourPlayer(const PlayWndInfo& record) override { calls.push_back("stop " + std::string(record.achDeviceSn)); }
  void NotifyTourRecord(uint32_t message, const PlayWndInfo& record) override {
    calls.push_back(std::to_string(message) + " " + record.achDeviceSn);
  }
  // Ignores the window and returns whatever the test put in `current`, the stream that expiry must
  // spare.
  PlayWndInfo CurrentTourRecord(uint32_t) override { return current; }
  std::vector<std::string> calls;
  PlayWndInfo current{};
};

class TourPlayListsTest : public ::testing::Test {
 protected:
  // Near the wrap of the 32-bit tick.
  static constexpr uint64_t kStartMs = 0xFFFFFFFFull - 2000;
  void SetUp() override { vexbase::SetClock(&clock_); }
  // The clock is installed by pointer, so it is taken out before the fixture destroys clock_.
  void TearDown() override { vexbase::SetClock(nullptr); }
  std::vector<std::string> Calls() {
    // Empties the log as it reads it: each expectation sees only the calls since the previous one,
    // and a bare Calls() discards them.
    std::vector<std::string> calls = host_.calls;
    host_.calls.clear();
    return calls;
  }
  static std::string Stopped(const char* serial) { return std::to_string(WM_HUB_PLAY_STOPPED) + " " + serial; }

  vexbase::ManualClock clock_{kStartMs};
  RecordingTourHost host_;
  // Keeps using host_, so it has to be declared after it: members are built in order and destroyed
  // in reverse.
  CTourPlayLists lists_{host_};
};

TEST_F(TourPlayListsTest, AListedStreamAddsNothingButOthersAreStillReported) {
  // A record with a blank serial is refused with -1.
  EXPECT_EQ(lists_.AddPollPlay(Window(kListTourWnd, "")), -1);
  EXPECT_EQ(lists_.AddPollPlay(Window(kListTourWnd, "a")), 1);
  EXPECT_TRUE(lists_.StopOtherPollPlays(Window(kListTourWnd, "x")));  // confirms none, stops a
  EXPECT_EQ(Calls(), (std::vector<std::string>{Stopped("a"), "stop a"}));

  EXPECT_EQ(lists_.AddPollPlay(Window(kListTourWnd, "a")), 1);
  EXPECT_FALSE(lists_.StopOtherPollPlays(Window(kListTourWnd, "a")));  // a confirmed
  // Idle means confirmed here: a was confirmed by the StopOtherPollPlays call above, b has only
  // been added.
  EXPECT_TRUE(lists_.IsPollPlayIdle(Window(kListTourWnd, "a")));
  EXPECT_EQ(lists_.AddPollPlay(Window(kListTourWnd, "b")), 2);
  EXPECT_FALSE(lists_.IsPollPlayIdle(Window(kListTourWnd, "b")));
  Calls();
  // b was started last and is overtaken: stopped and dropped; a is only
  // reported and stays.
  EXPECT_EQ(lists_.AddPollPlay(Window(kListTourWnd, "c")), 2);
  EXPECT_EQ(Calls(), (std::vector<std::string>{Stopped("a"), "stop b", Stopped("b")}));
  EXPECT_EQ(lists_.AddPollPlay(Window(kListTourWnd, "a")), 2) << "listed: nothing added";
  EXPECT_EQ(Calls(), (std::vector<std::string>{"stop c", Stopped("c")}));
  // Starting a again stopped and dropped the unconfirmed c, so a is left alone. The 2 returned
  // above is therefore not the size the list has afterwards.
  EXPECT_EQ(lists_.PollPlays(kListTourWnd).size(), 1u);
}

struct ExpiryCase {
  const char* name;
  uint64_t ageMs;
  bool expired;
};

// The clock starts 2000 ms before the tick wraps, so every age past 2000 ms
// is measured across the wrap.
TEST_F(TourPlayListsTest, RecentStreamsExpireAfter5000MsAcrossTheTickWrap) {
  // At 4999 ms the 32-bit tick has wrapped to 2998, and only a subtraction that wraps as well
  // still gives 4999. The limit itself counts as expired.
  const ExpiryCase cases[] = {
      {"1000 ms, before the wrap", 1000, false},
      {"4999 ms, across the wrap", 4999, false},
      {"5000 ms, across the wrap", 5000, true},
      {"a day later", 86'400'000, true},
  };
  for (const ExpiryCase& c : cases) {
    vexbase::ManualClock clock(kStartMs);
    vexbase::SetClock(&clock);
    CTourPlayLists lists(host_);
    // Both streams get the same age below, but "now" is the window's current stream and so
    // outlives "old".
    host_.current = Window(kListTourWnd, "now");
    lists.TouchRecentPlay(kListTourWnd, Window(kListTourWnd, "old"));
    lists.TouchRecentPlay(kListTourWnd, Window(kListTourWnd, "now"));
    Calls();
    clock.AdvanceMs(c.ageMs);
    EXPECT_FALSE(lists.ExpireRecentPlays(kListTourWnd));
    const std::vector<std::string> expected =
        c.expired ? std::vector<std::string>{Stopped("old"), "stop old",
                                             std::to_string(WM_HUB_PLAY_WINDOW_INFO) + " now"}
                  : std::vector<std::string>{};
    EXPECT_EQ(Calls(), expected) << c.name;
    EXPECT_EQ(lists.RecentPlays(kListTourWnd).size(), c.expired ? 1u : 2u) << c.name;
    // The case's own clock ends with this iteration, so the fixture's clock goes back in first.
    vexbase::SetClock(&clock_);
  }
}

TEST_F(TourPlayListsTest, ATouchRenewsTheStreamAndOneWindowInfoCoversEveryExpiry) {
  host_.current = Window(kListTourWnd, "now");
  lists_.TouchRecentPlay(kListTourWnd, Window(kListTourWnd, "a"));
  lists_.TouchRecentPlay(kListTourWnd, Window(kListTourWnd, "b"));
  lists_.TouchRecentPlay(kListTourWnd, Window(kListTourWnd, "c"));
  EXPECT_EQ(Calls(), (std::vector<std::string>{Stopped("a"), Stopped("b"), Stopped("c")}));
  clock_.AdvanceMs(3000);
  lists_.TouchRecentPlay(kListTourWnd, Window(kListTourWnd, "c"));
  EXPECT_TRUE(Calls().empty()) << "a listed stream is only stamped";
  // Now 5000 ms have passed since a and b were touched, but 2000 ms since c was renewed at 3000
  // ms.
  clock_.AdvanceMs(2000);
  lists_.ExpireRecentPlays(kListTourWnd);
  EXPECT_EQ(Calls(), (std::vector<std::string>{Stopped("a"), "stop a", Stopped("b"), "stop b",
                                               std::to_string(WM_HUB_PLAY_WINDOW_INFO) + " now"}));
  lists_.ExpireRecentPlays(kListTourWnd);
  EXPECT_TRUE(Calls().empty()) << "nothing expired, no window info";
  // Asking about a window without streams must not create an entry for it.
  lists_.ExpireRecentPlays(0x20000);
  EXPECT_EQ(lists_.RecentPlayWindows(), std::vector<uint32_t>{kListTourWnd});
  EXPECT_TRUE(lists_.StopOtherRecentPlays(Window(kListTourWnd, "d")));
  EXPECT_EQ(Calls(), (std::vector<std::string>{Stopped("c"), "stop c"}));
}

TEST_F(TourPlayListsTest, AFullWindowStopsItsOldestStreamToMakeRoom) {
  // The clock stands still, so the stamps are all equal and s0 is the oldest by its place in the
  // list alone.
  for (size_t i = 0; i < CTourPlayLists::kMaxStreamsPerWindow; ++i) {
    lists_.TouchRecentPlay(kListTourWnd, Window(kListTourWnd, ("s" + std::to_string(i)).c_str()));
  }
  Calls();
  lists_.TouchRecentPlay(kListTourWnd, Window(kListTourWnd, "one more"));
  EXPECT_EQ(Calls(), (std::vector<std::string>{Stopped("s0"), "stop s0", Stopped("one more")}));
  EXPECT_EQ(lists_.RecentPlays(kListTourWnd).size(), CTourPlayLists::kMaxStreamsPerWindow);
}

}  // namespace
