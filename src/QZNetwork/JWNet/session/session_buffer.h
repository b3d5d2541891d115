#pragma once
// SessionBuffer: the byte store of a stream session's send buffer and its
// receive ring. Small capacities live inside the object; a larger capacity
// moves the bytes to the heap. As a ring it keeps a read and a write
// position that wrap at the capacity, and cuts whole messages out by their
// two-byte little-endian length prefix.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qznet {

class SessionBuffer {
 public:
  static constexpr uint32_t kInlineCapacity = 18432;
  static constexpr uint32_t kMinMessage = 8;

  enum class Take { kMessage, kNothing, kError };

  SessionBuffer() = default;
  SessionBuffer(const SessionBuffer&) = delete;
  SessionBuffer& operator=(const SessionBuffer&) = delete;

  // Grows the store to `capacity` bytes (a request below the inline size
  // keeps the inline store). Returns false when the memory cannot be had,
  // which leaves capacity 0. The content is discarded.
  bool Resize(uint32_t capacity);

  uint32_t Capacity() const { return capacity_; }
  uint32_t Count() const { return count_; }
  uint32_t Free() const { return capacity_ - count_; }
  uint8_t* Data() { return storage_; }
  void Clear();

  // Ring use: appends `length` bytes, or nothing at all when they do not fit.
  bool Push(const uint8_t* bytes, uint32_t length);
  // Takes the next whole message into `out`. A length prefix below 8 or
  // above `limit` (or above the capacity) empties the ring and is an error,
  // so a corrupt stream is never read past its announced bounds.
  Take TakeMessage(uint32_t limit, std::vector<uint8_t>* out);
  // True when a take would not need more bytes (a message, or a bad prefix).
  bool HoldsWholeMessage() const;

 private:
  uint8_t ByteAt(uint32_t offset) const;
  void CopyOut(uint32_t length, uint8_t* out);

  uint8_t inline_[kInlineCapacity] = {};
  std::unique_ptr<uint8_t[]> heap_;
  uint8_t* storage_ = inline_;
  uint32_t capacity_ = kInlineCapacity;
  uint32_t count_ = 0;
  uint32_t readPos_ = 0;
  uint32_t writePos_ = 0;
};

}  // namespace qznet
