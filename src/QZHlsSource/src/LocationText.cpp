#include "LocationText.h"

#include <algorithm>
#include <cctype>

namespace VEX_Common_HLS {

namespace {

constexpr const char* kMask = "***";

bool IsSecretName(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* word : {"token", "sign", "key", "secret", "auth", "pass", "pwd", "session", "ticket"})
    if (name.find(word) != std::string::npos) return true;
  return false;
}

// "scheme://user:password@host/..." -> "scheme://***@host/..."
std::string MaskUserInfo(const std::string& location) {
  size_t scheme = location.find("://");
  if (scheme == std::string::npos) return location;
  size_t hostStart = scheme + 3;
  size_t authorityEnd = location.find_first_of("/?#", hostStart);
  size_t at = location.rfind('@', authorityEnd == std::string::npos ? std::string::npos : authorityEnd);
  if (at == std::string::npos || at < hostStart) return location;
  return location.substr(0, hostStart) + kMask + location.substr(at);
}

}  // namespace

std::string MaskLocation(const std::string& location) {
  std::string text = MaskUserInfo(location);
  size_t query = text.find('?');
  if (query == std::string::npos) return text;
  std::string masked = text.substr(0, query + 1);
  size_t position = query + 1;
  while (position <= text.size()) {
    size_t end = text.find_first_of("&#", position);
    if (end == std::string::npos) end = text.size();
    std::string pair = text.substr(position, end - position);
    size_t equals = pair.find('=');
    if (equals != std::string::npos && IsSecretName(pair.substr(0, equals)))
      pair = pair.substr(0, equals + 1) + kMask;
    masked += pair;
    if (end >= text.size()) break;
    masked += text[end];
    if (text[end] == '#') {
      masked += text.substr(end + 1);
      break;
    }
    position = end + 1;
  }
  return masked;
}

}  // namespace VEX_Common_HLS
