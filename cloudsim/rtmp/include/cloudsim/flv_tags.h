#pragma once
// FLV tag bodies as an RTMP server carries them in audio and video messages,
// and the conversion of an Annex-B H.264 picture into the length-prefixed
// form and configuration record those tags hold.
#include <cstdint>
#include <vector>

namespace cloudsim::flv {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kMessageAudio = 8;
constexpr uint8_t kMessageVideo = 9;
constexpr uint8_t kMessageData = 18;
// AAC, 44100 Hz, 16 bits, stereo.
constexpr uint8_t kAacTagHeader = 0xAF;

// Frame type 1 and AVC packet type 0 before the decoder configuration record.
Bytes AvcSequenceHeader(const Bytes& configurationRecord);
// AVC packet type 1: key or inter frame, the composition offset (signed
// 24 bits) and length-prefixed NAL units.
Bytes AvcNalUnits(bool key, int32_t compositionMs, const Bytes& lengthPrefixed);
Bytes AacSequenceHeader(uint8_t tagHeader, const Bytes& audioSpecificConfig);
Bytes AacRaw(uint8_t tagHeader, const Bytes& frame);

struct AvcPicture {
  Bytes lengthPrefixed;  // the picture's NAL units, parameter sets left out
  bool key = false;      // carries an IDR slice
};

// Splits Annex-B bytes into NAL units; an SPS or PPS found on the way
// replaces `sps` or `pps`.
AvcPicture AvcFromAnnexB(const Bytes& annexB, Bytes& sps, Bytes& pps);
// The configuration record of one SPS and one PPS (4-byte lengths).
Bytes AvcConfigurationRecord(const Bytes& sps, const Bytes& pps);

}  // namespace cloudsim::flv
