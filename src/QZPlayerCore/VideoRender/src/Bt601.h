#pragma once
// BT.601 limited-range Y'CbCr to RGB, as the conversion shader computes it:
// the offsets 16/255 and 128/255 are folded into the constant terms.
#include <cstdint>

namespace VEX_Common_Player {

// An opaque 0xAARRGGBB pixel.
uint32_t Bt601ToArgb(uint8_t y, uint8_t u, uint8_t v);

}  // namespace VEX_Common_Player
