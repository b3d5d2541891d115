/*
 * Checks the Base64 coder lBase64 and the URL coder lUrlCode against literal tables and by round
 * trips. The tables catch a mistake that encoder and decoder share, which a round trip would hide.
 * A decoded result carries no length of its own, so the tests work it out from the input and
 * expect a zero byte right after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "corekit/base64.h"
#include "corekit/url_code.h"

TEST(corekitBase64, EncodeTable) {
  const struct {
    // The last row gives its length because a plain literal would end at the zero byte, after two
    // bytes. FF FE 00 becomes "//4A" and the lone 01 becomes "AQ==".
    std::string data, text;
  } cases[] = {
      {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
      {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00\x01", 4), "//4AAQ=="},
  };
  lBase64 base64;
  for (const auto& c : cases) {
    const char* text = base64.Base64Encode(c.data.data(), static_cast<int>(c.data.size()));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), c.text) << c.data;
  }
  EXPECT_STREQ(base64.Base64Encode("abc", -5), "");
}

TEST(corekitBase64, DecodeGivesTheBytesAndAZeroByte) {
  const std::string inputs[] = {"", "f", "fo", "foo", "foob", "fooba", "foobar", "any carnal pleasure."};
  lBase64 base64;
  for (const std::string& data : inputs) {
    const char* text = base64.Base64Encode(data.data(), static_cast<int>(data.size()));
    const char* bytes = base64.Base64Decode(text, static_cast<int>(std::strlen(text)));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(0, std::memcmp(bytes, data.data(), data.size())) << data;
    EXPECT_EQ(bytes[data.size()], '\0') << data;
  }
  // The first byte is zero, so without the length 4, here and in the std::string below, the
  // strings would be empty and the check would prove nothing.
  const std::string binary("\x00\x10\x83\xff", 4);
  const char* text = base64.Base64Encode(binary.data(), 4);
  EXPECT_EQ(std::string(base64.Base64Decode(text, static_cast<int>(std::strlen(text))), 4), binary);
}

TEST(corekitBase64, ResultsStayValidTogetherAndFindPosCoversTheAlphabet) {
  lBase64 base64;
  const char* first = base64.Base64Encode("first", 5);
  const char* second = base64.Base64Encode("second", 6);
  // Both texts are read after the second call: one buffer reused by both calls would show
  // "c2Vjb25k" twice.
  EXPECT_STREQ(first, "Zmlyc3Q=");
  EXPECT_STREQ(second, "c2Vjb25k");
  EXPECT_EQ(base64.FindPos('A'), 0);
  EXPECT_EQ(base64.FindPos('a'), 26);
  EXPECT_EQ(base64.FindPos('0'), 52);
  EXPECT_EQ(base64.FindPos('/'), 63);
  EXPECT_EQ(base64.FindPos('='), 64);
  EXPECT_EQ(base64.FindPos('*'), -1);
  EXPECT_EQ(base64.FindPos('\0'), -1);
}

TEST(corekitBase64, MalformedTextDecodesWithoutOverrun) {
  lBase64 base64;
  const struct {
    std::string text;
    // Each character brings 6 bits and whole bytes count: "Zg" has 12 bits and gives 1 byte,
    // "Zm9v!" has 30 and gives 3.
    size_t decodedBytes;
  } cases[] = {{"Z", 0}, {"Zm9v!", 3}, {"====", 0}, {"Zg", 1}, {"Zm8", 2}};
  for (const auto& c : cases) {
    const char* bytes = base64.Base64Decode(c.text.data(), static_cast<int>(c.text.size()));
    ASSERT_NE(bytes, nullptr) << c.text;
    EXPECT_EQ(bytes[c.decodedBytes], '\0') << c.text;
  }
  EXPECT_STREQ(base64.Base64Decode(nullptr, 4), "");
}

// Characters outside the alphabet stand for 0 as "A" does; the bits a short
// last group leaves over are not bytes of the result.
TEST(corekitBase64, OutsideCharactersCountAsZeroAndLeftOverBitsAreDropped) {
  lBase64 base64;
  const struct {
    std::string text, sameAs;
    size_t decodedBytes;
  } cases[] = {{"Zm*9vg", "ZmA9vg", 4}, {"Zm 9v", "ZmA9v", 3}, {"Z=9vZm9v", "ZA9vZm9v", 6}, {"Zm9v\n", "Zm9vA", 3}};
  for (const auto& c : cases) {
    // One byte more than the decoded size is taken, so the closing zero is compared too.
    const std::string got(base64.Base64Decode(c.text.data(), static_cast<int>(c.text.size())), c.decodedBytes + 1);
    const std::string want(base64.Base64Decode(c.sameAs.data(), static_cast<int>(c.sameAs.size())),
                           c.decodedBytes + 1);
    EXPECT_EQ(got, want) << c.text;
  }
  const char* bytes = base64.Base64Decode("Zh", 2);  // 0x66 and four bits 0001
  EXPECT_EQ(bytes[0], 'f');
  // Filled up to a whole byte, the four spare bits would stand here as 0x10.
  EXPECT_EQ(bytes[1], '\0');
  EXPECT_EQ(bytes[2], '\0');
}

// Texts of several mebibytes are coded in pieces: the joints must not show.
TEST(corekitBase64, LongDataCodesWholeAcrossPieces) {
  std::string data((3u << 20) + 5, '\0');
  // The pattern repeats after 251 bytes, a prime, so a piece put at a wrong offset shows up as
  // different bytes.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 % 251);
  lBase64 base64;
  const std::string text = base64.Base64Encode(data.data(), static_cast<int>(data.size()));
  ASSERT_EQ(text.size(), (data.size() + 2) / 3 * 4);
  const std::string tail = data.substr(3u << 20);
  // 3 MiB divides by 3, so its text takes exactly 4 MiB without padding, and the last 5 bytes
  // encode as they would alone, into 8 characters.
  EXPECT_EQ(text.substr(4u << 20), base64.Base64Encode(tail.data(), static_cast<int>(tail.size())));
  const char* back = base64.Base64Decode(text.data(), static_cast<int>(text.size()));
  EXPECT_EQ(std::string(back, data.size()), data);
  EXPECT_EQ(back[data.size()], '\0');
}

TEST(corekitUrlCode, EncodeAndDecodeTables) {
  const struct {
    std::string plain, encoded;
  } encodes[] = {
      {" ", "+"},
      {"/", "%2F"},
      {"\xe4", "%E4"},
      {"aZ09-_.~", "aZ09-_.~"},
      {"a=b&c", "a%3Db%26c"},
      {"\xe4\xb8\xad", "%E4%B8%AD"},
  };
  for (const auto& c : encodes) {
    EXPECT_EQ(lUrlCode::UrlEncode(c.plain), c.encoded);
    EXPECT_EQ(lUrlCode::UrlDecode(c.encoded), c.plain);
  }
  const struct {
    // Lower-case hex is read although the encoder writes upper case. A percent sign without two
    // hex digits after it stays as it is.
    std::string encoded, plain;
  } decodes[] = {{"%2f", "/"}, {"%2F", "/"}, {"a+b", "a b"}, {"100%", "100%"}, {"%4", "%4"}, {"%zz1", "%zz1"}};
  for (const auto& c : decodes) EXPECT_EQ(lUrlCode::UrlDecode(c.encoded), c.plain) << c.encoded;
}
