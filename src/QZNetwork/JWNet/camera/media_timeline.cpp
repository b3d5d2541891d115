/*
 * Keeps the two tracks on one time scale and makes each track's output rise. Align shares latest_,
 * the raw timestamp of the last frame on either track, while MakeMonotonic works on each track's
 * own last input and output.
 */
#include "media_timeline.h"

#include "mediakit/vex_log.h"

namespace qznet {

uint32_t MediaTimeline::Align(Track track, uint32_t timestamp) {
  const int other = track == kAudio ? kVideo : kAudio;
  if (!seen_[track]) {
    seen_[track] = true;
    if (seen_[other]) {
      // With video last at 10000, a first audio frame at 10500 gets offset 500 and comes out as
      // 10000.
      offset_[track] = static_cast<int64_t>(timestamp) - latest_;
      VEX_INFO("timestamp %d <-> %d, offset %d", static_cast<int>(timestamp), static_cast<int>(latest_),
               static_cast<int>(offset_[track]));
    }
  } else if (timestamp < kRollback && static_cast<int64_t>(latest_) - timestamp > kRollback) {
    // For example 100 after 90000. This track now passes through unshifted, and clearing the
    // other's seen_ rebases it at its next frame.
    VEX_INFO("timestamp rollback, we need reset timestamp offset %u %u!", timestamp, latest_);
    offset_[track] = 0;
    seen_[other] = false;
  }
  latest_ = timestamp;
  return static_cast<uint32_t>(static_cast<int64_t>(timestamp) - offset_[track]);
}

uint32_t MediaTimeline::MakeMonotonic(Track track, uint32_t timestamp) {
  const uint32_t in = lastIn_[track];
  const uint32_t out = lastOut_[track];
  uint32_t result;
  // A last input of 0 counts as no frame yet, so the timestamp is taken as it is.
  if (in == 0 || timestamp > out) {
    result = timestamp;
  } else if (timestamp > in) {
    // Keeps the sender's step: last input 100, last output 500 and a new 140 give 540.
    result = out + (timestamp - in);
  } else {
    result = out + 1;
  }
  lastIn_[track] = timestamp;
  lastOut_[track] = result;
  return result;
}

}  // namespace qznet
