#pragma once
// BT.601 limited-range Y'CbCr to RGB, the conversion shader's equations in
// 16.16 fixed point: each coefficient's product with an 8-bit value comes
// from a table made once, with the offsets and the rounding folded into the
// constant terms, so a pixel costs a few integer sums and no float work.
// Channels differ from the float equations by at most one step.
#include <algorithm>
#include <cstdint>

namespace VEX_Common_Player {

struct Bt601Terms {
  int32_t luma[256];    // 1.164383 x Y, x 65536
  int32_t redV[256];    // 1.596027 x V, x 65536
  int32_t greenU[256];  // 0.391762 x U, x 65536
  int32_t greenV[256];  // 0.812968 x V, x 65536
  int32_t blueU[256];   // 2.017232 x U, x 65536
};

const Bt601Terms& Bt601TermTable();

// The constant terms (x 255 x 65536), each with half a step for rounding.
constexpr int32_t kBt601RedBias = -14576616;   // -0.874202
constexpr int32_t kBt601GreenBias = 8917833;    // +0.531668
constexpr int32_t kBt601BlueBias = -18109950;  // -1.085631

inline uint32_t Bt601Channel(int32_t fixed) { return static_cast<uint32_t>(std::clamp(fixed >> 16, 0, 255)); }

// An opaque 0xAARRGGBB pixel.
inline uint32_t Bt601ToArgb(const Bt601Terms& terms, uint8_t y, uint8_t u, uint8_t v) {
  const int32_t luma = terms.luma[y];
  const int32_t r = luma + terms.redV[v] + kBt601RedBias;
  const int32_t g = luma - terms.greenU[u] - terms.greenV[v] + kBt601GreenBias;
  const int32_t b = luma + terms.blueU[u] + kBt601BlueBias;
  return 0xFF000000u | Bt601Channel(r) << 16 | Bt601Channel(g) << 8 | Bt601Channel(b);
}

}  // namespace VEX_Common_Player
