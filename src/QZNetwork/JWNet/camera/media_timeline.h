#pragma once
// MediaTimeline: the timestamp rules a stream session applies to frames on
// their way into the buffer manager. The two tracks are aligned on the
// first frame of each (the later track is rebased onto the earlier one),
// a sender that starts counting again resets the alignment, and each
// track's output is made strictly increasing.
#include <cstdint>

namespace qznet {

class MediaTimeline {
 public:
  enum Track { kAudio = 0, kVideo = 1 };

  // Rebases `timestamp` of a frame of `track` against the other track.
  uint32_t Align(Track track, uint32_t timestamp);
  // Makes the track's output strictly increasing.
  uint32_t MakeMonotonic(Track track, uint32_t timestamp);

 private:
  static constexpr uint32_t kRollback = 5000;

  bool seen_[2] = {false, false};
  int64_t offset_[2] = {0, 0};
  uint32_t latest_ = 0;
  uint32_t lastIn_[2] = {0, 0};
  uint32_t lastOut_[2] = {0, 0};
};

}  // namespace qznet
