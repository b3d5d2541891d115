/*
 * Turns a channel key into text and into the host's record, and gives it the strict order that
 * tables keyed by it need.
 */
#include "dc_key.h"

#include <cstring>

#include "codec/padded_device_id.h"
#include "vexor/base/text.h"

namespace qznet {

std::string DcKey::Text() const { return ChannelText(deviceId, channel, linkWord); }

std::string DcKey::DeviceText() const {
  PaddedDeviceId padded;
  padded.FromDeviceId(deviceId);
  return padded.ToText();
}

DeviceChannel ToDeviceChannel(const DcKey* key) {
  DeviceChannel channel;
  std::memset(&channel, 0, sizeof(channel));
  if (!key) return channel;
  vexbase::CopyToField(key->DeviceText(), channel.serial, sizeof(channel.serial));
  channel.channel = key->channel;
  channel.linkWord = key->linkWord;
  return channel;
}

bool operator<(const DcKey& a, const DcKey& b) {
  // memcmp compares unsigned bytes from the first on, so 0x80 sorts after 0x7F; only equal
  // identifiers let the channel, then the link word, decide.
  const int order = std::memcmp(&a.deviceId, &b.deviceId, sizeof(DeviceId));
  if (order != 0) return order < 0;
  if (a.channel != b.channel) return a.channel < b.channel;
  return a.linkWord < b.linkWord;
}

bool operator==(const DcKey& a, const DcKey& b) { return !(a < b) && !(b < a); }

}  // namespace qznet
