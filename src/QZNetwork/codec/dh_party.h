#pragma once
// DhParty: one side of the Diffie-Hellman exchange of a stream connection.
// The peer forces this exchange; it only obfuscates the stream and protects
// nothing (the modulus in force is the low 256 bits of a 288-bit prime, and
// the generator is MT19937). Nothing may rely on it for secrecy.
//
// P is a 288-bit probable prime (9 words) that goes out whole, but every
// exponentiation uses the working word count of 8, so the modulus is P's low
// 256 bits: Y = G^X mod that, K = peer^X mod that, with G = 5.
#include <cstddef>
#include <cstdint>

#include "codec/dh_crypt_lib.h"

namespace qznet {

class DhParty : public CDHCryptLib {
 public:
  static constexpr size_t kAreaWords = 16;  // each number lives in 64 bytes
  static constexpr size_t kPrimeWords = 9;
  static constexpr size_t kPrimeBytes = kPrimeWords * 4;

  explicit DhParty(size_t workingWords = 8);

  // Fills P with generator outputs, sets its top and lowest bits, and adds 2
  // until it passes the prime test; -1 when the additions lose the top bit.
  int GeneratePrime();
  // X from 8 generator outputs, then Y.
  void GenerateKeys();
  // Takes the peer's public value (up to 64 bytes, least significant first)
  // and computes K.
  void ComputeShared(const uint8_t* peerValue, size_t length);

  size_t WorkingWords() const { return workingWords_; }
  // Little-endian bytes of a number's words.
  void PrimeBytes(uint8_t out[kPrimeBytes]) const;
  void PublicBytes(uint8_t* out, size_t length) const;
  void SharedBytes(uint8_t* out, size_t length) const;
  const uint32_t* Prime() const { return p_; }
  const uint32_t* Private() const { return x_; }

 private:
  size_t workingWords_;
  uint32_t p_[kAreaWords] = {};
  uint32_t g_[kAreaWords] = {};
  uint32_t y_[kAreaWords] = {};
  uint32_t peer_[kAreaWords] = {};
  uint32_t x_[kAreaWords] = {};
  uint32_t k_[kAreaWords] = {};
};

}  // namespace qznet
