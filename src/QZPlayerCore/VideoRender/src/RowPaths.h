#pragma once
// What the row paths (the gather, the conversion and the watermark's blend)
// share: the widest vectors they may use, and the lane masks of their
// masked loads and stores.
#include <cstdint>

namespace VEX_Common_Player {

// Each path takes the widest vectors the processor has up to this many
// bits: 512 (AVX-512, the default), 256 (AVX2), 128 (SSSE3 and SSE2) or 0
// (one sample at a time where a path has such a form). Lower limits let
// the tests reach the paths of older processors on a newer one.
void LimitRowVectorBits(int bits);
int RowVectorBits();
inline constexpr int kRowVectorLimits[] = {512, 256, 128, 0};

// A limit for a scope (tests); the one before it again after it.
class ScopedRowVectorLimit {
 public:
  explicit ScopedRowVectorLimit(int bits) : before_(RowVectorBits()) { LimitRowVectorBits(bits); }
  ~ScopedRowVectorLimit() { LimitRowVectorBits(before_); }
  ScopedRowVectorLimit(const ScopedRowVectorLimit&) = delete;
  ScopedRowVectorLimit& operator=(const ScopedRowVectorLimit&) = delete;

 private:
  int before_;
};

// The lowest `count` bits set (count in [0, 64]; more is all of them).
inline uint64_t LowBits(int count) { return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1; }

}  // namespace VEX_Common_Player
