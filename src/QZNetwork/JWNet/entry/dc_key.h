#pragma once
// DcKey: the key of a device channel inside the library (identifier,
// channel, link word), with the ordering every table keyed by it uses.
#include <cstdint>
#include <string>

#include "codec/wire_types.h"
#include "qznetwork/qz_network.h"

namespace qznet {

struct DcKey {
  DeviceId deviceId;
  uint8_t channel = 0;
  uint16_t linkWord = 0;

  // "%s-%u-%u": the identifier's base64 text, the channel, the link word.
  std::string Text() const;
  // The identifier's base64 text alone.
  std::string DeviceText() const;
};

// The host's record of a channel: serial text = the identifier's base64
// text. A null key gives an all-empty record.
DeviceChannel ToDeviceChannel(const DcKey* key);

// The 22 identifier bytes as unsigned bytes, then the channel, then the
// link word.
bool operator<(const DcKey& a, const DcKey& b);
bool operator==(const DcKey& a, const DcKey& b);

}  // namespace qznet
