#include "RowToBgra.h"

#include "RowPaths.h"

#include <immintrin.h>

#include <algorithm>

namespace VEX_Common_Player {
namespace {

// The products are taken as the high half of a 16-bit multiply rounded
// (a * b + 2^14) >> 15: luma enters shifted by 7, chroma by 8, so the
// coefficients below scale to units of 1/64.
constexpr int16_t kLumaScale = 19071;   // 1.164 * 2^14
constexpr int16_t kVToRed = 13074;      // 1.596 * 2^13
constexpr int16_t kUToGreen = 3203;     // 0.391 * 2^13
constexpr int16_t kVToGreen = 6660;     // 0.813 * 2^13
constexpr int16_t kUToBlue = 16531;     // 2.018 * 2^13
constexpr int kFractionBits = 6;
constexpr int kPixelBlock = 32;
constexpr int kWidePixelBlock = 64;

bool HasWideConversion() {
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has && RowVectorBits() >= 256;
}

bool HasWidestConversion() {
  static const bool has = __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vl") != 0;
  return has && RowVectorBits() >= 512;
}

int16_t Product(int a, int16_t b) { return static_cast<int16_t>((a * b + (1 << 14)) >> 15); }

int16_t SaturatedSum(int a, int b) { return static_cast<int16_t>(std::clamp(a + b, -32768, 32767)); }

uint8_t ToByte(int16_t value) {
  return static_cast<uint8_t>(std::clamp(SaturatedSum(value, 1 << (kFractionBits - 1)) >> kFractionBits, 0, 255));
}

uint32_t PixelOf(uint8_t luma, uint8_t u, uint8_t v) {
  const int16_t y = Product((luma - 16) << 7, kLumaScale);
  const int cu = (u - 128) << 8, cv = (v - 128) << 8;
  const uint8_t red = ToByte(SaturatedSum(y, Product(cv, kVToRed)));
  const int16_t greenTerms = SaturatedSum(Product(cu, kUToGreen), Product(cv, kVToGreen));
  const uint8_t green = ToByte(SaturatedSum(y, -greenTerms));
  const uint8_t blue = ToByte(SaturatedSum(y, Product(cu, kUToBlue)));
  return 0xFF000000u | static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | blue;
}

void ConvertOneByOne(const uint8_t* luma, const uint8_t* u, const uint8_t* v, int from, int to, uint32_t* out) {
  for (int x = from; x < to; ++x) out[x] = PixelOf(luma[x], u[x / 2], v[x / 2]);
}

// Eight-bit channel values from 16-bit sums of 1/64 units.
__attribute__((target("avx2"))) __m256i ChannelBytes(__m256i low, __m256i high) {
  const __m256i half = _mm256_set1_epi16(1 << (kFractionBits - 1));
  low = _mm256_srai_epi16(_mm256_adds_epi16(low, half), kFractionBits);
  high = _mm256_srai_epi16(_mm256_adds_epi16(high, half), kFractionBits);
  return _mm256_packus_epi16(low, high);
}

// 256-bit unpacks work within each 128-bit half: the luma halves below hold
// pixels 0-7 and 16-23 (low) and 8-15 and 24-31 (high), the doubled chroma
// terms the same pixels, and packing them back puts 0-31 in order.
__attribute__((target("avx2"))) void ConvertBlocks(const uint8_t* luma, const uint8_t* u, const uint8_t* v, int blocks,
                                                   uint32_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lumaOffset = _mm256_set1_epi16(16 << 7);
  const __m256i chromaOffset = _mm256_set1_epi16(128);
  const __m256i opaque = _mm256_set1_epi8(static_cast<char>(0xFF));
  for (int b = 0; b < blocks; ++b, luma += kPixelBlock, u += kPixelBlock / 2, v += kPixelBlock / 2, out += kPixelBlock) {
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(luma));
    const __m256i cu = _mm256_slli_epi16(
        _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u))), chromaOffset), 8);
    const __m256i cv = _mm256_slli_epi16(
        _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v))), chromaOffset), 8);
    const __m256i red = _mm256_mulhrs_epi16(cv, _mm256_set1_epi16(kVToRed));
    const __m256i green = _mm256_adds_epi16(_mm256_mulhrs_epi16(cu, _mm256_set1_epi16(kUToGreen)),
                                            _mm256_mulhrs_epi16(cv, _mm256_set1_epi16(kVToGreen)));
    const __m256i blue = _mm256_mulhrs_epi16(cu, _mm256_set1_epi16(kUToBlue));
    const __m256i lumaLow = _mm256_mulhrs_epi16(
        _mm256_sub_epi16(_mm256_slli_epi16(_mm256_unpacklo_epi8(y, zero), 7), lumaOffset), _mm256_set1_epi16(kLumaScale));
    const __m256i lumaHigh = _mm256_mulhrs_epi16(
        _mm256_sub_epi16(_mm256_slli_epi16(_mm256_unpackhi_epi8(y, zero), 7), lumaOffset), _mm256_set1_epi16(kLumaScale));
    const __m256i r = ChannelBytes(_mm256_adds_epi16(lumaLow, _mm256_unpacklo_epi16(red, red)),
                              _mm256_adds_epi16(lumaHigh, _mm256_unpackhi_epi16(red, red)));
    const __m256i g = ChannelBytes(_mm256_subs_epi16(lumaLow, _mm256_unpacklo_epi16(green, green)),
                              _mm256_subs_epi16(lumaHigh, _mm256_unpackhi_epi16(green, green)));
    const __m256i bl = ChannelBytes(_mm256_adds_epi16(lumaLow, _mm256_unpacklo_epi16(blue, blue)),
                               _mm256_adds_epi16(lumaHigh, _mm256_unpackhi_epi16(blue, blue)));
    const __m256i blueGreenLow = _mm256_unpacklo_epi8(bl, g), blueGreenHigh = _mm256_unpackhi_epi8(bl, g);
    const __m256i redAlphaLow = _mm256_unpacklo_epi8(r, opaque), redAlphaHigh = _mm256_unpackhi_epi8(r, opaque);
    // Pixels 0-3 | 16-19, 4-7 | 20-23, 8-11 | 24-27, 12-15 | 28-31.
    const __m256i p0 = _mm256_unpacklo_epi16(blueGreenLow, redAlphaLow);
    const __m256i p1 = _mm256_unpackhi_epi16(blueGreenLow, redAlphaLow);
    const __m256i p2 = _mm256_unpacklo_epi16(blueGreenHigh, redAlphaHigh);
    const __m256i p3 = _mm256_unpackhi_epi16(blueGreenHigh, redAlphaHigh);
    auto* to = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(to, _mm256_permute2x128_si256(p0, p1, 0x20));
    _mm256_storeu_si256(to + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
    _mm256_storeu_si256(to + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
    _mm256_storeu_si256(to + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
  }
}


__attribute__((target("avx512f,avx512bw"))) __m512i WideChannelBytes(__m512i low, __m512i high) {
  const __m512i half = _mm512_set1_epi16(1 << (kFractionBits - 1));
  low = _mm512_srai_epi16(_mm512_adds_epi16(low, half), kFractionBits);
  high = _mm512_srai_epi16(_mm512_adds_epi16(high, half), kFractionBits);
  return _mm512_packus_epi16(low, high);
}

// The first `count` of 16 pixels (none when `count` is not positive).
__attribute__((target("avx512f"))) inline void StoreFirstPixels(uint32_t* out, __m512i pixels, int count) {
  if (count > 0) _mm512_mask_storeu_epi32(out, static_cast<__mmask16>(LowBits(std::min(count, 16))), pixels);
}

// The same arithmetic 64 pixels at a time, the row's last pixels through
// masked loads and stores, so no pixel is left to the one-by-one path. The
// unpacks work within each 128-bit quarter as the AVX2 ones do within each
// half: quarter q holds the chroma of pixels 16q to 16q + 15 and, once
// packed, those pixels' channels; the four interleavings of each quarter
// are gathered into one register of its 16 pixels by two rounds of
// permutes. A whole block is stored plainly: a masked store costs several
// plain ones on some processors. With `stream` (`out` on a 64-byte line),
// whole blocks bypass the cache: the pixels go to the window's buffer, which
// the display server reads, never this thread, and a plain store first
// reads every line it writes from memory.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void ConvertWideBlocks(const uint8_t* luma, const uint8_t* u,
                                                                             const uint8_t* v, int width,
                                                                             uint32_t* out, bool stream) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i lumaOffset = _mm512_set1_epi16(16 << 7);
  const __m512i chromaOffset = _mm512_set1_epi16(128);
  const __m512i opaque = _mm512_set1_epi8(static_cast<char>(0xFF));
  for (int x = 0; x < width; x += kWidePixelBlock) {
    const int count = std::min(kWidePixelBlock, width - x);
    const auto chromaMask = static_cast<__mmask32>(LowBits((count + 1) / 2));
    const __m512i y = _mm512_maskz_loadu_epi8(LowBits(count), luma + x);
    const __m512i cu = _mm512_slli_epi16(
        _mm512_sub_epi16(_mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(chromaMask, u + x / 2)), chromaOffset), 8);
    const __m512i cv = _mm512_slli_epi16(
        _mm512_sub_epi16(_mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(chromaMask, v + x / 2)), chromaOffset), 8);
    const __m512i red = _mm512_mulhrs_epi16(cv, _mm512_set1_epi16(kVToRed));
    const __m512i green = _mm512_adds_epi16(_mm512_mulhrs_epi16(cu, _mm512_set1_epi16(kUToGreen)),
                                            _mm512_mulhrs_epi16(cv, _mm512_set1_epi16(kVToGreen)));
    const __m512i blue = _mm512_mulhrs_epi16(cu, _mm512_set1_epi16(kUToBlue));
    const __m512i lumaLow = _mm512_mulhrs_epi16(
        _mm512_sub_epi16(_mm512_slli_epi16(_mm512_unpacklo_epi8(y, zero), 7), lumaOffset), _mm512_set1_epi16(kLumaScale));
    const __m512i lumaHigh = _mm512_mulhrs_epi16(
        _mm512_sub_epi16(_mm512_slli_epi16(_mm512_unpackhi_epi8(y, zero), 7), lumaOffset), _mm512_set1_epi16(kLumaScale));
    const __m512i r = WideChannelBytes(_mm512_adds_epi16(lumaLow, _mm512_unpacklo_epi16(red, red)),
                                       _mm512_adds_epi16(lumaHigh, _mm512_unpackhi_epi16(red, red)));
    const __m512i g = WideChannelBytes(_mm512_subs_epi16(lumaLow, _mm512_unpacklo_epi16(green, green)),
                                       _mm512_subs_epi16(lumaHigh, _mm512_unpackhi_epi16(green, green)));
    const __m512i bl = WideChannelBytes(_mm512_adds_epi16(lumaLow, _mm512_unpacklo_epi16(blue, blue)),
                                        _mm512_adds_epi16(lumaHigh, _mm512_unpackhi_epi16(blue, blue)));
    const __m512i blueGreenLow = _mm512_unpacklo_epi8(bl, g), blueGreenHigh = _mm512_unpackhi_epi8(bl, g);
    const __m512i redAlphaLow = _mm512_unpacklo_epi8(r, opaque), redAlphaHigh = _mm512_unpackhi_epi8(r, opaque);
    // Quarter q: pixels 16q + 0-3 (p0), 4-7 (p1), 8-11 (p2), 12-15 (p3).
    const __m512i p0 = _mm512_unpacklo_epi16(blueGreenLow, redAlphaLow);
    const __m512i p1 = _mm512_unpackhi_epi16(blueGreenLow, redAlphaLow);
    const __m512i p2 = _mm512_unpacklo_epi16(blueGreenHigh, redAlphaHigh);
    const __m512i p3 = _mm512_unpackhi_epi16(blueGreenHigh, redAlphaHigh);
    // Quarters 0 and 1 of p0 and p1 (and of p2 and p3) side by side, then
    // the quarter of each pixel run in order.
    const __m512i pairLow = _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0);
    const __m512i pairHigh = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
    const __m512i runsLow = _mm512_set_epi64(11, 10, 9, 8, 3, 2, 1, 0);
    const __m512i runsHigh = _mm512_set_epi64(15, 14, 13, 12, 7, 6, 5, 4);
    const __m512i first01 = _mm512_permutex2var_epi64(p0, pairLow, p1);
    const __m512i first23 = _mm512_permutex2var_epi64(p2, pairLow, p3);
    const __m512i last01 = _mm512_permutex2var_epi64(p0, pairHigh, p1);
    const __m512i last23 = _mm512_permutex2var_epi64(p2, pairHigh, p3);
    // Four registers by name, not an array: indexed in a loop, the pixels
    // went through the stack on every block.
    const __m512i pixels0 = _mm512_permutex2var_epi64(first01, runsLow, first23);
    const __m512i pixels1 = _mm512_permutex2var_epi64(first01, runsHigh, first23);
    const __m512i pixels2 = _mm512_permutex2var_epi64(last01, runsLow, last23);
    const __m512i pixels3 = _mm512_permutex2var_epi64(last01, runsHigh, last23);
    auto* to = reinterpret_cast<__m512i*>(out + x);
    if (count == kWidePixelBlock && stream) {
      _mm512_stream_si512(to, pixels0);
      _mm512_stream_si512(to + 1, pixels1);
      _mm512_stream_si512(to + 2, pixels2);
      _mm512_stream_si512(to + 3, pixels3);
      continue;
    }
    if (count == kWidePixelBlock) {
      _mm512_storeu_si512(to, pixels0);
      _mm512_storeu_si512(to + 1, pixels1);
      _mm512_storeu_si512(to + 2, pixels2);
      _mm512_storeu_si512(to + 3, pixels3);
      continue;
    }
    StoreFirstPixels(out + x, pixels0, count);
    StoreFirstPixels(out + x + 16, pixels1, count - 16);
    StoreFirstPixels(out + x + 32, pixels2, count - 32);
    StoreFirstPixels(out + x + 48, pixels3, count - 48);
  }
  // Streamed pixels are in memory, in order with later stores, on return.
  if (stream) _mm_sfence();
}

constexpr uintptr_t kLineBytes = 64;

// A row whose first 64-byte line starts on an odd pixel is converted in
// pieces of this many pixels (even: a piece starts on an even pixel, where
// a chroma pair does) into a buffer that stays in the nearest cache, and
// streamed from there.
constexpr int kStagedPixels = 1024;

// The pixels plainly up to `out`'s first 64-byte line, then whole lines
// streamed past the cache, then the rest plainly; `out` on a whole pixel.
__attribute__((target("avx512f"))) void StreamPixels(const uint32_t* from, int count, uint32_t* out) {
  const uintptr_t intoLine = reinterpret_cast<uintptr_t>(out) % kLineBytes;
  const int toLine = intoLine == 0 ? 0 : static_cast<int>((kLineBytes - intoLine) / sizeof(uint32_t));
  const int head = std::min(toLine, count);
  std::copy(from, from + head, out);
  int x = head;
  for (; x + 16 <= count; x += 16) {
    _mm512_stream_si512(reinterpret_cast<__m512i*>(out + x), _mm512_loadu_si512(from + x));
  }
  std::copy(from + x, from + count, out + x);
}

// The row's pixels up to the first 64-byte line of the window's buffer
// plainly, and from there on streamed. A plain store first reads the line
// it writes from memory, so a row whose line starts on an odd pixel (a
// pixel pair shares its chroma: the streamed blocks must start on an even
// one) is staged and streamed from the stage.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void ConvertWideRow(const uint8_t* luma, const uint8_t* u,
                                                                          const uint8_t* v, int width, uint32_t* out) {
  const uintptr_t intoLine = reinterpret_cast<uintptr_t>(out) % kLineBytes;
  const int head = intoLine == 0 ? 0 : static_cast<int>((kLineBytes - intoLine) / sizeof(uint32_t));
  if (intoLine % sizeof(uint32_t) != 0 || width < head + kWidePixelBlock) {
    ConvertWideBlocks(luma, u, v, width, out, false);
    return;
  }
  if (head % 2 != 0) {
    alignas(kLineBytes) uint32_t staged[kStagedPixels];
    for (int x = 0; x < width; x += kStagedPixels) {
      const int count = std::min(kStagedPixels, width - x);
      ConvertWideBlocks(luma + x, u + x / 2, v + x / 2, count, staged, false);
      StreamPixels(staged, count, out + x);
    }
    // Streamed pixels are in memory, in order with later stores, on return.
    _mm_sfence();
    return;
  }
  if (head > 0) ConvertWideBlocks(luma, u, v, head, out, false);
  ConvertWideBlocks(luma + head, u + head / 2, v + head / 2, width - head, out + head, true);
}

}  // namespace

void ConvertRowToBgra(const uint8_t* luma, const uint8_t* u, const uint8_t* v, int width, uint32_t* out) {
  if (HasWidestConversion()) {
    ConvertWideRow(luma, u, v, width, out);
    return;
  }
  const int blocks = HasWideConversion() ? width / kPixelBlock : 0;
  if (blocks > 0) ConvertBlocks(luma, u, v, blocks, out);
  ConvertOneByOne(luma, u, v, blocks * kPixelBlock, width, out);
}

}  // namespace VEX_Common_Player
