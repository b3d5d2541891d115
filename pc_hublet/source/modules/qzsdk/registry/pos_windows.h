#pragma once
// Where each playback window's trade overlay has read up to: the play time
// the window started at and the seconds of it whose trades were asked for.
// A window whose play time changed starts again at 0. Bounded, with its own
// lock (the GUI thread writes it, any thread may read it).
#include <cstdint>
#include <vector>

#include <corekit/mutex.h>

struct PosWindowEntry {
  uint32_t window = 0;
  int64_t playStart = 0;  // seconds since 1970
  int32_t cursor = 0;     // seconds after playStart already asked for
  int32_t storeId = 0;
};

class PosWindowTable {
 public:
  static constexpr size_t kMaxWindows = 256;

  // The window's entry; false when there is none.
  bool Find(uint32_t window, PosWindowEntry* out) const;
  // Replaces the window's entry.
  void Set(const PosWindowEntry& entry);
  void Clear();

 private:
  mutable lMutex lock_;
  std::vector<PosWindowEntry> entries_;
};
