#pragma once
// The stream server's half of the Diffie-Hellman exchange that opens every
// stream connection, on OpenSSL's big numbers. The client sends a 288-bit
// modulus and its public value; the arithmetic of both sides runs modulo
// the low 256 bits of that modulus with generator 5. The shared value only
// feeds the scrambler: it protects nothing.
#include <array>
#include <cstdint>
#include <string>

#include "cloudsim/stream/stream_messages.h"

namespace cloudsim::stream {

class ServerKeyExchange {
 public:
  static constexpr size_t kValueBytes = 32;
  static constexpr size_t kKeyBytes = 64;
  static constexpr uint8_t kGenerator = 5;

  // Draws a fresh private value and computes the public value and the shared
  // key for `request`. False (with the reason) for a request without a usable
  // modulus or public value.
  bool Answer(const KeyRequest& request, std::string* error);
  // The public value, least significant byte first, 32 bytes.
  const Bytes& PublicValue() const { return public_; }
  // The shared value in a zeroed 64-byte key, least significant byte first.
  const std::array<uint8_t, kKeyBytes>& Key() const { return key_; }

 private:
  Bytes public_;
  std::array<uint8_t, kKeyBytes> key_{};
};

// (base ^ exponent) mod modulus on little-endian byte strings; the result is
// `width` bytes. Empty when the modulus is below 2.
Bytes ModPow(const Bytes& base, const Bytes& exponent, const Bytes& modulus, size_t width);

}  // namespace cloudsim::stream
