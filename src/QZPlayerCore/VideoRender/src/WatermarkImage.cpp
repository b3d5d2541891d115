/*
 * Turns a watermark file into planes of 4:2:0 colour with opacity that are exactly the size of the
 * video picture, and blends them into decoded pictures. LoadWatermarkImage builds a key from the
 * path, the file's state and the picture size, and hands out a shared image while a player still
 * holds one; otherwise the file is read and ImageOfFrame lays it out. BurnWatermark then walks
 * that image row by row through BlendWatermarkRow, which picks the widest vector path the
 * processor offers. The cache is the state shared between loads and is used under its mutex, while
 * blending reads the finished image and takes no lock.
 */
#include "videorender/WatermarkImage.h"

#include <immintrin.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "RowPaths.h"
#include "WatermarkFile.h"
#include "WatermarkRead.h"

namespace VEX_Common_Player {
namespace {

// The opacity the overlay gives the chroma sample (k, j) of an image of
// chroma size chromaWidth x chromaHeight: the mean of the luma opacities it
// covers, of two or one at the last column and row.
uint8_t ChromaAlpha(const uint8_t* alpha, int lineSize, int k, int j, int chromaWidth, int chromaHeight) {
  // Chroma sample (k, j) sits on the luma block whose top left corner is (2k, 2j).
  const uint8_t* a = alpha + static_cast<ptrdiff_t>(2 * j) * lineSize + 2 * k;
  const bool right = k + 1 < chromaWidth, below = j + 1 < chromaHeight;
  // The sum is truncated, not rounded: opacities 10, 20, 30 and 41 add up to 101 and give 25.
  if (right && below) return static_cast<uint8_t>((a[0] + a[1] + a[lineSize] + a[lineSize + 1]) >> 2);
  // At an edge the missing neighbour is not read, as it may lie outside the plane. In the last
  // column `across` is the upper sample alone, so 100 above 0 gives across 100, down 50 and a
  // result of 75. In the corner both are a[0], which comes back unchanged.
  const int across = right ? (a[0] + a[1]) >> 1 : a[0];
  const int down = below ? (a[0] + a[lineSize]) >> 1 : a[0];
  return static_cast<uint8_t>((across + down) >> 1);
}

void CopyRows(const uint8_t* from, int fromLineSize, int fromWidth, int fromHeight, uint8_t* to, int width,
              int height) {
  // Both sides limit the copy, so a larger image loses its right and bottom parts and a smaller
  // one leaves the rest of `to` as the caller filled it. The target rows are packed without
  // padding; the source rows are fromLineSize apart.
  const int columns = std::min(fromWidth, width), rows = std::min(fromHeight, height);
  for (int y = 0; y < rows; ++y) {
    std::memcpy(to + static_cast<size_t>(y) * static_cast<size_t>(width),
                from + static_cast<ptrdiff_t>(y) * fromLineSize, static_cast<size_t>(columns));
  }
}

// The image's planes cut or widened to the picture's size; where the image
// does not reach, the opacity is 0.
std::shared_ptr<WatermarkImage> ImageOfFrame(const AVFrame& frame, int width, int height) {
  auto image = std::make_shared<WatermarkImage>();
  image->width = width;
  image->height = height;
  const int cw = image->ChromaWidth(), ch = image->ChromaHeight();
  const size_t lumaBytes = static_cast<size_t>(width) * static_cast<size_t>(height);
  const size_t chromaBytes = static_cast<size_t>(cw) * static_cast<size_t>(ch);
  // The fill shows wherever the image does not reach: zero opacity keeps the picture there, and
  // 128 is the neutral chroma value.
  image->luma.assign(lumaBytes, 0);
  image->lumaAlpha.assign(lumaBytes, 0);
  image->u.assign(chromaBytes, 128);
  image->v.assign(chromaBytes, 128);
  image->chromaAlpha.assign(chromaBytes, 0);
  // Rounded up, so an image 5 pixels wide has 3 chroma columns, the last of them over luma column
  // 4 alone.
  const int fcw = (frame.width + 1) / 2, fch = (frame.height + 1) / 2;
  CopyRows(frame.data[0], frame.linesize[0], frame.width, frame.height, image->luma.data(), width, height);
  CopyRows(frame.data[3], frame.linesize[3], frame.width, frame.height, image->lumaAlpha.data(), width, height);
  CopyRows(frame.data[1], frame.linesize[1], fcw, fch, image->u.data(), cw, ch);
  CopyRows(frame.data[2], frame.linesize[2], fcw, fch, image->v.data(), cw, ch);
  // The edge rule gets the image's own chroma size, not the picture's. An image narrower than the
  // picture thus stops averaging at its own last column and does not read past its opacity plane.
  for (int j = 0; j < std::min(fch, ch); ++j) {
    for (int k = 0; k < std::min(fcw, cw); ++k) {
      image->chromaAlpha[static_cast<size_t>(j) * static_cast<size_t>(cw) + static_cast<size_t>(k)] =
          ChromaAlpha(frame.data[3], frame.linesize[3], k, j, fcw, fch);
    }
  }
  return image;
}

using ImageKey = std::tuple<std::string, std::string, int, int>;

// Guards the map that Cache() returns; take it before calling that and keep it while using the
// reference.
std::mutex& CacheMutex() {
  static std::mutex mutex;
  return mutex;
}

// Held weakly: an image goes when its last player does.
std::map<ImageKey, std::weak_ptr<const WatermarkImage>>& Cache() {
  // Allocated once and never deleted, so the map stays usable while other static objects are
  // destroyed at exit.
  static auto* cache = new std::map<ImageKey, std::weak_ptr<const WatermarkImage>>();
  return *cache;
}

}  // namespace

std::string WatermarkFileState(const std::string& path) {
  struct stat info {};
  // Any failure of stat gives this text, not just an absent file.
  if (::stat(path.c_str(), &info) != 0) return "missing";
  // A file replaced by another usually shows in the inode, and one rewritten in place at the same
  // size in the modification time, down to nanoseconds. Either changes the cache key, so the next
  // load reads the file again.
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" +
         std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

std::shared_ptr<const WatermarkImage> LoadWatermarkImage(const std::string& path, int width, int height,
                                                         std::string* why) {
  std::string ignored;
  // The reader writes through `why` without a check, so it needs a real string even if the caller
  // wants no reason.
  if (!why) why = &ignored;
  if (width <= 0 || height <= 0) {
    *why = "no picture size";
    return nullptr;
  }
  // The state is taken before the file is read. If the file changes in between, the entry stays
  // under the old state and a later load, seeing the new one, does not find it.
  const ImageKey key{path, WatermarkFileState(path), width, height};
  // Held through the reading as well, so two players that start together with the same watermark
  // decode it once; loads of other images wait meanwhile.
  std::lock_guard lock(CacheMutex());
  auto& cache = Cache();
  // Dropping dead entries on each lookup keeps the map from growing with every picture size and
  // file state seen.
  for (auto it = cache.begin(); it != cache.end();) it = it->second.expired() ? cache.erase(it) : std::next(it);
  if (auto found = cache.find(key); found != cache.end()) {
    // The last owner can let go without taking the mutex, even just after the sweep, so the result
    // of lock() decides, not the entry's presence.
    if (auto image = found->second.lock()) return image;
  }
  const FramePointer frame = ReadWatermarkPicture(path, width, height, why);
  // A failure is not cached: the next call tries the file again.
  if (!frame) return nullptr;
  std::shared_ptr<const WatermarkImage> image = ImageOfFrame(*frame, width, height);
  cache[key] = image;
  return image;
}

namespace {

bool HasWideBlend() {
  // The processor is asked once; the row width limit is consulted on every call.
  static const bool has = __builtin_cpu_supports("avx512bw") != 0;
  return has && RowVectorBits() >= 512;
}

// ((d * (255 - a) + s * a + 128) * 257) >> 16 of 32 samples in 16 bits:
// the division by 255 the overlay makes.
__attribute__((target("avx512f,avx512bw"))) __m512i BlendWide(__m512i d, __m512i s, __m512i a) {
  // The largest sum is 255 * 255 = 65025, and 65153 with the 128 added, so it fits 16 bits if read
  // as unsigned. That is why the high half is taken with the unsigned multiply.
  const __m512i sum = _mm512_add_epi16(_mm512_mullo_epi16(d, _mm512_sub_epi16(_mm512_set1_epi16(255), a)),
                                       _mm512_mullo_epi16(s, a));
  // With d 100, s 200 and a 128 the sum is 12700 + 25600 = 38300; (38300 + 128) * 257 >> 16 is
  // 150, and 38300 / 255 is 150.2.
  return _mm512_mulhi_epu16(_mm512_add_epi16(sum, _mm512_set1_epi16(128)), _mm512_set1_epi16(257));
}

// 64 samples at a time with the 16-sample path's arithmetic, the row's last
// through masked loads and stores (whole blocks are stored plainly: a
// masked store costs several plain ones on some processors); a block with
// no opacity is not written.
__attribute__((target("avx512f,avx512bw"))) void BlendWideRow(uint8_t* picture, const uint8_t* mark,
                                                              const uint8_t* alpha, int count) {
  const __m512i zero = _mm512_setzero_si512();
  for (int i = 0; i < count; i += 64) {
    // A row of 100 takes one full block and then one of 36 samples. Masked-out lanes load as zero
    // and their memory is not touched, so the row needs no padding behind it.
    const __mmask64 lanes = LowBits(count - i);
    const __m512i a = _mm512_maskz_loadu_epi8(lanes, alpha + i);
    if (_mm512_test_epi8_mask(a, a) == 0) continue;
    const __m512i d = _mm512_maskz_loadu_epi8(lanes, picture + i);
    const __m512i s = _mm512_maskz_loadu_epi8(lanes, mark + i);
    // Unpacking and packing both work within each 128-bit lane, so the samples return to their
    // places without a permute.
    const __m512i low =
        BlendWide(_mm512_unpacklo_epi8(d, zero), _mm512_unpacklo_epi8(s, zero), _mm512_unpacklo_epi8(a, zero));
    const __m512i high =
        BlendWide(_mm512_unpackhi_epi8(d, zero), _mm512_unpackhi_epi8(s, zero), _mm512_unpackhi_epi8(a, zero));
    const __m512i blended = _mm512_packus_epi16(low, high);
    if (count - i >= 64) {
      _mm512_storeu_si512(picture + i, blended);
    } else {
      _mm512_mask_storeu_epi8(picture + i, lanes, blended);
    }
  }
}

}  // namespace

void BlendWatermarkRow(uint8_t* picture, const uint8_t* mark, const uint8_t* alpha, int count) {
  // Each path rounds alike, so the result does not depend on the processor or on where a block
  // ends.
  if (HasWideBlend()) {
    BlendWideRow(picture, mark, alpha, count);
    return;
  }
  int i = 0;
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(255);
  const __m128i half = _mm_set1_epi16(128);
  const __m128i by257 = _mm_set1_epi16(257);
  const auto blend8 = [&](__m128i d, __m128i s, __m128i a) {
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, a)), _mm_mullo_epi16(s, a));
    // ((sum + 128) * 257) >> 16: the division by 255 the overlay makes.
    return _mm_mulhi_epu16(_mm_add_epi16(sum, half), by257);
  };
  for (; i + 16 <= count; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + i));
    // All 16 opacities are zero: the blend would give the picture back unchanged, so the load and
    // the store are saved.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(a, zero)) == 0xFFFF) continue;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture + i));
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mark + i));
    const __m128i low = blend8(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(a, zero));
    const __m128i high = blend8(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(a, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(picture + i), _mm_packus_epi16(low, high));
  }
  // Fewer than 16 samples are left here, or the whole row if it is that short.
  for (; i < count; ++i) {
    const int sum = picture[i] * (255 - alpha[i]) + mark[i] * alpha[i];
    picture[i] = static_cast<uint8_t>(((sum + 128) * 257) >> 16);
  }
}

// The planes must hold at least the image's width and height, since nothing is clipped here;
// LoadWatermarkImage makes the image to the size it was asked for.
void BurnWatermark(const WatermarkImage& image, uint8_t* const planes[3], const int32_t lineSizes[3]) {
  for (int y = 0; y < image.height; ++y) {
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(image.width);
    BlendWatermarkRow(planes[0] + static_cast<ptrdiff_t>(y) * lineSizes[0], image.luma.data() + at,
                      image.lumaAlpha.data() + at, image.width);
  }
  const int cw = image.ChromaWidth();
  for (int y = 0; y < image.height / 2; ++y) {
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(cw);
    // U and V share one opacity plane and differ just in the mark they take.
    for (int plane = 1; plane < 3; ++plane) {
      const uint8_t* mark = plane == 1 ? image.u.data() : image.v.data();
      BlendWatermarkRow(planes[plane] + static_cast<ptrdiff_t>(y) * lineSizes[plane], mark + at,
                        image.chromaAlpha.data() + at, cw);
    }
  }
}

}  // namespace VEX_Common_Player
