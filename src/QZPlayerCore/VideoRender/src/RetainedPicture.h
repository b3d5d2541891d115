#pragma once
// The last picture a renderer showed, kept for redraws and screenshots: a
// reference to the decoded frame that holds its planes when the picture
// names one, else a copy of the three planes in one block with room for
// (height / 4) * 4 + 4 rows; and a share of the watermark the picture is
// shown with. Not locked: the renderer holds its lock.
#include <cstdint>
#include <memory>

#include "videorender/IVideoRender.h"
#include "videorender/WatermarkImage.h"

namespace VEX_Common_Player {

class RetainedPicture {
 public:
  RetainedPicture();
  ~RetainedPicture();
  RetainedPicture(const RetainedPicture&) = delete;
  RetainedPicture& operator=(const RetainedPicture&) = delete;

  // Keeps the picture's planes (height rows of Y, height / 2 of U and V
  // where their line sizes are not 0). A block too small for a copy is
  // replaced; when none can be had nothing is retained.
  void Keep(const VideoPicture& picture, int height);
  // Copies the retained planes into the caller's, and names the watermark
  // they are shown with (valid while this picture is kept); 1 when nothing
  // is kept.
  int CopyTo(VideoPicture* out) const;
  bool Empty() const { return !kept_; }
  // The retained picture (its planes point into the frame or the block);
  // null when none.
  VideoPicture* Get() { return kept_ ? &picture_ : nullptr; }
  void Free();

 private:
  static size_t PlaneBytes(int32_t lineSize, int rows) {
    return lineSize > 0 && rows > 0 ? static_cast<size_t>(lineSize) * static_cast<size_t>(rows) : 0;
  }
  static int BlockRows(int height) { return (height / 4) * 4 + 4; }
  bool KeepFrame(const VideoPicture& picture);
  void KeepCopy(const VideoPicture& picture, int height);
  bool Reserve(const VideoPicture& picture, int height);
  void DropFrame();

  AVFrame* frame_ = nullptr;
  std::shared_ptr<const WatermarkImage> watermark_;
  std::unique_ptr<uint8_t[]> block_;
  size_t blockBytes_ = 0;
  VideoPicture picture_;
  int height_ = 0;
  bool kept_ = false;
};

}  // namespace VEX_Common_Player
