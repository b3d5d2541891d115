/*
 * Hides message bytes in place by XOR, using values that start from a random seed sent in the
 * clear in byte 13. The stream pair expands the shared key into a repeating key stream, so one
 * routine both applies and removes it. The datagram pair takes no key and chains each byte into
 * the next, so its two loops differ. Both ends must skip the same positions, or the values drift
 * apart.
 */
#include "codec/scramble.h"

#include <random>

namespace qznet {
namespace {

constexpr size_t kScrambleByte = 13;
constexpr size_t kStreamScrambleSpan = 128;
constexpr size_t kMaxKeyLength = 64;

// Each thread owns a generator, seeded once, so concurrent callers need no lock.
uint8_t RandomByte() {
  thread_local std::mt19937 generator{std::random_device{}()};
  return static_cast<uint8_t>(generator());
}

// k[i] = key[i] ^ c with c the previous k (first: r with bit 0 set).
void DeriveKeyStream(uint8_t seed, const uint8_t* key, size_t keyLength, uint8_t* stream) {
  // Seeds 0x10 and 0x11 both start the chain at 0x11; with key bytes 01 02 the stream is then 10
  // 12.
  uint8_t chain = static_cast<uint8_t>(seed | 1);
  for (size_t i = 0; i < keyLength; ++i) {
    stream[i] = static_cast<uint8_t>(key[i] ^ chain);
    chain = stream[i];
  }
}

void ApplyKeyStream(uint8_t* message, size_t length, const uint8_t* stream, size_t keyLength) {
  size_t span = length < kStreamScrambleSpan ? length : kStreamScrambleSpan;
  for (size_t p = 2; p < span; ++p) {
    // The receiver needs the seed unaltered. Indexing by p keeps the later bytes aligned with the
    // key despite the gap.
    if (p == kScrambleByte) continue;
    message[p] ^= stream[p % keyLength];
  }
}

bool StreamArgumentsOk(const uint8_t* message, size_t length, const uint8_t* key,
                       size_t keyLength) {
  // The upper key limit matches the callers' 64-byte stream arrays, and a zero length would break
  // the modulo in ApplyKeyStream.
  return message && key && keyLength > 0 && keyLength <= kMaxKeyLength &&
         length >= kMinScrambledLength;
}

}  // namespace

int ScrambleStream(uint8_t* message, size_t length, const uint8_t* key, size_t keyLength) {
  if (!StreamArgumentsOk(message, length, key, keyLength)) return -1;
  uint8_t seed = RandomByte();
  message[kScrambleByte] = seed;
  uint8_t stream[kMaxKeyLength];
  DeriveKeyStream(seed, key, keyLength, stream);
  ApplyKeyStream(message, length, stream, keyLength);
  return 0;
}

int UnscrambleStream(uint8_t* message, size_t length, const uint8_t* key, size_t keyLength) {
  if (!StreamArgumentsOk(message, length, key, keyLength)) return -1;
  uint8_t stream[kMaxKeyLength];
  // The seed has to be read before byte 13 is cleared below.
  DeriveKeyStream(message[kScrambleByte], key, keyLength, stream);
  ApplyKeyStream(message, length, stream, keyLength);
  message[kScrambleByte] = 0;
  return 0;
}

int ScrambleDatagram(uint8_t* message, size_t length) {
  if (!message || length < kMinScrambledLength || length > kMaxDatagramLength) return -1;
  uint8_t seed = RandomByte();
  message[kScrambleByte] = seed;
  uint8_t chain = static_cast<uint8_t>(seed | 1);
  for (size_t i = 0; i < length; ++i) {
    if (i == 1 || i == kScrambleByte) continue;
    // With seed 0x10 the chain starts at 0x11: byte 0 of 0x20 becomes 0x31, then byte 2 of 0x05
    // becomes 0x34.
    chain ^= message[i];
    message[i] = chain;
  }
  // Lengths up to 2047 (0x07FF) leave this bit of the high byte free.
  message[1] |= 0x08;
  return 0;
}

int UnscrambleDatagram(uint8_t* message, size_t length) {
  if (!message || length < 2) return -1;
  if (message[1] < 8 || message[1] > 15) return 0;
  if (length < kMinScrambledLength) return -1;
  uint8_t chain = static_cast<uint8_t>(message[kScrambleByte] | 1);
  for (size_t i = 0; i < length; ++i) {
    if (i == 1 || i == kScrambleByte) continue;
    // The chain continues from the scrambled value, so it is saved before being overwritten.
    uint8_t scrambled = message[i];
    message[i] = static_cast<uint8_t>(scrambled ^ chain);
    chain = scrambled;
  }
  message[1] &= 0x07;
  message[kScrambleByte] = 0;
  return 0;
}

}  // namespace qznet
