#pragma once
// Fixed-size elements carved from chunks of 1024 and recycled through a free
// list threaded through the free elements themselves, so a per-frame add and
// drop costs no heap allocation. Memory goes back to the system only when the
// pool is destroyed, in-use elements included. No lock: the owner serialises.
#include <cstddef>
#include <cstdint>

namespace VEX_Common_HLS {

class CMemPool {
 public:
  static constexpr uint32_t kElementsPerChunk = 1024;

  // Elements smaller than a pointer are widened to one, which a free element
  // needs for its link.
  explicit CMemPool(uint32_t elementSize);
  virtual ~CMemPool();
  CMemPool(const CMemPool&) = delete;
  CMemPool& operator=(const CMemPool&) = delete;

  // An element, or null when the system is out of memory.
  void* alloc();
  // Gives back an element of this pool; it is the next one handed out.
  void free(void* element);

  uint32_t elementSize() const { return elementSize_; }
  size_t chunkCount() const;
  size_t freeCount() const;

 private:
  struct FreeElement {
    FreeElement* next;
  };
  struct ChunkRecord {
    void* chunk;
    ChunkRecord* next;
  };

  bool CarveChunk();

  uint32_t elementSize_;
  ChunkRecord* chunkHead_ = nullptr;
  ChunkRecord* chunkTail_ = nullptr;
  FreeElement* freeHead_ = nullptr;
};

}  // namespace VEX_Common_HLS
