#pragma once
// Bit-level reading of H.264 and H.265 NAL units: emulation-prevention
// removal, fixed-width and Exp-Golomb reads. Every read is bounded by the
// buffer it is given: bits past the end read as 0 while the bit position
// still moves on, so a caller detects a truncated unit by comparing the
// position with the length.
#include <cstddef>
#include <cstdint>
#include <vector>

// Copies `length` bytes of `src` to `dst` (room for `length` bytes), leaving
// out every 0x03 that follows two zero bytes of the source. Returns the
// number of bytes written.
size_t removeEmulationPrevention(uint8_t* dst, const uint8_t* src, size_t length);
// The same rule, stopping once `capacity` bytes are written or the source
// ends. Returns the number of bytes written.
size_t unescapeInto(uint8_t* dst, size_t capacity, const uint8_t* src, size_t length);
// The same rule applied in place; `*length` shrinks by one per removed byte.
void removeEmulationPreventionInPlace(uint8_t* buffer, size_t* length);

// n bits (at most 64), most significant first, starting at *bitPos of a
// buffer of `lengthBytes` bytes; *bitPos advances by n.
uint64_t readBits(const uint8_t* data, size_t lengthBytes, size_t* bitPos, int n);
// Unsigned Exp-Golomb: 2^zeros - 1 + the `zeros` bits after the marker bit.
// Leading zeros are counted only while bits remain (and at most 63).
uint64_t readUe(const uint8_t* data, size_t lengthBytes, size_t* bitPos);
// Signed Exp-Golomb: k odd gives (k + 1) / 2, k even gives -k / 2.
int64_t readSe(const uint8_t* data, size_t lengthBytes, size_t* bitPos);

// A reader over one NAL unit (escaped, as it stands in the stream): it keeps
// the unescaped bytes and reads them with the functions above.
class NalBitReader {
 public:
  NalBitReader(const uint8_t* nal, size_t size);

  uint32_t u(int n);  // n <= 32
  uint64_t ue() { return readUe(bytes_.data(), bytes_.size(), &bitPos_); }
  int64_t se() { return readSe(bytes_.data(), bytes_.size(), &bitPos_); }
  void skip(size_t bits) { bitPos_ += bits; }
  // True once a read went past the end of the unit.
  bool overrun() const { return bitPos_ > bytes_.size() * 8; }

 private:
  std::vector<uint8_t> bytes_;
  size_t bitPos_ = 0;
};
