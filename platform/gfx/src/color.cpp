/*
 * Parses hexadecimal colour text and converts colours between straight and premultiplied alpha.
 * Both conversions round to nearest, but low alpha keeps few colour levels, so a round trip may
 * not restore the exact colour.
 */
#include "vexor/gfx/color.h"

namespace vexgfx {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view TrimColorText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<Argb> ParseColor(std::string_view text) {
  text = TrimColorText(text);
  if (text.starts_with('#')) {
    text.remove_prefix(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
  } else {
    return std::nullopt;
  }
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  Argb value = 0;
  for (char c : text) {
    int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | Argb(digit);
  }
  // Six digits carry no alpha and mean opaque: #336699 gives 0xFF336699. Eight digits start with
  // alpha.
  if (text.size() == 6) value |= 0xFF000000u;
  return value;
}

uint32_t Premultiply(Argb color) {
  uint32_t a = AlphaOf(color);
  if (a == 255) return color;
  // Adding 127 rounds to nearest: 255 at alpha 128 gives 32767 / 255, which is 128.
  auto scale = [a](uint32_t channel) { return (channel * a + 127) / 255; };
  return MakeArgb(uint8_t(a), uint8_t(scale(RedOf(color))), uint8_t(scale(GreenOf(color))),
                  uint8_t(scale(BlueOf(color))));
}

Argb Unpremultiply(uint32_t pixel) {
  uint32_t a = AlphaOf(pixel);
  if (a == 255) return pixel;
  // Colour cannot be recovered at alpha 0, and the division below needs a non-zero alpha.
  if (a == 0) return 0;
  auto scale = [a](uint32_t channel) {
    // A channel of 64 at alpha 128 gives 16384 / 128, which is 128. A channel larger than its
    // alpha would exceed 255, hence the cap.
    uint32_t v = (channel * 255 + a / 2) / a;
    return v > 255 ? 255u : v;
  };
  return MakeArgb(uint8_t(a), uint8_t(scale(RedOf(pixel))), uint8_t(scale(GreenOf(pixel))),
                  uint8_t(scale(BlueOf(pixel))));
}

}  // namespace vexgfx
