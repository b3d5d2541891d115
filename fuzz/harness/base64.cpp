// Base64 text: corekit's decoder of texts and the stream library's decoder
// into a caller's buffer (device identifiers, tokens, the entry list).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/base64.h"
#include "corekit/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  lBase64 coder;
  coder.Base64Decode(text, static_cast<int>(size));

  const size_t room = (size + 3) / 4 * 3;
  std::vector<uint8_t> out(room + 1);
  size_t length = room;
  qznet::Base64Decode(text, size, out.data(), &length);
  // Less room than the text needs decodes nothing, whatever the text.
  size_t little = room / 2;
  qznet::Base64Decode(text, size, out.data(), &little);
  return 0;
}
