#pragma once
// The request side of the media server's HTTP: just what a media client
// sends (method, path, byte range, connection close).
#include <cstddef>
#include <cstdint>
#include <string>

namespace cloudsim {

struct RangeHeader {
  bool present = false;
  uint64_t first = 0;
  bool hasLast = false;  // "bytes=N-" runs to the end
  uint64_t last = 0;
};

struct HttpRequest {
  std::string method;
  std::string path;  // without the leading '/' and without the query
  RangeHeader range;
  bool closeAfter = false;
};

// Parses a request head ending in an empty line. False when it is malformed.
bool ParseHttpRequest(const std::string& head, HttpRequest* request);

struct ByteRange {
  bool valid = false;
  size_t first = 0;
  size_t last = 0;  // inclusive
};

// The bytes a range header selects from a body of `size` bytes; a missing
// header selects the whole body (an empty body is valid and selects nothing).
ByteRange ResolveRange(const RangeHeader& header, size_t size);

// A path below the served folder: no "..", no absolute path, no backslash,
// no NUL, not empty.
bool IsSafeRelativePath(const std::string& path);

}  // namespace cloudsim
