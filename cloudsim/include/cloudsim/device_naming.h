#pragma once
// How a world device is named on the device-stream road. The play token
// route hands this identifier out, and the entry and stream servers know the
// device by it, so every part agrees whatever characters the serial has.
#include <string>

namespace cloudsim {

struct Device;

// The base64 text of the device identifier bytes: the serial's bytes when
// they fit the 21 bytes an identifier holds, else the first 21 bytes of the
// serial's SHA-256 (so two long serials never meet), right-aligned with zero
// bytes to a multiple of three, so the text never carries padding.
std::string StreamDeviceId(const std::string& serial);
std::string StreamDeviceId(const Device& device);

}  // namespace cloudsim
