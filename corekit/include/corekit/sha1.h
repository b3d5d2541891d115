#pragma once
// SHA-1 (FIPS 180-1) and HMAC-SHA1 (RFC 2104), computed by libcrypto.
#include "corekit/digest_context.h"
#include "corekit/export.h"

class COREKIT_API lShaBase {
 public:
  lShaBase();
  ~lShaBase();

  // Loads the initial state; needed before each new message.
  void Reset();
  void Update(const unsigned char* data, unsigned length);
  // Pads, stores the digest and wipes the running state: a later message
  // without Reset is hashed after a block of zeros, so it does not give its
  // SHA-1.
  void Final();
  // Copies the 20 digest bytes.
  void GetHash(unsigned char* out) const;
  // Appends the digest to the text already in `out`: type 0 as upper-case
  // hex pairs separated by blanks (59 characters), type 1 as decimal byte
  // values separated by blanks (at most 79 characters); any other type puts
  // "Error: Unknown report type!" at the start of `out`. `out` must hold its
  // current text plus 80 bytes. A null `out` is ignored.
  void ReportHash(char* out, unsigned char type) const;
  // Absorbs the whole file (UTF-8 path) into the running hash; neither
  // resets nor finishes. False when the path is null or cannot be read.
  bool HashFile(const char* path);

 private:
  DigestContext m_running;
  unsigned char m_abDigest[20];
};

class COREKIT_API lHMacSha : public lShaBase {
 public:
  lHMacSha();
  ~lHMacSha();

  // Writes the 20-byte HMAC-SHA1 of `text` under `key` to `out`. Texts and
  // keys of any length are hashed whole, so nothing is bounded by a work
  // buffer; negative lengths count as 0 and a null `out` is ignored. It
  // leaves the running SHA-1 of the base class as it was.
  void GetHMacSha(const unsigned char* text, int textLength, const unsigned char* key, int keyLength,
                  unsigned char* out);
};
