// The key exchange against a stream-server side written here with OpenSSL's
// BIGNUM directly, and the generator against the standard MT19937.
#include <gtest/gtest.h>

#include <openssl/bn.h>

#include <cstring>
#include <random>
#include <vector>

#include "codec/dh_crypt_lib.h"
#include "codec/dh_party.h"
#include "codec/key_exchange.h"
#include "codec/msg_header.h"
#include "codec/scramble.h"
#include "codec_suite.h"
#include "tests/wire.h"

using namespace qznet;
using codectest::Wire;

namespace {

// Owns one BIGNUM from construction to destruction. Copying is deleted because two copies would
// hold the same pointer and free it twice.
struct Big {
  Big() : n(BN_new()) {}
  // BN_lebin2bn allocates the number itself when its last argument is null, so BN_new is not
  // needed here. The first byte is the least significant, as in the messages.
  explicit Big(const std::vector<uint8_t>& littleEndian)
      : n(BN_lebin2bn(littleEndian.data(), static_cast<int>(littleEndian.size()), nullptr)) {}
  ~Big() { BN_free(n); }
  Big(const Big&) = delete;
  Big& operator=(const Big&) = delete;
  // Pads with zero bytes up to the requested length, so values with leading zeros still compare
  // byte for byte. BN_bn2lebinpad returns -1 when the number needs more room than that, which
  // fails the expectation.
  std::vector<uint8_t> Bytes(size_t length) const {
    std::vector<uint8_t> out(length);
    EXPECT_GT(BN_bn2lebinpad(n, out.data(), static_cast<int>(length)), 0);
    return out;
  }
  BIGNUM* n;
};

// A stream server's side of the exchange: it takes P's low 256 bits as the
// modulus, as the client does.
struct ServerSide {
  // Needs at least 32 bytes of prime. The low 256 bits of a prime need not be prime themselves,
  // but the two sides still agree, because (5^x)^s equals (5^s)^x modulo any number. The fixed
  // seed 77 gives the same secret on every run.
  explicit ServerSide(const std::vector<uint8_t>& primeBytes)
      : modulus(std::vector<uint8_t>(primeBytes.begin(), primeBytes.begin() + 32)) {
    std::vector<uint8_t> secretBytes(32);
    std::mt19937 random(77);
    for (uint8_t& b : secretBytes) b = static_cast<uint8_t>(random());
    BN_lebin2bn(secretBytes.data(), 32, secret.n);
    Big g(std::vector<uint8_t>{5});
    BN_mod_exp(publicValue.n, g.n, secret.n, modulus.n, ctx);
  }
  ~ServerSide() { BN_CTX_free(ctx); }
  // Raises the client's public value to the server's secret. The modulus has 32 bytes, so the
  // upper 32 of the 64 returned bytes are zero; they are there to match the full key buffer of the
  // exchange.
  std::vector<uint8_t> Shared(const std::vector<uint8_t>& clientPublic) {
    Big peer(clientPublic);
    Big k;
    BN_mod_exp(k.n, peer.n, secret.n, modulus.n, ctx);
    return k.Bytes(64);
  }
  BN_CTX* ctx = BN_CTX_new();
  Big modulus;
  Big secret;
  Big publicValue;
};

// Assembles an answer field by field, with a leading zero length that is patched last. With a
// 32-byte public value and no error text it takes 2 + 4 + 4 + 1 + 32 + 2 + 4 + 1 + 2 = 52 bytes.
std::vector<uint8_t> Response(const std::vector<uint8_t>& publicValue, uint16_t keyLength,
                              int32_t error = 0) {
  Wire w;
  w.U16(0).U32(1).U32(3).U8(static_cast<uint8_t>(publicValue.size()));
  w.bytes.insert(w.bytes.end(), publicValue.begin(), publicValue.end());
  w.U16(keyLength).U32(static_cast<uint32_t>(error)).Text(error ? "bad" : "").U16(0);
  return w.PatchLength().bytes;
}

// Shrinks the buffer to the size BuildRequest returns. A refused request returns 0 and so comes
// back as an empty vector, which the tests below rely on.
std::vector<uint8_t> Request(KeyExchange& exchange) {
  std::vector<uint8_t> buffer(65536);
  ByteStream writer(buffer.data(), buffer.size());
  buffer.resize(exchange.BuildRequest(writer));
  return buffer;
}

}  // namespace

TEST(CODEC_SUITE(KeyExchange), GeneratorIsStandardMt19937) {
  // The standard seeding of 5489 gives the state; outputs must match the
  // library generator, whose 10000th output is 4123659995.
  uint32_t state[CDHCryptLib::kStateWords];
  state[0] = 5489;
  for (uint32_t i = 1; i < CDHCryptLib::kStateWords; ++i) {
    state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + i;
  }
  CDHCryptLib lib;
  lib.SeedFromState(state);
  std::mt19937 standard(5489);
  // Both generators advance together, one output each per pass. Stopping after 9999 leaves the
  // 10000th output for the fixed value below.
  for (int i = 0; i < 9999; ++i) ASSERT_EQ(lib.NextRandom(), standard()) << i;
  EXPECT_EQ(lib.NextRandom(), 4123659995u);
}

TEST(CODEC_SUITE(KeyExchange), RandomInRangeJoinsLowBytes) {
  uint32_t state[CDHCryptLib::kStateWords];
  for (uint32_t i = 0; i < CDHCryptLib::kStateWords; ++i) state[i] = i * 2654435761u + 1;
  CDHCryptLib a, b;
  // Both generators start from the same state, so b's raw outputs predict what a will draw.
  a.SeedFromState(state);
  b.SeedFromState(state);
  uint32_t joined = 0;
  // Four outputs make one value: the low byte of the first lands in bits 0 to 7, that of the
  // fourth in bits 24 to 31. Asking for the full 32-bit range lets this joined value through
  // unreduced.
  for (int i = 0; i < 4; ++i) joined |= (b.NextRandom() & 0xFF) << (8 * i);
  EXPECT_EQ(a.RandomInRange(0, 0xFFFFFFFFu), joined);
  // Both bounds are inclusive, so 2 to 6 has five possible results. Equal bounds, checked after
  // the loop, must return that one value.
  for (int i = 0; i < 500; ++i) {
    uint32_t v = a.RandomInRange(2, 6);
    EXPECT_GE(v, 2u);
    EXPECT_LE(v, 6u);
  }
  EXPECT_EQ(a.RandomInRange(9, 9), 9u);
}

TEST(CODEC_SUITE(KeyExchange), PrimeTest) {
  CDHCryptLib lib;
  struct Case {
    std::vector<uint32_t> words;
    bool prime;
  };
  // Words are least significant first. 561 = 3 * 11 * 17 is a Carmichael number, which a plain
  // Fermat test can take for a prime, and 1009 * 1013 has no factor up to 997 for trial division
  // to find. The value 2 is expected to be refused along with 1.
  const Case cases[] = {
      {{3}, true},           {{997}, true},         {{999}, false},
      {{2}, false},          {{1}, false},          {{1009}, true},
      {{1009 * 1013}, false}, {{561}, false},        {{4294967291u}, true},
      {{0xFFFFFFFFu, 0x1FFFFFFFu}, true},  // 2^61 - 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lib.IsProbablePrime(c.words.data(), c.words.size()), c.prime) << c.words[0];
  }
  // (2^61 - 1) * (2^31 - 1): both factors above 997, three words.
  Big a(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F});
  Big b(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x7F});
  Big product;
  BN_CTX* ctx = BN_CTX_new();
  BN_mul(product.n, a.n, b.n, ctx);
  BN_CTX_free(ctx);
  // The product is just below 2^92, so it fits the 96 bits of three words with the top four bits
  // clear.
  std::vector<uint8_t> bytes = product.Bytes(12);
  uint32_t words[3];
  // The bytes are little-endian, so copying them straight into words gives the right values on a
  // little-endian host.
  std::memcpy(words, bytes.data(), 12);
  EXPECT_FALSE(lib.IsProbablePrime(words, 3));
}

// The request is a 2-byte length, 4-byte command, 4-byte mask, the prime's size (36) at byte 10
// and the prime at 11 to 46, then the public value's size (32) at byte 47, the value at 48 to 79
// and a 16-bit 1001 at 80: 82 bytes together.
TEST(CODEC_SUITE(KeyExchange), RequestIs82BytesWithA288BitPrime) {
  KeyExchange exchange;
  EXPECT_EQ(Request(exchange).size(), 0u) << "no request before Init";
  ASSERT_TRUE(exchange.Init());
  // Init prepares this side's values; the exchange becomes ready once an answer has been accepted.
  EXPECT_FALSE(exchange.IsReady());
  std::vector<uint8_t> request = Request(exchange);
  ASSERT_EQ(request.size(), 82u);
  const uint8_t head[] = {82, 0, 1, 0, 0, 0, 3, 0, 0, 0, 36};
  EXPECT_EQ(std::memcmp(request.data(), head, sizeof head), 0);
  EXPECT_EQ(request[11 + 36], 32);
  EXPECT_EQ(request[80], 1001 & 0xFF);
  EXPECT_EQ(request[81], 1001 >> 8);

  std::vector<uint8_t> prime(request.begin() + 11, request.begin() + 47);
  // Byte 35 is the most significant of the 36, so its top bit proves that the prime uses all 36 *
  // 8 = 288 bits.
  EXPECT_EQ(prime[35] & 0x80, 0x80) << "a full 288-bit number";
  EXPECT_EQ(prime[0] & 1, 1);
  Big p(prime);
  BN_CTX* ctx = BN_CTX_new();
  // BN_check_prime returns 1 for a prime, 0 for a composite and -1 on failure. Comparing with 1
  // keeps an error from passing as success.
  EXPECT_EQ(BN_check_prime(p.n, ctx, nullptr), 1) << "OpenSSL's own test agrees";

  // Y = 5^X mod (P mod 2^256), checked with the exchange's private value.
  Big modulus(std::vector<uint8_t>(prime.begin(), prime.begin() + 32));
  std::vector<uint8_t> xBytes(32);
  // The private value has to come from the same Init that produced the request, otherwise the
  // recomputed public value would not match.
  std::memcpy(xBytes.data(), exchange.Party()->Private(), 32);
  Big x(xBytes);
  Big g(std::vector<uint8_t>{5});
  Big y;
  BN_mod_exp(y.n, g.n, x.n, modulus.n, ctx);
  BN_CTX_free(ctx);
  EXPECT_EQ(y.Bytes(32), std::vector<uint8_t>(request.begin() + 48, request.begin() + 80));
}

TEST(CODEC_SUITE(KeyExchange), BothSidesAgreeAndScrambleInterworks) {
  KeyExchange exchange;
  ASSERT_TRUE(exchange.Init());
  std::vector<uint8_t> request = Request(exchange);
  ASSERT_EQ(request.size(), 82u);
  ServerSide server(std::vector<uint8_t>(request.begin() + 11, request.begin() + 47));
  std::vector<uint8_t> answer = Response(server.publicValue.Bytes(32), 32);
  ASSERT_TRUE(exchange.OnResponse(answer.data(), answer.size()));
  EXPECT_TRUE(exchange.IsReady());
  EXPECT_EQ(exchange.KeyLength(), 32);
  EXPECT_EQ(exchange.KeyWordCount(), 8u);
  std::vector<uint8_t> expected =
      server.Shared(std::vector<uint8_t>(request.begin() + 48, request.begin() + 80));
  // Comparing the full 64 bytes also checks that the part of the buffer beyond the 32-byte key is
  // zero.
  EXPECT_EQ(std::vector<uint8_t>(exchange.SharedKey(), exchange.SharedKey() + 64), expected);

  std::vector<uint8_t> message(300);
  for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<uint8_t>(i * 7);
  // Scrambling replaces byte 13 and unscrambling leaves 0 there. Without this line the byte would
  // start as 13 * 7 = 91 and the round trip would not compare equal.
  message[13] = 0;
  std::vector<uint8_t> sent = message;
  ASSERT_TRUE(exchange.Scramble(sent.data(), sent.size()));
  EXPECT_NE(sent, message);
  ASSERT_EQ(UnscrambleStream(sent.data(), sent.size(), expected.data(), 32), 0)
      << "the server unscrambles with its own copy of the key";
  EXPECT_EQ(sent, message);
  // Just the return values matter here: once ready, the exchange accepts both directions. The
  // contents of the buffer are not looked at again.
  ASSERT_TRUE(exchange.Unscramble(sent.data(), sent.size()) &&
              exchange.Scramble(sent.data(), sent.size()));
}

TEST(CODEC_SUITE(KeyExchange), RejectedResponses) {
  KeyExchange exchange;
  std::vector<uint8_t> good = Response(std::vector<uint8_t>(32, 9), 32);
  EXPECT_FALSE(exchange.OnResponse(good.data(), good.size())) << "before Init";
  ASSERT_TRUE(exchange.Init());
  struct Case {
    const char* name;
    std::vector<uint8_t> message;
  };
  std::vector<uint8_t> otherCommand = good;
  // Byte 2 is the low byte of the command id, right after the 2-byte length, so the id changes
  // from 1 to 2 and the rest stays valid.
  otherCommand[2] = 2;
  // Drops the final 16-bit field and the length byte of the empty text, while the length field
  // still announces the full size.
  std::vector<uint8_t> truncated(good.begin(), good.end() - 3);
  const Case cases[] = {
      {"error code", Response(std::vector<uint8_t>(32, 9), 32, -2)},
      {"zero key length", Response(std::vector<uint8_t>(32, 9), 0)},
      {"key length above 64", Response(std::vector<uint8_t>(32, 9), 65)},
      {"other command", otherCommand},
      {"truncated", truncated},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 6)},
  };
  // One exchange takes all the bad answers in turn. None may leave it ready, and the good answer
  // after the loop must still be accepted, so a refusal does not use up the exchange.
  for (const Case& c : cases) {
    EXPECT_FALSE(exchange.OnResponse(c.message.data(), c.message.size())) << c.name;
    EXPECT_FALSE(exchange.IsReady()) << c.name;
  }
  std::vector<uint8_t> m(20, 1);
  EXPECT_FALSE(exchange.Scramble(m.data(), m.size())) << "no scrambling before ready";
  // A refused call must leave the message as it was.
  EXPECT_EQ(m, std::vector<uint8_t>(20, 1));

  ASSERT_TRUE(exchange.OnResponse(good.data(), good.size()));
  // This second Init follows an accepted answer, so there is a real key to clear.
  ASSERT_TRUE(exchange.Init());
  EXPECT_FALSE(exchange.IsReady()) << "Init starts a fresh exchange";
  EXPECT_EQ(exchange.KeyLength(), 0);
  for (size_t i = 0; i < 64; ++i) EXPECT_EQ(exchange.SharedKey()[i], 0);
}

TEST(CODEC_SUITE(KeyExchange), EveryConnectionGetsFreshValues) {
  KeyExchange first, second;
  ASSERT_TRUE(first.Init());
  ASSERT_TRUE(second.Init());
  // Had both requests been refused, both would be empty and this check would fail, so it also
  // proves that two requests were built.
  EXPECT_NE(Request(first), Request(second));
}

TEST(CODEC_SUITE(KeyExchange), ResetForgetsTheExchangeWithoutAParty) {
  KeyExchange exchange;
  ASSERT_TRUE(exchange.Init());
  const std::vector<uint8_t> beforeClose = Request(exchange);
  std::vector<uint8_t> good = Response(std::vector<uint8_t>(32, 9), 32);
  ASSERT_TRUE(exchange.OnResponse(good.data(), good.size()));

  exchange.Reset();
  EXPECT_EQ(exchange.Party(), nullptr) << "a close searches for no prime";
  EXPECT_FALSE(exchange.IsReady());
  EXPECT_EQ(exchange.KeyLength(), 0);
  for (size_t i = 0; i < 64; ++i) EXPECT_EQ(exchange.SharedKey()[i], 0);
  std::vector<uint8_t> m(20, 1);
  EXPECT_FALSE(exchange.Unscramble(m.data(), m.size())) << "messages go plain again";
  EXPECT_EQ(Request(exchange).size(), 0u) << "no request without a party";
  EXPECT_FALSE(exchange.OnResponse(good.data(), good.size())) << "no answer is taken without a party";

  ASSERT_TRUE(exchange.Init());
  const std::vector<uint8_t> afterClose = Request(exchange);
  ASSERT_EQ(afterClose.size(), 82u);
  EXPECT_NE(afterClose, beforeClose) << "the next connection exchanges fresh values";
  // The same bytes were refused after Reset, so that refusal came from the missing party and not
  // from the message.
  EXPECT_TRUE(exchange.OnResponse(good.data(), good.size()));
  EXPECT_TRUE(exchange.IsReady());
}
