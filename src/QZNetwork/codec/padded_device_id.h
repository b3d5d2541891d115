#pragma once
// PaddedDeviceId converts a device identifier between the host's serial text
// (base64 of at most 21 bytes) and the wire form, gives the text used in logs
// and notices, and computes the entry-server group of a device.
//
// Identifiers whose length is not a multiple of 3 are stored right-aligned
// behind zero bytes up to the next multiple of 3, so the text never needs
// "=". Valid lengths are 1 to 21.
#include <cstdint>
#include <string>

#include "codec/wire_types.h"

namespace qznet {

class PaddedDeviceId {
 public:
  PaddedDeviceId() = default;

  void Clear();
  // A text whose length is not a multiple of 4 leaves the value cleared; one
  // that would decode to more than 21 bytes leaves it invalid.
  void FromText(const std::string& text);
  // Pads the identifier in front to a multiple of 3; lengths above 21 leave
  // the value cleared.
  void FromDeviceId(const DeviceId& id);
  // False, and out untouched, when the value is not valid.
  bool ToDeviceId(DeviceId* out) const;
  // Empty when the value is not valid.
  std::string ToText() const;
  // Sum of the identifier bytes modulo n; -1 when the value is not valid or
  // n is 0.
  int64_t ByteSumModulo(uint32_t n) const;

  bool IsValid() const { return length_ >= 1 && length_ <= kMaxDeviceIdBytes; }
  uint8_t Length() const { return length_; }
  const uint8_t* Bytes() const { return bytes_; }

 private:
  uint8_t bytes_[kMaxDeviceIdBytes] = {};
  uint8_t length_ = 0;
};
static_assert(sizeof(PaddedDeviceId) == 22);

// The index of the entry-server group that serves a device: the identifier's
// byte sum modulo the group count; -1 for an invalid identifier or no groups.
int64_t EntryGroupIndex(const DeviceId& id, uint32_t groupCount);

// "%s-%u-%u": the identifier's text, the channel and the link word.
std::string ChannelText(const DeviceId& id, uint8_t channel, uint16_t linkWord);

}  // namespace qznet
