#pragma once
// BT.601 limited-range Y'CbCr to RGB, as the conversion shader computes it:
// the offsets 16/255 and 128/255 are folded into the constant terms. The
// products of each coefficient with a normalised 8-bit value come from a
// table made once, so a pixel costs three sums instead of three divisions
// and six products; the sums are formed in the same order, so the result is
// the same to the bit.
#include <algorithm>
#include <cstdint>

namespace VEX_Common_Player {

struct Bt601Terms {
  float luma[256];    // 1.164383 x Y/255
  float redV[256];    // 1.596027 x V/255
  float greenU[256];  // 0.391762 x U/255
  float greenV[256];  // 0.812968 x V/255
  float blueU[256];   // 2.017232 x U/255
};

const Bt601Terms& Bt601TermTable();

inline uint32_t Bt601Channel(float value) {
  return static_cast<uint32_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// An opaque 0xAARRGGBB pixel.
inline uint32_t Bt601ToArgb(const Bt601Terms& terms, uint8_t y, uint8_t u, uint8_t v) {
  const float r = terms.luma[y] + terms.redV[v] - 0.874202f;
  const float g = terms.luma[y] - terms.greenU[u] - terms.greenV[v] + 0.531668f;
  const float b = terms.luma[y] + terms.blueU[u] - 1.085631f;
  return 0xFF000000u | Bt601Channel(r) << 16 | Bt601Channel(g) << 8 | Bt601Channel(b);
}

}  // namespace VEX_Common_Player
