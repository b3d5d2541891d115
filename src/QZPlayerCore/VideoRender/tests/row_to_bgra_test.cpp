#include "RowToBgra.h"

#include "RowPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace videorender_test {
namespace {

using VEX_Common_Player::ConvertRowToBgra;

// BT.601 limited range in real numbers, rounded to the nearest level.
uint32_t ExactPixel(int y, int u, int v) {
  const double luma = 1.164 * (y - 16), cb = u - 128, cr = v - 128;
  auto level = [](double value) { return static_cast<uint32_t>(std::clamp(std::lround(value), 0L, 255L)); };
  return 0xFF000000u | level(luma + 1.596 * cr) << 16 | level(luma - 0.391 * cb - 0.813 * cr) << 8 |
         level(luma + 2.018 * cb);
}

int LargestChannelDifference(uint32_t a, uint32_t b) {
  int largest = static_cast<int>(a >> 24) == static_cast<int>(b >> 24) ? 0 : 255;
  for (int shift : {16, 8, 0}) {
    largest = std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return largest;
}

// Every luma level against a grid of chroma pairs (the extremes included),
// in rows long enough for the wide path and with a few pixels after it.
TEST(RowToBgraTest, EveryPixelIsWithinOneLevelOfTheExactConversion) {
  constexpr int kWidth = 256 + 7;
  std::vector<uint8_t> luma(kWidth), u((kWidth + 1) / 2), v((kWidth + 1) / 2);
  std::vector<uint32_t> out(kWidth);
  int largest = 0;
  for (const int bits : VEX_Common_Player::kRowVectorLimits) {
    const VEX_Common_Player::ScopedRowVectorLimit limit(bits);
    for (int cu = 0; cu <= 256; cu += 16) {
      for (int cv = 0; cv <= 256; cv += 16) {
        for (int x = 0; x < kWidth; ++x) luma[static_cast<size_t>(x)] = static_cast<uint8_t>(x % 256);
        std::fill(u.begin(), u.end(), static_cast<uint8_t>(std::min(cu, 255)));
        std::fill(v.begin(), v.end(), static_cast<uint8_t>(std::min(cv, 255)));
        ConvertRowToBgra(luma.data(), u.data(), v.data(), kWidth, out.data());
        for (int x = 0; x < kWidth; ++x) {
          const uint32_t exact = ExactPixel(x % 256, std::min(cu, 255), std::min(cv, 255));
          largest = std::max(largest, LargestChannelDifference(out[static_cast<size_t>(x)], exact));
        }
      }
    }
  }
  EXPECT_LE(largest, 1);
}

// A pixel's value depends on its samples only, not on whether it fell in a
// wide block of any width or among the pixels around them (the row's first few, before
// the window's memory reaches a boundary, and its last few), wherever the
// row starts in memory (at every pixel of a 64-byte line: whole blocks from
// a line's start on are streamed past the cache); each chroma sample serves
// two pixels.
TEST(RowToBgraTest, APixelIsTheSameWhereverItLiesInARow) {
  constexpr uint32_t kUntouched = 0x12345678u;
  constexpr int kShifts = 16;
  constexpr size_t kLinePixels = 64 / sizeof(uint32_t);
  std::mt19937 random(129);
  for (const int bits : VEX_Common_Player::kRowVectorLimits) {
    const VEX_Common_Player::ScopedRowVectorLimit limit(bits);
    SCOPED_TRACE("vectors of up to " + std::to_string(bits) + " bits");
    for (int width : {1, 7, 31, 32, 33, 63, 64, 65, 95, 1712}) {
      std::vector<uint8_t> luma(static_cast<size_t>(width)), u(static_cast<size_t>((width + 1) / 2)),
          v(static_cast<size_t>((width + 1) / 2));
      for (auto* plane : {&luma, &u, &v}) {
        for (uint8_t& sample : *plane) sample = static_cast<uint8_t>(random());
      }
      for (int shift = 0; shift < kShifts; ++shift) {
        // Untouched pixels around the row: nothing is written beyond it.
        std::vector<uint32_t> room(static_cast<size_t>(width + kShifts + 1) + kLinePixels, kUntouched);
        const size_t toLine =
            (kLinePixels - reinterpret_cast<uintptr_t>(room.data()) / sizeof(uint32_t) % kLinePixels) % kLinePixels;
        uint32_t* out = room.data() + toLine + static_cast<size_t>(shift);
        ConvertRowToBgra(luma.data(), u.data(), v.data(), width, out);
        for (int x = 0; x < width; ++x) {
          // The pixel alone, converted one by one.
          const VEX_Common_Player::ScopedRowVectorLimit oneByOne(0);
          uint32_t alone = 0;
          ConvertRowToBgra(&luma[static_cast<size_t>(x)], &u[static_cast<size_t>(x / 2)],
                           &v[static_cast<size_t>(x / 2)], 1, &alone);
          ASSERT_EQ(out[x], alone) << "width " << width << ", shift " << shift << ", pixel " << x;
        }
        for (const uint32_t* at = room.data(); at < out; ++at) EXPECT_EQ(*at, kUntouched);
        for (const uint32_t* at = out + width; at < room.data() + room.size(); ++at) EXPECT_EQ(*at, kUntouched);
      }
    }
  }
}

}  // namespace
}  // namespace videorender_test
