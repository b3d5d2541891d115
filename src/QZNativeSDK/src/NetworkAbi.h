#pragma once
// The device-stream network library's declarations as the facade meets them
// at run time. That library names its own channel key DeviceChannel too (a
// fixed serial buffer), so its header is read inside a namespace of its own:
// the records keep their exact layout and the interfaces their slot order,
// while the facade's DeviceChannel stays the one of QZNativeSDK.h. The
// factory functions are resolved by name, never linked.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "IQZMediaSource.h"

namespace qzabi {
#include "qznetwork/qz_network.h"
}  // namespace qzabi

struct DeviceChannel;

namespace qznative {

// The network library's key for a facade key; false when the serial does
// not fit its buffer.
bool ToNetworkKey(const DeviceChannel& dc, qzabi::DeviceChannel* out);
// The facade key of a network key (an empty key for null).
DeviceChannel FromNetworkKey(const qzabi::DeviceChannel* key);

}  // namespace qznative
