/*
 * Holds on to a shown picture either by taking a reference on its decoded frame or, when that is
 * not possible, by copying its planes into an owned block. Keep tries the reference first and
 * falls back to the copy; both paths fill picture_, which CopyTo later reads. Free returns the
 * object to its empty state.
 */
#include "RetainedPicture.h"

#include <cstring>
#include <new>

extern "C" {
#include <libavutil/frame.h>
}

namespace VEX_Common_Player {

RetainedPicture::RetainedPicture() = default;

RetainedPicture::~RetainedPicture() { Free(); }

void RetainedPicture::DropFrame() {
  if (frame_) av_frame_unref(frame_);
}

bool RetainedPicture::Reserve(const VideoPicture& picture, int height) {
  const int rows = BlockRows(height);
  // The block is sized by rounded-up rows: a height of 1080 reserves 1084 rows of Y and 542 each
  // of U and V. A block already large enough is reused.
  const size_t needed = PlaneBytes(picture.lineSizes[0], rows) + PlaneBytes(picture.lineSizes[1], rows / 2) +
                        PlaneBytes(picture.lineSizes[2], rows / 2);
  if (needed <= blockBytes_) return true;
  // Not zeroed: every byte read is copied in first.
  block_.reset(new (std::nothrow) uint8_t[needed]);
  blockBytes_ = block_ ? needed : 0;
  return block_ != nullptr;
}

// A frame with buffers of its own is shared, not copied: the decoder never
// writes a buffer somebody still holds.
bool RetainedPicture::KeepFrame(const VideoPicture& picture) {
  if (!picture.frame || !picture.frame->buf[0]) return false;
  if (!frame_) frame_ = av_frame_alloc();
  if (!frame_) return false;
  // av_frame_ref needs an unreferenced destination, so the previous picture's buffers are released
  // first.
  av_frame_unref(frame_);
  if (av_frame_ref(frame_, picture.frame) < 0) return false;
  picture_ = picture;
  // Points at the reference owned here, since the caller's frame may go away.
  picture_.frame = frame_;
  return true;
}

void RetainedPicture::KeepCopy(const VideoPicture& picture, int height) {
  DropFrame();
  if (!Reserve(picture, height)) {
    // Clears everything, including kept_, which is how Keep learns that the copy failed.
    Free();
    return;
  }
  const int rows[3] = {height, height / 2, height / 2};
  const int blockRows[3] = {BlockRows(height), BlockRows(height) / 2, BlockRows(height) / 2};
  uint8_t* at = block_.get();
  for (int plane = 0; plane < 3; ++plane) {
    const size_t bytes = PlaneBytes(picture.lineSizes[plane], rows[plane]);
    picture_.planes[plane] = bytes ? at : nullptr;
    picture_.lineSizes[plane] = picture.lineSizes[plane];
    if (bytes && picture.planes[plane]) std::memcpy(at, picture.planes[plane], bytes);
    // Advances by the reserved rows, not the copied ones, leaving the spare rows after each plane.
    at += PlaneBytes(picture.lineSizes[plane], blockRows[plane]);
  }
  picture_.formatCode = picture.formatCode;
  picture_.timestamp = picture.timestamp;
  picture_.frame = nullptr;
  kept_ = true;
}

void RetainedPicture::Keep(const VideoPicture& picture, int height) {
  // An unusable picture leaves the one already kept untouched.
  if (!picture.planes[0] || picture.lineSizes[0] <= 0 || height <= 0) return;
  if (KeepFrame(picture)) {
    kept_ = true;
  } else {
    KeepCopy(picture, height);
    if (!kept_) return;
  }
  watermark_ = picture.watermark ? picture.watermark->shared_from_this() : nullptr;
  picture_.watermark = watermark_.get();
  height_ = height;
}

int RetainedPicture::CopyTo(VideoPicture* out) const {
  if (!kept_ || !out) return 1;
  const int rows[3] = {height_, height_ / 2, height_ / 2};
  for (int plane = 0; plane < 3; ++plane) {
    const size_t bytes = PlaneBytes(picture_.lineSizes[plane], rows[plane]);
    if (bytes && out->planes[plane] && picture_.planes[plane]) {
      // The retained line size sets the length copied, so the caller's planes must have room for
      // it whatever line sizes they came with.
      std::memcpy(out->planes[plane], picture_.planes[plane], bytes);
    }
    out->lineSizes[plane] = picture_.lineSizes[plane];
  }
  out->formatCode = picture_.formatCode;
  out->watermark = picture_.watermark;
  return 0;
}

void RetainedPicture::Free() {
  av_frame_free(&frame_);
  block_.reset();
  watermark_.reset();
  blockBytes_ = 0;
  picture_ = VideoPicture{};
  height_ = 0;
  kept_ = false;
}

}  // namespace VEX_Common_Player
