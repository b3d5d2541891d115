#include "corekit/sha1.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "vexor/base/text.h"

namespace {

constexpr size_t kFileChunkBytes = 8000;
constexpr size_t kMaxDigestPathUnits = 511;

uint32_t Sha1Rotate(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

uint32_t ReadBigEndian(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

lShaBase::lShaBase() { Reset(); }

lShaBase::~lShaBase() { Reset(); }

void lShaBase::Reset() {
  m_anState[0] = 0x67452301;
  m_anState[1] = 0xEFCDAB89;
  m_anState[2] = 0x98BADCFE;
  m_anState[3] = 0x10325476;
  m_anState[4] = 0xC3D2E1F0;
  m_anBitCount[0] = m_anBitCount[1] = 0;
  std::memset(m_abBlock, 0, sizeof m_abBlock);
  std::memset(m_abDigest, 0, sizeof m_abDigest);
}

void lShaBase::Transform(const unsigned char block[64]) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i) w[i] = ReadBigEndian(block + 4 * i);
  for (int i = 16; i < 80; ++i) w[i] = Sha1Rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = m_anState[0], b = m_anState[1], c = m_anState[2], d = m_anState[3], e = m_anState[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d), k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d, k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d, k = 0xCA62C1D6;
    }
    const uint32_t t = Sha1Rotate(a, 5) + f + e + k + w[i];
    e = d, d = c, c = Sha1Rotate(b, 30), b = a, a = t;
  }
  m_anState[0] += a;
  m_anState[1] += b;
  m_anState[2] += c;
  m_anState[3] += d;
  m_anState[4] += e;
}

void lShaBase::Update(const unsigned char* data, unsigned length) {
  if (!data) return;
  size_t used = (m_anBitCount[0] >> 3) & 63;
  const uint32_t bits = length << 3;
  m_anBitCount[0] += bits;
  if (m_anBitCount[0] < bits) ++m_anBitCount[1];
  m_anBitCount[1] += length >> 29;
  while (length > 0) {
    const size_t take = std::min<size_t>(64 - used, length);
    std::memcpy(m_abBlock + used, data, take);
    used += take, data += take, length -= static_cast<unsigned>(take);
    if (used == 64) {
      Transform(m_abBlock);
      used = 0;
    }
  }
}

void lShaBase::Final() {
  unsigned char count[8];
  for (int i = 0; i < 4; ++i) {
    count[i] = static_cast<unsigned char>(m_anBitCount[1] >> (24 - 8 * i));
    count[4 + i] = static_cast<unsigned char>(m_anBitCount[0] >> (24 - 8 * i));
  }
  static const unsigned char kPad[64] = {0x80};
  const unsigned used = (m_anBitCount[0] >> 3) & 63;
  Update(kPad, used < 56 ? 56 - used : 120 - used);
  Update(count, 8);
  for (int i = 0; i < 20; ++i) m_abDigest[i] = static_cast<unsigned char>(m_anState[i / 4] >> (24 - 8 * (i % 4)));
  // Wipe what the message left behind.
  std::memset(m_abBlock, 0, sizeof m_abBlock);
  std::memset(m_anState, 0, sizeof m_anState);
  m_anBitCount[0] = m_anBitCount[1] = 0;
  Transform(m_abBlock);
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
  char* end = out + std::strlen(out);
  for (int i = 0; i < 20; ++i) {
    if (i) *end++ = ' ';
    const unsigned byte = m_abDigest[i];
    end += type == 0 ? std::sprintf(end, "%02X", byte) : std::sprintf(end, "%u", byte);
  }
}

bool lShaBase::HashFile(const char* path) {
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

void lHMacSha::HashPadded(const unsigned char pad[64], const unsigned char* data, unsigned length,
                          unsigned char* out) {
  Reset();
  Update(pad, 64);
  Update(data, length);
  Final();
  GetHash(out);
}

void lHMacSha::GetHMacSha(const unsigned char* text, int textLength, const unsigned char* key, int keyLength,
                          unsigned char* out) {
  if (!out) return;
  const unsigned textBytes = text && textLength > 0 ? static_cast<unsigned>(textLength) : 0;
  const unsigned keyBytes = key && keyLength > 0 ? static_cast<unsigned>(keyLength) : 0;
  unsigned char keyBlock[64] = {};
  if (keyBytes <= 64) {
    if (keyBytes) std::memcpy(keyBlock, key, keyBytes);
  } else {
    Reset();
    Update(key, keyBytes);
    Final();
    GetHash(keyBlock);
  }
  for (int i = 0; i < 64; ++i) {
    m_abInnerPad[i] = static_cast<unsigned char>(0x36 ^ keyBlock[i]);
    m_abOuterPad[i] = static_cast<unsigned char>(0x5C ^ keyBlock[i]);
  }
  unsigned char innerDigest[20];
  HashPadded(m_abInnerPad, text, textBytes, innerDigest);
  HashPadded(m_abOuterPad, innerDigest, sizeof innerDigest, out);
}
