/*
 * Stores one byte per floor pixel, row by row; Claim does not check bounds, so coordinates must
 * lie within the constructed size.
 */
#include "ClaimMask.h"

#include <cstddef>

namespace vexfuse {

ClaimMask::ClaimMask(int32_t width, int32_t height)
    : width_(width), height_(height), claimed_(static_cast<size_t>(width) * static_cast<size_t>(height), 0) {}

bool ClaimMask::Claim(int32_t x, int32_t y) {
  uint8_t& flag = claimed_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  if (flag) return false;
  flag = 1;
  return true;
}

}  // namespace vexfuse
