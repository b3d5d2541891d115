#pragma once
// A parameter value read from the caller's pointer, whatever its alignment.
#include <cstring>

namespace VEX_Common_Player {

template <typename T>
T ParamValue(const void* value) {
  T out{};
  std::memcpy(&out, value, sizeof out);
  return out;
}

}  // namespace VEX_Common_Player
