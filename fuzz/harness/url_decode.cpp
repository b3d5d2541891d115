// Form-encoded URL query values, and the encoder's output read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "corekit/url_code.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  lUrlCode::UrlDecode(text);
  // Decoding what was encoded gives the text back.
  if (lUrlCode::UrlDecode(lUrlCode::UrlEncode(text)) != text) std::abort();
  return 0;
}
