#pragma once
// Checks of what netlet hands on, with the FFmpeg libraries: whole video
// frames decoded one by one.
#include <string>
#include <vector>

namespace netlet::testing {

struct DecodeResult {
  int pictures = 0;  // decoded pictures, the flushed ones included
  int width = 0;
  int height = 0;
  bool failed = false;  // the decoder refused a frame
};

// Decodes Annex-B frames (one picture each) as H.264 or H.265.
DecodeResult DecodeFrames(bool hevc, const std::vector<std::string>& frames);

}  // namespace netlet::testing
