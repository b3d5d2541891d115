/*
 * Assembles complete messages byte by byte, so that tests can feed a session known input, and
 * reads words back out of messages. Most builders begin with Start's 14-byte head (length,
 * command, mask, options), append the body in wire order and finish with PatchLength. That call
 * has to come last, because it stores the size reached so far over the two placeholder bytes. The
 * length is 16 bits wide, so a message must stay below 65536 bytes. The readers rely on the same
 * head layout.
 */
#include "stream_wire.h"

#include "wire.h"

namespace qznet::testing::wire {

using codectest::Wire;

namespace {
Wire Start(uint32_t command, uint32_t mask, uint32_t options) {
  Wire w;
  w.U16(0).U32(command).U32(mask).U32(options);
  return w;
}

// Appends seven fixed bytes shared by the login and history answers, and returns the same Wire so
// that the caller can go on chaining.
Wire& Channel(Wire& w) { return w.U8(3).U8(1).U8(2).U8(3).U8(1).U16(0); }

// Appends the bytes without any length; a caller whose format needs one writes it first.
Wire& Bytes(Wire& w, const std::vector<uint8_t>& bytes) {
  w.bytes.insert(w.bytes.end(), bytes.begin(), bytes.end());
  return w;
}
}  // namespace

std::vector<uint8_t> ExchangeAnswer(const std::vector<uint8_t>& publicValue, uint16_t keyLength) {
  Wire w;
  // This head has no options word, so Start is not used and the body begins at offset 10. The
  // value's size goes into one byte, which limits publicValue to 255 bytes.
  w.U16(0).U32(1).U32(3).U8(static_cast<uint8_t>(publicValue.size()));
  Bytes(w, publicValue);
  w.U16(keyLength).U32(0).Text("").U16(0);
  return w.PatchLength().bytes;
}

std::vector<uint8_t> LoginAnswer(int32_t result, uint32_t options, uint8_t codecs, uint32_t statusFlags) {
  Wire w = Start(0x03040002, 0x13, options);
  w.Text("login");
  // The cast keeps the bit pattern of a negative result: -1 travels as four FF bytes. The text is
  // zero-terminated, so success still contributes one byte.
  Channel(w).U32(static_cast<uint32_t>(result)).Text(result == 0 ? "" : "refused").U32(0);
  w.U8(codecs).U8(0);
  w.U32(statusFlags);
  return w.PatchLength().bytes;
}

std::vector<uint8_t> DeviceLoginAnswer(int32_t result, uint32_t options, uint8_t codecs) {
  Wire w = Start(0x01040002, 0x03, options);
  w.U8(3).U8(1).U8(2).U8(3).U32(static_cast<uint32_t>(result)).Text("");
  w.U8(codecs).U8(0);
  return w.PatchLength().bytes;
}

std::vector<uint8_t> FrameInfo(uint32_t flags, uint32_t avSequence, uint32_t timestamp,
                               const std::vector<uint8_t>& data, uint8_t videoCodec, uint8_t audioCodec) {
  Wire w = Start(0x03040006, 0x01 | 0x04 | 0x08 | 0x100, flags);
  w.U8(0).U16(0).U32(avSequence).U32(timestamp).U32(static_cast<uint32_t>(data.size()));
  // The size appears twice: first as the size of the frame, then as the length of the data that
  // follows. They are equal here because the whole frame is carried.
  w.U32(static_cast<uint32_t>(data.size()));
  Bytes(w, data);
  w.U32(avSequence);
  w.U8(videoCodec).U8(audioCodec).U8(0);
  return w.PatchLength().bytes;
}

std::vector<uint8_t> FrameHead(uint32_t flags, uint32_t avSequence, uint32_t timestamp, uint32_t size) {
  // Same mask as FrameInfo but without 0x04, matching the missing data block. The size comes from
  // the caller, since there are no bytes to measure.
  Wire w = Start(0x03040006, 0x01 | 0x08 | 0x100, flags);
  w.U8(0).U16(0).U32(avSequence).U32(timestamp).U32(size);
  w.U32(avSequence);
  w.U8(1).U8(0).U8(0);
  return w.PatchLength().bytes;
}

std::vector<uint8_t> FramePiece(uint32_t flags, uint32_t avSequence, uint32_t offset,
                                const std::vector<uint8_t>& bytes) {
  // Only the lowest flag bit is passed on, so flags 0x05 give options 0x01.
  Wire w = Start(0x03040008, 0x01 | 0x02 | 0x08, flags & 0x01);
  w.U8(0).U16(0).U32(avSequence).U32(offset).U32(static_cast<uint32_t>(bytes.size()));
  Bytes(w, bytes);
  w.U32(avSequence);
  return w.PatchLength().bytes;
}

std::vector<uint8_t> StatusAnswer(uint32_t statusFlags, const std::vector<uint8_t>& deviceData) {
  // Bit 0x02 is set exactly when the device data block is written below, giving mask 0x12 with
  // data and 0x10 without.
  Wire w = Start(0x03040005, (deviceData.empty() ? 0 : 0x02) | 0x10, 0);
  if (!deviceData.empty()) Bytes(w.U16(static_cast<uint32_t>(deviceData.size())), deviceData);
  w.U32(statusFlags);
  return w.PatchLength().bytes;
}

std::vector<uint8_t> DeviceStatusReport(uint32_t statusFlags) {
  Wire w = Start(0x01040003, 0x01, 0);
  w.U32(statusFlags);
  return w.PatchLength().bytes;
}

std::vector<uint8_t> OfflineNotice() { return Start(0x03040003, 0, 0).PatchLength().bytes; }

std::vector<uint8_t> RecordInfo(uint32_t options, uint32_t recordStart, uint32_t recordEnd) {
  Wire w = Start(0x0304000D, 0x02, options);
  w.U32(recordStart).U32(recordEnd);
  return w.PatchLength().bytes;
}

std::vector<uint8_t> HistoryAnswer(uint8_t kind, uint32_t continuation,
                                   const std::vector<std::pair<uint32_t, uint32_t>>& periods) {
  Wire w = Start(0x03040012, 0x01 | 0x04 | 0x08, 0);
  Channel(w);
  // The count precedes the pairs; an empty list writes 0 and goes straight on to the continuation.
  w.U32(static_cast<uint32_t>(periods.size()));
  for (const auto& [start, end] : periods) w.U32(start).U32(end);
  w.U32(continuation).U8(kind);
  return w.PatchLength().bytes;
}

// Reads low byte first: 06 00 04 03 gives 0x03040006. A message too short for four bytes yields
// all ones, which a real field could also hold. The top byte is widened before the shift because
// shifting it as a signed int could overflow.
uint32_t U32At(const std::vector<uint8_t>& message, size_t offset) {
  if (message.size() < offset + 4) return 0xFFFFFFFFu;
  return message[offset] | (message[offset + 1] << 8) | (message[offset + 2] << 16) |
         (static_cast<uint32_t>(message[offset + 3]) << 24);
}

// Two length bytes and four command bytes precede the mask, hence offset 6.
uint32_t MaskOf(const std::vector<uint8_t>& message) { return U32At(message, 6); }

// The scramblers own the options word's high byte.
uint32_t OptionsOf(const std::vector<uint8_t>& message) { return U32At(message, 10) & 0x00FFFFFF; }

}  // namespace qznet::testing::wire
