#pragma once
// A running digest computed by OpenSSL's libcrypto, held by the digest classes.
// Copying copies the running state, so a copy goes on with the same message.
#include <cstddef>

#include "corekit/export.h"

struct evp_md_ctx_st;
struct evp_md_st;

class COREKIT_API DigestContext {
 public:
  enum class Algorithm { kMd5, kSha1 };

  explicit DigestContext(Algorithm algorithm);
  ~DigestContext();
  DigestContext(const DigestContext& other);
  DigestContext& operator=(const DigestContext& other);

  // Starts a new message.
  void Restart();
  void Absorb(const void* data, size_t length);
  // Writes the digest of everything absorbed to `out` (16 bytes for MD5, 20
  // for SHA-1) and ends the message: Restart before the next one.
  void Finish(unsigned char* out);
  // Writes the same digest but leaves the message open for more bytes.
  void Peek(unsigned char* out) const;

 private:
  size_t DigestBytes() const;

  const evp_md_st* m_pAlgorithm;
  // Null only when libcrypto could not allocate it; digests then come out as
  // zero bytes.
  evp_md_ctx_st* m_pContext;
};
