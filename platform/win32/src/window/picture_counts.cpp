/*
 * Tallies decoded and presented pictures per window, and keeps one byte total for the process.
 * Both counting calls take the table's lock, find or make the window's entry and raise a counter
 * in it, while VexGetPictureCounts copies entries out under the same lock. Entries are appended
 * and not removed, so the stored indexes stay valid. The byte total is a separate atomic outside
 * that lock.
 */
#include "vexor/win32/picture_counts.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct PictureCountTable {
  std::mutex mutex;
  std::vector<VexPictureCount> windows;
  std::unordered_map<uint32_t, size_t> indexOf;

  // The window's entry, made at its first count; the caller holds the lock.
  VexPictureCount& EntryOf(uint32_t window) {
    // The size before the append is the new entry's index: the third window gets 2. For a known
    // window emplace changes nothing and yields the stored index.
    const auto [found, made] = indexOf.emplace(window, windows.size());
    if (made) windows.push_back(VexPictureCount{window, 0, 0, 0, 0});
    return windows[found->second];
  }
};

PictureCountTable& PictureCountsOfProcess() {
  static PictureCountTable* table = new PictureCountTable;  // outlives the players' threads at exit
  return *table;
}

}  // namespace

void VexCountDecodedPicture(HWND hwnd, int32_t width, int32_t height) {
  if (hwnd == nullptr) return;
  PictureCountTable& table = PictureCountsOfProcess();
  std::lock_guard lock(table.mutex);
  VexPictureCount& entry = table.EntryOf(VexHandleValue(hwnd));
  ++entry.decoded;
  entry.width = width;
  entry.height = height;
}

void VexCountPresentedPicture(HWND hwnd) {
  if (hwnd == nullptr) return;
  PictureCountTable& table = PictureCountsOfProcess();
  std::lock_guard lock(table.mutex);
  ++table.EntryOf(VexHandleValue(hwnd)).presented;
}

int32_t VexGetPictureCounts(VexPictureCount* out, int32_t capacity) {
  PictureCountTable& table = PictureCountsOfProcess();
  std::lock_guard lock(table.mutex);
  const size_t copied = out == nullptr || capacity <= 0 ? 0 : std::min(table.windows.size(), size_t(capacity));
  std::copy_n(table.windows.begin(), copied, out);
  // Returns the full count even when fewer were copied: with 5 windows and a capacity of 3, three
  // are written and 5 comes back. A null `out` therefore asks for the size.
  return static_cast<int32_t>(table.windows.size());
}

namespace {
std::atomic<int64_t>& ReplayBytesOfProcess() {
  static std::atomic<int64_t> bytes{0};
  return bytes;
}
}  // namespace

void VexCountReplayBytes(int64_t delta) { ReplayBytesOfProcess().fetch_add(delta, std::memory_order_relaxed); }

int64_t VexReplayBytes() { return ReplayBytesOfProcess().load(std::memory_order_relaxed); }
