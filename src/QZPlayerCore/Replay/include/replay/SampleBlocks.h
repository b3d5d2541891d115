#pragma once
// The replay buffer's copies of media samples, laid one after another in
// large blocks. A minute of every live cell's stream, added and dropped a
// picture at a time, was thousands of blocks of every size among the
// allocator's other blocks: the gaps between them grew for minutes after
// the buffers were full. Here a block holds a few seconds of a stream.
// Once the last copy in it is released, the block is kept for the next
// one to be filled (cells opened together fill and empty their blocks in
// step, and handing each back at once made the process's memory rise and
// fall by a block a cell), or goes back whole when one is kept already (in
// the client a video block is above the size from which the allocator maps
// a block on its own, so it is unmapped when freed). A copy larger than a
// quarter of a block is allocated on its own.
//
// Not locked: the buffer uses each track's blocks under that track's lock.
#include <cstddef>
#include <cstdint>

#include "QZMediaSample.h"

class SampleBlocks {
 public:
  static constexpr size_t kVideoBlockBytes = size_t{1} << 20;
  static constexpr size_t kAudioBlockBytes = size_t{256} << 10;

  explicit SampleBlocks(size_t blockBytes);
  // Frees the blocks no copy is left in (and the one kept); a copy still
  // held keeps its block.
  ~SampleBlocks();
  SampleBlocks(const SampleBlocks&) = delete;
  SampleBlocks& operator=(const SampleBlocks&) = delete;

  // A copy of the sample's timestamp, flags and payload, the payload
  // followed by QZ_SAMPLE_PAYLOAD_PADDING zero bytes; null when out of
  // memory.
  QZMediaSample* Copy(const QZMediaSample& sample);
  // Gives back a copy made by Copy of this object.
  void Release(QZMediaSample* copy);

  // The blocks (the one kept included) and large copies held now, in bytes.
  size_t HeldBytes() const { return heldBytes_; }

 private:
  struct Block;
  struct Slot;

  Slot* Place(size_t bytes);
  Slot* PlaceAlone(size_t bytes);
  bool StartBlock();
  void SetAside(Block* block);
  void FreeBlock(Block* block);

  size_t blockBytes_;
  Block* current_ = nullptr;
  Block* spare_ = nullptr;
  size_t heldBytes_ = 0;
};
