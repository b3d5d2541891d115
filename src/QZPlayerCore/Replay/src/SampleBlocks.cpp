#include "replay/SampleBlocks.h"

// The sanitizer's markings of memory the program must not touch; without
// the sanitizer they do nothing.
#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Copies start on a cache line, and so do their payloads; the first one
// after the block's head.
constexpr size_t kSlotAlignment = 64;
constexpr size_t kBlockHead = kSlotAlignment;

size_t Rounded(size_t bytes) { return (bytes + kSlotAlignment - 1) & ~(kSlotAlignment - 1); }

}  // namespace

// The head of a block: how far it is filled, and how many of its copies
// are still held.
struct SampleBlocks::Block {
  size_t used = 0;
  size_t live = 0;
};

// A copy's place: the block it lies in (null for a copy on its own) and
// its size, the sample, and after it the payload.
struct SampleBlocks::Slot {
  Block* block;
  size_t bytes;
  QZMediaSample sample;
};

SampleBlocks::SampleBlocks(size_t blockBytes) : blockBytes_(blockBytes) {}

SampleBlocks::~SampleBlocks() {
  if (current_ != nullptr && current_->live == 0) FreeBlock(current_);
  if (spare_ != nullptr) FreeBlock(spare_);
}

QZMediaSample* SampleBlocks::Copy(const QZMediaSample& sample) {
  const uint32_t size = sample.data != nullptr ? sample.size : 0;
  const size_t payload = size > 0 ? size_t{size} + QZ_SAMPLE_PAYLOAD_PADDING : 0;
  static_assert(sizeof(Slot) % kSlotAlignment == 0, "a payload starts on a cache line");
  const size_t bytes = Rounded(sizeof(Slot) + payload);
  Slot* slot = bytes > blockBytes_ / 4 ? PlaceAlone(bytes) : Place(bytes);
  if (slot == nullptr) return nullptr;
  QZMediaSample* copy = &slot->sample;
  *copy = QZMediaSample{};
  copy->timestamp = sample.timestamp;
  copy->flags = sample.flags;
  copy->size = size;
  if (size > 0) {
    copy->data = reinterpret_cast<uint8_t*>(slot + 1);
    std::memcpy(copy->data, sample.data, size);
    std::memset(copy->data + size, 0, QZ_SAMPLE_PAYLOAD_PADDING);
  }
  return copy;
}

void SampleBlocks::Release(QZMediaSample* copy) {
  if (copy == nullptr) return;
  auto* slot = reinterpret_cast<Slot*>(reinterpret_cast<uint8_t*>(copy) - offsetof(Slot, sample));
  Block* block = slot->block;
  const size_t bytes = slot->bytes;
  if (block == nullptr) {
    heldBytes_ -= bytes;
    std::free(slot);
    return;
  }
  ASAN_POISON_MEMORY_REGION(slot, bytes);
  if (--block->live > 0) return;
  if (block != current_) {
    SetAside(block);
  } else {
    // The block being filled starts again from its head.
    block->used = kBlockHead;
  }
}

SampleBlocks::Slot* SampleBlocks::Place(size_t bytes) {
  if (current_ == nullptr || current_->used + bytes > blockBytes_) {
    if (!StartBlock()) return nullptr;
  }
  auto* slot = reinterpret_cast<Slot*>(reinterpret_cast<uint8_t*>(current_) + current_->used);
  ASAN_UNPOISON_MEMORY_REGION(slot, bytes);
  current_->used += bytes;
  ++current_->live;
  slot->block = current_;
  slot->bytes = bytes;
  return slot;
}

SampleBlocks::Slot* SampleBlocks::PlaceAlone(size_t bytes) {
  auto* slot = static_cast<Slot*>(std::aligned_alloc(kSlotAlignment, bytes));
  if (slot == nullptr) return nullptr;
  heldBytes_ += bytes;
  slot->block = nullptr;
  slot->bytes = bytes;
  return slot;
}

// A video block is mapped on its own by the client's allocator (the client
// fixes the size from which it does so below a video block's), so freeing
// it hands it back to the system at once.
bool SampleBlocks::StartBlock() {
  static_assert(sizeof(Block) <= kBlockHead, "the head fits before the first copy");
  Block* next = std::exchange(spare_, nullptr);
  if (next == nullptr) {
    void* memory = std::aligned_alloc(kSlotAlignment, blockBytes_);
    if (memory == nullptr) return false;
    next = new (memory) Block{};
    next->used = kBlockHead;
    heldBytes_ += blockBytes_;
    ASAN_POISON_MEMORY_REGION(static_cast<uint8_t*>(memory) + kBlockHead, blockBytes_ - kBlockHead);
  }
  Block* previous = std::exchange(current_, next);
  if (previous != nullptr && previous->live == 0) SetAside(previous);
  return true;
}

// An emptied block is kept for the next one to be filled, unless one is
// kept already.
void SampleBlocks::SetAside(Block* block) {
  if (spare_ != nullptr) {
    FreeBlock(block);
    return;
  }
  block->used = kBlockHead;
  spare_ = block;
}

void SampleBlocks::FreeBlock(Block* block) {
  ASAN_UNPOISON_MEMORY_REGION(block, blockBytes_);
  heldBytes_ -= blockBytes_;
  block->~Block();
  std::free(block);
}
