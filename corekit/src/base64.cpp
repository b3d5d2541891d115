#include "corekit/base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
constexpr size_t kPieceGroups = size_t{1} << 20;

using BlockCoder = int (*)(unsigned char*, const unsigned char*, int);

std::unique_ptr<char[]> Cleared(size_t bytes) {
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[bytes]);
  if (buffer) std::memset(buffer.get(), 0, bytes);
  return buffer;
}

// libcrypto's block coders count in int, so long inputs go through in pieces
// of whole groups (three bytes or four characters in, four or three out).
void CodeInPieces(BlockCoder code, const char* in, size_t count, size_t inGroup, size_t outGroup, char* out) {
  const size_t piece = kPieceGroups * inGroup;
  for (size_t done = 0; done < count; done += piece)
    code(reinterpret_cast<unsigned char*>(out + done / inGroup * outGroup),
         reinterpret_cast<const unsigned char*>(in + done), static_cast<int>(std::min(piece, count - done)));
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
  CodeInPieces(EVP_EncodeBlock, data, count, 3, 4, buffer.get());
  return Keep(std::move(buffer));
}

// libcrypto decodes only whole groups of the alphabet, so the text goes to it
// with the "=" among its last three characters dropped, every other character
// outside the alphabet (a "=" inside the text too) as "A", which stands for
// 0, and "A" filling the last group. A last group of two or three characters
// gives one or two bytes; the bits the filling added are cleared.
char* lBase64::Base64Decode(const char* text, int length) {
  size_t count = text && length > 0 ? static_cast<size_t>(length) : 0;
  size_t pads = 0;
  for (size_t i = count > 3 ? count - 3 : 0; i < count; ++i)
    if (text[i] == '=') ++pads;
  count -= pads;
  const size_t groupChars = (count + 3) / 4 * 4;
  auto groups = Cleared(groupChars);
  auto buffer = Cleared(groupChars / 4 * 3 + 1);
  if (!groups || !buffer) return nullptr;
  for (size_t i = 0; i < groupChars; ++i) {
    const char pos = i < count ? FindPos(text[i]) : -1;
    groups[i] = pos >= 0 && pos < 64 ? text[i] : 'A';
  }
  CodeInPieces(EVP_DecodeBlock, groups.get(), groupChars, 4, 3, buffer.get());
  const size_t decoded = count * 3 / 4;
  std::memset(buffer.get() + decoded, 0, groupChars / 4 * 3 + 1 - decoded);
  return Keep(std::move(buffer));
}
