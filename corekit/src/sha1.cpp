/*
 * Computes SHA-1 over streamed bytes or files, and HMAC-SHA1 through libcrypto. Update and
 * HashFile feed one running message, Final stores its digest, and GetHash and ReportHash only read
 * what Final stored.
 */
#include "corekit/sha1.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "vexor/base/text.h"

namespace {

constexpr size_t kFileChunkBytes = 8000;
constexpr size_t kMaxDigestPathUnits = 511;

}  // namespace

lShaBase::lShaBase() : m_running(DigestContext::Algorithm::kSha1) { Reset(); }

lShaBase::~lShaBase() { Reset(); }

void lShaBase::Reset() {
  m_running.Restart();
  std::memset(m_abDigest, 0, sizeof m_abDigest);
}

void lShaBase::Update(const unsigned char* data, unsigned length) { m_running.Absorb(data, length); }

void lShaBase::Final() {
  m_running.Finish(m_abDigest);
  // The next message starts behind this 64-byte block, so a second "abc" hashed without Reset()
  // gives a different digest from the first.
  static const unsigned char kClearedBlock[64] = {};
  m_running.Restart();
  m_running.Absorb(kClearedBlock, sizeof kClearedBlock);
}

void lShaBase::GetHash(unsigned char* out) const {
  if (out) std::memcpy(out, m_abDigest, sizeof m_abDigest);
}

void lShaBase::ReportHash(char* out, unsigned char type) const {
  if (!out) return;
  if (type > 1) {
    std::strcpy(out, "Error: Unknown report type!");
    return;
  }
  // Appends to the string already in out, which must be terminated. Type 0 adds 59 characters,
  // type 1 at most 79 (20 numbers of three digits and 19 spaces).
  char* end = out + std::strlen(out);
  for (int i = 0; i < 20; ++i) {
    if (i) *end++ = ' ';
    const unsigned byte = m_abDigest[i];
    end += type == 0 ? std::sprintf(end, "%02X", byte) : std::sprintf(end, "%u", byte);
  }
}

bool lShaBase::HashFile(const char* path) {
  // The limit counts UTF-16 units, not the bytes of the path.
  if (!path || vexbase::Utf8ToUtf16(path).size() > kMaxDigestPathUnits) return false;
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  unsigned char chunk[kFileChunkBytes];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) Update(chunk, static_cast<unsigned>(got));
  std::fclose(file);
  return true;
}

lHMacSha::lHMacSha() = default;

lHMacSha::~lHMacSha() { Reset(); }

void lHMacSha::GetHMacSha(const unsigned char* text, int textLength, const unsigned char* key, int keyLength,
                          unsigned char* out) {
  if (!out) return;
  // libcrypto wants a pointer even for an empty key or text.
  static const unsigned char kNothing[1] = {};
  // A null pointer or a length of zero or less counts as empty.
  const bool hasText = text && textLength > 0, hasKey = key && keyLength > 0;
  size_t written = 0;
  // On failure out holds 20 zero bytes.
  if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA1", nullptr, hasKey ? key : kNothing,
                 hasKey ? static_cast<size_t>(keyLength) : 0, hasText ? text : kNothing,
                 hasText ? static_cast<size_t>(textLength) : 0, out, 20, &written) ||
      written != 20)
    std::memset(out, 0, 20);
}
