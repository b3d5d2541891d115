/*
 * Turns picture names into addresses under the storage service's base URL and bucket,
 * percent-encoding the name byte by byte.
 */
#include "routes/storage_address.h"

#include <cctype>

namespace cloudsim {

std::string StorageAddress(RouteContext& context, const std::string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  // Unsigned bytes keep isalnum in its range and the shift below within kHex: a blank, 0x20, gives
  // digits 2 and 0, so "%20".
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      encoded.push_back(static_cast<char>(c));
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0x0F];
    }
  }
  return context.BaseUrl(kStorageService) + "/" + context.options().storageBucket + "/" + encoded;
}

std::string StoredOrGivenAddress(RouteContext& context, const std::string& picture) {
  return picture.empty() || picture.find("://") != std::string::npos ? picture : StorageAddress(context, picture);
}

}  // namespace cloudsim
