// The DES variant is checked against a straightforward bit-by-bit DES written
// here from the standard tables. The reference itself is first checked
// against published standard DES vectors, then run with the variant's two
// differences (least significant bit first in every byte, PC-2 entry 36 = 47)
// and compared with the production routine.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "codec/base64.h"
#include "codec/des_variant.h"
#include "codec_suite.h"

namespace {

using Block = std::array<uint8_t, 8>;

// The permutation tables hold 1-based bit positions: entry i names the input bit that becomes
// output bit i + 1. kIP and kFP undo each other: kIP brings bit 58 to place 1, and entry 58 of kFP
// is 1.
const int kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,
                     62, 54, 46, 38, 30, 22, 14, 6,  64, 56, 48, 40, 32, 24, 16, 8,
                     57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35, 27, 19, 11, 3,
                     61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};
const int kFP[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                     38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                     36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                     34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
// Widens 32 bits to 48 by using the edge bits of each group of four twice, such as 4 and 5, so
// neighbouring S-boxes share input bits.
const int kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
const int kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// The first 28 entries form C and the last 28 form D. Bits 8, 16 and so on up to 64 do not appear:
// they are the lowest bit of each key byte in standard order, but the highest bit in the variant's
// order.
const int kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                      10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                      63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                      14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
// The first 24 entries pick from C (1 to 28), the last 24 from D (29 to 56). This stays the
// standard table; Subkeys changes a copy for the variant.
const int kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                      23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                      41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                      44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// Left rotations before each round's subkey. They add up to 28, so C and D are back where they
// started after round 16.
const int kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// Indexed by box, row and column.
const int kS[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

// Standard exists to prove the reference right against published vectors; Variant is what the
// production routine is compared with. Both run through the same code and differ in ToBits,
// FromBits and one PC-2 entry.
enum class Flavour { Standard, Variant };

// bits[i] is block bit i + 1.
using Bits = std::vector<int>;

// The flavour decides which end of a byte comes first: 0x80 in the first byte sets block bit 1 in
// Standard and block bit 8 in Variant.
Bits ToBits(const uint8_t* bytes, Flavour flavour) {
  Bits bits(64);
  for (int i = 0; i < 64; ++i) {
    int shift = flavour == Flavour::Standard ? 7 - i % 8 : i % 8;
    bits[i] = (bytes[i / 8] >> shift) & 1;
  }
  return bits;
}

// Inverse of ToBits as long as both get the same flavour.
Block FromBits(const Bits& bits, Flavour flavour) {
  Block out{};
  for (int i = 0; i < 64; ++i) {
    int shift = flavour == Flavour::Standard ? 7 - i % 8 : i % 8;
    out[i / 8] = static_cast<uint8_t>(out[i / 8] | (bits[i] << shift));
  }
  return out;
}

// Table entries count from 1, hence the - 1. The result has count bits, which may be more than the
// input (kE) or fewer (kPC1); no entry may exceed the input size.
Bits Select(const Bits& in, const int* table, int count) {
  Bits out(count);
  for (int i = 0; i < count; ++i) out[i] = in[table[i] - 1];
  return out;
}

std::vector<Bits> Subkeys(const uint8_t* key, Flavour flavour) {
  int pc2[48];
  std::memcpy(pc2, kPC2, sizeof pc2);
  // Entry 36 is index 35. The standard 48 takes bit 20 of D; 47 takes bit 19, which entry 29
  // already uses, so bit 20 of D reaches no subkey directly in that round.
  if (flavour == Flavour::Variant) pc2[35] = 47;
  Bits cd = Select(ToBits(key, flavour), kPC1, 56);
  Bits c(cd.begin(), cd.begin() + 28), d(cd.begin() + 28, cd.end());
  std::vector<Bits> keys;
  for (int round = 0; round < 16; ++round) {
    // The rotations build on the previous round: c and d are never reset, so the subkeys must be
    // made in order and stored, even for decryption.
    for (int s = 0; s < kShifts[round]; ++s) {
      c.push_back(c.front());
      c.erase(c.begin());
      d.push_back(d.front());
      d.erase(d.begin());
    }
    Bits joined = c;
    joined.insert(joined.end(), d.begin(), d.end());
    keys.push_back(Select(joined, pc2, 48));
  }
  return keys;
}

// Expands the right half, mixes in the subkey and sends six bits to each box. Bits 011011 in the
// first box give row 01 = 1 and column 1101 = 13, so the value is 5 and 0101 is appended.
Bits RoundFunction(const Bits& right, const Bits& subkey) {
  Bits expanded = Select(right, kE, 48);
  Bits substituted;
  for (int box = 0; box < 8; ++box) {
    const int* six = &expanded[box * 6];
    int b[6];
    for (int i = 0; i < 6; ++i) b[i] = six[i] ^ subkey[box * 6 + i];
    // The outer two bits choose the row, the inner four the column.
    int row = b[0] * 2 + b[5];
    int column = b[1] * 8 + b[2] * 4 + b[3] * 2 + b[4];
    int value = kS[box][row][column];
    // Highest bit first, the order kP expects.
    for (int i = 3; i >= 0; --i) substituted.push_back((value >> i) & 1);
  }
  return Select(substituted, kP, 32);
}

// Handles exactly one 8-byte block, with no padding. Decryption is the same network with the
// subkeys taken from last to first.
Block Crypt(const uint8_t* input, const uint8_t* key, Flavour flavour, bool decrypt) {
  std::vector<Bits> keys = Subkeys(key, flavour);
  Bits block = Select(ToBits(input, flavour), kIP, 64);
  Bits left(block.begin(), block.begin() + 32), right(block.begin() + 32, block.end());
  for (int round = 0; round < 16; ++round) {
    Bits f = RoundFunction(right, keys[decrypt ? 15 - round : round]);
    Bits next(32);
    for (int i = 0; i < 32; ++i) next[i] = left[i] ^ f[i];
    left = right;
    right = next;
  }
  // Right goes first, which cancels the swap of the last round. Without it, running the rounds
  // with reversed subkeys would not undo the encryption.
  Bits joined = right;
  joined.insert(joined.end(), left.begin(), left.end());
  return FromBits(Select(joined, kFP, 64), flavour);
}

// The highest byte comes first, so hex constants read in the order of the block's bytes:
// 0x0123456789ABCDEF starts with 0x01.
Block Hex(uint64_t value) {
  Block b{};
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
  return b;
}

// Mirrors the bits, for example 0x13 to 0xC8. This translates between the bit orders of the two
// flavours.
uint8_t Reverse(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | (((b >> i) & 1) << (7 - i)));
  return r;
}

std::vector<uint8_t> Decrypt(const std::vector<uint8_t>& input, const Block& key) {
  // A partial last block is completed before decryption, so the output can exceed the input by up
  // to 7 bytes. The 0xCC fill makes bytes that were not written stand out from zeros.
  std::vector<uint8_t> out(input.size() + 8, 0xCC);
  size_t length = qznet::DesDecryptEcb(input.data(), input.size(), key.data(), out.data());
  out.resize(length);
  return out;
}

// The size of plain must be a multiple of 8, since Crypt reads a whole block at each step. Padding
// is left to the caller.
std::vector<uint8_t> VariantEncrypt(const std::vector<uint8_t>& plain, const Block& key) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < plain.size(); i += 8) {
    Block c = Crypt(&plain[i], key.data(), Flavour::Variant, false);
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

struct PublishedVector {
  uint64_t key, plain, cipher;
};
// The uniform-key test picks rows 2 and 3 by index, so new rows belong at the end.
const PublishedVector kPublished[] = {
    {0x133457799BBCDFF1ull, 0x0123456789ABCDEFull, 0x85E813540F0AB405ull},
    {0x0E329232EA6D0D73ull, 0x8787878787878787ull, 0x0000000000000000ull},
    {0x0000000000000000ull, 0x0000000000000000ull, 0x8CA64DE9C1B123A7ull},
    {0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull, 0x7359B2163E4EDC58ull},
};

}  // namespace

TEST(CODEC_SUITE(DesVariant), ReferenceMatchesPublishedStandardVectors) {
  for (const PublishedVector& v : kPublished) {
    Block key = Hex(v.key), plain = Hex(v.plain), cipher = Hex(v.cipher);
    EXPECT_EQ(Crypt(plain.data(), key.data(), Flavour::Standard, false), cipher);
    EXPECT_EQ(Crypt(cipher.data(), key.data(), Flavour::Standard, true), plain);
  }
}

// With an all-zero or all-one key C and D are constant, so the PC-2
// difference cannot show, and the variant is standard DES seen through
// reversed bytes.
TEST(CODEC_SUITE(DesVariant), CoincidesWithStandardDesForUniformKeys) {
  for (const PublishedVector& v : {kPublished[2], kPublished[3]}) {
    Block key = Hex(v.key), cipher = Hex(v.cipher), plain = Hex(v.plain);
    std::vector<uint8_t> input;
    // The standard cipher bytes are mirrored to suit the variant's bit order. The key goes in as
    // it is, since a uniform key reads the same both ways.
    for (uint8_t b : cipher) input.push_back(Reverse(b));
    std::vector<uint8_t> expected;
    for (uint8_t b : plain) expected.push_back(Reverse(b));
    EXPECT_EQ(Decrypt(input, key), expected);
  }
}

TEST(CODEC_SUITE(DesVariant), MatchesReferenceVariantOnRandomBlocks) {
  // The fixed seed gives the same keys and blocks on each run, so a reported trial number can be
  // reproduced.
  std::mt19937 random(20240611);
  for (int trial = 0; trial < 40; ++trial) {
    Block key;
    for (uint8_t& b : key) b = static_cast<uint8_t>(random());
    // Lengths cycle through 8, 16, 24 and 32 bytes, which covers both single blocks and several
    // blocks under one key.
    std::vector<uint8_t> plain(8 * (1 + trial % 4));
    for (uint8_t& b : plain) b = static_cast<uint8_t>(random());
    plain.back() = static_cast<uint8_t>(0x40 | (random() & 0x3F));  // never a pad byte
    EXPECT_EQ(Decrypt(VariantEncrypt(plain, key), key), plain) << "trial " << trial;
  }
}

TEST(CODEC_SUITE(DesVariant), KeyScheduleQuirkChangesTheResult) {
  Block key = Hex(0x133457799BBCDFF1ull);
  Block plain = Hex(0x0123456789ABCDEFull);
  Block standard = Crypt(plain.data(), key.data(), Flavour::Standard, false);
  // Standard DES seen through reversed bytes: what the variant would give
  // without the PC-2 difference.
  Block reversedKey, reversedCipher;
  for (int i = 0; i < 8; ++i) {
    reversedKey[i] = Reverse(key[i]);
    reversedCipher[i] = Reverse(standard[i]);
  }
  std::vector<uint8_t> input(reversedCipher.begin(), reversedCipher.end());
  std::vector<uint8_t> withoutQuirk;
  for (uint8_t b : plain) withoutQuirk.push_back(Reverse(b));
  // Equality would mean production uses the standard PC-2 table: input, key and expected bytes are
  // all mirrored, which leaves that entry as the one difference between the two ciphers.
  EXPECT_NE(Decrypt(input, reversedKey), withoutQuirk);
}

// The rows pin the rule: a last byte n from 1 to 7 removes n bytes, provided the n - 1 bytes
// before it are zero. Thus 0, 0, 3 leaves 5 bytes, while 9, 0, 3 leaves all 8. Last bytes of 0, 8
// and 0xFD, which is -3 as a signed byte, remove nothing.
TEST(CODEC_SUITE(DesVariant), PadRule) {
  const Block key = {'T', 'a', 'v', 'i', 'k', '5', '0', '7'};
  struct Case {
    Block last;
    size_t kept;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 0, 0, 3}, 5},   {{1, 2, 3, 4, 5, 6, 7, 1}, 7},
      {{9, 0, 0, 0, 0, 0, 0, 7}, 1},   {{9, 0, 0, 0, 0, 0, 1, 7}, 8},
      {{1, 2, 3, 4, 5, 9, 0, 3}, 8},   {{1, 2, 3, 4, 5, 6, 7, 0}, 8},
      {{0, 0, 0, 0, 0, 0, 0, 8}, 8},   {{1, 2, 3, 4, 5, 6, 7, 0xFD}, 8},
  };
  for (const Case& c : cases) {
    // A whole block in front shows that padding is taken from the last block alone; it always adds
    // 8 to the expected size.
    std::vector<uint8_t> plain = {'{', '"', 'v', '"', ':', '1', '}', ' '};
    plain.insert(plain.end(), c.last.begin(), c.last.end());
    std::vector<uint8_t> out = Decrypt(VariantEncrypt(plain, key), key);
    ASSERT_EQ(out.size(), 8 + c.kept) << "last byte " << int(c.last[7]);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), plain.begin()));
  }
}

TEST(CODEC_SUITE(DesVariant), PartialLastBlockIsCompletedWithZeros) {
  const Block key = {1, 35, 69, 103, 137, 171, 205, 239};
  std::vector<uint8_t> cipher = VariantEncrypt(std::vector<uint8_t>(16, 0x5A), key);
  // 13 bytes are one whole block and 5 bytes of the next. With altered cipher bytes the second
  // block has no known plaintext, so it is compared with the result for the block completed by
  // hand.
  std::vector<uint8_t> shortened(cipher.begin(), cipher.begin() + 13);
  std::vector<uint8_t> completed = shortened;
  completed.resize(16, 0);
  std::vector<uint8_t> out = Decrypt(shortened, key);
  EXPECT_EQ(out, Decrypt(completed, key));
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 8), std::vector<uint8_t>(8, 0x5A));
  EXPECT_EQ(Decrypt({}, key).size(), 0u);
}

// The entry server list is base64 text of the encrypted JSON; the reader
// decodes into a zeroed buffer 7 bytes longer than needed and decrypts.
TEST(CODEC_SUITE(DesVariant), ListTextDecodesToJson) {
  const Block key = {'T', 'a', 'v', 'i', 'k', '5', '0', '7'};
  std::string json = "{\"version\":1,\"group_num\":1,\"groups\":[]}";
  std::vector<uint8_t> plain(json.begin(), json.end());
  // The JSON has 39 bytes and grows to 40. The added zero is not a pad count, so decryption does
  // not shorten the result.
  plain.resize((plain.size() + 7) / 8 * 8, 0);  // zero fill up to whole blocks
  std::vector<uint8_t> cipher = VariantEncrypt(plain, key);
  std::string text = qznet::Base64Encode(cipher.data(), cipher.size());

  size_t room = (text.size() + 3) / 4 * 3 + 7;
  std::vector<uint8_t> decoded(room);
  // Goes in holding the buffer size; what it holds after the call is the length that gets
  // decrypted.
  size_t decodedLength = room;
  ASSERT_EQ(qznet::Base64Decode(text.data(), text.size(), decoded.data(), &decodedLength),
            cipher.size());
  std::vector<uint8_t> opened(room, 0);
  size_t openedLength =
      qznet::DesDecryptEcb(decoded.data(), decodedLength, key.data(), opened.data());
  ASSERT_LE(openedLength, room);
  // Read as a C string, so the text ends at the first zero byte: here the fill byte, and for JSON
  // that fills its blocks exactly, the zeroed rest of the buffer.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(opened.data())), json);
}
