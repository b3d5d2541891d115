/*
 * Builds FLV audio and video tag bodies and repacks Annex-B H.264 for them. A picture is split at
 * its start codes: parameter sets go to the caller's buffers, and the other units, apart from
 * delimiters, get a four-byte length in front. The parameter sets then make the configuration
 * record for the sequence header, which a decoder needs before the pictures.
 */
#include "cloudsim/flv_tags.h"

#include <cstddef>

namespace cloudsim::flv {
namespace {

constexpr uint8_t kCodecAvc = 7;
constexpr uint8_t kNalIdr = 5;
constexpr uint8_t kNalSps = 7;
constexpr uint8_t kNalPps = 8;
constexpr uint8_t kNalDelimiter = 9;

Bytes AvcTag(uint8_t frameType, uint8_t packetType, int32_t compositionMs, const Bytes& body) {
  // The mask keeps the low 24 bits in two's complement, so -1 is stored as FF FF FF and 40 as 00
  // 00 28.
  const uint32_t offset = static_cast<uint32_t>(compositionMs) & 0xFFFFFF;
  // Frame type and codec share the first byte: a key frame gives 0x17, an inter frame 0x27.
  Bytes tag = {static_cast<uint8_t>((frameType << 4) | kCodecAvc), packetType, static_cast<uint8_t>(offset >> 16),
               static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset)};
  tag.insert(tag.end(), body.begin(), body.end());
  return tag;
}

Bytes AacTag(uint8_t tagHeader, uint8_t packetType, const Bytes& body) {
  Bytes tag = {tagHeader, packetType};
  tag.insert(tag.end(), body.begin(), body.end());
  return tag;
}

// Start of the next start code at or after `from` (size when none), and
// its length in `codeBytes`.
size_t FindStartCode(const Bytes& bytes, size_t from, size_t& codeBytes) {
  for (size_t i = from; i + 3 <= bytes.size(); ++i) {
    if (bytes[i] != 0 || bytes[i + 1] != 0) continue;
    if (bytes[i + 2] == 1) {
      codeBytes = 3;
      return i;
    }
    // Tested at the first of three zeros, so 00 00 00 01 is reported whole with length 4 and not
    // one byte later with length 3.
    if (bytes[i + 2] == 0 && i + 4 <= bytes.size() && bytes[i + 3] == 1) {
      codeBytes = 4;
      return i;
    }
  }
  codeBytes = 0;
  return bytes.size();
}

void PutLength(Bytes& out, size_t length) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(length >> shift));
}

}  // namespace

Bytes AvcSequenceHeader(const Bytes& configurationRecord) { return AvcTag(1, 0, 0, configurationRecord); }

Bytes AvcNalUnits(bool key, int32_t compositionMs, const Bytes& lengthPrefixed) {
  return AvcTag(key ? 1 : 2, 1, compositionMs, lengthPrefixed);
}

Bytes AacSequenceHeader(uint8_t tagHeader, const Bytes& audioSpecificConfig) {
  return AacTag(tagHeader, 0, audioSpecificConfig);
}

Bytes AacRaw(uint8_t tagHeader, const Bytes& frame) { return AacTag(tagHeader, 1, frame); }

// Bytes before the first start code are skipped. When the input has no SPS or PPS, the caller's
// earlier one stays, so the buffers can be carried from picture to picture.
AvcPicture AvcFromAnnexB(const Bytes& annexB, Bytes& sps, Bytes& pps) {
  AvcPicture picture;
  size_t codeBytes = 0;
  size_t start = FindStartCode(annexB, 0, codeBytes);
  while (start < annexB.size()) {
    const size_t unitStart = start + codeBytes;
    size_t nextCode = 0;
    const size_t next = FindStartCode(annexB, unitStart, nextCode);
    size_t unitEnd = next;
    // A 3-byte start code may follow a zero that belongs to no unit.
    while (unitEnd > unitStart && annexB[unitEnd - 1] == 0) --unitEnd;
    // Two start codes in a row leave an empty unit; skipping it makes unit[0] valid below.
    if (unitEnd > unitStart) {
      Bytes unit(annexB.begin() + static_cast<std::ptrdiff_t>(unitStart),
                 annexB.begin() + static_cast<std::ptrdiff_t>(unitEnd));
      // The low five bits hold the unit type: 0x65 gives 5, an IDR slice, and 0x67 gives 7, an
      // SPS.
      const uint8_t type = unit[0] & 0x1F;
      if (type == kNalSps) {
        sps = unit;
      } else if (type == kNalPps) {
        pps = unit;
      } else if (type != kNalDelimiter) {
        picture.key = picture.key || type == kNalIdr;
        PutLength(picture.lengthPrefixed, unit.size());
        picture.lengthPrefixed.insert(picture.lengthPrefixed.end(), unit.begin(), unit.end());
      }
    }
    // The end of this unit is the next start code, so it is not searched for again.
    start = next;
    codeBytes = nextCode;
  }
  return picture;
}

Bytes AvcConfigurationRecord(const Bytes& sps, const Bytes& pps) {
  // The record repeats bytes 1 to 3 of the SPS, its profile, compatibility and level; a shorter
  // one yields an empty record.
  if (sps.size() < 4) return {};
  // The low two bits of 0xFF hold the length size minus one, 3 for four bytes, matching PutLength.
  // The low five bits of 0xE1 count one SPS.
  Bytes record = {1, sps[1], sps[2], sps[3], 0xFF, 0xE1};
  record.push_back(static_cast<uint8_t>(sps.size() >> 8));
  record.push_back(static_cast<uint8_t>(sps.size()));
  record.insert(record.end(), sps.begin(), sps.end());
  record.push_back(1);
  record.push_back(static_cast<uint8_t>(pps.size() >> 8));
  record.push_back(static_cast<uint8_t>(pps.size()));
  record.insert(record.end(), pps.begin(), pps.end());
  return record;
}

}  // namespace cloudsim::flv
