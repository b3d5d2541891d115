#pragma once
// Shared start of every body but the key-exchange ones: the 32-bit field mask,
// then the 32-bit options word. Each mask bit stands for one group of fields;
// groups follow in ascending bit order and take bytes only when their bit is
// set. The options word's high byte is the scramblers' (only the low 24 bits
// carry flags).
#include <cstdint>

#include "codec/byte_stream.h"

namespace qznet {

// Decoders clamp data and count fields to these limits; larger fails.
constexpr size_t kMaxFramePieceBytes = 16384;
constexpr size_t kMaxDeviceDataBytes = 8192;
constexpr size_t kMaxDirectTalkBytes = 8192;

inline void WriteBodyStart(ByteStream& s, uint32_t mask, uint32_t options) {
  s.WriteU32(mask);
  s.WriteU32(options);
}

inline void ReadBodyStart(ByteStream& s, uint32_t& mask, uint32_t& options) {
  mask = s.ReadU32();
  options = s.ReadU32();
}

// A decoder reads a group only while the reader is still ok: a failed reader
// stops reading, and the fields read before the failure stay in the record.
inline bool HasGroup(const ByteStream& s, uint32_t mask, uint32_t bit) {
  return s.Ok() && (mask & bit) != 0;
}

}  // namespace qznet
