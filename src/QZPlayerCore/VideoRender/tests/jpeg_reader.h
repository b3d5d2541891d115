#pragma once
// Decodes a JPEG file back with libavcodec for the screenshot tests.
#include <cstdint>
#include <string>
#include <vector>

namespace videorender_test {

struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> y, u, v;  // full-range planar 4:2:0, packed
  uint8_t Y(int x, int row) const { return y[static_cast<size_t>(row * width + x)]; }
  uint8_t U(int x, int row) const { return u[static_cast<size_t>((row / 2) * (width / 2) + x / 2)]; }
  uint8_t V(int x, int row) const { return v[static_cast<size_t>((row / 2) * (width / 2) + x / 2)]; }
};

// Empty (width 0) when the file is no decodable JPEG.
DecodedPicture DecodeJpeg(const std::string& path);

}  // namespace videorender_test
