// The layout tours on the bed: the rotate tour (timer 2985) and the
// in-group tour (timer 2986) step through the tour groups of the test's
// peers; every asked token is answered through the module's token event, so
// the fake facade starts and stops the players, and each step's starts and
// stops are counted per stream.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "hublet/wm_hub_ids.h"
#include "player_test_records.h"
#include "tour_test_support.h"

namespace {

// Every group these tests add gets this interval, so advancing the loop by kIntervalSeconds * 1000
// ms makes the tour take one more step.
constexpr int kIntervalSeconds = 10;

// One row of expectations per tour step. Step 1 is the start call itself, and each later step is
// one interval of the loop's clock. The stops are those of the step alone, not a running total.
struct LayoutStep {
  std::vector<std::pair<int, bool>> online;  // device changes before the step
  std::map<int, int> shown;                  // window number -> device asked for
  int stops;                                 // facade stops in the step and its answers
  LPARAM pollState;                          // lParam of 2991 (rotate kind 2, in-group kind 1)
};

struct LayoutCase {
  const char* name;
  bool rotate;
  std::vector<std::vector<int>> groups;  // the devices of groups 1, 2, ...
  int windows;
  std::vector<LayoutStep> steps;
  int shrinkTo = 0;  // after the first step the page shows this many windows
};

// The module holds a raw pointer to peers_, so the destructor has to take it back. peers_ is
// declared after bed_ and is therefore destroyed first; without the reset the bed would go down
// with a dangling pointer.
class LayoutTour : public ::testing::TestWithParam<LayoutCase> {
 protected:
  LayoutTour() {
    bed_.module().SetTourPeers(&peers_);
    // Drops whatever the facade logged during set-up, so that a test starts from an empty call
    // list.
    native().ClearCalls();
  }
  ~LayoutTour() override { bed_.module().SetTourPeers(nullptr); }
  playerbed::FakeNativeSdk& native() { return bed_.native(); }

  playerbed::PlayerBed bed_;
  tourtest::FakeTourPeers peers_;
};

// Turns window handles into the window numbers of the case tables by subtracting kFirstLayoutWnd,
// so the first layout window is number 0.
std::map<int, int> ShownByNumber(const std::vector<tourtest::FakeTourPeers::Asked>& asked) {
  std::map<int, int> shown;
  for (const auto& [window, device] : tourtest::AskedWindows(asked))
    shown[static_cast<int>(window - tourtest::kFirstLayoutWnd)] = device;
  return shown;
}

TEST_P(LayoutTour, StepsShowTheChannelsInTurnAndStopEveryPlayerOnce) {
  const LayoutCase& c = GetParam();
  // Group ids start at 1, so the first list of a case becomes group 1, the id from which both
  // tours are started below.
  for (size_t g = 0; g < c.groups.size(); ++g)
    peers_.AddGroup(static_cast<int>(g + 1), "group-" + std::to_string(g + 1), kIntervalSeconds, c.groups[g]);
  // Both counts start out equal. A shrinking case later lowers the first one and leaves the second
  // at the old number.
  peers_.SetLayout(c.windows, c.windows);
  peers_.rotate.groupId = peers_.runtime.groupId = 1;
  const int expectedMode = 4;
  const UINT pollKind = c.rotate ? 2 : 1;
  int stopsBefore = 0;
  for (size_t s = 0; s < c.steps.size(); ++s) {
    SCOPED_TRACE("step " + std::to_string(s + 1));
    const LayoutStep& step = c.steps[s];
    for (const auto& [device, online] : step.online) peers_.SetOnline(device, online);
    // The told messages are read with front() further down, so those of the step before must be
    // gone before this step runs.
    bed_.relay().Clear();
    if (s == 0) {
      // The start call receives a pointer to a local copy, so a write through that pointer cannot
      // change the state kept in peers_.
      RotatePollState state = c.rotate ? peers_.rotate : peers_.runtime;
      EXPECT_EQ(c.rotate ? bed_.module().StartRotatePoll(&state) : bed_.module().StartPollInGroup(&state), 0);
    } else {
      // Ten seconds of loop time let the tour timer come due, which takes the tour one step on
      // without a further call into the module.
      bed_.loop().Advance(kIntervalSeconds * 1000);
    }
    for (const auto& asked : peers_.asked) EXPECT_EQ(asked.mode, expectedMode);
    // Answering the tokens is what lets the players start and the outgoing ones stop, so the
    // streams may be counted only after this call.
    const std::vector<tourtest::FakeTourPeers::Asked> asked = tourtest::AnswerAll(bed_, peers_);
    EXPECT_EQ(ShownByNumber(asked), step.shown);
    const tourtest::StreamCounts counts = tourtest::CountStreams(native());
    int stops = 0;
    for (const auto& [stream, count] : counts.stops) stops += count;
    // The facade's counts run on over the whole test, so the step's share is the difference. In
    // the first case the totals are 0, 3 and 5, which gives 0, 3 and 2 for the three steps.
    EXPECT_EQ(stops - stopsBefore, step.stops);
    stopsBefore = stops;
    // Starts less stops must match the windows shown. In the first case's second step five players
    // were started and three stopped, which leaves the two for devices 4 and 5.
    EXPECT_EQ(counts.Running(), static_cast<int>(step.shown.size())) << "a player leaked or stopped twice";
    const std::vector<playerbed::Told> states = bed_.relay().Of(WM_HUB_POLL_STATE);
    // A fatal check, because front() on an empty vector is undefined.
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front().wParam, pollKind);
    EXPECT_EQ(states.front().lParam, step.pollState);
    for (const auto& [number, device] : step.shown) {
      // The module's own record must agree with the asks: each window shown is in the state of its
      // kind of tour and carries the serial of the device asked for.
      PlayWndInfo record{};
      EXPECT_EQ(bed_.module().GetHwndPlayState(WindowHandle(tourtest::kFirstLayoutWnd + number), &record),
                c.rotate ? em_RotateTour : em_GroupTour);
      EXPECT_EQ(std::string(record.achDeviceSn), tourtest::SerialOf(device));
    }
    // The layout shrinks after the first step has been checked in full, so step 2 is the first to
    // meet the smaller page.
    if (s == 0 && c.shrinkTo != 0) peers_.SetLayout(c.shrinkTo, c.windows);
  }
  EXPECT_EQ(bed_.module().StopAllPoll(), 0);
  const tourtest::StreamCounts counts = tourtest::CountStreams(native());
  // The comparison is made per stream. A stream stopped twice would cancel out one that was never
  // stopped in a plain total, but not here.
  EXPECT_EQ(counts.starts, counts.stops) << "every started player is stopped exactly once";
  // Goes over the window count the case began with, so windows that left in a shrink are checked
  // as well. The state alone is wanted, so no record is passed.
  for (int w = 0; w < c.windows; ++w)
    EXPECT_EQ(bed_.module().GetHwndPlayState(WindowHandle(tourtest::kFirstLayoutWnd + w), nullptr), em_NoPlay);
}

// Each step reads: online changes, window to device, stops, lParam. With six channels in four
// windows, step 1 shows devices 1 to 4 and step 2 shows 5 and 6 after four stops. Step 3 is where
// the tours differ: the rotate tour goes on to device 7 of group 2, the in-group tour returns to
// devices 1 to 4. In these rows a rotate step tells the window count until the layout shrinks, and
// an in-group step tells 255.
const LayoutCase kLayoutCases[] = {
    {"RotateThreeChannelsInFourWindows",
     true,
     {{1, 2, 3}, {4, 5}},
     4,
     {{{}, {{0, 1}, {1, 2}, {2, 3}}, 0, 4},
      // The next group: window 2 leaves, the outgoing players stop as the new ones start.
      {{}, {{0, 4}, {1, 5}}, 3, 4},
      {{}, {{0, 1}, {1, 2}, {2, 3}}, 2, 4}}},
    {"InGroupThreeChannelsInFourWindowsStartsTheGroupAgain",
     false,
     {{1, 2, 3}, {4, 5}},
     4,
     {{{}, {{0, 1}, {1, 2}, {2, 3}}, 0, 255},
      // The same channels again: the players run on, nothing restarts.
      {{}, {{0, 1}, {1, 2}, {2, 3}}, 0, 255}}},
    {"RotateSixChannelsInFourWindows",
     true,
     {{1, 2, 3, 4, 5, 6}, {7}},
     4,
     {{{}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, 0, 4},
      {{}, {{0, 5}, {1, 6}}, 4, 4},
      {{}, {{0, 7}}, 2, 4}}},
    {"InGroupSixChannelsInFourWindows",
     false,
     {{1, 2, 3, 4, 5, 6}, {7}},
     4,
     {{{}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, 0, 255},
      {{}, {{0, 5}, {1, 6}}, 4, 255},
      {{}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, 2, 255}}},
    {"RotateEveryDeviceGoingOffline",
     true,
     {{1, 2, 3}},
     2,
     {{{}, {{0, 1}, {1, 2}}, 0, 2},
      // No channel for any window: both players stop, the tour keeps stepping.
      {{{1, false}, {2, false}, {3, false}}, {}, 2, 2},
      {{}, {}, 0, 2},
      {{{2, true}}, {{0, 2}}, 0, 2}}},
    {"RotateOneDeviceGoingOfflineMidTour",
     true,
     {{1, 2, 3, 4}},
     2,
     {{{}, {{0, 1}, {1, 2}}, 0, 2},
      {{{3, false}}, {{0, 4}}, 2, 2},
      {{}, {{0, 1}, {1, 2}}, 1, 2}}},
    {"RotateLayoutShrinkingFromNineToFourWindows",
     true,
     {{1, 2, 3, 4, 5, 6, 7, 8, 9}},
     9,
     {{{}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}}, 0, 9},
      // Windows 4 to 8 leave; the stored counts stay 9 and 4, so 255 every step.
      {{}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, 5, 255},
      {{}, {{0, 5}, {1, 6}, {2, 7}, {3, 8}}, 4, 255}},
     4},
};

// The case name becomes part of the test's name, so it must be unique in the table and hold
// nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scenarios, LayoutTour, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Shares the bed and peers with the table tests but has no table row. Tests here run through
// TEST_F, so they must not call GetParam.
class LayoutTourWindows : public LayoutTour {};

TEST_F(LayoutTourWindows, AnOrdinaryPlayTakenByATourStepIsStoppedFirst) {
  bed_.AddPlaying(playertest::Window(tourtest::kFirstLayoutWnd, "sn-77", "cam-77"));
  // Clears the calls that opened the ordinary play, so the stop expected below can come from
  // nothing but the tour's start.
  native().ClearCalls();
  peers_.AddGroup(1, "front", kIntervalSeconds, {1, 2});
  peers_.SetLayout(2, 2);
  peers_.rotate.groupId = 1;
  RotatePollState state = peers_.rotate;

  ASSERT_EQ(bed_.module().StartRotatePoll(&state), 0);

  EXPECT_EQ(native().CallsOf("stopPlay"), (std::vector<std::string>{"stopPlay cam-77/0/0"}));
  const std::vector<playerbed::Told> stopped = bed_.relay().Of(WM_HUB_PLAY_STOPPED);
  ASSERT_FALSE(stopped.empty());
  EXPECT_STREQ(stopped.front().record.achDeviceSn, "sn-77");
  // No token has been answered at this point. The window already belongs to the tour once the step
  // has asked for its channel.
  EXPECT_EQ(bed_.module().GetHwndPlayState(WindowHandle(tourtest::kFirstLayoutWnd), nullptr), em_RotateTour);
}

TEST_F(LayoutTourWindows, TheRotatePositionIsStoredAfterEachStep) {
  peers_.AddGroup(5, "front", kIntervalSeconds, {1, 2, 3});
  peers_.AddGroup(6, "back", kIntervalSeconds, {4});
  peers_.SetLayout(2, 2);
  peers_.rotate.groupId = 5;
  RotatePollState state = peers_.rotate;

  ASSERT_EQ(bed_.module().StartRotatePoll(&state), 0);
  EXPECT_EQ(peers_.rotate.groupId, 5);
  // The index is the zero-based place of the next device: two of the group's three devices were
  // asked for, so the next step begins with the third. It is stored before the tokens are
  // answered.
  EXPECT_EQ(peers_.rotate.index, 2);
  EXPECT_EQ(peers_.rotate.state, 1);
  tourtest::AnswerAll(bed_, peers_);

  bed_.loop().Advance(kIntervalSeconds * 1000);
  // One device is left for two windows, so one window is asked for. The group is then used up, and
  // the stored position moves to group 6 at index 0.
  EXPECT_EQ(tourtest::AskedWindows(peers_.asked), (std::map<uint32_t, int>{{tourtest::kFirstLayoutWnd, 3}}));
  EXPECT_EQ(peers_.rotate.groupId, 6);
  EXPECT_EQ(peers_.rotate.index, 0);
}

TEST_F(LayoutTourWindows, AGroupNotChosenForRotationIsSkipped) {
  peers_.AddGroup(1, "front", kIntervalSeconds, {1});
  peers_.AddGroup(2, "back", kIntervalSeconds, {2});
  // The tour is told to start at group 1, which is not among the chosen ones, so its first step
  // must already ask for group 2's device.
  peers_.chosen = {2};
  peers_.SetLayout(1, 1);
  peers_.rotate.groupId = 1;
  RotatePollState state = peers_.rotate;

  ASSERT_EQ(bed_.module().StartRotatePoll(&state), 0);

  EXPECT_EQ(tourtest::AskedWindows(peers_.asked), (std::map<uint32_t, int>{{tourtest::kFirstLayoutWnd, 2}}));
}

TEST_F(LayoutTourWindows, NoTourGroupEndsTheTourWithoutATimer) {
  peers_.SetLayout(2, 2);
  RotatePollState state = peers_.rotate;

  EXPECT_EQ(bed_.module().StartRotatePoll(&state), -1);
  EXPECT_EQ(bed_.module().StartPollInGroup(&state), -1);
  peers_.AddGroup(1, "front", kIntervalSeconds, {1});
  // A group exists by now and six of its intervals pass. A timer left behind by the failed starts
  // would ask for device 1 in that time.
  bed_.loop().Advance(60000);
  EXPECT_TRUE(peers_.asked.empty());
}

TEST_F(LayoutTourWindows, ALayoutWithoutWindowsRetriesEveryFiftyMilliseconds) {
  peers_.AddGroup(1, "front", kIntervalSeconds, {1});
  peers_.SetLayout(0, 0);
  RotatePollState state = peers_.rotate;
  // A page without windows is no error: the start returns 0, but no poll state is told because no
  // step was taken.
  ASSERT_EQ(bed_.module().StartRotatePoll(&state), 0);
  EXPECT_TRUE(bed_.relay().Of(WM_HUB_POLL_STATE).empty());

  peers_.SetLayout(1, 1);
  // Fifty milliseconds are enough for the first step once a window is there; the group's
  // ten-second interval is not waited for.
  bed_.loop().Advance(50);

  EXPECT_EQ(tourtest::AskedWindows(peers_.asked), (std::map<uint32_t, int>{{tourtest::kFirstLayoutWnd, 1}}));
}

}  // namespace
