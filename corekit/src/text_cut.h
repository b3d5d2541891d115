#pragma once
// Bounded copies of 8-bit texts for the library's fixed-size fields.
#include <string>
#include <string_view>

namespace corekit {

// At most `maxBytes` bytes of `text`, cut at a UTF-8 character boundary.
std::string CutText(std::string_view text, size_t maxBytes);

}  // namespace corekit
