/*
 * Decrypts data in independent 8-byte blocks with a 16-round variant of DES. DesDecryptEcb derives
 * the subkeys once; each block is then loaded as bits, run through DecryptBlock and stored back as
 * bytes, and the last one loses its padding. The bit order within bytes and the key schedule
 * differ from standard DES, so a stock DES routine gives other results.
 */
#include "codec/des_variant.h"

#include <cstring>

namespace qznet {
namespace {

// Tables use the usual numbering: bit 1 is the most significant of the
// block. The variant's byte-to-block bit order is handled on loading.
constexpr uint8_t kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

// Undoes kInitialPermutation: that table moves bit 58 to place 1, and entry 58 here takes it back
// from place 1.
constexpr uint8_t kFinalPermutation[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};

// Widens 32 bits to eight groups of six. Neighbouring groups share their edge bits: the first is
// 32, 1 to 5 and the second is 4 to 9.
constexpr uint8_t kExpansion[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

constexpr uint8_t kRoundPermutation[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// Bits 8, 16 and so on up to 64 do not appear. LoadBlock puts the top bit of each byte there, so
// the top bits of the key bytes have no effect.
constexpr uint8_t kKeyPermutation1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

// Entry 36 is 47 where the standard table has 48: the list files were made
// with this schedule, so bit 48 of C and D never reaches a subkey.
constexpr uint8_t kKeyPermutation2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
    23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 47,
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// The steps add up to 28, so both key halves are back at their starting position after the last
// round.
constexpr uint8_t kRotations[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Each box is four rows of 16 entries, stored flat and indexed by row * 16 + column.
constexpr uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,
     0,  15, 7,  4, 14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3, 8,
     4,  1,  14, 8, 13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5, 0,
     15, 12, 8,  2, 4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6, 13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10,
     3,  13, 4,  7,  15, 2,  8,  14, 12, 0, 1,  10, 6,  9, 11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,  9,  3, 2,  15,
     13, 8,  10, 1,  3,  15, 4,  2,  11, 6, 7,  12, 0,  5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
     13, 7,  0,  9,  3, 4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8, 15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
     1,  10, 13, 0,  6, 9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15,
     13, 8,  11, 5, 6,  15, 0,  3,  4,  7, 2, 12, 1,  10, 14, 9,
     10, 6,  9,  0, 12, 11, 7,  13, 15, 1, 3, 14, 5,  2,  8,  4,
     3,  15, 0,  6, 10, 1,  13, 8,  9,  4, 5, 11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,
     14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9, 8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3, 0,  14,
     11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
     10, 15, 4,  2,  7, 12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
     4,  3,  2,  12, 9, 5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9, 7,  5,  10, 6, 1,
     13, 0,  11, 7,  4,  9, 1,  10, 14, 3,  5, 12, 2,  15, 8, 6,
     1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6, 8,  0,  5,  9, 2,
     6,  11, 13, 8,  1,  4, 10, 7,  9,  5,  0, 15, 14, 2,  3, 12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
     1,  15, 13, 8, 10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
     2,  1,  14, 7, 4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Output bit i (1 = most significant of outBits) is input bit table[i - 1]
// (1 = most significant of inBits).
uint64_t Permute(uint64_t input, const uint8_t* table, int outBits, int inBits) {
  uint64_t output = 0;
  for (int i = 0; i < outBits; ++i) {
    // Tables count from the most significant bit, shifts from the least: entry 58 of a 64-bit
    // input means a shift by 6.
    uint64_t bit = (input >> (inBits - table[i])) & 1;
    output |= bit << (outBits - 1 - i);
  }
  return output;
}

// Byte 0's least significant bit becomes block bit 1.
uint64_t LoadBlock(const uint8_t* bytes) {
  uint64_t block = 0;
  for (int i = 0; i < 64; ++i) {
    uint64_t bit = (bytes[i / 8] >> (i % 8)) & 1;
    // A first byte of 0x01 sets bit 63 of the integer, which is block bit 1.
    block |= bit << (63 - i);
  }
  return block;
}

// The inverse of LoadBlock. The bytes are zeroed first because the bits are only OR-ed in.
void StoreBlock(uint64_t block, uint8_t* bytes) {
  std::memset(bytes, 0, 8);
  for (int i = 0; i < 64; ++i) {
    uint8_t bit = static_cast<uint8_t>((block >> (63 - i)) & 1);
    bytes[i / 8] = static_cast<uint8_t>(bytes[i / 8] | (bit << (i % 8)));
  }
}

uint32_t Rotate28(uint32_t half, int count) {
  // The mask drops what the left shift pushes past 28 bits. For 0x08000001 and count 1, the shifts
  // give 0x10000002 and 1, and the result is 0x00000003.
  return ((half << count) | (half >> (28 - count))) & 0x0FFFFFFF;
}

struct Subkeys {
  uint64_t round[16];
};

Subkeys MakeSubkeys(const uint8_t key[8]) {
  uint64_t cd = Permute(LoadBlock(key), kKeyPermutation1, 56, 64);
  uint32_t c = static_cast<uint32_t>(cd >> 28) & 0x0FFFFFFF;
  uint32_t d = static_cast<uint32_t>(cd) & 0x0FFFFFFF;
  Subkeys keys{};
  for (int r = 0; r < 16; ++r) {
    // The rotations build up from round to round, so the subkeys have to be made in ascending
    // order even though decryption uses them backwards.
    c = Rotate28(c, kRotations[r]);
    d = Rotate28(d, kRotations[r]);
    uint64_t joined = (static_cast<uint64_t>(c) << 28) | d;
    keys.round[r] = Permute(joined, kKeyPermutation2, 48, 56);
  }
  return keys;
}

uint32_t Feistel(uint32_t right, uint64_t subkey) {
  uint64_t mixed = Permute(right, kExpansion, 48, 32) ^ subkey;
  uint32_t substituted = 0;
  for (int box = 0; box < 8; ++box) {
    // Box 0 takes the top six bits (shift 42) and box 7 the lowest six (shift 0).
    uint32_t six = static_cast<uint32_t>(mixed >> (42 - 6 * box)) & 0x3F;
    // The outer two bits choose the row and the middle four the column: 101101 in binary gives row
    // 3, column 6, which is entry 54.
    uint32_t row = ((six >> 4) & 2) | (six & 1);
    uint32_t column = (six >> 1) & 0xF;
    substituted = (substituted << 4) | kSBoxes[box][row * 16 + column];
  }
  return static_cast<uint32_t>(Permute(substituted, kRoundPermutation, 32, 32));
}

uint64_t DecryptBlock(uint64_t block, const Subkeys& keys) {
  uint64_t permuted = Permute(block, kInitialPermutation, 64, 64);
  uint32_t left = static_cast<uint32_t>(permuted >> 32);
  uint32_t right = static_cast<uint32_t>(permuted);
  // Decryption applies the subkeys from last to first; in ascending order the same rounds would
  // encrypt.
  for (int r = 15; r >= 0; --r) {
    uint32_t next = left ^ Feistel(right, keys.round[r]);
    left = right;
    right = next;
  }
  // The halves are joined in swapped order, which undoes the exchange made by the final pass of
  // the loop.
  uint64_t preOutput = (static_cast<uint64_t>(right) << 32) | left;
  return Permute(preOutput, kFinalPermutation, 64, 64);
}

// Returns how many bytes of the last block to keep. The last byte gives the padding length, and
// the padding bytes before it must be zero: a block ending in 00 00 03 keeps 5 bytes. A length of
// 1 has no zeros to check and keeps 7. If the pattern does not match, all 8 bytes stay.
size_t PaddedLength(const uint8_t* lastBlock) {
  // Read as signed, so values from 0x80 up turn negative and fail the range test.
  int a = static_cast<int8_t>(lastBlock[7]);
  if (a < 1 || a > 7) return 8;
  for (int i = 8 - a; i <= 6; ++i) {
    if (lastBlock[i] != 0) return 8;
  }
  return static_cast<size_t>(8 - a);
}

}  // namespace

// The output needs room for the input length rounded up to a multiple of 8, since a 10-byte input
// can yield 16 bytes. Null pointers or empty input give 0.
size_t DesDecryptEcb(const uint8_t* input, size_t inputLength, const uint8_t key[8],
                     uint8_t* output) {
  if (!input || !key || !output || inputLength == 0) return 0;
  Subkeys keys = MakeSubkeys(key);
  size_t written = 0;
  for (size_t start = 0; start < inputLength; start += 8) {
    uint8_t block[8] = {};
    // A short final block is filled up with zeros before it is decrypted.
    std::memcpy(block, input + start, inputLength - start < 8 ? inputLength - start : 8);
    uint8_t plain[8];
    StoreBlock(DecryptBlock(LoadBlock(block), keys), plain);
    bool last = start + 8 >= inputLength;
    // Padding is looked for only in the final block; earlier blocks are kept whole even if they
    // end in the same pattern.
    size_t keep = last ? PaddedLength(plain) : 8;
    std::memcpy(output + written, plain, keep);
    written += keep;
  }
  return written;
}

}  // namespace qznet
