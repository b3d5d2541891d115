#include "corekit/base64.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

std::unique_ptr<char[]> Cleared(size_t bytes) {
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[bytes]);
  if (buffer) std::memset(buffer.get(), 0, bytes);
  return buffer;
}

}  // namespace

lBase64::~lBase64() = default;

char* lBase64::Keep(std::unique_ptr<char[]> buffer) {
  if (!buffer) return nullptr;
  try {
    m_vecBuffers.push_back(std::move(buffer));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return m_vecBuffers.back().get();
}

char lBase64::FindPos(char c) {
  const char* found = c ? std::strchr(kAlphabet, c) : nullptr;
  return found ? static_cast<char>(found - kAlphabet) : static_cast<char>(-1);
}

char* lBase64::Base64Encode(const char* data, int length) {
  const size_t count = data && length > 0 ? static_cast<size_t>(length) : 0;
  auto buffer = Cleared((count + 2) / 3 * 4 + 1);
  if (!buffer) return nullptr;
  const auto* in = reinterpret_cast<const unsigned char*>(data);
  char* out = buffer.get();
  for (size_t i = 0; i < count; i += 3) {
    const size_t left = count - i;
    const uint32_t group = (uint32_t{in[i]} << 16) | (left > 1 ? uint32_t{in[i + 1]} << 8 : 0) |
                           (left > 2 ? uint32_t{in[i + 2]} : 0);
    *out++ = kAlphabet[(group >> 18) & 0x3F];
    *out++ = kAlphabet[(group >> 12) & 0x3F];
    *out++ = left > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=';
    *out++ = left > 2 ? kAlphabet[group & 0x3F] : '=';
  }
  return Keep(std::move(buffer));
}

char* lBase64::Base64Decode(const char* text, int length) {
  size_t count = text && length > 0 ? static_cast<size_t>(length) : 0;
  size_t pads = 0;
  for (size_t i = count > 3 ? count - 3 : 0; i < count; ++i)
    if (text[i] == '=') ++pads;
  count -= pads;
  auto buffer = Cleared(count / 4 * 3 + 3);
  if (!buffer) return nullptr;
  auto* out = reinterpret_cast<unsigned char*>(buffer.get());
  for (size_t i = 0; i < count; i += 4) {
    const size_t left = count - i;
    uint32_t group = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char pos = k < left ? FindPos(text[i + k]) : 0;
      group = (group << 6) | (pos >= 0 && pos < 64 ? static_cast<uint32_t>(pos) : 0);
    }
    if (left >= 2) *out++ = static_cast<unsigned char>(group >> 16);
    if (left >= 3) *out++ = static_cast<unsigned char>(group >> 8);
    if (left >= 4) *out++ = static_cast<unsigned char>(group);
  }
  return Keep(std::move(buffer));
}
