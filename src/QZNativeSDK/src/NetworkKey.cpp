// The one place where the facade's key and the network library's key meet.
#include <cstring>

#include "NetworkAbi.h"
#include "QZNativeSDK.h"

namespace qznative {

bool ToNetworkKey(const DeviceChannel& dc, qzabi::DeviceChannel* out) {
  std::memset(out, 0, sizeof *out);
  if (dc.serial.size() >= sizeof out->serial) return false;
  std::memcpy(out->serial, dc.serial.data(), dc.serial.size());
  out->channel = dc.channel;
  out->linkWord = dc.upload_rate;
  return true;
}

DeviceChannel FromNetworkKey(const qzabi::DeviceChannel* key) {
  DeviceChannel dc;
  if (!key) return dc;
  dc.serial.assign(key->serial, strnlen(key->serial, sizeof key->serial));
  dc.channel = key->channel;
  dc.upload_rate = key->linkWord;
  return dc;
}

}  // namespace qznative
