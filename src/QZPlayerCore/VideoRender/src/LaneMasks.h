#pragma once
// Lane masks of the masked loads and stores of the row paths.
#include <cstdint>

namespace VEX_Common_Player {

// The lowest `count` bits set (count in [0, 64]; more is all of them).
inline uint64_t LowBits(int count) { return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1; }

}  // namespace VEX_Common_Player
