// The exported MD5 functions over a caller's context record. They keep their
// own compression step: the record's bytes are the state (callers hold and
// copy them, and MD5Transform runs over a caller's state words), and
// libcrypto's digest contexts neither take nor give a raw MD5 state.
#include "corekit/md5.h"

#include <cstring>

namespace {

const unsigned char kPadding[64] = {0x80};

uint32_t Rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// One step of a round: a = b + ((a + f(b, c, d) + x + t) <<< s).
template <typename F>
void Step(F f, uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) {
  a = b + Rotate(a + f(b, c, d) + x + t, s);
}

uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// Per round: the message word order (start, stride), the shifts and the
// sine-derived constants of RFC 1321.
const int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
const int kWordStart[4] = {0, 1, 5, 0};
const int kWordStride[4] = {1, 5, 3, 7};
const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

void Init(MD5Context* context) {
  if (!context) return;
  std::memset(context, 0, sizeof *context);
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
}

void Encode(unsigned char* out, const uint32_t* in, unsigned length) {
  for (unsigned i = 0, j = 0; j < length; ++i, j += 4)
    for (int k = 0; k < 4; ++k) out[j + k] = static_cast<unsigned char>(in[i] >> (8 * k));
}

void Decode(uint32_t* out, const unsigned char* in, unsigned length) {
  for (unsigned i = 0, j = 0; j < length; ++i, j += 4)
    out[i] = uint32_t{in[j]} | (uint32_t{in[j + 1]} << 8) | (uint32_t{in[j + 2]} << 16) | (uint32_t{in[j + 3]} << 24);
}

void Transform(uint32_t state[4], const unsigned char block[64]) {
  uint32_t x[16];
  Decode(x, block, 64);
  uint32_t v[4] = {state[0], state[1], state[2], state[3]};
  using Round = uint32_t (*)(uint32_t, uint32_t, uint32_t);
  const Round rounds[4] = {F, G, H, I};
  for (int step = 0; step < 64; ++step) {
    const int round = step / 16, n = step % 16;
    // The register that takes this step's result rotates a, d, c, b.
    const int target = (4 - n % 4) % 4;
    const int word = (kWordStart[round] + kWordStride[round] * n) % 16;
    Step(rounds[round], v[target], v[(target + 1) % 4], v[(target + 2) % 4], v[(target + 3) % 4], x[word],
         kShift[round][n % 4], kSine[step]);
  }
  for (int i = 0; i < 4; ++i) state[i] += v[i];
}

void Update(MD5Context* context, const unsigned char* input, unsigned length) {
  if (!context || !input) return;
  unsigned used = (context->count[0] >> 3) & 63;
  const uint32_t bits = length << 3;
  context->count[0] += bits;
  if (context->count[0] < bits) ++context->count[1];
  context->count[1] += length >> 29;
  while (length > 0) {
    const unsigned take = 64 - used < length ? 64 - used : length;
    std::memcpy(context->buffer + used, input, take);
    used += take, input += take, length -= take;
    if (used == 64) {
      Transform(context->state, context->buffer);
      used = 0;
    }
  }
}

void Final(MD5Context* context, unsigned char digest[16]) {
  if (!context || !digest) return;
  unsigned char bits[8];
  Encode(bits, context->count, 8);
  const unsigned used = (context->count[0] >> 3) & 63;
  Update(context, kPadding, used < 56 ? 56 - used : 120 - used);
  Update(context, bits, 8);
  Encode(digest, context->state, 16);
}

}  // namespace

// The exported functions forward to the library's own copies, so that an
// MD5Update of another library loaded into the process can never stand in
// for the one MD5Final pads with.
extern "C" {

void MD5Init(MD5Context* context) { Init(context); }

void MD5Update(MD5Context* context, const unsigned char* input, unsigned length) { Update(context, input, length); }

void MD5Final(MD5Context* context, unsigned char digest[16]) { Final(context, digest); }

void MD5Encode(unsigned char* out, const uint32_t* in, unsigned length) { Encode(out, in, length); }

void MD5Decode(uint32_t* out, const unsigned char* in, unsigned length) { Decode(out, in, length); }

void MD5Transform(uint32_t state[4], const unsigned char block[64]) { Transform(state, block); }

}  // extern "C"

