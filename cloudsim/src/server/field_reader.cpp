/*
 * Reads little-endian numbers, byte runs and zero-terminated texts in sequence from one buffer; a
 * read that does not fit clears ok_, after which further reads yield zero or empty.
 */
#include "cloudsim/field_reader.h"

namespace cloudsim {

uint64_t FieldReader::Number(size_t bytes) {
  if (!ok_ || length_ - offset_ < bytes) {
    ok_ = false;
    return 0;
  }
  uint64_t value = 0;
  // Lowest byte first: 0x34 0x12 gives 0x1234.
  for (size_t i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(data_[offset_ + i]) << (8 * i);
  offset_ += bytes;
  return value;
}

std::vector<uint8_t> FieldReader::Bytes(size_t count) {
  // Comparing with what is left, not offset_ + count, keeps a huge count from wrapping round.
  if (!ok_ || length_ - offset_ < count) {
    ok_ = false;
    return {};
  }
  std::vector<uint8_t> bytes(data_ + offset_, data_ + offset_ + count);
  offset_ += count;
  return bytes;
}

std::string FieldReader::Text() {
  for (size_t i = offset_; ok_ && i < length_; ++i) {
    if (data_[i] != 0) continue;
    std::string text(reinterpret_cast<const char*>(data_ + offset_), i - offset_);
    offset_ = i + 1;
    return text;
  }
  ok_ = false;
  return {};
}

}  // namespace cloudsim
