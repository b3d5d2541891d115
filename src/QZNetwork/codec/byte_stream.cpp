/*
 * Reads and writes integers, byte runs and zero-terminated text at one shared cursor over the
 * caller's memory. Reads pass CanRead and writes pass ReserveWrite before touching the buffer; a
 * refusal there clears ok_ and leaves the cursor in place. OverwriteU16 stands apart: it patches
 * earlier bytes without moving the cursor or looking at ok_.
 */
#include "codec/byte_stream.h"

#include <cstring>

namespace qznet {

void ByteStream::Start(uint8_t* buffer, size_t capacity) {
  // The cast selects the read-only overload, which clears writable_, so writable_ must be set
  // after it.
  Start(static_cast<const uint8_t*>(buffer), capacity);
  writable_ = buffer;
}

void ByteStream::Start(const uint8_t* buffer, size_t capacity) {
  ok_ = true;
  begin_ = buffer;
  writable_ = nullptr;
  cursor_ = 0;
  capacity_ = buffer ? capacity : 0;
}

uint8_t ByteStream::ReadU8() {
  if (!CanRead(1)) {
    ok_ = false;
    return 0xFF;
  }
  return begin_[cursor_++];
}

uint16_t ByteStream::ReadU16() {
  if (!CanRead(2)) {
    ok_ = false;
    return 0xFFFF;
  }
  const uint8_t* p = begin_ + cursor_;
  cursor_ += 2;
  // Low byte first: the bytes 0x34 0x12 give 0x1234.
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ByteStream::ReadU32() {
  if (!CanRead(4)) {
    ok_ = false;
    return 0;
  }
  const uint8_t* p = begin_ + cursor_;
  cursor_ += 4;
  // Each byte is widened before its shift, since a top byte of 0x80 or more would not fit a signed
  // int.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool ByteStream::ReadBytes(size_t count, uint8_t* destination) {
  if (!CanRead(count) || (count > 0 && !destination)) {
    ok_ = false;
    return false;
  }
  if (count > 0) std::memcpy(destination, begin_ + cursor_, count);
  cursor_ += count;
  return true;
}

bool ByteStream::Skip(size_t count) {
  if (!CanRead(count)) {
    ok_ = false;
    return false;
  }
  cursor_ += count;
  return true;
}

std::string ByteStream::ReadText() {
  if (!CanRead(1)) {
    ok_ = false;
    return {};
  }
  const uint8_t* start = begin_ + cursor_;
  const void* zero = std::memchr(start, 0, Remaining());
  if (!zero) {
    ok_ = false;
    return {};
  }
  size_t length = static_cast<const uint8_t*>(zero) - start;
  // Steps past the zero as well: for "ab" the length is 2 and the cursor moves 3.
  cursor_ += length + 1;
  return std::string(reinterpret_cast<const char*>(start), length);
}

// Only checks the room; the caller moves the cursor after writing.
bool ByteStream::ReserveWrite(size_t count) {
  if (!ok_ || !writable_ || Remaining() < count) {
    ok_ = false;
    return false;
  }
  return true;
}

bool ByteStream::WriteU8(uint8_t value) {
  if (!ReserveWrite(1)) return false;
  writable_[cursor_++] = value;
  return true;
}

bool ByteStream::WriteU16(uint16_t value) {
  if (!ReserveWrite(2)) return false;
  writable_[cursor_++] = static_cast<uint8_t>(value);
  writable_[cursor_++] = static_cast<uint8_t>(value >> 8);
  return true;
}

bool ByteStream::WriteU32(uint32_t value) {
  if (!ReserveWrite(4)) return false;
  for (int shift = 0; shift < 32; shift += 8) {
    writable_[cursor_++] = static_cast<uint8_t>(value >> shift);
  }
  return true;
}

bool ByteStream::WriteBytes(const uint8_t* source, size_t count) {
  if (count > 0 && !source) {
    ok_ = false;
    return false;
  }
  if (!ReserveWrite(count)) return false;
  if (count > 0) std::memcpy(writable_ + cursor_, source, count);
  cursor_ += count;
  return true;
}

bool ByteStream::WriteText(const char* text) {
  if (!text || !writable_) return false;
  // The zero byte counts too, so "abc" needs 4 bytes. Text that does not fit is not written in
  // part.
  size_t length = std::strlen(text) + 1;
  if (!ReserveWrite(length)) return false;
  std::memcpy(writable_ + cursor_, text, length);
  cursor_ += length;
  return true;
}

bool ByteStream::OverwriteU16(size_t offset, uint16_t value) {
  // Both bytes must lie before the cursor: with the cursor at 10, offset 8 is the last one
  // accepted. Testing offset first keeps the subtraction from wrapping.
  if (!writable_ || offset > cursor_ || cursor_ - offset < 2) return false;
  writable_[offset] = static_cast<uint8_t>(value);
  writable_[offset + 1] = static_cast<uint8_t>(value >> 8);
  return true;
}

}  // namespace qznet
