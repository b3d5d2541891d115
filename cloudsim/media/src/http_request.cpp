/*
 * Turns the text of a request head into an HttpRequest, resolves its byte range against a body
 * size and checks that a path stays relative. Parsing knows no size, so a range beyond the body
 * passes ParseHttpRequest and is turned down later by ResolveRange. The parser fills the caller's
 * request as it goes, so after false the request may be half filled.
 */
#include "http_request.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace cloudsim {

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  // std::getline splits at the newline and leaves the carriage return of a CRLF on the line, so it
  // is cut here; otherwise "bytes=10-" would seem to have a last position.
  size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool ParseNumber(const std::string& text, uint64_t* value) {
  // Nineteen digits stay below 2^64, so strtoull cannot overflow.
  if (text.empty() || text.size() > 19) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  *value = std::strtoull(text.c_str(), nullptr, 10);
  return true;
}

bool ParseRange(const std::string& value, RangeHeader* range) {
  const std::string prefix = "bytes=";
  if (value.compare(0, prefix.size(), prefix) != 0) return false;
  std::string spec = value.substr(prefix.size());
  size_t dash = spec.find('-');
  if (dash == std::string::npos || !ParseNumber(spec.substr(0, dash), &range->first)) return false;
  std::string last = spec.substr(dash + 1);
  if (!last.empty()) {
    if (!ParseNumber(last, &range->last) || range->last < range->first) return false;
    range->hasLast = true;
  }
  range->present = true;
  return true;
}

}  // namespace

bool ParseHttpRequest(const std::string& head, HttpRequest* request) {
  std::istringstream lines(head);
  std::string line;
  if (!std::getline(lines, line)) return false;
  std::istringstream first(line);
  std::string target, version;
  if (!(first >> request->method >> target >> version) || target.empty() || target[0] != '/') return false;
  // For "/a/seg0.ts?token=x" the '?' is at 10, so nine characters from index 1 give "a/seg0.ts".
  request->path = target.substr(1, target.find('?') == std::string::npos ? std::string::npos : target.find('?') - 1);
  // The version sets the default; a Connection header below overrides it.
  request->closeAfter = version == "HTTP/1.0";
  while (std::getline(lines, line)) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = Lower(Trim(line.substr(0, colon)));
    std::string value = Trim(line.substr(colon + 1));
    if (name == "range" && !ParseRange(value, &request->range)) return false;
    if (name == "connection") request->closeAfter = Lower(value) == "close";
  }
  return true;
}

ByteRange ResolveRange(const RangeHeader& header, size_t size) {
  ByteRange range;
  if (!header.present) {
    range.valid = true;
    range.last = size == 0 ? 0 : size - 1;
    return range;
  }
  if (size == 0 || header.first >= size) {
    // An empty body accepts a range that starts at 0 and leaves first and last at 0, so the caller
    // must set the length to 0 itself.
    range.valid = size == 0 && header.first == 0;
    return range;
  }
  range.valid = true;
  range.first = static_cast<size_t>(header.first);
  range.last = header.hasLast && header.last < size ? static_cast<size_t>(header.last) : size - 1;
  return range;
}

bool IsSafeRelativePath(const std::string& path) {
  if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos ||
      path.find('\0') != std::string::npos)
    return false;
  std::istringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '/'))
    if (part == ".." || part.empty()) return false;
  return true;
}

}  // namespace cloudsim
