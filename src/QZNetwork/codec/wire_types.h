#pragma once
// Fixed-layout values that the device-stream messages carry.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qznet {

constexpr size_t kMaxDeviceIdBytes = 21;
constexpr size_t kTokenCapacity = 256;

// A device identifier in its wire and key form: a length byte (1 to 21 when
// valid), then the identifier bytes.
struct DeviceId {
  uint8_t length = 0;
  uint8_t bytes[kMaxDeviceIdBytes] = {};
};
static_assert(sizeof(DeviceId) == 22);
static_assert(offsetof(DeviceId, bytes) == 1);

// An IPv4 endpoint: the address in network byte order (its bytes are the
// dotted parts in order), the port in host order.
struct EntryEndpoint {
  uint32_t address = 0;
  uint16_t port = 0;

  // Neither 0.0.0.0 nor 255.255.255.255, and a port.
  bool IsValid() const { return address != 0 && address != 0xFFFFFFFFu && port != 0; }
  // "a.b.c.d"
  std::string AddressText() const;
  // "a.b.c.d:port"
  std::string Text() const;
};

// Ordered by the six bytes: address bytes in dotted order, then the port's
// two bytes as they lie in memory.
bool operator<(const EntryEndpoint& a, const EntryEndpoint& b);
bool operator==(const EntryEndpoint& a, const EntryEndpoint& b);

// A channel's login or stream token as raw bytes.
struct TokenBlob {
  uint16_t length = 0;
  uint8_t bytes[kTokenCapacity] = {};
};
static_assert(sizeof(TokenBlob) == 258);

}  // namespace qznet
