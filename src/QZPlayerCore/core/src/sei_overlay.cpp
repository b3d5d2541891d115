#include "playercore/sei_overlay.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "playercore/bitstream.h"

static_assert(std::endian::native == std::endian::little, "the record is read in place as little-endian");

namespace {

constexpr uint8_t kSeiNalHeader = 0x06;
constexpr uint8_t kUserDataUnregistered = 0x05;
constexpr size_t kUuidBytes = 16;
constexpr uint8_t kOverlayUuid[kUuidBytes] = {0x9a, 0xf1, 0x7e, 0x04, 0x41, 0xd1, 0x4f, 0x7c,
                                              0x97, 0xc1, 0x43, 0x26, 0x4f, 0x99, 0xaf, 0x5a};
// A sample that runs this much beyond the SEI payload carries a picture.
constexpr size_t kPictureFollowsBytes = 1000;
constexpr size_t kBoxesOffset = offsetof(SeiOverlayInfo, boxes);

// Offset of the SEI message (after 00 00 01 06 05), or 0 when the sample does
// not start with an unregistered user-data SEI.
size_t FindSeiMessage(const uint8_t* buffer, size_t length) {
  static constexpr uint8_t kPrefix[] = {0x00, 0x00, 0x01, kSeiNalHeader, kUserDataUnregistered};
  for (size_t at : {size_t{0}, size_t{1}}) {
    if (length >= at + sizeof(kPrefix) && std::memcmp(buffer + at, kPrefix, sizeof(kPrefix)) == 0)
      return at + sizeof(kPrefix);
  }
  return 0;
}

// Reads the ff-coded payload size at *pos; false when the data runs out.
bool ReadPayloadSize(const uint8_t* buffer, size_t length, size_t* pos, size_t* size) {
  *size = 0;
  while (*pos < length) {
    const uint8_t byte = buffer[(*pos)++];
    *size += byte;
    if (byte != 0xFF) return true;
  }
  return false;
}

// The `wanted` payload bytes from `begin` on, unescaped into a buffer of
// their own size; empty when the sample ends first.
std::vector<uint8_t> UnescapePayload(const uint8_t* buffer, size_t length, size_t begin, size_t wanted) {
  std::vector<uint8_t> payload(wanted);
  if (unescapeInto(payload.data(), wanted, buffer + begin, length - begin) < wanted) return {};
  return payload;
}

void FillRecord(const std::vector<uint8_t>& payload, SeiOverlayInfo* out) {
  const size_t recordBytes = std::min(payload.size() - kUuidBytes, sizeof(SeiOverlayInfo));
  std::memset(out, 0, sizeof(*out));
  std::memcpy(out, payload.data() + kUuidBytes, recordBytes);
  const size_t boxesPresent = recordBytes > kBoxesOffset ? (recordBytes - kBoxesOffset) / sizeof(SeiOverlayBox) : 0;
  const size_t limit = std::min<size_t>(boxesPresent, kSeiOverlayMaxBoxes);
  out->count = static_cast<uint8_t>(std::min<size_t>(out->count, limit));
}

}  // namespace

int parseOverlaySei(const uint8_t* buffer, size_t length, SeiOverlayInfo* out) {
  if (!out) return kSeiNotOverlay;
  out->count = 0;
  if (!buffer) return kSeiNotOverlay;
  size_t pos = FindSeiMessage(buffer, length);
  if (pos == 0) return kSeiNotOverlay;
  size_t payloadSize = 0;
  if (!ReadPayloadSize(buffer, length, &pos, &payloadSize)) return kSeiNotOverlay;
  if (payloadSize > length - pos || payloadSize <= kUuidBytes) return kSeiNotOverlay;
  const std::vector<uint8_t> payload = UnescapePayload(buffer, length, pos, payloadSize);
  if (payload.empty() || std::memcmp(payload.data(), kOverlayUuid, kUuidBytes) != 0) return kSeiNotOverlay;
  FillRecord(payload, out);
  return length > payloadSize + kPictureFollowsBytes ? kSeiOverlayWithPicture : kSeiOverlayOnly;
}
