/*
 * Derives a device's stream id as Base64 of its serial, or of the first 21 bytes of the serial's
 * SHA-256 when it is longer.
 */
#include "cloudsim/device_naming.h"

#include "cloudsim/world.h"
#include "server/digest.h"

#include <openssl/sha.h>

namespace cloudsim {

constexpr size_t kIdentifierBytes = 21;

std::string StreamDeviceId(const std::string& serial) {
  std::string bytes = serial;
  if (bytes.size() > kIdentifierBytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(serial.data()), serial.size(), digest);
    bytes.assign(reinterpret_cast<const char*>(digest), kIdentifierBytes);
  }
  // Zero bytes in front fill up to a multiple of three, so Base64 needs no "=" at the end.
  bytes.insert(0, (3 - bytes.size() % 3) % 3, '\0');
  return Base64(bytes);
}

std::string StreamDeviceId(const Device& device) { return StreamDeviceId(device.serial); }

}  // namespace cloudsim
