/*
 * Hashes text or bytes fed in pieces and gives the MD5 as 16 raw bytes or 32 lowercase hex digits.
 * Each update marks the stored digest stale and digest() refreshes it on demand, so a digest can
 * be taken midway through a message.
 */
#include "corekit/md5.h"

#include <cstring>

MD5::MD5() : m_running(DigestContext::Algorithm::kMd5) { reset(); }

MD5::MD5(const void* data, size_t length) : MD5() { update(data, length); }

MD5::MD5(const std::string& text) : MD5() { update(text); }

void MD5::update(const void* data, size_t length) { absorb(static_cast<const unsigned char*>(data), length); }

void MD5::update(const std::string& text) { update(text.data(), text.size()); }

void MD5::absorb(const unsigned char* data, size_t length) {
  m_bFinished = false;
  m_running.Absorb(data, length);
}

// The running message goes on after a digest.
void MD5::final() { m_running.Peek(m_abDigest); }

const unsigned char* MD5::digest() {
  // A repeated call with no update between returns the stored bytes without hashing again.
  if (!m_bFinished) {
    final();
    m_bFinished = true;
  }
  return m_abDigest;
}

void MD5::reset() {
  m_running.Restart();
  std::memset(m_abDigest, 0, sizeof m_abDigest);
  m_bFinished = false;
}

std::string MD5::toString() {
  static const char kHex[] = "0123456789abcdef";
  const unsigned char* bytes = digest();
  std::string text;
  for (int i = 0; i < 16; ++i) {
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0F]);
  }
  return text;
}
