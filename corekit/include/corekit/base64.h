#pragma once
// Base64 (RFC 4648 alphabet, '=' padding, no line breaks). Every text the
// object hands out is owned by it and stays valid until it is destroyed, so
// use one object per short task.
#include <memory>
#include <vector>

#include "corekit/export.h"

class COREKIT_API lBase64 {
 public:
  lBase64() = default;
  ~lBase64();
  lBase64(const lBase64&) = delete;
  lBase64& operator=(const lBase64&) = delete;

  // The Base64 text of `length` bytes, 4 * ceil(length / 3) characters and a
  // terminator. A negative length counts as 0. Null when memory runs out.
  char* Base64Encode(const char* data, int length);
  // The bytes of `length` characters of Base64 text followed by a zero byte
  // (the decoded length is not returned, so this serves texts). Characters
  // outside the alphabet count as 0. Null when memory runs out.
  char* Base64Decode(const char* text, int length);
  // Position of `c` in the alphabet: 0-63, 64 for '=', -1 for anything else.
  char FindPos(char c);

 private:
  char* Keep(std::unique_ptr<char[]> buffer);

  std::vector<std::unique_ptr<char[]>> m_vecBuffers;
};
