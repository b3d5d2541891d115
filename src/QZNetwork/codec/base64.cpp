#include "codec/base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

namespace qznet {
namespace {

constexpr size_t kPieceBytes = size_t{3} << 20;

uint32_t SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<uint32_t>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '/') return 63;
  return 0;
}

}  // namespace

// libcrypto's encoder counts in int, so long inputs go through in pieces of
// whole groups.
std::string Base64Encode(const uint8_t* bytes, size_t count) {
  std::string text;
  if (!bytes) return text;
  text.resize((count + 2) / 3 * 4 + 1);
  auto* out = reinterpret_cast<unsigned char*>(text.data());
  for (size_t done = 0; done < count; done += kPieceBytes)
    EVP_EncodeBlock(out + done / 3 * 4, bytes + done, static_cast<int>(std::min(kPieceBytes, count - done)));
  text.pop_back();
  return text;
}

// The decoder stays our own: its rules (see the header) are the stream
// peer's, and libcrypto's decoder refuses the texts they accept: characters
// outside the alphabet, a short last group, text after a fill group.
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
