/*
 * Checks the Base64 encoder and decoder against fixed vectors, malformed text, short output
 * buffers and round trips. The decoder's length argument works both ways: it brings in the room
 * available and takes back the number of bytes written.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/base64.h"
#include "codec_suite.h"

using qznet::Base64Decode;
using qznet::Base64Encode;

namespace {

std::string Encode(const std::string& raw) {
  return Base64Encode(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
}

std::vector<uint8_t> Decode(const std::string& text, size_t room) {
  // The 0xCC fill makes a byte that the decoder counts but never writes stand out.
  std::vector<uint8_t> out(room, 0xCC);
  size_t length = room;
  size_t count = Base64Decode(text.data(), text.size(), out.data(), &length);
  EXPECT_EQ(count, length);
  out.resize(count);
  return out;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(CODEC_SUITE(Base64), EncodesRfcVectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
      {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}};
  for (const auto& [raw, text] : cases) EXPECT_EQ(Encode(raw), text) << raw;
  // These bits split into 62, 63, 62, 63, which covers the last two characters of the alphabet.
  const uint8_t high[] = {0xFB, 0xFF, 0xBF};
  EXPECT_EQ(Base64Encode(high, 3), "+/+/");
}

TEST(CODEC_SUITE(Base64), DecodesGroupsAndFill) {
  EXPECT_EQ(Decode("Zm9vYmFy", 6), Bytes("foobar"));
  EXPECT_EQ(Decode("Zm8=", 3), Bytes("fo")) << "'=' fourth gives two bytes";
  EXPECT_EQ(Decode("Zg==", 3), Bytes("f"));
  EXPECT_EQ(Decode("Zg==Zm9v", 6), Bytes("f")) << "a fill group ends decoding";
  EXPECT_EQ(Decode("Zm", 3), Bytes("")) << "a group of two characters is ignored";
  EXPECT_EQ(Decode("Zm9vYmF", 6), Bytes("foo")) << "a final short group is ignored";
  EXPECT_EQ(Decode("+/+/", 3), (std::vector<uint8_t>{0xFB, 0xFF, 0xBF}));
  EXPECT_EQ(Decode("!!!!", 3), (std::vector<uint8_t>{0, 0, 0}))
      << "characters outside the alphabet count as 0";
}

TEST(CODEC_SUITE(Base64), TooSmallOutputDecodesNothingAndIsZeroed) {
  // One byte less than the six that the text decodes to.
  std::vector<uint8_t> out(5, 0xCC);
  size_t length = out.size();
  EXPECT_EQ(Base64Decode("Zm9vYmFy", 8, out.data(), &length), 0u);
  EXPECT_EQ(length, 0u);
  for (uint8_t b : out) EXPECT_EQ(b, 0);
}

TEST(CODEC_SUITE(Base64), RoundTripsEveryLength) {
  std::vector<uint8_t> raw;
  for (int n = 0; n < 40; ++n) {
    std::string text = Base64Encode(raw.data(), raw.size());
    // Each started group of three bytes takes four characters: 4 bytes give 8.
    EXPECT_EQ(text.size(), (raw.size() + 2) / 3 * 4);
    size_t room = (text.size() + 3) / 4 * 3;
    // The spare byte keeps out non-empty when n is 0.
    std::vector<uint8_t> out(room + 1);
    size_t length = out.size();
    ASSERT_EQ(Base64Decode(text.data(), text.size(), out.data(), &length), raw.size());
    out.resize(length);
    EXPECT_EQ(out, raw);
    // Growing after the checks makes the tested lengths run from 0 to 39.
    raw.push_back(static_cast<uint8_t>(n * 37 + 11));
  }
}

// Long inputs are encoded in pieces: the joints must not show.
TEST(CODEC_SUITE(Base64), LongInputEncodesWholeAcrossPieces) {
  // 3 MiB is a multiple of three, so it encodes to exactly 4 MiB without fill, and the last 5
  // bytes can be compared separately as 8 characters.
  std::vector<uint8_t> raw((3u << 20) + 5);
  // The pattern repeats every 251 bytes, a prime, so data displaced by a power of two would not
  // match.
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i * 7 % 251);
  const std::string text = Base64Encode(raw.data(), raw.size());
  ASSERT_EQ(text.size(), (raw.size() + 2) / 3 * 4);
  EXPECT_EQ(text.substr(4u << 20), Base64Encode(raw.data() + (3u << 20), 5));
  std::vector<uint8_t> out(text.size() / 4 * 3);
  size_t length = out.size();
  ASSERT_EQ(Base64Decode(text.data(), text.size(), out.data(), &length), raw.size());
  out.resize(length);
  EXPECT_EQ(out, raw);
}
