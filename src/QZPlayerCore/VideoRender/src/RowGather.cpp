/*
 * Samples a row at precomputed columns, splitting the work into a plan made once per column table
 * and a gather run per row. Plan picks the path from the processor and the vector limit, and
 * leaves wide_ filled only for the permute path; Gather follows that choice without looking at the
 * limit again. The shuffle path handles whole blocks of 16 and leaves the remainder to the table
 * loop, which also serves when no vector path applies.
 */
#include "RowGather.h"

#include "RowPaths.h"

#include <immintrin.h>

#include <algorithm>

namespace VEX_Common_Player {
namespace {

constexpr int kBlock = 16;
constexpr int kMostLoads = 4;
// A shuffle lane with its top bit set comes out zero.
constexpr uint8_t kZeroLane = 0x80;

// A wide block: up to 64 outputs whose columns lie within 128 bytes of its
// first, placed by one permute of two 64-byte loads.
constexpr int kWideOutputs = 64;
constexpr int kWideSpan = 128;

bool HasByteShuffles() {
  static const bool has = __builtin_cpu_supports("ssse3") != 0;
  // The processor is asked once, but the limit is read on every call, so a changed limit takes
  // effect at the next Plan.
  return has && RowVectorBits() >= 128;
}

bool HasBytePermutes() {
  static const bool has = __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vbmi") != 0;
  return has && RowVectorBits() >= 512;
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
    // Zero marks a block the plan could not cover with loads; it still advances the shuffles and
    // output like the others.
    if (loads[b] == 0) {
      GatherThroughTable(row, columns + b * kBlock, kBlock, out);
      continue;
    }
    const uint8_t* at = row + starts[b];
    __m128i block = ShuffledLoad(at, shuffles);
    // Each case adds its own load and falls through to the smaller ones. Or-ing is enough because
    // each output lane is non-zero in at most one shuffled load.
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

// The loads read only the bytes of the row (masked lanes are not read, and
// cannot fault), so a block may start anywhere up to the row's last byte;
// a block whose 128 bytes all lie in the row loads them plainly.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void PermuteBlocks(const uint8_t* row,
                                                                          const std::vector<RowGather::Wide>& blocks,
                                                                          const uint8_t* indices, uint8_t* out) {
  for (const RowGather::Wide& block : blocks) {
    const uint8_t* at = row + block.start;
    const __m512i low = block.WholeLoads() ? _mm512_loadu_si512(at) : _mm512_maskz_loadu_epi8(block.lowLoad, at);
    const __m512i high = block.WholeLoads() ? _mm512_loadu_si512(at + kWideOutputs)
                                          : _mm512_maskz_loadu_epi8(block.highLoad, at + kWideOutputs);
    // The low seven bits of an index choose among 128 bytes: 0 to 63 from low, 64 to 127 from
    // high.
    const __m512i placed = _mm512_permutex2var_epi8(low, _mm512_loadu_si512(indices), high);
    if (block.wholeStore) {
      // May write past this block's own outputs, so the blocks must run in ascending order for
      // later ones to overwrite the surplus.
      _mm512_storeu_si512(out + block.first, placed);
    } else {
      _mm512_mask_storeu_epi8(out + block.first, block.stored, placed);
    }
    indices += kWideOutputs;
  }
}

}  // namespace

void RowGather::PlanWide(int rowWidth) {
  wide_.clear();
  indices_.clear();
  const int count = static_cast<int>(columns_.size());
  for (int first = 0; first < count;) {
    const int start = columns_[static_cast<size_t>(first)];
    int outputs = 1;
    // Takes outputs greedily until 64 are found or the span is exceeded. With columns 0, 4, 8 and
    // so on, a block stops after 32 outputs, at column 124, and the next starts at 128.
    while (outputs < kWideOutputs && first + outputs < count &&
           columns_[static_cast<size_t>(first + outputs)] - start < kWideSpan) {
      ++outputs;
    }
    const int readable = rowWidth - start;
    // With a row of 200 bytes and a start of 128, 72 bytes are readable: the low mask is full and
    // the high one has 8 bits set.
    wide_.push_back(Wide{start, first, LowBits(std::min(readable, kWideOutputs)),
                         LowBits(std::clamp(readable - kWideOutputs, 0, kWideOutputs)), LowBits(outputs),
                         first + kWideOutputs <= count});
    for (int lane = 0; lane < kWideOutputs; ++lane) {
      // Unused lanes get index 0 to keep 64 indices per block, the stride PermuteBlocks steps by.
      indices_.push_back(
          lane < outputs ? static_cast<uint8_t>(columns_[static_cast<size_t>(first + lane)] - start) : uint8_t{0});
    }
    first += outputs;
  }
}

void RowGather::Plan(const std::vector<int>& columns, int rowWidth) {
  columns_.assign(columns.begin(), columns.end());
  wide_.clear();
  indices_.clear();
  if (HasBytePermutes()) {
    PlanWide(rowWidth);
    // Tables of an earlier shuffle plan are dropped, so only one path's tables remain.
    starts_.clear();
    loads_.clear();
    shuffles_.clear();
    return;
  }
  const size_t blocks = HasByteShuffles() ? columns_.size() / kBlock : 0;
  starts_.assign(blocks, 0);
  loads_.assign(blocks, 0);
  shuffles_.assign(blocks * kMostLoads * kBlock, kZeroLane);
  for (size_t b = 0; b < blocks; ++b) {
    const int* block = columns_.data() + b * kBlock;
    const int start = block[0];
    // The columns never decrease, so the last one bounds the block. Columns 0, 2, up to 30 need 30
    // / 16 + 1 = 2 loads.
    const int loads = (block[kBlock - 1] - start) / kBlock + 1;
    starts_[b] = start;
    // These loads are unmasked and read all 16 bytes, so the last must end within the row;
    // otherwise the count stays 0 and the table is used.
    if (loads > kMostLoads || start + loads * kBlock > rowWidth) continue;
    loads_[b] = static_cast<uint8_t>(loads);
    uint8_t* shuffle = shuffles_.data() + b * kMostLoads * kBlock;
    for (int lane = 0; lane < kBlock; ++lane) {
      const int offset = block[lane] - start;
      // Continuing that example, lane 9 has offset 18: its entry in the second load's shuffle
      // becomes 2, and its entries for the other loads keep kZeroLane.
      shuffle[(offset / kBlock) * kBlock + lane] = static_cast<uint8_t>(offset % kBlock);
    }
  }
}

void RowGather::Gather(const uint8_t* row, uint8_t* out) const {
  if (!wide_.empty()) {
    PermuteBlocks(row, wide_, indices_.data(), out);
    return;
  }
  const size_t blocks = loads_.size();
  if (blocks > 0) ShuffleBlocks(row, columns_.data(), starts_.data(), loads_.data(), shuffles_.data(), blocks, out);
  const size_t done = blocks * kBlock;
  // Covers the columns after the last whole block, or all of them when there are no blocks.
  GatherThroughTable(row, columns_.data() + done, static_cast<int>(columns_.size() - done), out + done);
}

}  // namespace VEX_Common_Player
