#pragma once
// A complete JPEG (its start and end markers in place) whose frame header
// announces 8192 x 8190: a picture too large for the decoder to hold, in a
// few hundred bytes.
#include <vexor/gfx/image_codec.h>
#include <vexor/gfx/picture.h>

#include <cstdint>
#include <string>
#include <vector>

inline std::string OversizedJpeg() {
  const std::vector<uint8_t> small = vexgfx::EncodeJpeg(vexgfx::Picture(64, 48, 0xFF3366CC).surface());
  std::string bytes(small.begin(), small.end());
  const size_t frame = bytes.find("\xFF\xC0");
  if (frame == std::string::npos || frame + 9 > bytes.size()) return {};
  // After the marker: length (2), precision (1), then height and width.
  const unsigned char size[4] = {0x1F, 0xFE, 0x20, 0x00};
  for (int i = 0; i < 4; ++i) bytes[frame + 5 + i] = static_cast<char>(size[i]);
  return bytes;
}
