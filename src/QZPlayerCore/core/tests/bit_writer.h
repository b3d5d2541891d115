#pragma once
// Writes NAL units bit by bit for crafted parser input: fixed-width and
// Exp-Golomb fields, then the escaped bytes behind a four-byte start code.
#include <cstdint>
#include <vector>

class BitWriter {
 public:
  BitWriter& u(int n, uint64_t value) {
    for (int i = n - 1; i >= 0; --i) bits_.push_back(((value >> i) & 1) != 0);
    return *this;
  }
  BitWriter& ue(uint64_t value) {
    int width = 0;
    while ((value + 1) >> (width + 1)) ++width;
    u(width, 0);
    return u(width + 1, value + 1);
  }
  BitWriter& se(int64_t value) { return ue(value > 0 ? static_cast<uint64_t>(2 * value - 1) : static_cast<uint64_t>(-2 * value)); }
  BitWriter& bytes(const std::vector<uint8_t>& raw) {
    for (uint8_t b : raw) u(8, b);
    return *this;
  }

  // The unescaped bytes, closed with the stop bit and zero padding.
  std::vector<uint8_t> Rbsp() const {
    std::vector<bool> bits = bits_;
    bits.push_back(true);
    while (bits.size() % 8) bits.push_back(false);
    std::vector<uint8_t> out(bits.size() / 8);
    for (size_t i = 0; i < bits.size(); ++i) out[i / 8] |= static_cast<uint8_t>(bits[i] << (7 - i % 8));
    return out;
  }

  // 00 00 00 01, then the unit with emulation-prevention bytes inserted.
  std::vector<uint8_t> AnnexB() const {
    std::vector<uint8_t> out = {0, 0, 0, 1};
    AppendEscaped(Rbsp(), &out);
    return out;
  }

  // Appends `raw` with a 0x03 put before every byte up to 3 that follows
  // two zero bytes.
  static void AppendEscaped(const std::vector<uint8_t>& raw, std::vector<uint8_t>* out) {
    int zeros = 0;
    for (uint8_t b : raw) {
      if (zeros >= 2 && b <= 3) {
        out->push_back(3);
        zeros = 0;
      }
      out->push_back(b);
      zeros = b == 0 ? zeros + 1 : 0;
    }
  }

 private:
  std::vector<bool> bits_;
};
