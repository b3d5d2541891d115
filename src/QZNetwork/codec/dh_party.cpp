/*
 * Holds one side's numbers for the key exchange and turns them into bytes for the wire.
 * GeneratePrime must succeed before GenerateKeys, and GenerateKeys must run before ComputeShared,
 * because each step reads what the previous one stored; with P still zero, ModExp yields zeros.
 */
#include "codec/dh_party.h"

#include <cstring>

namespace qznet {
namespace {

void WordsToBytes(const uint32_t* words, size_t wordCount, uint8_t* out, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    // Bytes past the last word are written as zero, so length may exceed the number's size.
    out[i] = i / 4 < wordCount ? static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4))) : 0;
  }
}

// Adds 2 across the words; returns false when the sum carries out of the top.
bool AddTwo(uint32_t* words, size_t count) {
  uint64_t carry = 2;
  for (size_t i = 0; i < count && carry; ++i) {
    // The 64-bit sum keeps the carry: {0xFFFFFFFF, 0} becomes {1, 1}.
    uint64_t sum = static_cast<uint64_t>(words[i]) + carry;
    words[i] = static_cast<uint32_t>(sum);
    carry = sum >> 32;
  }
  return carry == 0;
}

}  // namespace

DhParty::DhParty(size_t workingWords)
    : workingWords_(workingWords == 0 || workingWords > kAreaWords / 2 ? 8 : workingWords) {
  g_[0] = 5;
}

int DhParty::GeneratePrime() {
  std::memset(p_, 0, sizeof p_);
  for (size_t i = 0; i < kPrimeWords; ++i) p_[i] = NextRandom();
  p_[kPrimeWords - 1] |= 0x80000000u;
  // An odd start plus steps of 2 keeps each candidate odd.
  p_[0] |= 1;
  while (!IsProbablePrime(p_, kPrimeWords)) {
    if (!AddTwo(p_, kPrimeWords) || (p_[kPrimeWords - 1] & 0x80000000u) == 0) return -1;
  }
  return 0;
}

void DhParty::GenerateKeys() {
  std::memset(x_, 0, sizeof x_);
  for (size_t i = 0; i < 8; ++i) x_[i] = NextRandom();
  ModExp(g_, x_, p_, workingWords_, y_);
}

void DhParty::ComputeShared(const uint8_t* peerValue, size_t length) {
  std::memset(peer_, 0, sizeof peer_);
  // Bytes beyond 64 are dropped, and a null peerValue leaves the base zero.
  size_t count = length < sizeof peer_ ? length : sizeof peer_;
  for (size_t i = 0; peerValue && i < count; ++i) {
    peer_[i / 4] |= static_cast<uint32_t>(peerValue[i]) << (8 * (i % 4));
  }
  std::memset(k_, 0, sizeof k_);
  ModExp(peer_, x_, p_, workingWords_, k_);
}

void DhParty::PrimeBytes(uint8_t out[kPrimeBytes]) const {
  WordsToBytes(p_, kPrimeWords, out, kPrimeBytes);
}

void DhParty::PublicBytes(uint8_t* out, size_t length) const {
  WordsToBytes(y_, kAreaWords, out, length);
}

void DhParty::SharedBytes(uint8_t* out, size_t length) const {
  WordsToBytes(k_, kAreaWords, out, length);
}

}  // namespace qznet
