#pragma once
// ByteStream: a bounded little-endian reader and writer over a buffer owned
// by the caller. Every limit clears the ok flag instead of touching memory
// outside the buffer, and once ok is clear every later read or write fails,
// so an encoder or decoder checks Ok() once at the end.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qznet {

class ByteStream {
 public:
  ByteStream() = default;
  ByteStream(uint8_t* buffer, size_t capacity) { Start(buffer, capacity); }
  ByteStream(const uint8_t* buffer, size_t capacity) { Start(buffer, capacity); }

  // Starts a writable stream (reads work on it as well).
  void Start(uint8_t* buffer, size_t capacity);
  // Starts a read-only stream: every write on it fails.
  void Start(const uint8_t* buffer, size_t capacity);

  bool Ok() const { return ok_; }
  void SetOk(bool ok) { ok_ = ok; }
  // Bytes read or written from the start.
  size_t Size() const { return cursor_; }
  size_t Remaining() const { return capacity_ - cursor_; }
  const uint8_t* Begin() const { return begin_; }
  // The unread or unwritten part.
  const uint8_t* Cursor() const { return begin_ + cursor_; }

  // A failed read clears ok and returns 0xFF, 0xFFFF or 0 respectively.
  uint8_t ReadU8();
  uint16_t ReadU16();
  uint32_t ReadU32();
  bool ReadBytes(size_t count, uint8_t* destination);
  // Skips count bytes.
  bool Skip(size_t count);
  // Reads up to and past the next zero byte; without one among the remaining
  // bytes the read fails and the text is empty.
  std::string ReadText();

  bool WriteU8(uint8_t value);
  bool WriteU16(uint16_t value);
  bool WriteU32(uint32_t value);
  bool WriteBytes(const uint8_t* source, size_t count);
  // Writes the characters and one zero byte. A null text writes nothing and
  // leaves ok alone; a text that does not fit clears ok.
  bool WriteText(const char* text);
  bool WriteText(const std::string& text) { return WriteText(text.c_str()); }

  // Overwrites two bytes already written at offset (the message length).
  bool OverwriteU16(size_t offset, uint16_t value);

 private:
  bool CanRead(size_t count) const { return ok_ && begin_ && Remaining() >= count; }
  bool ReserveWrite(size_t count);

  bool ok_ = false;
  const uint8_t* begin_ = nullptr;
  uint8_t* writable_ = nullptr;
  size_t cursor_ = 0;
  size_t capacity_ = 0;
};

}  // namespace qznet
