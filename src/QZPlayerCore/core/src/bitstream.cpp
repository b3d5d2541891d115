#include "playercore/bitstream.h"

namespace {

// Follows the escaped input byte by byte and tells which bytes are
// emulation-prevention bytes: a 0x03 right after two zero bytes.
class EscapeFilter {
 public:
  bool Drops(uint8_t byte) {
    const bool escape = zeros_ >= 2 && byte == 0x03;
    zeros_ = byte == 0 ? zeros_ + 1 : 0;
    return escape;
  }

 private:
  int zeros_ = 0;
};

int BitAt(const uint8_t* data, size_t lengthBytes, size_t bitPos) {
  if (bitPos >= lengthBytes * 8) return 0;
  return (data[bitPos / 8] >> (7 - bitPos % 8)) & 1;
}

constexpr int kMaxExpGolombZeros = 63;

}  // namespace

size_t unescapeInto(uint8_t* dst, size_t capacity, const uint8_t* src, size_t length) {
  EscapeFilter filter;
  size_t written = 0;
  for (size_t i = 0; i < length && written < capacity; ++i) {
    if (!filter.Drops(src[i])) dst[written++] = src[i];
  }
  return written;
}

size_t removeEmulationPrevention(uint8_t* dst, const uint8_t* src, size_t length) {
  return unescapeInto(dst, length, src, length);
}

void removeEmulationPreventionInPlace(uint8_t* buffer, size_t* length) {
  // The filter sees the escaped input as read, not the bytes already moved
  // down, so the rule is the same as for the copy.
  *length = removeEmulationPrevention(buffer, buffer, *length);
}

uint64_t readBits(const uint8_t* data, size_t lengthBytes, size_t* bitPos, int n) {
  uint64_t value = 0;
  for (int i = 0; i < n; ++i) value = (value << 1) | static_cast<uint64_t>(BitAt(data, lengthBytes, (*bitPos)++));
  return value;
}

uint64_t readUe(const uint8_t* data, size_t lengthBytes, size_t* bitPos) {
  int zeros = 0;
  while (*bitPos < lengthBytes * 8 && zeros < kMaxExpGolombZeros && BitAt(data, lengthBytes, *bitPos) == 0) {
    ++zeros;
    ++*bitPos;
  }
  ++*bitPos;  // the marker bit
  return ((uint64_t{1} << zeros) - 1) + readBits(data, lengthBytes, bitPos, zeros);
}

int64_t readSe(const uint8_t* data, size_t lengthBytes, size_t* bitPos) {
  const uint64_t k = readUe(data, lengthBytes, bitPos);
  if (k & 1) return static_cast<int64_t>((k + 1) / 2);
  return -static_cast<int64_t>(k / 2);
}

NalBitReader::NalBitReader(const uint8_t* nal, size_t size) : bytes_(size) {
  bytes_.resize(removeEmulationPrevention(bytes_.data(), nal, size));
}

uint32_t NalBitReader::u(int n) { return static_cast<uint32_t>(readBits(bytes_.data(), bytes_.size(), &bitPos_, n)); }
