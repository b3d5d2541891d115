/*
 * Supplies the random words and big-number routines for a key exchange. NextRandom seeds itself
 * when nothing has seeded it, refills its 624-word state through Twist when that is used up, and
 * feeds RandomInRange, which in turn picks the bases for IsProbablePrime, so a prime test also
 * advances the generator. Numbers cross into OpenSSL through FromWords and come back through
 * ToWords. ModExp is static and touches no generator state; the other public methods share state_,
 * position_ and seeded_ without a lock.
 */
#include "codec/dh_crypt_lib.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <sys/random.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace qznet {
namespace {

// These deleters let unique_ptr release the OpenSSL objects on every early return below.
struct BnFree {
  void operator()(BIGNUM* n) const { BN_free(n); }
};
struct BnCtxFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
using BnCtx = std::unique_ptr<BN_CTX, BnCtxFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

Bn FromWords(const uint32_t* words, size_t count) {
  std::vector<uint8_t> bytes(count * 4);
  for (size_t i = 0; i < count; ++i) {
    // Shifting out each byte keeps the result independent of the host's byte order: 0x01020304
    // becomes 04 03 02 01.
    for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(words[i] >> (8 * b));
  }
  return Bn(BN_lebin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
}

Bn FromWord(uint32_t word) {
  Bn n(BN_new());
  if (n) BN_set_word(n.get(), word);
  return n;
}

void ToWords(const BIGNUM* n, uint32_t* words, size_t count) {
  std::vector<uint8_t> bytes(count * 4, 0);
  // The call fails when n needs more than count words. The caller then gets zeros instead of a
  // truncated number.
  if (BN_bn2lebinpad(n, bytes.data(), static_cast<int>(bytes.size())) < 0) {
    std::memset(words, 0, count * 4);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    words[i] = static_cast<uint32_t>(bytes[4 * i]) | (static_cast<uint32_t>(bytes[4 * i + 1]) << 8) |
               (static_cast<uint32_t>(bytes[4 * i + 2]) << 16) |
               (static_cast<uint32_t>(bytes[4 * i + 3]) << 24);
  }
}

// Drops zero words from the most significant end, so {7, 0, 0} counts as 1 word and an all-zero
// number as 0.
size_t SignificantWords(const uint32_t* words, size_t count) {
  while (count > 0 && words[count - 1] == 0) --count;
  return count;
}

// The 167 odd primes from 3 to 997.
std::vector<uint32_t> MakeSmallPrimes() {
  std::vector<uint32_t> primes;
  for (uint32_t n = 3; n <= 997; n += 2) {
    bool prime = true;
    for (uint32_t p : primes) {
      // The primes found so far are in ascending order, so once p squared exceeds n no divisor is
      // left to find. For 25 the loop still reaches 5, as 5 * 5 is not above 25, and rejects it.
      if (p * p > n) break;
      if (n % p == 0) {
        prime = false;
        break;
      }
    }
    if (prime) primes.push_back(n);
  }
  return primes;
}

const std::vector<uint32_t>& SmallPrimes() {
  // Built once on the first call; C++ makes that initialisation safe when several threads arrive
  // together.
  static const std::vector<uint32_t> primes = MakeSmallPrimes();
  return primes;
}

// Appends the object's bytes as they lie in memory. That suits only plain values without pointers
// or padding, such as the integers passed here.
template <typename T>
void Append(std::vector<uint8_t>& out, const T& value) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof value);
}

// 32 bytes of the kernel's generator, the one figure an observer of the
// process cannot guess. A short or refused read (early boot, a sandbox that
// forbids the call) leaves zeros, and the other figures still count.
void AppendKernelRandom(std::vector<uint8_t>& out) {
  uint8_t bytes[32] = {};
  // Kept and dropped: a cast alone does not quiet the fortified
  // declaration's unused-result warning.
  const ssize_t got = getrandom(bytes, sizeof bytes, GRND_NONBLOCK);
  static_cast<void>(got);
  out.insert(out.end(), bytes, bytes + sizeof bytes);
}

// The figures hashed into each seed block: process id, thread id, system
// time as a 64-bit file time, the millisecond tick, 32 bytes of memory
// status and 32 bytes of the kernel's generator.
std::vector<uint8_t> SeedFigures() {
  std::vector<uint8_t> figures;
  Append(figures, static_cast<uint32_t>(getpid()));
  Append(figures, static_cast<uint32_t>(gettid()));
  auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  // A file time counts 100-nanosecond units from 1601, so the nanoseconds are divided by 100 and
  // the constant adds the span from 1601 to 1970.
  uint64_t fileTime =
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100) +
      116444736000000000ull;
  Append(figures, fileTime);
  auto tick = std::chrono::steady_clock::now().time_since_epoch();
  Append(figures, static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(tick).count()));
  struct sysinfo info {};
  sysinfo(&info);
  uint8_t memory[32] = {};
  // The copy stops at the smaller of the two sizes, and the figure stays 32 bytes long either way.
  // Since info starts zeroed, a failed sysinfo call contributes zeros.
  std::memcpy(memory, &info, sizeof memory < sizeof info ? sizeof memory : sizeof info);
  figures.insert(figures.end(), memory, memory + sizeof memory);
  AppendKernelRandom(figures);
  return figures;
}

// One seed block: the running context takes the previous block and the
// figures and is never reset, so each block digests everything so far.
bool DigestSeedBlock(EVP_MD_CTX* running, EVP_MD_CTX* snapshot,
                     const std::vector<uint8_t>& figures, uint8_t block[20]) {
  unsigned int length = 0;
  // Finalising ends a digest context, so the final step runs on a copy and the running context can
  // take the next block. The 20 bytes are both input and output: the old block is absorbed before
  // the new one replaces it.
  return EVP_DigestUpdate(running, block, 20) == 1 &&
         EVP_DigestUpdate(running, figures.data(), figures.size()) == 1 &&
         EVP_MD_CTX_copy_ex(snapshot, running) == 1 &&
         EVP_DigestFinal_ex(snapshot, block, &length) == 1;
}

}  // namespace

// Fills the state from 20-byte blocks. 2496 is not a multiple of 20, so the loop makes 125 blocks
// (2500 bytes) and the last 4 bytes go unused.
void CDHCryptLib::SeedFromSystem() {
  constexpr size_t kSeedBytes = kStateWords * 4;  // 2496
  std::vector<uint8_t> seed;
  MdCtx running(EVP_MD_CTX_new());
  MdCtx snapshot(EVP_MD_CTX_new());
  uint8_t block[20] = {};
  bool hashing = running && snapshot && EVP_DigestInit_ex(running.get(), EVP_sha1(), nullptr) == 1;
  while (seed.size() < kSeedBytes) {
    std::vector<uint8_t> figures = SeedFigures();
    // Once a digest step fails, hashing stays false and the remaining blocks take the fallback
    // too, because the running context can no longer be relied on.
    if (!hashing || !DigestSeedBlock(running.get(), snapshot.get(), figures, block)) {
      // Without a digest the figures themselves still vary the state.
      hashing = false;
      for (size_t i = 0; i < sizeof block; ++i) block[i] ^= figures[i % figures.size()];
    }
    seed.insert(seed.end(), block, block + sizeof block);
  }
  for (size_t i = 0; i < kStateWords; ++i) {
    state_[i] = static_cast<uint32_t>(seed[4 * i]) | (static_cast<uint32_t>(seed[4 * i + 1]) << 8) |
                (static_cast<uint32_t>(seed[4 * i + 2]) << 16) |
                (static_cast<uint32_t>(seed[4 * i + 3]) << 24);
  }
  // Marks the block as used up, so the next output runs Twist first and raw seed words are never
  // handed out.
  position_ = kStateWords;
  seeded_ = true;
}

void CDHCryptLib::SeedFromState(const uint32_t state[kStateWords]) {
  std::memcpy(state_, state, sizeof state_);
  position_ = kStateWords;
  seeded_ = true;
}

// Renews the state in place, and the ascending order matters. From i = 227 on, (i + 397) % 624
// wraps to words already renewed in this pass, and the last word takes its low bits from the new
// state_[0]. Another order would give a different sequence.
void CDHCryptLib::Twist() {
  for (size_t i = 0; i < kStateWords; ++i) {
    uint32_t y = (state_[i] & 0x80000000u) | (state_[(i + 1) % kStateWords] & 0x7FFFFFFFu);
    state_[i] = state_[(i + 397) % kStateWords] ^ (y >> 1) ^ ((y & 1) ? 0x9908B0DFu : 0u);
  }
  position_ = 0;
}

uint32_t CDHCryptLib::NextRandom() {
  if (!seeded_) SeedFromSystem();
  if (position_ >= kStateWords) Twist();
  uint32_t y = state_[position_++];
  // The tempering works on a copy; state_ must keep the untempered word for the next Twist.
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

uint32_t CDHCryptLib::RandomInRange(uint32_t low, uint32_t high) {
  // An empty or reversed range returns low without drawing from the generator.
  if (high <= low) return low;
  uint32_t range = high - low;
  uint32_t mask = range;
  // Smears the top set bit downwards. For low 2 and high 12 the range is 10 (binary 1010) and the
  // mask becomes 15; masked values 11 to 15 are redrawn, and 0 to 10 give 2 to 12. Redrawing keeps
  // the values evenly spread, which a remainder would not.
  for (int shift = 1; shift < 32; shift <<= 1) mask |= mask >> shift;
  for (;;) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= (NextRandom() & 0xFFu) << (8 * i);
    value &= mask;
    if (value <= range) return low + value;
  }
}

// False means composite, even or zero, but also that an OpenSSL allocation or calculation failed.
// The words are read from number[0] upwards, and leading zero words are ignored.
bool CDHCryptLib::IsProbablePrime(const uint32_t* number, size_t wordCount) {
  size_t words = SignificantWords(number, wordCount);
  if (words == 0 || (number[0] & 1) == 0) return false;
  const std::vector<uint32_t>& primes = SmallPrimes();
  // Small numbers must be settled by the table, since the trial division below would reject a
  // prime such as 7 for being divisible by itself. 1 is not in the table and gives false.
  if (words == 1 && number[0] <= 997) {
    for (uint32_t p : primes) {
      if (p == number[0]) return true;
    }
    return false;
  }
  Bn n = FromWords(number, words);
  BnCtx ctx(BN_CTX_new());
  if (!n || !ctx) return false;
  for (uint32_t p : primes) {
    if (BN_mod_word(n.get(), p) == 0) return false;
  }
  Bn nMinusOne(BN_dup(n.get()));
  Bn d(BN_new());
  Bn x(BN_new());
  if (!nMinusOne || !d || !x || !BN_sub_word(nMinusOne.get(), 1)) return false;
  // Splits n - 1 into d * 2^s with d odd. For n = 1009, 1008 = 63 * 16 gives s = 4 and d = 63. The
  // loop ends because n is above 997 here, so n - 1 has a set bit.
  int s = 0;
  while (!BN_is_bit_set(nMinusOne.get(), s)) ++s;
  if (!BN_rshift(d.get(), nMinusOne.get(), s)) return false;
  for (int round = 0; round < kPrimeTestIterations; ++round) {
    uint32_t baseWord;
    // With more than one significant word n exceeds any 32-bit base; a single-word n needs the
    // bound n - 1 to keep the base below it.
    if (words > 1) {
      baseWord = RandomInRange(2, 0xFFFFFFFFu);
    } else {
      baseWord = RandomInRange(2, number[0] - 1);
    }
    Bn base = FromWord(baseWord);
    if (!base || !BN_mod_exp(x.get(), base.get(), d.get(), n.get(), ctx.get())) return false;
    if (BN_is_one(x.get()) || BN_cmp(x.get(), nMinusOne.get()) == 0) continue;
    bool metMinusOne = false;
    // At most s - 1 squarings follow, looking for n - 1. With s = 1 there are none, and the round
    // fails at once unless x was already 1 or n - 1.
    for (int i = 1; i < s && !metMinusOne; ++i) {
      if (!BN_mod_sqr(x.get(), x.get(), n.get(), ctx.get())) return false;
      metMinusOne = BN_cmp(x.get(), nMinusOne.get()) == 0;
    }
    if (!metMinusOne) return false;
  }
  return true;
}

void CDHCryptLib::ModExp(const uint32_t* base, const uint32_t* exponent, const uint32_t* modulus,
                         size_t wordCount, uint32_t* result) {
  // Clearing first means every failure path leaves zeros. It also means result must not overlap
  // base, exponent or modulus, which are read afterwards.
  std::memset(result, 0, wordCount * 4);
  Bn b = FromWords(base, wordCount);
  Bn e = FromWords(exponent, wordCount);
  Bn m = FromWords(modulus, wordCount);
  Bn r(BN_new());
  BnCtx ctx(BN_CTX_new());
  if (!b || !e || !m || !r || !ctx || BN_is_zero(m.get())) return;
  if (BN_mod_exp(r.get(), b.get(), e.get(), m.get(), ctx.get())) ToWords(r.get(), result, wordCount);
}

}  // namespace qznet
