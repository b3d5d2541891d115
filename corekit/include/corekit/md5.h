#pragma once
// MD5 (RFC 1321): plain C functions over a context record that crosses the
// library boundary, and the class MD5 for texts, computed by libcrypto.
#include <cstddef>
#include <cstdint>
#include <string>

#include "corekit/digest_context.h"
#include "corekit/export.h"

// The count comes before the state, unlike the RFC's reference record.
struct MD5Context {
  uint32_t count[2];  // bits absorbed, low word first
  uint32_t state[4];
  unsigned char buffer[64];
};
static_assert(sizeof(MD5Context) == 88);
static_assert(offsetof(MD5Context, state) == 8);
static_assert(offsetof(MD5Context, buffer) == 24);

extern "C" {
COREKIT_API void MD5Init(MD5Context* context);
COREKIT_API void MD5Update(MD5Context* context, const unsigned char* input, unsigned length);
// Writes the digest; the context is left as it is after the padding.
COREKIT_API void MD5Final(MD5Context* context, unsigned char digest[16]);
// Words to little-endian bytes and back; `length` counts bytes, rounded up
// to whole words.
COREKIT_API void MD5Encode(unsigned char* out, const uint32_t* in, unsigned length);
COREKIT_API void MD5Decode(uint32_t* out, const unsigned char* in, unsigned length);
COREKIT_API void MD5Transform(uint32_t state[4], const unsigned char block[64]);
}

// Stays usable after digest(): a later update continues the same message.
class COREKIT_API MD5 {
 public:
  MD5();
  MD5(const void* data, size_t length);
  explicit MD5(const std::string& text);

  void update(const void* data, size_t length);
  void update(const std::string& text);
  // The 16 bytes of everything absorbed so far.
  const unsigned char* digest();
  void reset();
  // digest() as 32 lower-case hex characters.
  std::string toString();

 private:
  void absorb(const unsigned char* data, size_t length);
  void final();

  DigestContext m_running;
  unsigned char m_abDigest[16];
  bool m_bFinished;
};
