#pragma once
// Hand-assembled stream-server and device messages for the session tests.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qznet::testing::wire {

std::vector<uint8_t> ExchangeAnswer(const std::vector<uint8_t>& publicValue, uint16_t keyLength);
std::vector<uint8_t> LoginAnswer(int32_t result, uint32_t options, uint8_t codecs, uint32_t statusFlags);
std::vector<uint8_t> DeviceLoginAnswer(int32_t result, uint32_t options, uint8_t codecs);
// A frame description carrying the whole frame (frames up to 16384 bytes).
std::vector<uint8_t> FrameInfo(uint32_t flags, uint32_t avSequence, uint32_t timestamp,
                               const std::vector<uint8_t>& data, uint8_t videoCodec = 1, uint8_t audioCodec = 0);
// A frame description without data, and one piece of the frame.
std::vector<uint8_t> FrameHead(uint32_t flags, uint32_t avSequence, uint32_t timestamp, uint32_t size);
std::vector<uint8_t> FramePiece(uint32_t flags, uint32_t avSequence, uint32_t offset, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> StatusAnswer(uint32_t statusFlags, const std::vector<uint8_t>& deviceData);
std::vector<uint8_t> DeviceStatusReport(uint32_t statusFlags);
std::vector<uint8_t> OfflineNotice();
// The answer to a start-time query: options 0x01 and the record's span when
// the time lies in a record, options 0 and no span when it does not.
std::vector<uint8_t> RecordInfo(uint32_t options, uint32_t recordStart, uint32_t recordEnd);
std::vector<uint8_t> HistoryAnswer(uint8_t kind, uint32_t continuation,
                                   const std::vector<std::pair<uint32_t, uint32_t>>& periods);

// The options word of a client message (after header and mask).
uint32_t OptionsOf(const std::vector<uint8_t>& message);
uint32_t MaskOf(const std::vector<uint8_t>& message);
// The 32-bit value at a byte offset of a message.
uint32_t U32At(const std::vector<uint8_t>& message, size_t offset);

}  // namespace qznet::testing::wire
