#pragma once
// The copy of the last picture a renderer showed, kept for redraws and
// screenshots: three planes in one zeroed block with room for
// (height / 4) * 4 + 4 rows. Not locked: the renderer holds its lock.
#include <cstdint>
#include <vector>

#include "videorender/IVideoRender.h"

namespace VEX_Common_Player {

class RetainedPicture {
 public:
  // Copies the picture's planes (height rows of Y, height / 2 of U and V
  // where their line sizes are not 0). A block too small for the picture is
  // replaced; when none can be had nothing is retained.
  void Keep(const VideoPicture& picture, int height);
  // Copies the retained planes into the caller's; 1 when nothing is kept.
  int CopyTo(VideoPicture* out) const;
  bool Empty() const { return !kept_; }
  // The retained picture (its planes point into the block); null when none.
  VideoPicture* Get() { return kept_ ? &picture_ : nullptr; }
  void Free();

 private:
  static size_t PlaneBytes(int32_t lineSize, int rows) {
    return lineSize > 0 && rows > 0 ? static_cast<size_t>(lineSize) * static_cast<size_t>(rows) : 0;
  }
  static int BlockRows(int height) { return (height / 4) * 4 + 4; }
  bool Reserve(const VideoPicture& picture, int height);

  std::vector<uint8_t> block_;
  VideoPicture picture_;
  int height_ = 0;
  bool kept_ = false;
};

}  // namespace VEX_Common_Player
