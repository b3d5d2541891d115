#pragma once
// Form encoding of URL query values.
#include <string>

#include "corekit/export.h"

class COREKIT_API lUrlCode {
 public:
  // Letters, digits and "-_.~" stay, a blank becomes '+', every other byte
  // (UTF-8 bytes included) becomes '%' and two upper-case hex digits.
  static std::string UrlEncode(const std::string& text);
  // '+' becomes a blank, '%' with two hex digits of either case becomes that
  // byte; a '%' without two hex digits after it is kept as it is.
  static std::string UrlDecode(const std::string& text);
};
