#pragma once

#include <cmath>
#include <cstdint>

namespace vexfuse {

// Truncates toward zero, held inside the 32-bit range: a value beyond it (or
// not a number) from a wild affine or a huge real coordinate cannot overflow.
inline int32_t TruncateToInt(double value) {
  constexpr double kLimit = 1e9;
  if (!(value > -kLimit)) return static_cast<int32_t>(-kLimit);
  if (value > kLimit) return static_cast<int32_t>(kLimit);
  return static_cast<int32_t>(std::trunc(value));
}

}  // namespace vexfuse
