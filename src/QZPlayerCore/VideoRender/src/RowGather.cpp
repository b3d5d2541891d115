#include "RowGather.h"

#include <tmmintrin.h>

namespace VEX_Common_Player {
namespace {

constexpr int kBlock = 16;
constexpr int kMostLoads = 4;
// A shuffle lane with its top bit set comes out zero.
constexpr uint8_t kZeroLane = 0x80;

bool HasByteShuffles() {
  static const bool has = __builtin_cpu_supports("ssse3") != 0;
  return has;
}

void GatherThroughTable(const uint8_t* __restrict row, const int* __restrict columns, int count,
                        uint8_t* __restrict out) {
  for (int x = 0; x < count; ++x) out[x] = row[columns[x]];
}

__attribute__((target("ssse3"))) __m128i ShuffledLoad(const uint8_t* at, const uint8_t* shuffle) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffle)));
}

__attribute__((target("ssse3"))) void ShuffleBlocks(const uint8_t* row, const int* columns, const int* starts,
                                                    const uint8_t* loads, const uint8_t* shuffles, size_t blocks,
                                                    uint8_t* out) {
  for (size_t b = 0; b < blocks; ++b, shuffles += kMostLoads * kBlock, out += kBlock) {
    if (loads[b] == 0) {
      GatherThroughTable(row, columns + b * kBlock, kBlock, out);
      continue;
    }
    const uint8_t* at = row + starts[b];
    __m128i block = ShuffledLoad(at, shuffles);
    switch (loads[b]) {
      case 4:
        block = _mm_or_si128(block, ShuffledLoad(at + 3 * kBlock, shuffles + 3 * kBlock));
        [[fallthrough]];
      case 3:
        block = _mm_or_si128(block, ShuffledLoad(at + 2 * kBlock, shuffles + 2 * kBlock));
        [[fallthrough]];
      case 2:
        block = _mm_or_si128(block, ShuffledLoad(at + kBlock, shuffles + kBlock));
        break;
      default:
        break;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
  }
}

}  // namespace

void RowGather::Plan(const std::vector<int>& columns, int rowWidth) {
  columns_.assign(columns.begin(), columns.end());
  const size_t blocks = HasByteShuffles() ? columns_.size() / kBlock : 0;
  starts_.assign(blocks, 0);
  loads_.assign(blocks, 0);
  shuffles_.assign(blocks * kMostLoads * kBlock, kZeroLane);
  for (size_t b = 0; b < blocks; ++b) {
    const int* block = columns_.data() + b * kBlock;
    const int start = block[0];
    const int loads = (block[kBlock - 1] - start) / kBlock + 1;
    starts_[b] = start;
    if (loads > kMostLoads || start + loads * kBlock > rowWidth) continue;
    loads_[b] = static_cast<uint8_t>(loads);
    uint8_t* shuffle = shuffles_.data() + b * kMostLoads * kBlock;
    for (int lane = 0; lane < kBlock; ++lane) {
      const int offset = block[lane] - start;
      shuffle[(offset / kBlock) * kBlock + lane] = static_cast<uint8_t>(offset % kBlock);
    }
  }
}

void RowGather::Gather(const uint8_t* row, uint8_t* out) const {
  const size_t blocks = loads_.size();
  if (blocks > 0) ShuffleBlocks(row, columns_.data(), starts_.data(), loads_.data(), shuffles_.data(), blocks, out);
  const size_t done = blocks * kBlock;
  GatherThroughTable(row, columns_.data() + done, static_cast<int>(columns_.size() - done), out + done);
}

}  // namespace VEX_Common_Player
