#pragma once
// CDHCryptLib: the random generator and number routines under the key
// exchange of stream connections. The exchange is obfuscation the peer
// insists on, not protection: nothing may rely on it for secrecy.
//
// The generator is MT19937, seeded on first use from SHA-1 digests of process,
// thread, time and memory figures and bytes of the kernel's generator
// (getrandom); the peer sees only the exchanged numbers, as before. Numbers are unsigned multi-precision
// integers of 32-bit words, least significant word first; every routine works
// on a given word count and words above it take no part. The arithmetic
// itself is OpenSSL's BIGNUM.
#include <cstddef>
#include <cstdint>

namespace qznet {

class CDHCryptLib {
 public:
  static constexpr size_t kStateWords = 624;
  static constexpr int kPrimeTestIterations = 64;

  CDHCryptLib() = default;
  CDHCryptLib(const CDHCryptLib&) = delete;
  CDHCryptLib& operator=(const CDHCryptLib&) = delete;
  virtual ~CDHCryptLib() = default;

  // The next generator output (seeds the generator first when needed).
  uint32_t NextRandom();
  // A value in [low, high]: four outputs give one byte each (the first the
  // lowest), masked to the smallest all-ones cover of high - low and drawn
  // again until it does not exceed it.
  uint32_t RandomInRange(uint32_t low, uint32_t high);
  // Replaces the generator state; the next output starts a new block.
  void SeedFromState(const uint32_t state[kStateWords]);

  // Trial division by the odd primes up to 997, then 64 Miller-Rabin rounds
  // with bases from this generator. Even numbers are never prime here.
  bool IsProbablePrime(const uint32_t* number, size_t wordCount);

  // result = base ^ exponent mod modulus, all of wordCount words; result
  // gets wordCount words. A zero modulus gives zero.
  static void ModExp(const uint32_t* base, const uint32_t* exponent, const uint32_t* modulus,
                     size_t wordCount, uint32_t* result);

 private:
  void SeedFromSystem();
  void Twist();

  uint32_t state_[kStateWords] = {};
  size_t position_ = kStateWords;
  bool seeded_ = false;
};

}  // namespace qznet
