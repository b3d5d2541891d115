/*
 * Checks two XOR scramblers that work in place. The stream form takes a key of 1 to 64 bytes and
 * changes nothing from byte 128 on; the datagram form takes no key, chains through the whole
 * datagram and marks it in byte 1. Both keep in byte 13 the value that starts their mask, so a
 * message needs at least 14 bytes and loses its own byte 13, which reads 0 after unscrambling.
 * That is why the round trips set that byte to 0 before comparing.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "codec/scramble.h"
#include "codec_suite.h"

using namespace qznet;

namespace {

// Values count up from start and wrap to 0 after 255, so long sequences repeat every 256 bytes.
std::vector<uint8_t> Sequence(size_t length, uint8_t start = 1) {
  std::vector<uint8_t> bytes(length);
  std::iota(bytes.begin(), bytes.end(), start);
  return bytes;
}

// The entries not listed are zero, which is enough for tests with keys of up to 64 bytes.
const uint8_t kKey[64] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB,
                          0xCC, 0xDD, 0xEE, 0xF0, 0x0F, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};

}  // namespace

TEST(CODEC_SUITE(Scramble), StreamFourteenBytesChangesOnlyTwoToThirteen) {
  std::vector<uint8_t> original = Sequence(14);
  // With a one-byte key every scrambled position is XORed with one value,
  // key[0] ^ (r | 1), r being the byte kept in byte 13.
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::vector<uint8_t> m = original;
    ASSERT_EQ(ScrambleStream(m.data(), m.size(), kKey, 1), 0);
    // If byte 13 holds 0x40, the mask is 0x11 ^ 0x41 = 0x50, and byte 2, which was 3, becomes
    // 0x53.
    uint8_t k = static_cast<uint8_t>(kKey[0] ^ (m[13] | 1));
    EXPECT_EQ(m[0], original[0]);
    EXPECT_EQ(m[1], original[1]);
    for (size_t p = 2; p < 13; ++p) EXPECT_EQ(m[p], original[p] ^ k) << p;
    ASSERT_EQ(UnscrambleStream(m.data(), m.size(), kKey, 1), 0);
    // The expected result has 0 in byte 13. The 14 is put back afterwards so that the next attempt
    // starts from the same message.
    original[13] = 0;
    EXPECT_EQ(m, original);
    original[13] = 14;
  }
}

TEST(CODEC_SUITE(Scramble), StreamKeyStreamChainsAndStopsAt128) {
  std::vector<uint8_t> original = Sequence(200);
  std::vector<uint8_t> m = original;
  ASSERT_EQ(ScrambleStream(m.data(), m.size(), kKey, 3), 0);
  // Each mask byte takes in the one before it. With 0x40 in byte 13 they are 0x50, 0x22 ^ 0x50 =
  // 0x72 and 0x33 ^ 0x72 = 0x41. The chain runs through the key once and the three bytes then
  // repeat, chosen by position modulo 3, so bytes 2 and 5 both use 0x41.
  uint8_t k0 = static_cast<uint8_t>(kKey[0] ^ (m[13] | 1));
  uint8_t k1 = static_cast<uint8_t>(kKey[1] ^ k0);
  uint8_t k2 = static_cast<uint8_t>(kKey[2] ^ k1);
  const uint8_t stream[3] = {k0, k1, k2};
  for (size_t p = 0; p < m.size(); ++p) {
    // Byte 13 holds the starting value and not message data, so it has no expected XOR result.
    if (p == 13) continue;
    bool scrambled = p >= 2 && p < 128;
    EXPECT_EQ(m[p], scrambled ? original[p] ^ stream[p % 3] : original[p]) << p;
  }
  ASSERT_EQ(UnscrambleStream(m.data(), m.size(), kKey, 3), 0);
  original[13] = 0;
  EXPECT_EQ(m, original);
}

TEST(CODEC_SUITE(Scramble), StreamRoundTripsEveryKeyLengthAndSize) {
  // Steps of 7 from 1 end exactly at 64, so both the shortest and the longest key are tried. The
  // sizes lie around the 14-byte minimum and the 128-byte limit.
  for (size_t keyLength = 1; keyLength <= 64; keyLength += 7) {
    for (size_t size : {14u, 15u, 127u, 128u, 129u, 4000u}) {
      std::vector<uint8_t> original = Sequence(size, static_cast<uint8_t>(keyLength));
      original[13] = 0;
      std::vector<uint8_t> m = original;
      ASSERT_EQ(ScrambleStream(m.data(), m.size(), kKey, keyLength), 0);
      ASSERT_EQ(UnscrambleStream(m.data(), m.size(), kKey, keyLength), 0);
      EXPECT_EQ(m, original) << keyLength << "/" << size;
    }
  }
}

TEST(CODEC_SUITE(Scramble), StreamRefusals) {
  std::vector<uint8_t> m = Sequence(13);
  std::vector<uint8_t> before = m;
  EXPECT_EQ(ScrambleStream(m.data(), 13, kKey, 4), -1) << "byte 13 must exist";
  EXPECT_EQ(UnscrambleStream(m.data(), 13, kKey, 4), -1);
  EXPECT_EQ(m, before);
  std::vector<uint8_t> ok = Sequence(20);
  EXPECT_EQ(ScrambleStream(ok.data(), ok.size(), kKey, 0), -1) << "a zero key length is refused";
  EXPECT_EQ(UnscrambleStream(ok.data(), ok.size(), kKey, 0), -1);
  EXPECT_EQ(ScrambleStream(ok.data(), ok.size(), nullptr, 4), -1);
  EXPECT_EQ(ScrambleStream(nullptr, 20, kKey, 4), -1);
  EXPECT_EQ(ScrambleStream(ok.data(), ok.size(), kKey, 65), -1);
  // Refused calls must not touch the buffer.
  EXPECT_EQ(ok, Sequence(20));
}

TEST(CODEC_SUITE(Scramble), DatagramChainedXor) {
  std::vector<uint8_t> original = Sequence(20, 0);
  original[1] = 0x00;  // a 20-byte datagram: high length byte 0
  std::vector<uint8_t> m = original;
  ASSERT_EQ(ScrambleDatagram(m.data(), m.size()), 0);
  EXPECT_EQ(m[1], 0x08);
  // Every scrambled byte becomes the mask for the next. With 0x40 in byte 13 the chain starts at
  // 0x41; byte 0, being 0, becomes 0x41, and byte 2, being 2, becomes 0x43. Bytes 1 and 13 take no
  // part, since the receiver needs the flag and the starting value before it can undo the chain.
  uint8_t chain = static_cast<uint8_t>(m[13] | 1);
  for (size_t i = 0; i < m.size(); ++i) {
    if (i == 1 || i == 13) continue;
    chain ^= original[i];
    EXPECT_EQ(m[i], chain) << i;
  }
  ASSERT_EQ(UnscrambleDatagram(m.data(), m.size()), 0);
  original[13] = 0;
  EXPECT_EQ(m, original) << "every byte restored, byte 13 reads 0";
}

TEST(CODEC_SUITE(Scramble), DatagramRoundTripsKeepLowLengthBits) {
  for (size_t size : {14u, 100u, 300u, 2047u}) {
    std::vector<uint8_t> original = Sequence(size, 3);
    // The first two bytes carry the real size. Below 2048 the high byte is at most 7, which leaves
    // bit 3 free for the flag: for 300 bytes it is 1.
    original[0] = static_cast<uint8_t>(size);
    original[1] = static_cast<uint8_t>(size >> 8);
    original[13] = 0;
    std::vector<uint8_t> m = original;
    ASSERT_EQ(ScrambleDatagram(m.data(), m.size()), 0);
    EXPECT_GE(m[1], 8);
    EXPECT_LE(m[1], 15);
    ASSERT_EQ(UnscrambleDatagram(m.data(), m.size()), 0);
    EXPECT_EQ(m, original) << size;
  }
}

TEST(CODEC_SUITE(Scramble), DatagramPlainAndRefused) {
  std::vector<uint8_t> plain = Sequence(30);
  plain[1] = 0x05;
  std::vector<uint8_t> copy = plain;
  // Returning 0 without a change means the datagram was plain, so callers may pass every datagram
  // through this function.
  EXPECT_EQ(UnscrambleDatagram(copy.data(), copy.size()), 0);
  EXPECT_EQ(copy, plain) << "byte 1 of 5 is plain";
  copy[1] = 0x10;
  std::vector<uint8_t> high = copy;
  EXPECT_EQ(UnscrambleDatagram(copy.data(), copy.size()), 0);
  EXPECT_EQ(copy, high) << "byte 1 of 0x10 is plain";

  std::vector<uint8_t> flagged = Sequence(13);
  flagged[1] = 0x0F;
  std::vector<uint8_t> before = flagged;
  EXPECT_EQ(UnscrambleDatagram(flagged.data(), flagged.size()), -1)
      << "a flagged datagram without byte 13 is refused";
  EXPECT_EQ(flagged, before);
  EXPECT_EQ(ScrambleDatagram(flagged.data(), 13), -1);
  // 2048 >> 8 is 8, the value of the flag itself. The bytes are zero, so the refusal depends on
  // the size passed in and not on the content.
  std::vector<uint8_t> big(2048, 0);
  EXPECT_EQ(ScrambleDatagram(big.data(), big.size()), -1)
      << "2048 bytes would already look scrambled";
  EXPECT_EQ(ScrambleDatagram(nullptr, 20), -1);
}
