/*
 * Holds a device identifier padded to whole 3-byte groups and derives its text, wire form and
 * server group from it. FromText and FromDeviceId clear the value first, so nothing of an earlier
 * one remains, and ToDeviceId, ToText and ByteSumModulo test IsValid before they use the bytes.
 */
#include "codec/padded_device_id.h"

#include <cstring>

#include "codec/base64.h"

namespace qznet {

void PaddedDeviceId::Clear() {
  std::memset(bytes_, 0, sizeof bytes_);
  length_ = 0;
}

void PaddedDeviceId::FromText(const std::string& text) {
  Clear();
  if (text.size() % 4 != 0) return;
  size_t capacity = text.size() / 4 * 3;
  if (capacity == 0) return;
  if (capacity > kMaxDeviceIdBytes) {
    // Capped because 344 characters give 258, which a plain cast would turn into a valid-looking
    // 2.
    length_ = capacity > 0xFF ? 0xFF : static_cast<uint8_t>(capacity);
    return;
  }
  size_t decoded = capacity;
  Base64Decode(text.data(), text.size(), bytes_, &decoded);
  length_ = static_cast<uint8_t>(decoded);
}

void PaddedDeviceId::FromDeviceId(const DeviceId& id) {
  Clear();
  size_t n = id.length;
  if (n > kMaxDeviceIdBytes) return;
  // 16 bytes get 2 zeros in front and become 18; as 21 is itself a multiple of 3, the padded
  // length never passes the buffer.
  size_t pad = (3 - n % 3) % 3;
  std::memcpy(bytes_ + pad, id.bytes, n);
  length_ = static_cast<uint8_t>(n + pad);
}

bool PaddedDeviceId::ToDeviceId(DeviceId* out) const {
  if (!out || !IsValid()) return false;
  *out = DeviceId{};
  out->length = length_;
  std::memcpy(out->bytes, bytes_, length_);
  return true;
}

std::string PaddedDeviceId::ToText() const {
  if (!IsValid()) return {};
  return Base64Encode(bytes_, length_);
}

int64_t PaddedDeviceId::ByteSumModulo(uint32_t n) const {
  if (!IsValid() || n == 0) return -1;
  uint64_t sum = 0;
  for (size_t i = 0; i < length_; ++i) sum += bytes_[i];
  return static_cast<int64_t>(sum % n);
}

int64_t EntryGroupIndex(const DeviceId& id, uint32_t groupCount) {
  PaddedDeviceId padded;
  padded.FromDeviceId(id);
  return padded.ByteSumModulo(groupCount);
}

std::string ChannelText(const DeviceId& id, uint8_t channel, uint16_t linkWord) {
  PaddedDeviceId padded;
  padded.FromDeviceId(id);
  // An invalid identifier gives an empty first part, as in "-0-1".
  return padded.ToText() + "-" + std::to_string(channel) + "-" + std::to_string(linkWord);
}

}  // namespace qznet
