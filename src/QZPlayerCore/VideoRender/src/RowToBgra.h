#pragma once
// One row of 4:2:0 samples (BT.601, limited range) to opaque 32-bit BGRA
// pixels (0xAARRGGBB in a little-endian word), chroma sample x / 2 serving
// pixel x. Fixed point with six fraction bits, rounded once at the end.
// With AVX-512, 64 pixels at a time, the whole blocks of a row stored past
// the cache (non-temporal) from its first 64-byte line on; with AVX2, 32
// pixels at a time; the rest, and every pixel elsewhere, one at a time with
// the same arithmetic, so a pixel's value does not depend on where in a row
// it lies. Reads and writes only the row's own samples and pixels.
#include <cstdint>

namespace VEX_Common_Player {

void ConvertRowToBgra(const uint8_t* luma, const uint8_t* u, const uint8_t* v, int width, uint32_t* out);

}  // namespace VEX_Common_Player
