/*
 * Exercises the registry that holds the state of play windows: their records, the requests made
 * for them, stopped windows, device tokens, replay counters, saved and resumable windows, and
 * audio clips. The holdings follow different rules for a repeated key: some replace, some refuse,
 * and the resume list keeps both. Many lookups return the first match, so the order in which a
 * test adds its records is part of what it checks. Results come back as copies or optionals, and a
 * key that matches nothing gives an empty one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modules/qzsdk/registry/play_wnd_registry.h"
#include "qzsdk/player_test_records.h"

namespace {

using playertest::Request;
using playertest::Window;

// Ascending on purpose: the request lookups go through windows by handle value, and the expected
// results rest on A being below B and B below C.
constexpr uint32_t kWndA = 0x10000;
constexpr uint32_t kWndB = 0x20000;
constexpr uint32_t kWndC = 0x30000;

class PlayWndRegistryTest : public ::testing::Test {
 protected:
  // Returns the handles in list order, so one comparison checks both membership and position.
  std::vector<uint32_t> Windows() {
    std::vector<uint32_t> windows;
    for (const PlayWndInfo& record : registry_.GetPlayWnds()) windows.push_back(record.hWnd);
    return windows;
  }
  CPlayWndRegistry registry_;
};

TEST_F(PlayWndRegistryTest, AddingAWindowAgainReplacesItsRecordAndMovesItToTheEnd) {
  registry_.AddPlayWnd(Window(kWndA, "a"));
  registry_.AddPlayWnd(Window(kWndB, "b"));
  registry_.AddPlayWnd(Window(kWndA, "a2"));
  EXPECT_EQ(Windows(), (std::vector<uint32_t>{kWndB, kWndA}));
  EXPECT_EQ(registry_.CountPlayWnds(), 2);
  EXPECT_STREQ(registry_.FindPlayWnd(kWndA)->achDeviceSn, "a2");
  // The old serial went with the old record; nothing of it is merged into the new one.
  EXPECT_FALSE(registry_.FindPlayWndBySerial("a"));
}

// A found record is the caller's own copy: it outlives the list it came from.
TEST_F(PlayWndRegistryTest, FoundRecordsAreCopiesThatOutliveTheirList) {
  registry_.AddPlayWnd(Window(kWndA, "a"));
  const std::optional<PlayWndInfo> found = registry_.FindPlayWnd(kWndA);
  registry_.ClearPlayWnds();
  // Adds 64 other records so that the emptied list's storage is likely to be reused. A result that
  // still pointed into the list would then no longer read "a".
  for (uint32_t w = 1; w <= 64; ++w) registry_.AddPlayWnd(Window(kWndC + w, "filler"));
  ASSERT_TRUE(found);
  EXPECT_STREQ(found->achDeviceSn, "a");
  EXPECT_FALSE(registry_.HasPlayWnd(kWndA));
}

TEST_F(PlayWndRegistryTest, KeyTextsThatNameNothingFindNothing) {
  // The window, the request and the token added here all have empty texts, so a plain comparison
  // with "" would match them. The lookups must turn the key down before comparing.
  PlayWndInfo unnamed = Window(kWndA, "", "");
  unnamed.llPlayTime = 50;
  // Nonzero, so that a wrong match shows up as 9 where 0 is expected.
  unnamed.dwSerialIndex = 9;
  registry_.AddPlayWnd(unnamed);
  registry_.SetWindowRequests(kWndA, {Request(kWndA, "")});
  DeviceTokenInfo token{};
  registry_.AddToken(token);
  // The cast gives both elements one type; a bare nullptr beside a string literal would keep the
  // list's type from being deduced.
  for (const char* key : {static_cast<const char*>(nullptr), ""}) {
    EXPECT_FALSE(registry_.FindPlayWndBySerial(key));
    EXPECT_FALSE(registry_.FindPlayWndByGroup(key)) << "windows outside tours have an empty group name";
    EXPECT_FALSE(registry_.FindPlayWndByStream(key, 0));
    EXPECT_EQ(registry_.GetPlaybackSerialIndex(key), 0u);
    EXPECT_FALSE(registry_.FindRequestBySerial(key));
    EXPECT_FALSE(registry_.FindTokenBySerial(key));
    EXPECT_FALSE(registry_.FindTokenByLiveId(key, 0));
    EXPECT_FALSE(registry_.FindTokenByPlaybackId(key, 0));
    // Adding under such a key stores nothing, which is why the increment that follows fails.
    registry_.AddReplayCounter(key, 0);
    EXPECT_FALSE(registry_.IncReplayCounter(key, 0));
  }
}

TEST_F(PlayWndRegistryTest, StateQueriesReadTheFirstRecordOfTheirState) {
  PlayWndInfo live = Window(kWndA, "a", "s", em_RVC);
  live.nDeviceAutoId = 11;
  PlayWndInfo rotateFirst = Window(kWndB, "b", "s", em_RotateTour);
  rotateFirst.nKeepTime = 15;
  rotateFirst.nTourPaused = 0;
  PlayWndInfo rotateSecond = Window(kWndC, "c", "s", em_RotateTour);
  rotateSecond.nKeepTime = 30;
  rotateSecond.nTourPaused = 1;
  // Order counts: rotateFirst precedes rotateSecond, so the keep time is 15, not 30, and the tour
  // reads as running although the second record is paused.
  for (const PlayWndInfo& record : {live, rotateFirst, rotateSecond}) registry_.AddPlayWnd(record);
  EXPECT_EQ(registry_.GetRotateKeepTime(), 15);
  EXPECT_FALSE(registry_.IsRotatePaused());
  registry_.SetRotatePaused(1);
  EXPECT_TRUE(registry_.IsRotatePaused());
  EXPECT_TRUE(registry_.HasPlayWndInState(em_RotateTour));
  EXPECT_FALSE(registry_.HasPlayWndInState(em_GroupTour));
  EXPECT_EQ(registry_.GetPlayWndState(kWndB), em_RotateTour);
  // A handle that was never added reads as em_NoPlay, so the caller gets a state and not an error.
  EXPECT_EQ(registry_.GetPlayWndState(0x70000), em_NoPlay);
  EXPECT_EQ(registry_.CollectLiveDeviceIds(), std::vector<int32_t>{11});
}

TEST_F(PlayWndRegistryTest, TheOtherSoundWindowIsNeverTheOneAskedAbout) {
  PlayWndInfo loud = Window(kWndA, "a");
  loud.nMute = 0;
  PlayWndInfo muted = Window(kWndB, "b");
  muted.nMute = 1;
  PlayWndInfo listening = Window(kWndC, "c");
  listening.nMute = 1;
  // A muted window still counts as a sound window when its audio state is 2.
  listening.nAudioState = 2;
  for (const PlayWndInfo& record : {loud, muted, listening}) registry_.AddPlayWnd(record);
  // Asked about A, the search passes over A itself and the muted B and reaches C. Asked about B,
  // it stops at A, the first in the list. With C removed, only B is left besides A, and it has no
  // sound.
  EXPECT_EQ(registry_.FindOtherSoundWnd(kWndA)->hWnd, kWndC);
  EXPECT_EQ(registry_.FindOtherSoundWnd(kWndB)->hWnd, kWndA);
  registry_.RemovePlayWnd(kWndC);
  EXPECT_FALSE(registry_.FindOtherSoundWnd(kWndA));
}

// The request map is ordered by window, so the lowest window's request wins.
TEST_F(PlayWndRegistryTest, RequestLookupsWalkTheWindowsInAscendingOrder) {
  // C is filled before B, so a lookup by order of insertion would return C for "x". B also holds
  // "x" in second place, which shows that all requests of a window are searched before the next
  // window.
  registry_.SetWindowRequests(kWndC, {Request(kWndC, "x", 7, 1)});
  registry_.SetWindowRequests(kWndB, {Request(kWndB, "y", 8, 2), Request(kWndB, "x", 7, 1)});
  const std::optional<WindowRequest> bySerial = registry_.FindRequestBySerial("x");
  ASSERT_TRUE(bySerial);
  EXPECT_EQ(bySerial->window, kWndB);
  EXPECT_EQ(registry_.FindRequestByChannel(7, 1)->window, kWndB);
  EXPECT_EQ(registry_.FindRequestByIds(0, 8, 2)->window, kWndB);
  EXPECT_FALSE(registry_.FindRequestByIds(1, 8, 2));
  // An empty list replaces B's requests but keeps its entry. That is why B still counts as having
  // requests and the copied map still has two windows, while the lookup moves on to C.
  registry_.SetWindowRequests(kWndB, {});
  EXPECT_EQ(registry_.FindRequestBySerial("x")->window, kWndC);
  EXPECT_TRUE(registry_.HasWindowRequests(kWndB));
  EXPECT_TRUE(registry_.GetWindowRequests(kWndA).empty());
  EXPECT_EQ(registry_.CopyWindowRequests().size(), 2u);
}

TEST_F(PlayWndRegistryTest, OneRequestPerWindowWaitsForItsToken) {
  struct Step {
    uint32_t window;
    const char* serial;
    bool added;
  };
  // The second request for A is refused and does not replace the waiting one; "first" is still
  // there below. The window accepts another only after the pending one has been removed.
  const Step steps[] = {{kWndA, "first", true}, {kWndA, "second", false}, {kWndB, "other", true}};
  for (const Step& step : steps) {
    EXPECT_EQ(registry_.AddPendingRequest(Request(step.window, step.serial)), step.added) << step.serial;
  }
  EXPECT_EQ(play_request::DeviceSerial(*registry_.GetPendingRequest(kWndA)), "first");
  EXPECT_TRUE(registry_.RemovePendingRequest(kWndA));
  EXPECT_FALSE(registry_.HasPendingRequest(kWndA));
  EXPECT_TRUE(registry_.AddPendingRequest(Request(kWndA, "second")));
  EXPECT_TRUE(registry_.HasPendingRequest(kWndB));
}

// Handle 0 has a meaning of its own here: it reads as stopped even with nothing listed, and
// removing it clears every stopped window, B included.
TEST_F(PlayWndRegistryTest, ANullWindowCountsAsStoppedAndRemovingItEmptiesTheList) {
  EXPECT_TRUE(registry_.IsStoppedWnd(0));
  registry_.AddStoppedWnd(0);
  registry_.AddStoppedWnd(kWndA);
  // Added twice so that the single removal below proves the list holds no duplicates.
  registry_.AddStoppedWnd(kWndA);
  registry_.AddStoppedWnd(kWndB);
  registry_.RemoveStoppedWnd(kWndA);
  EXPECT_FALSE(registry_.IsStoppedWnd(kWndA)) << "listed once";
  EXPECT_TRUE(registry_.IsStoppedWnd(kWndB));
  registry_.RemoveStoppedWnd(0);
  EXPECT_FALSE(registry_.IsStoppedWnd(kWndB));
}

TEST_F(PlayWndRegistryTest, TokensAreReplacedByTheirTwoKeysAndFoundByTheirTexts) {
  DeviceTokenInfo token{};
  token.nDeviceAutoId = 7;
  token.nLiveChannelId = 1;
  // Differs from the live channel so that a lookup using the wrong one fails: "live" is found with
  // 1 and not with 3, "pb" with 3.
  token.nPlaybackChannelId = 3;
  std::strcpy(token.achSerial, "sn");
  std::strcpy(token.achLiveDeviceId, "live");
  std::strcpy(token.achPlaybackDeviceId, "pb");
  registry_.AddToken(token);
  // Device 7 and live channel 1 stay the same, so this token takes the place of the first. After
  // one RemoveToken none is left, which rules out a second copy.
  std::strcpy(token.achLiveToken, "fresh");
  registry_.AddToken(token);
  EXPECT_STREQ(registry_.FindToken(7, 1)->achLiveToken, "fresh");
  EXPECT_TRUE(registry_.FindTokenBySerial("sn"));
  EXPECT_TRUE(registry_.FindTokenByLiveId("live", 1));
  EXPECT_FALSE(registry_.FindTokenByLiveId("live", 3));
  EXPECT_TRUE(registry_.FindTokenByPlaybackId("pb", 3));
  EXPECT_TRUE(registry_.RemoveToken(7, 1));
  EXPECT_FALSE(registry_.HasToken(7, 1));
}

TEST_F(PlayWndRegistryTest, ReplayCountersCountPerDeviceAndChannelAndStayBounded) {
  registry_.AddReplayCounter("dev", 1);
  // Adding an existing counter makes no second one: once it is removed below, incrementing it
  // fails.
  registry_.AddReplayCounter("dev", 1);
  registry_.AddReplayCounter("dev", 2);
  EXPECT_TRUE(registry_.IncReplayCounter("dev", 1));
  EXPECT_TRUE(registry_.IncReplayCounter("dev", 1));
  // Incrementing never creates a counter; AddReplayCounter has to come first.
  EXPECT_FALSE(registry_.IncReplayCounter("other", 1));
  EXPECT_EQ(registry_.GetReplayCounter("dev", 1), 2);
  EXPECT_EQ(registry_.GetReplayCounter("dev", 2), 0);
  EXPECT_TRUE(registry_.RemoveReplayCounter("dev", 1));
  EXPECT_FALSE(registry_.IncReplayCounter("dev", 1));
  // The counter of "dev" and channel 2 is the only one left, so filling up to the limit goes one
  // over it. That drops the oldest, and "fill0" survives.
  for (size_t i = 0; i < CPlayWndRegistry::kMaxReplayCounters; ++i) {
    registry_.AddReplayCounter(("fill" + std::to_string(i)).c_str(), 0);
  }
  EXPECT_FALSE(registry_.IncReplayCounter("dev", 2)) << "the oldest counter made room";
  EXPECT_TRUE(registry_.IncReplayCounter("fill0", 0));
}

TEST_F(PlayWndRegistryTest, SnapshotsAndResumeWindowsAreCopies) {
  registry_.AddPlayWnd(Window(kWndA, "a"));
  registry_.SavePlayWnds();
  registry_.ClearPlayWnds();
  EXPECT_EQ(registry_.GetSavedPlayWnds().size(), 1u);
  registry_.AppendResumeWnd(Window(kWndB, "b"));
  // Unlike the window list, the resume list accepts the same window twice, and erasing takes out
  // one entry, leaving the other.
  registry_.AppendResumeWnd(Window(kWndB, "b"));
  EXPECT_TRUE(registry_.EraseResumeWnd(kWndB));
  EXPECT_EQ(registry_.GetResumeWnds().size(), 1u);
  PlayWndInfo updated = Window(kWndA, "a");
  // An update changes an existing record only. The list was cleared above, and the saved snapshot
  // does not count.
  EXPECT_FALSE(registry_.UpdatePlayWnd(updated)) << "no record of the window";
}

TEST_F(PlayWndRegistryTest, AudioClipsAreKeptPerWindow) {
  AudioPlayInfo clip{};
  std::strcpy(clip.achClipUrl, "http://127.0.0.1/a.aac");
  clip.nDuration = 5;
  registry_.SetAudioPlay(kWndA, clip);
  clip.nDuration = 9;
  // A second clip for the same window replaces the first, so one removal is enough to leave none.
  registry_.SetAudioPlay(kWndA, clip);
  EXPECT_EQ(registry_.GetAudioPlay(kWndA)->nDuration, 9);
  registry_.RemoveAudioPlay(kWndA);
  EXPECT_FALSE(registry_.GetAudioPlay(kWndA));
}

}  // namespace
