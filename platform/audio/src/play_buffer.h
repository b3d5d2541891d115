#pragma once
// The looping play buffer both back ends keep, and the bookkeeping of the
// notifications it raises. Not locked: its owner's lock guards it.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "vexor/audio/audio_output.h"

namespace vexaudio {

class PlayBuffer {
 public:
  // False (and nothing kept) when the sizes are 0 or do not fit.
  bool Allocate(uint32_t periodBytes, uint32_t periods);
  void Release();
  bool WriteAt(uint32_t offset, const void* data, uint32_t length);
  // Copies `length` bytes starting at the looped position `played`.
  void ReadLooped(uint64_t played, uint8_t* out, uint32_t length) const;
  // Visits the bytes between two looped positions in at most two pieces.
  template <typename Visit>
  void ForEachPiece(uint64_t from, uint64_t to, Visit visit) const;

  // Restarts the notification count at Play.
  void RestartNotifications() { handedOut_ = 0; }
  // Takes one notification when the device has reached a period start
  // (`playedBytes` into the play) that was not handed out yet. A late taker
  // finds at most one per period waiting, as with one event per period.
  bool TakeNotification(uint64_t playedBytes);
  // The play position (bytes into the play) from which the next
  // notification can be taken.
  uint64_t NextNotificationBytes() const { return handedOut_ * periodBytes_; }

  uint32_t PeriodBytes() const { return periodBytes_; }
  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
  bool Empty() const { return bytes_.empty(); }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t periodBytes_ = 0;
  uint32_t periods_ = 0;
  uint64_t handedOut_ = 0;
};

template <typename Visit>
void PlayBuffer::ForEachPiece(uint64_t from, uint64_t to, Visit visit) const {
  while (from < to) {
    const uint32_t offset = static_cast<uint32_t>(from % bytes_.size());
    const uint64_t piece = std::min<uint64_t>(to - from, bytes_.size() - offset);
    visit(bytes_.data() + offset, static_cast<size_t>(piece));
    from += piece;
  }
}

}  // namespace vexaudio
