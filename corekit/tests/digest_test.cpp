/*
 * Checks MD5, SHA-1 and HMAC-SHA1 against published digests and against each other. The helpers
 * Sha1, HmacSha1 and Md5Functions each run one whole message through a fresh object or record and
 * return hex text. Tests of piecewise, copied, reset or continued hashing compare with those
 * results or with fixed digests. MD5 is reachable both through functions over a record and through
 * a class, so each route serves as a check on the other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "corekit/md5.h"
#include "corekit/sha1.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

// Two digits per byte, high half first, so that a failed comparison prints readable text.
std::string Hex(const unsigned char* bytes, size_t count) {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < count; ++i) text += std::string{kHex[bytes[i] >> 4], kHex[bytes[i] & 15]};
  return text;
}

const unsigned char* Bytes(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// Final must run before GetHash, which only copies the digest that Final stored.
std::string Sha1(const std::string& message) {
  lShaBase sha;
  sha.Update(Bytes(message), static_cast<unsigned>(message.size()));
  sha.Final();
  unsigned char digest[20];
  sha.GetHash(digest);
  return Hex(digest, sizeof digest);
}

std::string HmacSha1(const std::string& text, const std::string& key) {
  lHMacSha hmac;
  unsigned char digest[20];
  hmac.GetHMacSha(Bytes(text), static_cast<int>(text.size()), Bytes(key), static_cast<int>(key.size()), digest);
  return Hex(digest, sizeof digest);
}

// MD5Init has to come first, because MD5Update goes on from whatever counts and state words the
// record holds.
std::string Md5Functions(const std::string& message) {
  MD5Context context;
  MD5Init(&context);
  MD5Update(&context, Bytes(message), static_cast<unsigned>(message.size()));
  unsigned char digest[16];
  MD5Final(&context, digest);
  return Hex(digest, sizeof digest);
}

}  // namespace

// The 56-byte message leaves no room in its 64-byte block for both the padding mark and the 8-byte
// length, so it needs a second block. The million-byte one runs through many blocks.
TEST(corekitSha1, PublishedVectors) {
  const struct {
    std::string message, digest;
  } cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  // The label is cut to 20 characters so that a failure does not print a million of them.
  for (const auto& c : cases) EXPECT_EQ(Sha1(c.message), c.digest) << c.message.substr(0, 20);
}

TEST(corekitSha1, PiecewiseUpdatesAndResetGiveTheSameDigest) {
  const std::string message = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  lShaBase sha;
  // The second round reuses the object, so Reset has to drop the state that Final left behind as
  // well as the old digest.
  for (int round = 0; round < 2; ++round) {
    sha.Reset();
    // Pieces of 7 bytes do not line up with the 64-byte block, so the hash has to gather them
    // itself.
    for (size_t i = 0; i < message.size(); i += 7)
      sha.Update(Bytes(message) + i, static_cast<unsigned>(std::min<size_t>(7, message.size() - i)));
    sha.Final();
    unsigned char digest[20];
    sha.GetHash(digest);
    EXPECT_EQ(Hex(digest, 20), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  }
}

// Pins the state after Final: the hash restarts and takes in a 64-byte block, so the second "abc"
// is hashed behind that block. Callers need Reset between messages to get the plain digest.
TEST(corekitSha1, SecondMessageWithoutResetDiffers) {
  lShaBase sha;
  sha.Update(Bytes("abc"), 3);
  sha.Final();
  sha.Update(Bytes("abc"), 3);
  sha.Final();
  unsigned char digest[20];
  sha.GetHash(digest);
  EXPECT_NE(Hex(digest, 20), Sha1("abc"));
}

TEST(corekitSha1, ReportHashForms) {
  lShaBase sha;
  sha.Update(Bytes("abc"), 3);
  sha.Final();
  // Forms 0 and 1 append to the string already in the buffer, so the prefix must survive.
  char text[128] = "x:";
  sha.ReportHash(text, 0);
  EXPECT_STREQ(text, "x:A9 99 3E 36 47 06 81 6A BA 3E 25 71 78 50 C2 6C 9C D0 D8 9D");
  // Twenty digit pairs and 19 spaces make 59 characters, after the 2 of the prefix.
  EXPECT_EQ(std::strlen(text), 2u + 59u);
  // Emptied first, or the decimal form would follow the hex one.
  text[0] = '\0';
  sha.ReportHash(text, 1);
  EXPECT_STREQ(text, "169 153 62 54 71 6 129 106 186 62 37 113 120 80 194 108 156 208 216 157");
  std::strcpy(text, "previous text that is long");
  // An unknown form replaces the old text instead of appending to it.
  sha.ReportHash(text, 2);
  EXPECT_STREQ(text, "Error: Unknown report type!");
  sha.ReportHash(nullptr, 0);
}

TEST(corekitSha1, HashFileStreamsTheWholeFile) {
  vextest::TempDir dir;
  // HashFile reads 8000 bytes at a time, so 4001 are left for the last chunk.
  const std::string content(20001, 'a');  // two full chunks and a remainder
  vextest::WriteFile(dir.File("data.bin"), content);
  lShaBase sha;
  ASSERT_TRUE(sha.HashFile(dir.File("data.bin").data()));
  // HashFile only feeds the running message, and the digest is there once Final has run.
  sha.Final();
  unsigned char digest[20];
  sha.GetHash(digest);
  EXPECT_EQ(Hex(digest, 20), Sha1(content));
  EXPECT_FALSE(sha.HashFile(dir.File("missing.bin").data()));
  EXPECT_FALSE(sha.HashFile(nullptr));
}

// The keys of 80 bytes are longer than SHA-1's 64-byte block and so take the path where HMAC
// hashes the key first.
TEST(corekitHmacSha1, PublishedVectors) {
  const struct {
    std::string key, text, digest;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19",
       std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  for (const auto& c : cases) EXPECT_EQ(HmacSha1(c.text, c.key), c.digest) << c.text.substr(0, 20);
}

TEST(corekitHmacSha1, EmptyOrAbsentKeyAndText) {
  const std::string empty = "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d";
  EXPECT_EQ(HmacSha1("", ""), empty);
  lHMacSha hmac;
  unsigned char digest[20];
  // Null pointers win over the positive lengths given with them. Together with the negative
  // lengths below, both calls must equal the HMAC of an empty text under an empty key.
  hmac.GetHMacSha(nullptr, 5, nullptr, 7, digest);
  EXPECT_EQ(Hex(digest, 20), empty);
  hmac.GetHMacSha(Bytes("abc"), -1, Bytes("key"), -1, digest);
  EXPECT_EQ(Hex(digest, 20), empty);
  EXPECT_EQ(HmacSha1("The quick brown fox jumps over the lazy dog", "key"),
            "de7c9b85b8b78aa6bc8a7a36f70a90701c9db4d9");
  // With no output buffer the call returns before it does anything.
  hmac.GetHMacSha(Bytes("abc"), 3, Bytes("key"), 3, nullptr);
}

// A copy carries the running state: both go on with the same message.
TEST(corekitSha1, CopyGoesOnWithTheSameMessage) {
  lShaBase first;
  first.Update(Bytes("ab"), 2);
  lShaBase second(first);
  second.Update(Bytes("c"), 1);
  second.Final();
  unsigned char digest[20];
  second.GetHash(digest);
  EXPECT_EQ(Hex(digest, 20), Sha1("abc"));
  lShaBase third;
  third = first;
  // Fed to the source after the assignment. If the two shared state, third would go on to hash
  // "abxc" instead of "abc".
  first.Update(Bytes("x"), 1);
  third.Update(Bytes("c"), 1);
  third.Final();
  third.GetHash(digest);
  EXPECT_EQ(Hex(digest, 20), Sha1("abc"));
}

// HMAC replaces a key longer than the 64-byte block by its digest, so the 80-byte key and its 20
// raw digest bytes must give the same result.
TEST(corekitHmacSha1, LongKeyEqualsItsDigestAsKey) {
  const std::string key(80, '\x5a');
  lShaBase sha;
  sha.Update(Bytes(key), 80);
  sha.Final();
  unsigned char keyDigest[20];
  sha.GetHash(keyDigest);
  EXPECT_EQ(HmacSha1("message", key), HmacSha1("message", std::string(reinterpret_cast<char*>(keyDigest), 20)));
}

// Texts beyond the 4032 bytes a fixed work buffer would hold still hash as
// HMAC: H(K^opad || H(K^ipad || text)).
TEST(corekitHmacSha1, TextLongerThanAWorkBufferIsHashedWhole) {
  const std::string key = "Jefe";
  const std::string text(10000, 't');
  // Each pad fills one whole block and the key is XORed over its front. The bytes behind the key
  // keep the pad value, just as if the key had been filled up with zeros. This works because the
  // key is shorter than a block.
  std::string innerInput(64, '\x36'), outerInput(64, '\x5c');
  for (size_t i = 0; i < key.size(); ++i) innerInput[i] ^= key[i], outerInput[i] ^= key[i];
  std::string innerDigest;
  {
    lShaBase sha;
    const std::string whole = innerInput + text;
    sha.Update(Bytes(whole), static_cast<unsigned>(whole.size()));
    sha.Final();
    unsigned char digest[20];
    sha.GetHash(digest);
    innerDigest.assign(reinterpret_cast<char*>(digest), 20);
  }
  // The outer hash takes the 20 raw bytes of the inner digest, not their hex text.
  EXPECT_EQ(HmacSha1(text, key), Sha1(outerInput + innerDigest));
  // If only the first 4032 bytes were hashed, both sides would be equal.
  EXPECT_NE(HmacSha1(text, key), HmacSha1(text.substr(0, 4032), key));
}

TEST(corekitMd5, PublishedVectorsThroughFunctionsAndClass) {
  const struct {
    std::string message, digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // Each message takes three routes: the record functions, the text constructor and the pointer
  // constructor.
  for (const auto& c : cases) {
    EXPECT_EQ(Md5Functions(c.message), c.digest) << c.message;
    EXPECT_EQ(MD5(c.message).toString(), c.digest) << c.message;
    EXPECT_EQ(MD5(c.message.data(), c.message.size()).toString(), c.digest) << c.message;
  }
}

TEST(corekitMd5, DigestThenUpdateContinuesTheMessage) {
  const std::string sixty(60, 'q');
  const struct {
    // Sixty bytes are past the 56 where padding needs another block, and the ten that follow carry
    // the message to 70, across a block boundary. Taking the first digest must leave no padding in
    // the running state.
    std::string first, second;
  } cases[] = {{"abc", "d"}, {sixty, "tail bytes"}};
  for (const auto& c : cases) {
    MD5 md5(c.first);
    EXPECT_EQ(md5.toString(), Md5Functions(c.first));
    md5.update(c.second);
    EXPECT_EQ(md5.toString(), Md5Functions(c.first + c.second));
    EXPECT_EQ(md5.toString(), Md5Functions(c.first + c.second));  // stored digest reused
  }
  // Both sides of the comparisons above come from the library, so this fixed digest of "abcd" ties
  // the first case to an outside value.
  EXPECT_EQ(Md5Functions("abcd"), "e2fc714c4727ee9395f324cd2e7f331f");
}

TEST(corekitMd5, CopyGoesOnWithTheSameMessage) {
  MD5 first("ab");
  MD5 second(first);
  second.update(std::string("c"));
  EXPECT_EQ(second.toString(), "900150983cd24fb0d6963f7d28e17f72");
  // The source must still hash "ab" after its copy went on to "abc".
  EXPECT_EQ(first.toString(), Md5Functions("ab"));
  MD5 third;
  third = first;
  third.update(std::string("cd"));
  EXPECT_EQ(third.toString(), "e2fc714c4727ee9395f324cd2e7f331f");
  EXPECT_EQ(first.toString(), Md5Functions("ab"));
}

// The exported functions keep their own compression over the record; the
// class is computed elsewhere, so long messages must agree byte for byte.
TEST(corekitMd5, FunctionsAndClassAgreeOnLongMessages) {
  std::string message;
  // The bytes repeat every 251 places, which does not fit the 64-byte block, so neighbouring
  // blocks differ.
  for (int i = 0; i < 100000; ++i) message.push_back(static_cast<char>(i * 7 % 251));
  // 55 bytes is the most that still pads within one block and 56 the first to need a second. 63 to
  // 65 surround the block size, and 119 and 120 repeat the padding edge one block later.
  for (size_t size : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 100000u})
    EXPECT_EQ(Md5Functions(message.substr(0, size)), MD5(message.substr(0, size)).toString()) << size;
  MD5Context context;
  MD5Init(&context);
  MD5Update(&context, Bytes(message), 64);
  uint32_t state[4];
  // Init clears the whole record, so the block fed above is forgotten and the bare state and the
  // record start from the same words.
  MD5Init(&context);
  std::memcpy(state, context.state, sizeof state);
  MD5Transform(state, Bytes(message));
  // A full 64 bytes are compressed at once, without waiting for MD5Final, so the record's state
  // must now equal the words that MD5Transform changed directly.
  MD5Update(&context, Bytes(message), 64);
  EXPECT_EQ(0, std::memcmp(state, context.state, sizeof state));
}

TEST(corekitMd5, ResetStartsAgainAndDigestBytesMatchTheFunctions) {
  MD5 md5("something else");
  // Without this the digest would cover "something elsemessage digest".
  md5.reset();
  md5.update(std::string("message digest"));
  MD5Context context;
  MD5Init(&context);
  MD5Update(&context, Bytes("message digest"), 14);
  unsigned char digest[16];
  MD5Final(&context, digest);
  EXPECT_EQ(0, std::memcmp(md5.digest(), digest, 16));
}

TEST(corekitMd5, EncodeAndDecodeAreLittleEndianWords) {
  const uint32_t words[2] = {0x04030201u, 0x08070605u};
  unsigned char bytes[8];
  // The length counts bytes, so 8 covers both words. The lowest byte comes first: 0x04030201 is
  // written as 01 02 03 04.
  MD5Encode(bytes, words, 8);
  EXPECT_EQ(Hex(bytes, 8), "0102030405060708");
  uint32_t back[2] = {};
  MD5Decode(back, bytes, 8);
  EXPECT_EQ(back[0], words[0]);
  EXPECT_EQ(back[1], words[1]);
}
