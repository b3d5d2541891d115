#include "RetainedPicture.h"

#include <cstring>
#include <new>

namespace VEX_Common_Player {

bool RetainedPicture::Reserve(const VideoPicture& picture, int height) {
  const int rows = BlockRows(height);
  const size_t needed = PlaneBytes(picture.lineSizes[0], rows) + PlaneBytes(picture.lineSizes[1], rows / 2) +
                        PlaneBytes(picture.lineSizes[2], rows / 2);
  if (needed <= block_.size()) return true;
  try {
    std::vector<uint8_t> bigger(needed, 0);
    block_.swap(bigger);
  } catch (const std::bad_alloc&) {
    Free();
    return false;
  }
  return true;
}

void RetainedPicture::Keep(const VideoPicture& picture, int height) {
  if (!picture.planes[0] || picture.lineSizes[0] <= 0 || height <= 0) return;
  if (!Reserve(picture, height)) return;
  const int rows[3] = {height, height / 2, height / 2};
  const int blockRows[3] = {BlockRows(height), BlockRows(height) / 2, BlockRows(height) / 2};
  uint8_t* at = block_.data();
  for (int plane = 0; plane < 3; ++plane) {
    const size_t bytes = PlaneBytes(picture.lineSizes[plane], rows[plane]);
    picture_.planes[plane] = bytes ? at : nullptr;
    picture_.lineSizes[plane] = picture.lineSizes[plane];
    if (bytes && picture.planes[plane]) std::memcpy(at, picture.planes[plane], bytes);
    at += PlaneBytes(picture.lineSizes[plane], blockRows[plane]);
  }
  picture_.formatCode = picture.formatCode;
  picture_.timestamp = picture.timestamp;
  height_ = height;
  kept_ = true;
}

int RetainedPicture::CopyTo(VideoPicture* out) const {
  if (!kept_ || !out) return 1;
  const int rows[3] = {height_, height_ / 2, height_ / 2};
  for (int plane = 0; plane < 3; ++plane) {
    const size_t bytes = PlaneBytes(picture_.lineSizes[plane], rows[plane]);
    if (bytes && out->planes[plane] && picture_.planes[plane]) {
      std::memcpy(out->planes[plane], picture_.planes[plane], bytes);
    }
    out->lineSizes[plane] = picture_.lineSizes[plane];
  }
  out->formatCode = picture_.formatCode;
  return 0;
}

void RetainedPicture::Free() {
  std::vector<uint8_t>().swap(block_);
  picture_ = VideoPicture{};
  height_ = 0;
  kept_ = false;
}

}  // namespace VEX_Common_Player
