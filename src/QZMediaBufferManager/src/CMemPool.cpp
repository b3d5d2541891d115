/*
 * Hands out fixed-size elements from malloc'ed chunks. alloc pops the head of freeHead_ and calls
 * CarveChunk when the list is empty; free pushes an element back on the head. The chunk records
 * exist only so that the destructor can find each chunk again.
 */
#include "CMemPool.h"

#include <cstdlib>

namespace VEX_Common_HLS {

CMemPool::CMemPool(uint32_t elementSize)
    : elementSize_(elementSize < sizeof(FreeElement) ? uint32_t{sizeof(FreeElement)} : elementSize) {}

CMemPool::~CMemPool() {
  while (chunkHead_) {
    ChunkRecord* next = chunkHead_->next;
    std::free(chunkHead_->chunk);
    std::free(chunkHead_);
    chunkHead_ = next;
  }
}

void* CMemPool::alloc() {
  if (!freeHead_ && !CarveChunk()) return nullptr;
  FreeElement* element = freeHead_;
  freeHead_ = element->next;
  return element;
}

void CMemPool::free(void* element) {
  auto* freed = static_cast<FreeElement*>(element);
  // The link overwrites the element's first bytes, so its content is gone once it is given back.
  freed->next = freeHead_;
  freeHead_ = freed;
}

bool CMemPool::CarveChunk() {
  auto* chunk = static_cast<unsigned char*>(std::malloc(size_t{kElementsPerChunk} * elementSize_));
  if (!chunk) return false;
  // When the record can't be had, the chunk goes back at once and the pool stays as it was.
  auto* record = static_cast<ChunkRecord*>(std::malloc(sizeof(ChunkRecord)));
  if (!record) {
    std::free(chunk);
    return false;
  }
  *record = ChunkRecord{chunk, nullptr};
  if (chunkTail_) {
    chunkTail_->next = record;
  } else {
    chunkHead_ = record;
  }
  chunkTail_ = record;
  // Thread every element into the free list in address order.
  for (uint32_t i = 0; i < kElementsPerChunk; ++i) {
    auto* element = reinterpret_cast<FreeElement*>(chunk + size_t{i} * elementSize_);
    element->next = i + 1 < kElementsPerChunk ? reinterpret_cast<FreeElement*>(chunk + size_t{i + 1} * elementSize_)
                                              : nullptr;
  }
  // Overwriting the head loses nothing, since alloc carves only when the free list is empty.
  freeHead_ = reinterpret_cast<FreeElement*>(chunk);
  return true;
}

size_t CMemPool::chunkCount() const {
  size_t count = 0;
  for (const ChunkRecord* record = chunkHead_; record; record = record->next) ++count;
  return count;
}

size_t CMemPool::freeCount() const {
  size_t count = 0;
  for (const FreeElement* element = freeHead_; element; element = element->next) ++count;
  return count;
}

}  // namespace VEX_Common_HLS
