/*
 * Reads and writes 16- and 32-bit numbers one byte at a time, lowest byte first, so neither the
 * host's byte order nor alignment matters.
 */
#pragma once
// Little-endian fields of the direct camera's frames.
#include <cstdint>

namespace ipc_tcp {

inline uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadLe32(const uint8_t* p) {
  // Widened before shifting: a byte of 0x80 or more moved up by 24 would not fit an int.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline void WriteLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace ipc_tcp
