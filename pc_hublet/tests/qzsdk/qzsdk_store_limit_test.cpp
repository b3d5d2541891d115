// The store playback limit on the bed: the check's answers as the web-API
// client queues them stop the checked window, or every window of its store,
// while tour windows keep their place; and the check queue keeps one check
// in flight, giving up on one whose answer never came.
#include <apigate/result_ids.h>
#include <apigate/sdk_result.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hub/notify_queue.h"
#include "hublet/wm_hub_ids.h"
#include "player_bed/player_bed.h"
#include "player_test_records.h"

namespace {

constexpr uint32_t kCheckedWnd = 0x76001;
constexpr uint32_t kSameStoreWnd = 0x76002;
constexpr uint32_t kLimitTourWnd = 0x76003;
constexpr uint32_t kOtherStoreWnd = 0x76004;
// Gets no record, so an answer for it finds no window to stop.
constexpr uint32_t kGoneWnd = 0x76009;
constexpr int32_t kLimitedStore = 30;

class StoreLimit : public ::testing::Test {
 protected:
  CQzSdk& module() { return bed_.module(); }
  playerbed::RecordingRelay& relay() { return bed_.relay(); }

  // Puts three windows into store 30, one of them a group tour, and one into store 31, which shows
  // that stopping a whole store does not reach past it.
  void PlayStoreWindows() {
    const struct {
      uint32_t window;
      const char* serial;
      int32_t store;
      int32_t state;
    } windows[] = {{kCheckedWnd, "sn-a", kLimitedStore, em_RVC},
                   {kSameStoreWnd, "sn-b", kLimitedStore, em_RVC},
                   {kLimitTourWnd, "sn-c", kLimitedStore, em_GroupTour},
                   {kOtherStoreWnd, "sn-d", kLimitedStore + 1, em_RVC}};
    for (const auto& w : windows) {
      PlayWndInfo record = playertest::Window(w.window, w.serial, (std::string("dev-") + w.serial).c_str(), w.state);
      record.nStoreId = w.store;
      bed_.AddPlaying(record);
    }
  }
  void Answer(int32_t code, uint32_t window, int32_t excess) {
    SdkResult result{};
    result.nCode = code;
    StoreLimitCheck check{window, kLimitedStore, 0, excess};
    OnHubNotify(SDKMSG_CHECK_STORE_LIMIT, &result, &check, sizeof result, sizeof check);
    // Lets the loop handle the queued answer before returning, so callers can read the outcome at
    // once.
    bed_.loop().Pump();
  }
  std::vector<uint32_t> StillShowing() {
    std::vector<uint32_t> showing;
    for (uint32_t window : {kCheckedWnd, kSameStoreWnd, kLimitTourWnd, kOtherStoreWnd}) {
      if (module().GetHwndPlayState(WindowHandle(window), nullptr) != em_NoPlay) showing.push_back(window);
    }
    return showing;
  }
  std::vector<uint32_t> StoppedWithReason3() {
    std::vector<uint32_t> stopped;
    for (const playerbed::Told& told : relay().Of(WM_HUB_PLAY_STOPPED)) {
      // Reason 3 marks the stops made for the limit; the clean-up between the cases stops with 0
      // and must not be counted.
      if (told.lParam == 3) stopped.push_back(told.record.hWnd);
    }
    return stopped;
  }

  playerbed::PlayerBed bed_;
};

TEST_F(StoreLimit, OnlyAStoreOverItsAllowanceLosesWindowsAndAnExcessAboveOneTakesTheWholeStore) {
  struct Case {
    const char* what;
    int32_t code;
    uint32_t window;
    int32_t excess;
    std::vector<uint32_t> stopped;  // told with reason 3, in order
    std::vector<uint32_t> showing;  // windows with a record afterwards
  };
  const std::vector<uint32_t> all = {kCheckedWnd, kSameStoreWnd, kLimitTourWnd, kOtherStoreWnd};
  // An excess of 1 costs the checked window alone, while 2 takes the three windows of store 30 and
  // leaves the one of store 31. A tour window is told of its stop but still has a record, so it
  // can stand in both lists.
  const std::vector<Case> cases = {
      {"one stream too many", 0, kCheckedWnd, 1, {kCheckedWnd}, {kSameStoreWnd, kLimitTourWnd, kOtherStoreWnd}},
      {"two too many", 0, kCheckedWnd, 2, {kCheckedWnd, kSameStoreWnd, kLimitTourWnd}, {kLimitTourWnd, kOtherStoreWnd}},
      {"the checked tour window", 0, kLimitTourWnd, 1, {kLimitTourWnd}, all},
      {"a failed check", 1, kCheckedWnd, 0, {}, all},
      {"within the allowance or no figures", 2, kCheckedWnd, 0, {}, all},
      {"code 2 never stops, whatever its number", 2, kCheckedWnd, 3, {}, all},
      {"a window that no longer plays", 0, kGoneWnd, 1, {}, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayStoreWindows();
    relay().Clear();
    Answer(c.code, c.window, c.excess);
    EXPECT_EQ(StoppedWithReason3(), c.stopped);
    EXPECT_EQ(StillShowing(), c.showing) << "a tour window keeps its place in the tour";
    // Empties the bed for the next case, the tour window included; a window that is already
    // stopped answers -1, which is ignored.
    for (uint32_t window : all) module().StopPlayerWindow(WindowHandle(window), 0);
  }
}

TEST_F(StoreLimit, ACheckWhoseAnswerNeverCameIsGivenUpAfterThirtySecondsAndItsLateAnswerSendsNoSecond) {
  EXPECT_FALSE(module().QueueStoreLimitCheck(kLimitedStore, WindowHandle(kCheckedWnd))) << "sent at once";
  EXPECT_TRUE(module().QueueStoreLimitCheck(kLimitedStore, WindowHandle(kSameStoreWnd))) << "waits for the answer";
  bed_.loop().Advance(29'000);
  EXPECT_TRUE(module().QueueStoreLimitCheck(kLimitedStore, WindowHandle(kLimitTourWnd))) << "the answer may still come";
  // The count includes the check in flight: one sent at 0 s and two waiting, queued at 0 s and 29
  // s.
  EXPECT_EQ(module().PendingStoreLimitChecks(), 3u);

  bed_.loop().Advance(2'000);
  // At 31 s the check sent at 0 s is past its 30 s, and so is the one waiting since then. The one
  // queued at 29 s is 2 s old and goes out, and the new one waits behind it, which makes 2.
  EXPECT_TRUE(module().QueueStoreLimitCheck(kLimitedStore, WindowHandle(kOtherStoreWnd)))
      << "this one waits: the first check is given up and the oldest fresh one goes out in its place";
  EXPECT_EQ(module().PendingStoreLimitChecks(), 2u) << "the check queued 31 s ago was dropped";

  StoreLimitCheck late{kCheckedWnd, kLimitedStore, 0, 0};
  // The late answer names the window of the check given up, not of the one in flight, so it
  // neither frees the place nor sends anything.
  EXPECT_EQ(module().NextStoreLimitCheck(&late), 0) << "one check is in flight already";
  EXPECT_EQ(module().PendingStoreLimitChecks(), 2u);

  StoreLimitCheck answered{kLimitTourWnd, kLimitedStore, 0, 0};  // the one sent in place of the first
  // This answer matches the check in flight, so the call returns 1 and overwrites the struct with
  // the next check to send.
  ASSERT_EQ(module().NextStoreLimitCheck(&answered), 1);
  EXPECT_EQ(answered.hPlayWnd, kOtherStoreWnd) << "the next one in flight";
  StoreLimitCheck last = answered;
  // With nothing waiting the answer returns 0 too, but unlike the late one it empties the queue.
  EXPECT_EQ(module().NextStoreLimitCheck(&last), 0);
  EXPECT_EQ(module().PendingStoreLimitChecks(), 0u);
}

}  // namespace
