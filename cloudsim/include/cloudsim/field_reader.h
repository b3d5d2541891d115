#pragma once
// Reads the fields of one binary message of the simulator's own servers:
// little-endian numbers, counted bytes and zero-ended texts. A read past the
// end clears ok for good and yields zero or empty values from then on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cloudsim {

class FieldReader {
 public:
  FieldReader(const uint8_t* data, size_t length) : data_(data), length_(length) {}
  bool ok() const { return ok_; }
  size_t offset() const { return offset_; }
  size_t remaining() const { return ok_ ? length_ - offset_ : 0; }
  // A little-endian number of `bytes` bytes (at most 8).
  uint64_t Number(size_t bytes);
  std::vector<uint8_t> Bytes(size_t count);
  // The text up to the next zero byte, which is consumed too.
  std::string Text();
  void Fail() { ok_ = false; }

 private:
  const uint8_t* data_;
  size_t length_;
  size_t offset_ = 0;
  bool ok_ = true;
};

}  // namespace cloudsim
