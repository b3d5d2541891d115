/*
 * Encodes the list text by padding it, encrypting it block by block and writing the result as
 * Base64. Crypt does both directions: it unpacks a block into one array element per bit, runs
 * sixteen Feistel rounds with subkeys from MakeSubkeys, and packs the bits again. The permutation
 * tables number bits from 1, so each lookup subtracts one. No state is kept between calls or
 * between blocks.
 */
#include "cloudsim/entry/list_cipher.h"

#include <array>
#include <cstring>

namespace cloudsim::entry {

namespace {

// FIPS 46-3 tables, bits numbered from 1 at the most significant bit.
constexpr uint8_t kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4, 62, 54, 46, 38, 30, 22,
    14, 6,  64, 56, 48, 40, 32, 24, 16, 8, 57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35,
    27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};
// Inverse of the initial permutation: that one moves bit 1 to place 40, and the first entry here
// fetches bit 40 back.
constexpr uint8_t kFinalPermutation[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31, 38, 6, 46, 14, 54, 22,
    62, 30, 37, 5, 45, 13, 53, 21, 61, 29, 36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11,
    51, 19, 59, 27, 34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9, 49, 17, 57, 25};
// Widens 32 bits to 48 by letting each group of four borrow its neighbours' edge bits: 32 1 2 3 4
// 5, then 4 5 6 7 8 9.
constexpr uint8_t kExpansion[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
constexpr uint8_t kPermutation[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                      2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Leaves out bits 8, 16 and so on to 64. After the bit reversal these are the top bits of the key
// bytes, so keys that differ only there encrypt alike. The first 28 entries form one half, the
// last 28 the other.
constexpr uint8_t kPermutedChoice1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                          10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                          63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                          14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
// The list's variant: the 36th entry is 47 where FIPS has 48.
constexpr uint8_t kPermutedChoice2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                          26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                          51, 45, 33, 47, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The steps add up to 28, the length of a half, so both halves are back at their start after the
// last round.
constexpr uint8_t kRotations[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// Each box is four rows of sixteen values from 0 to 15, stored row after row.
constexpr uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7, 0, 15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5,  3,  8,  4,  1,  14, 8,  13, 6, 2, 11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0,  5, 10, 3, 13, 4,  7,  15, 2,
     8,  14, 12, 0,  1,  10, 6,  9,  11, 5, 0,  14, 7,  11, 10, 4, 13, 1,  5,  8,  12, 6,
     9,  3,  2,  15, 13, 8,  10, 1,  3,  15, 4, 2,  11, 6,  7, 12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7,  0,  9,  3, 4,
     6,  10, 2,  8,  5,  14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2, 12,
     5,  10, 14, 7,  1,  10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15, 13, 8,  11, 5,  6,  15,
     0,  3,  4,  7,  2,  12, 1,  10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1,  3,  14,
     5,  2,  8,  4,  3,  15, 0,  6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6, 8,  5,  3,  15, 13, 0, 14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5,  0,  15, 10, 3,  9, 8,  6,  4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0,  14, 11, 8,  12, 7, 1,  14, 2,  13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3, 4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12,
     9,  5,  6,  1,  13, 14, 0,  11, 3,  8,  9, 14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10,
     1,  13, 11, 6,  4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1, 7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5,  10, 6,  1,  13, 0,  11, 7,  4,  9,
     1,  10, 14, 3,  5,  12, 2,  15, 8,  6,  1,  4,  11, 13, 12, 3,  7,  14, 10, 15, 6,  8,
     0,  5,  9,  2,  6,  11, 13, 8,  1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0, 12, 7,  1,  15, 13, 8,  10, 3,
     7,  4,  12, 5,  6,  11, 0,  14, 9,  2,  7,  11, 4, 1,  9,  12, 14, 2,  0,  6,  10, 13,
     15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

using Bits = std::array<uint8_t, 64>;

uint8_t ReverseBits(uint8_t value) {
  uint8_t result = 0;
  // Bit i moves to place 7 - i: 0x54 becomes 0x2A.
  for (int i = 0; i < 8; ++i) result |= static_cast<uint8_t>(((value >> i) & 1) << (7 - i));
  return result;
}

// The variant reads every byte least significant bit first; reversing the
// bits of each byte turns that into the standard order.
Bits ToBits(const uint8_t bytes[8]) {
  Bits bits{};
  // Element 0 is therefore the lowest bit of the first byte: an input starting with 0x01 sets
  // bits[0].
  for (int i = 0; i < 64; ++i) bits[i] = (ReverseBits(bytes[i / 8]) >> (7 - i % 8)) & 1;
  return bits;
}

void FromBits(const Bits& bits, uint8_t bytes[8]) {
  for (int i = 0; i < 8; ++i) {
    uint8_t value = 0;
    // Collects eight bits with the first one highest; ReverseBits then restores the byte order
    // that ToBits undid.
    for (int j = 0; j < 8; ++j) value = static_cast<uint8_t>((value << 1) | bits[i * 8 + j]);
    bytes[i] = ReverseBits(value);
  }
}

using Subkeys = std::array<std::array<uint8_t, 48>, 16>;

// The two 28-bit halves rotate left separately and the rotations accumulate, so each round's
// subkey depends on all the rotations before it.
Subkeys MakeSubkeys(const uint8_t key[8]) {
  const Bits keyBits = ToBits(key);
  uint8_t cd[56];
  for (int i = 0; i < 56; ++i) cd[i] = keyBits[kPermutedChoice1[i] - 1];
  Subkeys subkeys{};
  for (int round = 0; round < 16; ++round) {
    for (int r = 0; r < kRotations[round]; ++r) {
      const uint8_t c0 = cd[0];
      const uint8_t d0 = cd[28];
      // The first bit is saved beforehand because the shift overwrites it; the ranges overlap,
      // which memmove allows and memcpy does not.
      std::memmove(cd, cd + 1, 27);
      cd[27] = c0;
      std::memmove(cd + 28, cd + 29, 27);
      cd[55] = d0;
    }
    // With the variant table, place 47 is used twice and place 48 not at all, so standard DES
    // subkeys differ and a stock DES routine does not read this output.
    for (int i = 0; i < 48; ++i) subkeys[round][i] = cd[kPermutedChoice2[i] - 1];
  }
  return subkeys;
}

void Feistel(const uint8_t right[32], const std::array<uint8_t, 48>& subkey, uint8_t out[32]) {
  uint8_t mixed[48];
  for (int i = 0; i < 48; ++i) mixed[i] = right[kExpansion[i] - 1] ^ subkey[i];
  uint8_t substituted[32];
  for (int box = 0; box < 8; ++box) {
    const uint8_t* six = mixed + box * 6;
    // The outer two of the six bits pick the row and the inner four the column. In the first box
    // 101100 gives row 2, column 6, so entry 38, whose value 2 is written as 0010.
    const int row = (six[0] << 1) | six[5];
    const int column = (six[1] << 3) | (six[2] << 2) | (six[3] << 1) | six[4];
    const uint8_t value = kSBoxes[box][row * 16 + column];
    for (int j = 0; j < 4; ++j) substituted[box * 4 + j] = (value >> (3 - j)) & 1;
  }
  for (int i = 0; i < 32; ++i) out[i] = substituted[kPermutation[i] - 1];
}

// Decryption is the same network with the subkeys in reverse order. The input is fully unpacked
// before the output is written, so both may be the same buffer.
void Crypt(const uint8_t key[8], const uint8_t in[8], uint8_t out[8], bool decrypt) {
  const Subkeys subkeys = MakeSubkeys(key);
  const Bits input = ToBits(in);
  uint8_t lr[64];
  for (int i = 0; i < 64; ++i) lr[i] = input[kInitialPermutation[i] - 1];
  uint8_t* left = lr;
  uint8_t* right = lr + 32;
  for (int round = 0; round < 16; ++round) {
    uint8_t f[32];
    Feistel(right, subkeys[decrypt ? 15 - round : round], f);
    for (int i = 0; i < 32; ++i) {
      // Computed first because the next line overwrites the left half that it needs.
      const uint8_t next = left[i] ^ f[i];
      left[i] = right[i];
      right[i] = next;
    }
  }
  uint8_t preOutput[64];
  // The right half goes first, which undoes the swap of the last round; without it, running the
  // subkeys backwards would not restore the block.
  std::memcpy(preOutput, right, 32);
  std::memcpy(preOutput + 32, left, 32);
  Bits output{};
  for (int i = 0; i < 64; ++i) output[i] = preOutput[kFinalPermutation[i] - 1];
  FromBits(output, out);
}

}  // namespace

void EncryptBlock(const uint8_t key[8], const uint8_t in[8], uint8_t out[8]) { Crypt(key, in, out, false); }

void DecryptBlock(const uint8_t key[8], const uint8_t in[8], uint8_t out[8]) { Crypt(key, in, out, true); }

std::vector<uint8_t> EncryptEcb(const std::string& plain, const std::string& key) {
  // A key shorter than eight bytes is filled up with zeros, and a longer one is cut.
  uint8_t keyBytes[8] = {};
  std::memcpy(keyBytes, key.data(), key.size() < 8 ? key.size() : 8);
  std::vector<uint8_t> padded(plain.begin(), plain.end());
  const size_t tail = padded.size() % 8;
  // Five characters get 0, 0, 3 appended. A length that is a multiple of eight gets no padding and
  // no count, and an empty text gives an empty result.
  if (tail != 0) {
    const uint8_t added = static_cast<uint8_t>(8 - tail);
    padded.resize(padded.size() + added, 0);
    padded.back() = added;
  }
  std::vector<uint8_t> cipher(padded.size());
  for (size_t offset = 0; offset < padded.size(); offset += 8) {
    EncryptBlock(keyBytes, padded.data() + offset, cipher.data() + offset);
  }
  return cipher;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    // Missing bytes of the last group count as zero and their characters become '='. For bytes 0,
    // 1 the group is 0x000100, which gives "AAE=".
    const uint32_t group = (bytes[i] << 16) | (left > 1 ? bytes[i + 1] << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    text += left > 2 ? kAlphabet[group & 63] : '=';
  }
  return text;
}

std::string EncodeListFile(const std::string& json, const std::string& key) {
  return Base64(EncryptEcb(json, key));
}

}  // namespace cloudsim::entry
