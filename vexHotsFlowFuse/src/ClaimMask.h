#pragma once

#include <cstdint>
#include <vector>

namespace vexfuse {

// One flag per floor-plan pixel: the first camera that claims a pixel keeps it.
class ClaimMask {
 public:
  ClaimMask(int32_t width, int32_t height);
  // True when the pixel was free and now belongs to the caller.
  bool Claim(int32_t x, int32_t y);
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  int32_t width_;
  int32_t height_;
  std::vector<uint8_t> claimed_;
};

}  // namespace vexfuse
