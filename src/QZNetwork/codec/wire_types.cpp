/*
 * Formats and compares IPv4 endpoints, working on the address bytes as they lie in memory.
 */
#include "codec/wire_types.h"

#include <cstdio>
#include <cstring>

namespace qznet {
namespace {

void SixBytes(const EntryEndpoint& e, uint8_t out[6]) {
  std::memcpy(out, &e.address, 4);
  std::memcpy(out + 4, &e.port, 2);
}

}  // namespace

std::string EntryEndpoint::AddressText() const {
  uint8_t b[4];
  std::memcpy(b, &address, 4);
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return text;
}

std::string EntryEndpoint::Text() const {
  return AddressText() + ":" + std::to_string(port);
}

bool operator<(const EntryEndpoint& a, const EntryEndpoint& b) {
  uint8_t x[6], y[6];
  SixBytes(a, x);
  SixBytes(b, y);
  // On a little-endian machine port 256 (00 01) sorts before port 1 (01 00).
  return std::memcmp(x, y, 6) < 0;
}

bool operator==(const EntryEndpoint& a, const EntryEndpoint& b) {
  return a.address == b.address && a.port == b.port;
}

}  // namespace qznet
