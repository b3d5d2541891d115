#pragma once
// Nearest-texel sampling of one row: out[x] = row[columns[x]] for a column
// table that never decreases. Where the processor has byte permutes
// (AVX-512 VBMI), up to 64 outputs whose columns lie within 128 bytes come
// from two masked 64-byte loads and one permute: a picture shown at its own
// size or up to half of it takes a permute per 64 pixels, and one shrunk
// sixfold one per 21. Elsewhere, where it has byte shuffles (SSSE3),
// 16 outputs at a time come from up to four 16-byte loads of the row and a
// shuffle each, instead of 16 loads of a byte: the row is read in order, as
// the processor's prefetcher follows it, and in a quarter of the
// instructions. Blocks spread wider than four loads (a picture shrunk more
// than fourfold), or reaching past the row's width, go through the table.
#include <cstdint>
#include <vector>

namespace VEX_Common_Player {

class RowGather {
 public:
  // Takes the column table; every column lies in [0, rowWidth), which is
  // all a gathered row is ever read at.
  void Plan(const std::vector<int>& columns, int rowWidth);
  // Writes one sample per column into `out`.
  void Gather(const uint8_t* row, uint8_t* out) const;
  int Count() const { return static_cast<int>(columns_.size()); }
  // The first and last column read (the table is not empty).
  int First() const { return columns_.front(); }
  int Last() const { return columns_.back(); }

  // A block of the permute path: its first column and output, the bytes of
  // its two loads that lie in the row, and the outputs it stores. Masked
  // loads and stores cost several plain ones on some processors: a block
  // whose 128 bytes lie in the row loads them plainly, and one whose 64
  // lanes all fall within the row's outputs stores them whole (the lanes
  // past its own are written again by the blocks after it).
  struct Wide {
    int start;
    int first;
    uint64_t lowLoad;
    uint64_t highLoad;
    uint64_t stored;
    bool wholeStore;
    // Both loads lie wholly in the row (the high one's bytes follow the low's).
    bool WholeLoads() const { return (lowLoad & highLoad) == ~uint64_t{0}; }
  };

 private:
  void PlanWide(int rowWidth);

  std::vector<int> columns_;
  // Per block of 16 columns: its first column and the 16-byte loads it
  // takes (0: through the table), and per load the shuffle that places its
  // bytes (lanes of other loads are zero, so the shuffled loads are or-ed).
  std::vector<int> starts_;
  std::vector<uint8_t> loads_;
  std::vector<uint8_t> shuffles_;
  // The permute path's blocks and their 64 byte indices each (into the
  // 128 bytes from the block's first column).
  std::vector<Wide> wide_;
  std::vector<uint8_t> indices_;
};

}  // namespace VEX_Common_Player
