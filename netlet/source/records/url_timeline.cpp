/*
 * Maps source stamps to a running output clock per track: a track's first call sets its start,
 * later calls go through Step.
 */
#include "url_timeline.h"

namespace netlet {
namespace {

constexpr uint32_t kJumpMs = 5000;

bool IsJump(uint32_t last, uint32_t ms) {
  return (ms > last && ms - last > kJumpMs) || (ms < last && last - ms > kJumpMs);
}

}  // namespace

uint32_t UrlTimeline::Step(Track* track, uint32_t ms) {
  // From lastIn 1000 and out 40, a stamp of 1040 gives 80, while 9000 gives 41.
  if (ms == track->lastIn || IsJump(track->lastIn, ms)) {
    track->out += 1;
  } else {
    track->out += ms - track->lastIn;  // unsigned: a small step back moves the output back
  }
  track->lastIn = ms;
  return track->out;
}

uint32_t UrlTimeline::Video(uint32_t ms) {
  if (!video_.started) {
    video_.started = true;
    video_.lastIn = ms;
    video_.out = 0;
    return 0;
  }
  return Step(&video_, ms);
}

uint32_t UrlTimeline::Audio(uint32_t ms) {
  if (!audio_.started) {
    audio_.started = true;
    audio_.lastIn = ms;
    // First audio is placed relative to the latest video: 20 ms after it gives +20, and a result
    // below 0 becomes 0.
    const int64_t sinceVideo = video_.started ? static_cast<int64_t>(ms) - video_.lastIn : 0;
    const int64_t out = static_cast<int64_t>(video_.out) + sinceVideo;
    audio_.out = out > 0 ? static_cast<uint32_t>(out) : 0;
    return audio_.out;
  }
  return Step(&audio_, ms);
}

}  // namespace netlet
