/*
 * Stores bytes in a ring, inline or on the heap, and hands them out as length-prefixed messages.
 * Push writes at writePos_, while TakeMessage checks the prefix through ByteAt and removes the
 * message through CopyOut. The two positions are equal both when the ring is full and when it is
 * empty, so count_ tells the cases apart.
 */
#include "session_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qznet {

bool SessionBuffer::Resize(uint32_t capacity) {
  heap_.reset();
  Clear();
  if (capacity <= kInlineCapacity) {
    storage_ = inline_;
    capacity_ = kInlineCapacity;
    return true;
  }
  heap_.reset(new (std::nothrow) uint8_t[capacity]);
  if (!heap_) {
    storage_ = inline_;
    // With capacity 0, Free() is 0 and a non-empty Push is refused.
    capacity_ = 0;
    return false;
  }
  storage_ = heap_.get();
  capacity_ = capacity;
  return true;
}

void SessionBuffer::Clear() {
  count_ = 0;
  readPos_ = 0;
  writePos_ = 0;
}

bool SessionBuffer::Push(const uint8_t* bytes, uint32_t length) {
  if (length > Free()) return false;
  // The copy splits at the end of the store. With capacity 18432 and writePos_ 18430, 5 bytes go
  // as 2 at the end and 3 at the start, leaving writePos_ at 3.
  const uint32_t first = std::min(length, capacity_ - writePos_);
  std::memcpy(storage_ + writePos_, bytes, first);
  std::memcpy(storage_, bytes + first, length - first);
  writePos_ = (writePos_ + length) % capacity_;
  count_ += length;
  return true;
}

uint8_t SessionBuffer::ByteAt(uint32_t offset) const { return storage_[(readPos_ + offset) % capacity_]; }

void SessionBuffer::CopyOut(uint32_t length, uint8_t* out) {
  const uint32_t first = std::min(length, capacity_ - readPos_);
  std::memcpy(out, storage_ + readPos_, first);
  std::memcpy(out + first, storage_, length - first);
  readPos_ = (readPos_ + length) % capacity_;
  count_ -= length;
}

bool SessionBuffer::HoldsWholeMessage() const {
  if (count_ < kMinMessage) return false;
  const uint32_t length = ByteAt(0) | (static_cast<uint32_t>(ByteAt(1)) << 8);
  return count_ >= length;
}

SessionBuffer::Take SessionBuffer::TakeMessage(uint32_t limit, std::vector<uint8_t>* out) {
  if (count_ < kMinMessage) return Take::kNothing;
  const uint32_t length = ByteAt(0) | (static_cast<uint32_t>(ByteAt(1)) << 8);
  // The prefix is judged before the wait for more bytes, so a bad one fails at once.
  if (length < kMinMessage || length > limit || length > capacity_) {
    Clear();
    return Take::kError;
  }
  if (count_ < length) return Take::kNothing;
  out->resize(length);
  CopyOut(length, out->data());
  return Take::kMessage;
}

}  // namespace qznet
