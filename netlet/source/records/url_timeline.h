#pragma once
// The timestamps a download by URL gives its frames: continuous
// milliseconds that start at 0 with the first video frame, whatever the
// source's clock does. Each kind keeps its last input and its running
// output; a repeated timestamp or a jump of more than 5 s (either way)
// advances the output by 1 ms, any other step by the difference.
#include <cstdint>

namespace netlet {

class UrlTimeline {
 public:
  // The output timestamp of a video or audio frame stamped `ms`.
  uint32_t Video(uint32_t ms);
  // Audio before the first video frame is timed from 0.
  uint32_t Audio(uint32_t ms);

 private:
  struct Track {
    bool started = false;
    uint32_t lastIn = 0;
    uint32_t out = 0;
  };
  static uint32_t Step(Track* track, uint32_t ms);

  Track video_;
  Track audio_;
};

}  // namespace netlet
