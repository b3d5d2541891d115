#pragma once
// Colours are 32-bit 0xAARRGGBB values, not premultiplied. The layouts write
// them "#AARRGGBB" (or "#RRGGBB", taken as opaque) and code writes
// 0xAARRGGBB; GDI-style colour values (0x00BBGGRR, so 255 is red) are
// converted with FromColorRef.
#include "vexor/gfx/export.h"
#include <cstdint>
#include <optional>
#include <string_view>

namespace vexgfx {

using Argb = uint32_t;

constexpr Argb MakeArgb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return (Argb(a) << 24) | (Argb(r) << 16) | (Argb(g) << 8) | Argb(b);
}
constexpr uint8_t AlphaOf(Argb c) { return uint8_t(c >> 24); }
constexpr uint8_t RedOf(Argb c) { return uint8_t(c >> 16); }
constexpr uint8_t GreenOf(Argb c) { return uint8_t(c >> 8); }
constexpr uint8_t BlueOf(Argb c) { return uint8_t(c); }

// An opaque colour from a GDI colour value (red in the lowest byte).
constexpr Argb FromColorRef(uint32_t colorRef) {
  return MakeArgb(0xFF, uint8_t(colorRef), uint8_t(colorRef >> 8), uint8_t(colorRef >> 16));
}

// Parses "#AARRGGBB", "#RRGGBB", "0xAARRGGBB" or "0xRRGGBB" (hex digits in
// either case, surrounding blanks ignored). Six digits mean an opaque
// colour. Anything else gives nothing.
VEXGFX_API std::optional<Argb> ParseColor(std::string_view text);

// Premultiplied pixel of a colour (the form surfaces hold) and back.
VEXGFX_API uint32_t Premultiply(Argb color);
VEXGFX_API Argb Unpremultiply(uint32_t pixel);

}  // namespace vexgfx
