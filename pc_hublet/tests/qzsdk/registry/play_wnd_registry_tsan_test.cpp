// The registry under ThreadSanitizer: a worker copies the window list and
// the request map while the test's thread, the GUI thread, adds, replaces,
// updates and removes records. A data race ends the run; a copy that shows
// a window twice would mean a replacement was seen half done. The tour
// lists likewise, with the host called back from both threads.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include <vexor/base/clock.h>

#include "modules/qzsdk/registry/play_wnd_registry.h"
#include "modules/qzsdk/registry/tour_play_lists.h"
#include "qzsdk/player_test_records.h"

namespace {

constexpr uint32_t kTsanFirstWnd = 0x10000;
constexpr int kTsanWindows = 16;
constexpr int kTsanRounds = 2000;

bool WindowsAreUnique(const std::vector<PlayWndInfo>& records) {
  std::set<uint32_t> seen;
  for (const PlayWndInfo& record : records) {
    if (!seen.insert(record.hWnd).second) return false;
  }
  return true;
}

TEST(PlayWndRegistryThreads, AWorkerCopiesTheWindowListWhileTheGuiThreadChangesIt) {
  CPlayWndRegistry registry;
  std::atomic<bool> done{false};
  std::atomic<int> copies{0};
  std::atomic<bool> duplicateSeen{false};
  std::thread worker([&] {
    while (!done.load()) {
      if (!WindowsAreUnique(registry.GetPlayWnds())) duplicateSeen = true;
      registry.CopyWindowRequests();
      registry.FindOtherSoundWnd(kTsanFirstWnd);
      registry.Segments().GetSegments("sn");
      ++copies;
    }
  });
  for (int round = 0; round < kTsanRounds; ++round) {
    const uint32_t window = kTsanFirstWnd + static_cast<uint32_t>(round % kTsanWindows);
    PlayWndInfo record = playertest::Window(window, "sn");
    record.nPosition = round;
    registry.AddPlayWnd(record);
    record.nVolume = round;
    registry.UpdatePlayWnd(record);
    registry.SetWindowRequests(window, {playertest::Request(window, "sn")});
    registry.Segments().AddSegment("sn", kRecordSourceCloud, {static_cast<uint32_t>(round), 0});
    if (round % 3 == 0) registry.RemovePlayWnd(window);
  }
  // The worker copies at least once after the last change.
  const int seen = copies.load();
  while (copies.load() < seen + 1) std::this_thread::yield();
  done = true;
  worker.join();
  EXPECT_FALSE(duplicateSeen);
  EXPECT_TRUE(WindowsAreUnique(registry.GetPlayWnds()));
  EXPECT_LE(registry.CountPlayWnds(), kTsanWindows);
}

// Counts what it is told; called from both threads.
class CountingTourHost : public ITourPlayHost {
 public:
  void StopTourPlayer(const PlayWndInfo&) override { ++stops; }
  void NotifyTourRecord(uint32_t, const PlayWndInfo&) override { ++notices; }
  PlayWndInfo CurrentTourRecord(uint32_t window) override { return playertest::Window(window, "current"); }
  std::atomic<int> stops{0};
  std::atomic<int> notices{0};
};

TEST(PlayWndRegistryThreads, TourListsExpireOnOneThreadWhileStepsTouchThemOnAnother) {
  vexbase::ManualClock clock(0xFFFFFFFFull - 1000);
  vexbase::SetClock(&clock);
  CountingTourHost host;
  CTourPlayLists lists(host);
  std::atomic<bool> done{false};
  std::atomic<int> sweeps{0};
  std::thread worker([&] {
    while (!done.load()) {
      for (uint32_t window : lists.RecentPlayWindows()) lists.ExpireRecentPlays(window);
      lists.PollPlays(kTsanFirstWnd);
      ++sweeps;
    }
  });
  for (int round = 0; round < kTsanRounds; ++round) {
    const uint32_t window = kTsanFirstWnd + static_cast<uint32_t>(round % kTsanWindows);
    const std::string serial = "s" + std::to_string(round % 5);
    lists.TouchRecentPlay(window, playertest::Window(window, serial.c_str()));
    lists.AddPollPlay(playertest::Window(window, serial.c_str()));
    clock.AdvanceMs(700);
  }
  const int seen = sweeps.load();
  while (sweeps.load() < seen + 1) std::this_thread::yield();
  done = true;
  worker.join();
  vexbase::SetClock(nullptr);
  EXPECT_GT(host.notices.load(), 0);
  for (int i = 0; i < kTsanWindows; ++i) {
    EXPECT_LE(lists.RecentPlays(kTsanFirstWnd + static_cast<uint32_t>(i)).size(), 5u);
  }
}

}  // namespace
