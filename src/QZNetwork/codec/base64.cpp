#include "codec/base64.h"

#include <cstring>

namespace qznet {
namespace {

constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

uint32_t SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<uint32_t>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '/') return 63;
  return 0;
}

}  // namespace

std::string Base64Encode(const uint8_t* bytes, size_t count) {
  std::string text;
  if (!bytes) return text;
  text.reserve((count + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= count; i += 3) {
    uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += kAlphabet[(group >> 6) & 63];
    text += kAlphabet[group & 63];
  }
  size_t rest = count - i;
  if (rest == 1) {
    uint32_t group = bytes[i] << 16;
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += "==";
  } else if (rest == 2) {
    uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8);
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += kAlphabet[(group >> 6) & 63];
    text += '=';
  }
  return text;
}

size_t Base64Decode(const char* text, size_t textLength, uint8_t* output,
                    size_t* outputLength) {
  if (!outputLength) return 0;
  size_t room = *outputLength;
  if (output && room > 0) std::memset(output, 0, room);
  if (!output || !text || room < (textLength + 3) / 4 * 3) {
    *outputLength = 0;
    return 0;
  }
  size_t count = 0;
  for (size_t i = 0; textLength - i > 3; i += 4) {
    const char* g = text + i;
    uint32_t group = (SextetOf(g[0]) << 18) | (SextetOf(g[1]) << 12) |
                     (SextetOf(g[2]) << 6) | SextetOf(g[3]);
    output[count++] = static_cast<uint8_t>(group >> 16);
    if (g[2] == '=') break;
    output[count++] = static_cast<uint8_t>(group >> 8);
    if (g[3] == '=') break;
    output[count++] = static_cast<uint8_t>(group);
  }
  *outputLength = count;
  return count;
}

}  // namespace qznet
