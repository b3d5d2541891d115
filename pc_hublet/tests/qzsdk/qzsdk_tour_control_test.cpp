// Group tours on the bed (one window, a step timer of its own from 2993,
// parked players pruned by timer 2988) and the controls of every tour:
// pause, step, resume and stop, with the facade's starts and stops counted.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "hublet/poll_play_item.h"
#include "hublet/wm_hub_ids.h"
#include "player_test_records.h"
#include "tour_test_support.h"

namespace {

constexpr uint32_t kControlLiveWnd = 0x60001;
constexpr uint32_t kControlTourWnd = 0x60002;
constexpr uint32_t kSecondTourWnd = 0x60003;
constexpr int kKeepSeconds = 15;
// Once its player runs, a step waits 10 s: the bed's device module knows
// no device online.
constexpr uint64_t kStepAfterStartMs = 10000;
// Used where the step before started no player, because its token was not answered or no device
// was online; the wait is then longer than after a start.
constexpr uint64_t kStepAfterAskMs = 12000;

PollPlayItem Item(int device, int keep = kKeepSeconds) {
  PollPlayItem item{};
  std::strcpy(item.achGroupName, "aisle");
  item.nKeepTime = keep;
  // Copies at most one byte less than the field holds; the item is zeroed above, so a serial that
  // fills it still ends in a null.
  std::strncpy(item.achDeviceSn, tourtest::SerialOf(device).c_str(), sizeof(item.achDeviceSn) - 1);
  return item;
}

class GroupTour : public ::testing::Test {
 protected:
  GroupTour() {
    module().SetTourPeers(&peers_);
    native().ClearCalls();
  }
  // The peers are declared after the bed and so are destroyed before it; the module must let go of
  // the pointer first.
  ~GroupTour() override { module().SetTourPeers(nullptr); }
  CQzSdk& module() { return bed_.module(); }
  playerbed::FakeNativeSdk& native() { return bed_.native(); }
  PlayWndInfo RecordOf(uint32_t window) {
    PlayWndInfo record{};
    module().GetHwndPlayState(WindowHandle(window), &record);
    return record;
  }
  // The devices asked for since the last call, answered.
  std::vector<int> AnswerAsked() {
    std::vector<int> devices;
    for (const auto& asked : tourtest::AnswerAll(bed_, peers_)) {
      EXPECT_EQ(asked.mode, 3);
      devices.push_back(tourtest::DeviceOf(asked.request));
    }
    return devices;
  }
  int StopsOf(const std::string& stream) {
    const tourtest::StreamCounts counts = tourtest::CountStreams(native());
    const auto found = counts.stops.find(stream);
    return found == counts.stops.end() ? 0 : found->second;
  }
  // Devices the test has not set up are put online, while one already set offline stays so, which
  // lets a test choose what the tour has to skip.
  int StartTour(uint32_t window, const std::vector<int>& devices) {
    std::vector<PollPlayItem> items;
    for (int device : devices) {
      if (!peers_.Knows(device)) peers_.SetOnline(device, true);
      items.push_back(Item(device));
    }
    return module().StartGroupPoll(WindowHandle(window), &items);
  }

  playerbed::PlayerBed bed_;
  tourtest::FakeTourPeers peers_;
};

TEST_F(GroupTour, StepsThroughItsListSkippingOfflineDevicesBesideAnOrdinaryPlay) {
  bed_.AddPlaying(playertest::Window(kControlLiveWnd, "sn-77", "cam-77"));
  // Leaves the live window's start out of the counts, which is why its stop is erased before
  // starts and stops are compared at the end.
  native().ClearCalls();
  peers_.SetOnline(1, false);
  peers_.SetOnline(2, true);
  peers_.SetOnline(3, true);

  ASSERT_EQ(StartTour(kControlTourWnd, {1, 2, 3}), 0);
  PlayWndInfo record = RecordOf(kControlTourWnd);
  EXPECT_EQ(record.emState, em_GroupTour);
  // The index counts from 0: device 1 at index 0 is offline, so the tour begins with device 2 at
  // index 1.
  EXPECT_EQ(record.dwIndex, 1);
  EXPECT_EQ(record.nKeepTime, kKeepSeconds);
  EXPECT_GE(record.nTimerID, CQzSdk::kFirstGroupTourTimerId);
  EXPECT_EQ(module().Registry().GetWindowRequests(kControlTourWnd).size(), 3u);
  const std::vector<playerbed::Told> started = bed_.relay().Of(WM_HUB_POLL_STATE);
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started.front().wParam, 1u);
  EXPECT_EQ(started.front().lParam, 0);
  EXPECT_EQ(AnswerAsked(), std::vector<int>{2});

  // Each step's index is kept in the registry's record; the player it
  // replaces stops once the new one starts.
  const std::vector<std::pair<int, int>> steps = {{3, 2}, {2, 1}, {3, 2}};
  // After device 3 at index 2 the list wraps; device 1 at index 0 is still offline, so the step
  // lands on index 1 again.
  for (const auto& [device, index] : steps) {
    SCOPED_TRACE("step to device " + std::to_string(device));
    bed_.loop().Advance(kStepAfterStartMs);
    EXPECT_EQ(RecordOf(kControlTourWnd).dwIndex, index);
    EXPECT_EQ(AnswerAsked(), std::vector<int>{device});
    EXPECT_EQ(tourtest::CountStreams(native()).Running(), 1) << "a player leaked or stopped twice";
  }
  EXPECT_EQ(StopsOf("cam-77"), 0);

  // Stopping the rotation stops every window with a kept request list,
  // the ordinary live play too.
  EXPECT_EQ(module().StopPoll(4, nullptr), 0);
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kControlTourWnd), nullptr), em_NoPlay);
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kControlLiveWnd), nullptr), em_NoPlay);
  EXPECT_EQ(StopsOf("cam-77"), 1);
  tourtest::StreamCounts counts = tourtest::CountStreams(native());
  counts.stops.erase("cam-77");  // started before the calls were counted
  EXPECT_EQ(counts.starts, counts.stops);
  bed_.loop().Advance(60000);
  EXPECT_TRUE(peers_.asked.empty()) << "a stopped tour's timer ran on";
}

TEST_F(GroupTour, EveryDeviceOfflineEndsThePassAndTheWindowWaitsForItsNextStep) {
  ASSERT_EQ(StartTour(kControlTourWnd, {1, 2}), 0);
  AnswerAsked();
  peers_.SetOnline(1, false);
  peers_.SetOnline(2, false);

  // Both devices are offline when the step falls due, so a whole pass finds nothing to ask for.
  // The tour keeps its window and its timer runs on: once device 2 is back, the next step asks for
  // it without a new start.
  bed_.loop().Advance(kStepAfterStartMs);
  EXPECT_TRUE(peers_.asked.empty());
  EXPECT_EQ(RecordOf(kControlTourWnd).emState, em_GroupTour);

  peers_.SetOnline(2, true);
  bed_.loop().Advance(kStepAfterAskMs);
  EXPECT_EQ(AnswerAsked(), std::vector<int>{2});
}

TEST_F(GroupTour, AKeepTimeOfZeroGivesTwentySecondsFirstAndThirtyLater) {
  peers_.SetOnline(1, true);
  peers_.SetOnline(2, true);
  std::vector<PollPlayItem> items = {Item(1, 0), Item(2, 0)};
  ASSERT_EQ(module().StartGroupPoll(WindowHandle(kControlTourWnd), &items), 0);
  // The item's keep time of 0 becomes 20 seconds on the first step; the step to index 1 gets 30,
  // though its item holds 0 as well.
  EXPECT_EQ(RecordOf(kControlTourWnd).nKeepTime, 20);
  bed_.loop().Advance(kStepAfterAskMs);  // no answer: the tour moves on
  EXPECT_EQ(RecordOf(kControlTourWnd).nKeepTime, 30);
  EXPECT_EQ(RecordOf(kControlTourWnd).dwIndex, 1);
}

// One start that must be refused. A device in items but not in world is unknown to the peers,
// which is a different case from one listed there as offline.
struct RefusedCase {
  const char* name;
  std::vector<std::pair<int, bool>> world;  // known devices and their state
  std::vector<int> items;
  bool windowInTour;
  bool windowPlaysLive;
};

class GroupTourRefused : public GroupTour, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(GroupTourRefused, ReturnsMinusOneAndAsksForNothing) {
  const RefusedCase& c = GetParam();
  for (const auto& [device, online] : c.world) peers_.SetOnline(device, online);
  if (c.windowPlaysLive) bed_.AddPlaying(playertest::Window(kControlTourWnd, "sn-77", "cam-77"));
  if (c.windowInTour) {
    ASSERT_EQ(StartTour(kControlTourWnd, {1}), 0);
  }
  // A tour started for windowInTour has asked for its own first token; dropping that leaves just
  // the asks of the refused start to be counted.
  peers_.asked.clear();

  // The list is built here because StartTour would put unknown devices online, and the start would
  // then not be refused.
  std::vector<PollPlayItem> items;
  for (int device : c.items) items.push_back(Item(device));
  EXPECT_EQ(module().StartGroupPoll(WindowHandle(kControlTourWnd), &items), -1);
  EXPECT_TRUE(peers_.asked.empty());
  // A refusal can still change the window: with no device online, the live play that was there has
  // been stopped by the time -1 comes back.
  if (c.windowPlaysLive) {
    EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kControlTourWnd), nullptr), em_NoPlay);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupTourRefused,
    ::testing::Values(RefusedCase{"WindowAlreadyInATour", {{1, true}}, {1}, true, false},
                      RefusedCase{"NoDeviceKnown", {}, {5, 6}, false, false},
                      RefusedCase{"NoDeviceOnlineStopsThePreviousPlay", {{1, false}, {2, false}}, {1, 2}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupTour, PauseThenStepThenResumeInGroupTourMode) {
  module().SetPollMode(3);
  ASSERT_EQ(module().GetPollMode(), 3);
  ASSERT_EQ(StartTour(kControlTourWnd, {1, 2}), 0);
  ASSERT_EQ(StartTour(kSecondTourWnd, {3, 4}), 0);
  EXPECT_EQ(RecordOf(kSecondTourWnd).nTimerID, RecordOf(kControlTourWnd).nTimerID + 1);
  AnswerAsked();
  bed_.relay().Clear();

  // In this mode a pause through one window reaches both tours, whereas NextPoll below steps just
  // the window it is given, even while paused.
  EXPECT_EQ(module().PausePoll(3, true, WindowHandle(kControlTourWnd)), 0);
  EXPECT_EQ(RecordOf(kControlTourWnd).nTourPaused, 1);
  EXPECT_EQ(RecordOf(kSecondTourWnd).nTourPaused, 1);
  bed_.loop().Advance(60000);
  EXPECT_TRUE(peers_.asked.empty()) << "a paused tour stepped";

  EXPECT_EQ(module().NextPoll(3, WindowHandle(kSecondTourWnd)), 0);
  EXPECT_EQ(tourtest::AskedWindows(peers_.asked), (std::map<uint32_t, int>{{kSecondTourWnd, 4}}));
  peers_.asked.clear();

  EXPECT_EQ(module().PausePoll(3, false, WindowHandle(kControlTourWnd)), 0);
  EXPECT_EQ(RecordOf(kControlTourWnd).nTourPaused, 0);
  bed_.loop().Advance(kKeepSeconds * 1000);
  // After the resume both tours wait their 15 s and step on from where they stood: the first from
  // device 1 to 2, while the second, stepped by hand to 4, wraps to 3.
  EXPECT_EQ(tourtest::AskedWindows(peers_.asked), (std::map<uint32_t, int>{{kControlTourWnd, 2}, {kSecondTourWnd, 3}}));
  // Here wParam carries the mode, and lParam is 1 for the pause and 0 for the resume. The relay
  // was cleared after the starts, so their messages do not shift these positions.
  const std::vector<playerbed::Told> states = bed_.relay().Of(WM_HUB_POLL_STATE);
  ASSERT_GE(states.size(), 2u);
  EXPECT_EQ(states[0].wParam, 3u);
  EXPECT_EQ(states[0].lParam, 1);
  EXPECT_EQ(states[1].wParam, 3u);
  EXPECT_EQ(states[1].lParam, 0);

  EXPECT_EQ(module().NextPoll(3, WindowHandle(kControlLiveWnd)), -1);
  EXPECT_EQ(module().StopAllPoll(), 0);
  bed_.loop().Advance(60000);
  const tourtest::StreamCounts counts = tourtest::CountStreams(native());
  EXPECT_EQ(counts.starts, counts.stops);
}

// A pause pressed while a step's play token is still awaited holds: the
// play that starts when the token comes does not set the step timer again
// (the tour went on stepping while its tab said it was paused).
TEST_F(GroupTour, APauseWhileAStepWaitsForItsTokenHoldsWhenThePlayStarts) {
  module().SetPollMode(3);
  ASSERT_EQ(StartTour(kControlTourWnd, {1, 2}), 0);
  ASSERT_FALSE(peers_.asked.empty()) << "the first step asks for its token";

  EXPECT_EQ(module().PausePoll(3, true, WindowHandle(kControlTourWnd)), 0);
  // The token is answered after the pause, so the player starts in a paused tour. The 60 s that
  // follow are four times the keep time and must bring no step.
  AnswerAsked();
  peers_.asked.clear();
  bed_.loop().Advance(60000);
  EXPECT_TRUE(peers_.asked.empty()) << "the tour stepped on after its pause";

  EXPECT_EQ(module().PausePoll(3, false, WindowHandle(kControlTourWnd)), 0);
  bed_.loop().Advance(kKeepSeconds * 1000);
  EXPECT_EQ(tourtest::AskedWindows(peers_.asked), (std::map<uint32_t, int>{{kControlTourWnd, 2}}))
      << "resumed, it steps again";
  EXPECT_EQ(module().StopAllPoll(), 0);
}

TEST_F(GroupTour, RotateTourPausesStepsAndResumes) {
  // Four devices on two windows make two pages: devices 1 and 2 first, then 3 and 4, which is what
  // the manual step asks for below.
  peers_.AddGroup(1, "front", 10, {1, 2, 3, 4});
  peers_.SetLayout(2, 2);
  peers_.rotate.groupId = 1;
  RotatePollState state = peers_.rotate;
  ASSERT_EQ(module().StartRotatePoll(&state), 0);
  tourtest::AnswerAll(bed_, peers_);

  // A rotate tour is paused as a whole, so no window is passed, and the state is read from
  // IsRotatePollPaused instead of a window's record.
  EXPECT_EQ(module().PausePoll(4, true, nullptr), 0);
  EXPECT_TRUE(module().IsRotatePollPaused());
  bed_.loop().Advance(60000);
  EXPECT_TRUE(peers_.asked.empty());

  EXPECT_EQ(module().NextPoll(4, nullptr), 0);
  EXPECT_EQ(tourtest::AskedWindows(peers_.asked),
            (std::map<uint32_t, int>{{tourtest::kFirstLayoutWnd, 3}, {tourtest::kFirstLayoutWnd + 1, 4}}));
  tourtest::AnswerAll(bed_, peers_);

  EXPECT_EQ(module().PausePoll(4, true, nullptr), 0);
  EXPECT_EQ(module().PausePoll(4, false, nullptr), 0);
  bed_.loop().Advance(10000);
  EXPECT_EQ(peers_.asked.size(), 2u);
  tourtest::AnswerAll(bed_, peers_);

  EXPECT_EQ(module().StopAllPoll(), 0);
  bed_.loop().Advance(60000);
  EXPECT_TRUE(peers_.asked.empty());
  const tourtest::StreamCounts counts = tourtest::CountStreams(native());
  EXPECT_EQ(counts.starts, counts.stops);
}

TEST_F(GroupTour, InGroupTourPausesThroughItsWindowsRecord) {
  peers_.AddGroup(1, "front", 10, {1, 2, 3});
  peers_.SetLayout(1, 1);
  peers_.runtime.groupId = 1;
  RotatePollState state = peers_.runtime;
  ASSERT_EQ(module().StartPollInGroup(&state), 0);
  tourtest::AnswerAll(bed_, peers_);

  // This tour is paused through the window it plays in. After the resume it goes on from device 1
  // to 2, so the pause has not lost its place.
  EXPECT_EQ(module().PausePoll(1, true, WindowHandle(tourtest::kFirstLayoutWnd)), 0);
  bed_.loop().Advance(60000);
  EXPECT_TRUE(peers_.asked.empty());
  EXPECT_EQ(module().PausePoll(1, false, WindowHandle(tourtest::kFirstLayoutWnd)), 0);
  bed_.loop().Advance(10000);
  EXPECT_EQ(tourtest::AskedWindows(peers_.asked), (std::map<uint32_t, int>{{tourtest::kFirstLayoutWnd, 2}}));
}

TEST_F(GroupTour, StopPollOfAWindowStopsItWhateverItShows) {
  bed_.AddPlaying(playertest::Window(kControlLiveWnd, "sn-77", "cam-77"));
  ASSERT_EQ(StartTour(kControlTourWnd, {1}), 0);

  // Mode 3 needs a window and answers -1 to null, while a rotation's stop in mode 4 takes null and
  // can end several windows.
  EXPECT_EQ(module().StopPoll(3, nullptr), -1);
  EXPECT_EQ(module().StopPoll(3, WindowHandle(kControlLiveWnd)), 0);
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kControlLiveWnd), nullptr), em_NoPlay);
  EXPECT_EQ(StopsOf("cam-77"), 1);
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kControlTourWnd), nullptr), em_GroupTour);
  EXPECT_EQ(module().StopPoll(3, WindowHandle(kControlTourWnd)), 0);
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kControlTourWnd), nullptr), em_NoPlay);
}

TEST_F(GroupTour, ATimerOfNoRecordDoesNothing) {
  ASSERT_EQ(StartTour(kControlTourWnd, {1}), 0);
  // The id has to be read before the stop, because the record that holds it goes with the stop.
  const int timerId = RecordOf(kControlTourWnd).nTimerID;
  module().StopPoll(3, WindowHandle(kControlTourWnd));
  peers_.asked.clear();

  // Calls the handler directly, as a timer message still under way at the stop would; an id that
  // matches no record must not start a step.
  module().OnTimer(timerId, 0);
  module().OnTimer(2991, 0);

  EXPECT_TRUE(peers_.asked.empty());
}

// The manual clock starts 2000 ms before the 32-bit tick wraps: a parked
// player is kept for 5000 ms measured across the wrap, then stopped once.
class ParkedPlayers : public GroupTour {
 protected:
  void SetUp() override {
    const uint64_t wrap = uint64_t{1} << 32;
    const uint64_t now = bed_.loop().clock().MonotonicMs();
    // With the clock at 5000, for example, it advances by 4294960296 to 4294965296, which is 2000
    // short of 2^32. The remainder must not exceed wrap - 2000, or the unsigned subtraction would
    // underflow. The clock moves before a tour starts, so no step timer is caught in the jump.
    bed_.loop().clock().AdvanceMs(wrap - 2000 - now % wrap);
  }
  // The parked player is another device's stream on the window where the tour runs. It gets a
  // native element of its own, so its stop can be told from that of the window's current player,
  // cam-1.
  PlayWndInfo ParkOther() {
    const PlayWndInfo other = playertest::Window(kControlTourWnd, "sn-9", "cam-9", em_GroupTour);
    native().PutElement(NativeKeyOf(other), playerbed::FakeElement{});
    module().ParkPlayer(WindowHandle(kControlTourWnd), other);
    return other;
  }
};

TEST_F(ParkedPlayers, AreStoppedFiveSecondsAfterParkingAcrossTheTickWrap) {
  ASSERT_EQ(StartTour(kControlTourWnd, {1}), 0);
  AnswerAsked();
  ParkOther();
  bed_.relay().Clear();

  // Parked 2000 ms before the wrap, the player is 4000 ms old when the tick has wrapped to 2000,
  // and 5000 ms old at tick 3000. Comparing the raw ticks would go wrong here; the unsigned 32-bit
  // difference still gives the age.
  bed_.loop().Advance(4000);
  EXPECT_EQ(StopsOf("cam-9"), 0) << "pruned before its time";
  bed_.loop().Advance(1000);
  EXPECT_EQ(StopsOf("cam-9"), 1);
  ASSERT_EQ(bed_.relay().Of(WM_HUB_PLAY_WINDOW_INFO).size(), 1u);
  // The client is told what the window shows now, sn-1, not which player was stopped.
  EXPECT_STREQ(bed_.relay().Of(WM_HUB_PLAY_WINDOW_INFO)[0].record.achDeviceSn, "sn-1");
  EXPECT_EQ(StopsOf("cam-1"), 0) << "the window's own player was pruned";
  // In total 8 s have passed, short of the 10 s step, so the tour has not moved; the count of 1
  // shows that the parked entry went with its stop.
  bed_.loop().Advance(3000);
  EXPECT_EQ(StopsOf("cam-9"), 1);
}

TEST_F(ParkedPlayers, AreStoppedAtLogout) {
  ASSERT_EQ(StartTour(kControlTourWnd, {1}), 0);
  AnswerAsked();
  ParkOther();

  // The window's record is that of sn-1, so the stop has to reach the parked players as well as
  // the records. The wait below outlasts the 5 s keep time and would show a second stop if the
  // entry were left behind.
  module().StopAllPlayer(2);

  EXPECT_EQ(StopsOf("cam-9"), 1);
  EXPECT_EQ(StopsOf("cam-1"), 1);
  bed_.loop().Advance(10000);
  EXPECT_EQ(StopsOf("cam-9"), 1);
}


// The bed's device module knows no device: slot 24 tells the client so,
// window by window, which shows each entry took the plain live road.
TEST_F(GroupTour, StartPlayWindowsAsksForEachWindowInAscendingOrder) {
  PollPlayMap entries;
  // Entered with the higher window first, so the ascending order expected below cannot come from
  // the order of insertion.
  entries.entries[WindowHandle(kSecondTourWnd)] = Item(2);
  entries.entries[WindowHandle(kControlTourWnd)] = Item(1);
  bed_.relay().Clear();

  EXPECT_EQ(module().StartPlayWindows(&entries), 0);

  bed_.loop().Pump();
  std::vector<LPARAM> windows;
  for (const playerbed::Told& told : bed_.relay().Of(WM_HUB_PLAY_FAILED)) windows.push_back(told.lParam);
  EXPECT_EQ(windows, (std::vector<LPARAM>{static_cast<LPARAM>(kControlTourWnd), static_cast<LPARAM>(kSecondTourWnd)}));
  EXPECT_TRUE(peers_.asked.empty()) << "a plain live play, not a tour step";
  EXPECT_EQ(module().StartPlayWindows(nullptr), 0);
}

}  // namespace
