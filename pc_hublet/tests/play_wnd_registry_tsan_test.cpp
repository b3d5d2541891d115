// The registry under ThreadSanitizer: a worker copies the window list and
// the request map while the test's thread, the GUI thread, adds, replaces,
// updates and removes records. A data race ends the run; a copy that shows
// a window twice would mean a replacement was seen half done.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "modules/qzsdk/play_wnd_registry.h"
#include "player_test_records.h"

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

}  // namespace
