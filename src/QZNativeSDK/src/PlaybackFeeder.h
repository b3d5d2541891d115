#pragma once
// The playback refill: while a dragged device playback holds less than 20
// seconds of media, the remote camera is asked for recorded video from
// further positions. The seek table (one seek state per channel), the
// facade-wide playback flags and the last cache length live here under the
// feeder lock, which is always taken before the element lock.
//
// The cache length is the media the channel has buffered ahead of its
// player: the newest video timestamp its source holds minus the player's
// rendered time. No source fills the cache-length parameter, so asking it
// would read 0 for ever and refill every turn.
#include <atomic>
#include <cstdint>
#include <map>

#include "CNativeElementWrapper.h"
#include "QZNativeSDK.h"
#include "mediakit/vex_mutex.h"

namespace qznative {

struct SeekState {
  uint32_t now = 0;
  uint32_t lastSeekTick = 0;
  uint32_t seekCount = 0;
  int32_t base = 0;
  int32_t lastPosition = 0;
  int32_t target = 0;
  uint32_t received = 0;
  uint32_t expected = 0;
  uint32_t firstDataCount = 0;
  bool endReached = false;
};

// Media buffered ahead of the element's player, in ms (0 when its source
// holds no video).
int32_t BufferedMediaMs(CNativeElement& element);

class PlaybackFeeder {
 public:
  static constexpr int32_t kLowWaterMs = 20000;

  explicit PlaybackFeeder(CNativeElementWrapper* wrapper) : wrapper_(wrapper) {}

  // One feeder turn over the seek table (both refill modes), when the first
  // element in key order has a player, a source and a camera.
  void Pass();

  // stopPlay: both flags cleared, the channel's entry removed.
  void Forget(const DeviceChannel& dc);
  // seekTo's steps.
  void SetSourceType(int32_t type);
  void EraseEntry(const DeviceChannel& dc);
  void StartDragged(const DeviceChannel& dc, int32_t seekTime);
  void SetTsArriving(bool arriving) { tsArriving_ = arriving; }
  void ClearTsArriving() { tsArriving_ = false; }
  // A TS announcement; true on the first arrival with data, when the caller
  // is told state 126.
  bool NoteTsData(const DeviceChannel& dc, int32_t start, int32_t moreA, uint32_t amount, int32_t moreB);

  // For tests and diagnostics.
  bool HasEntry(const DeviceChannel& dc);
  SeekState EntryOf(const DeviceChannel& dc);
  bool DragSeek() const { return dragSeek_; }
  bool TsArriving() const { return tsArriving_; }

 private:
  void FirstModePass();
  void SecondModePass();
  // Asks the camera for `target` and seeks the source there; the entry's
  // last position and tick move only on success.
  void Refill(CNativeElement& element, SeekState& state, int32_t target, int32_t length, const char* failure);

  CNativeElementWrapper* wrapper_;
  VEX_Common_Player::vex_CMutex lock_;
  std::map<DeviceChannel, SeekState> table_;
  std::atomic<int32_t> sourceType_{0};
  std::atomic<bool> dragSeek_{false};
  std::atomic<bool> tsArriving_{false};
  int32_t lastCacheLength_ = 0;
  uint32_t refillCounter_ = 1;
};

}  // namespace qznative
