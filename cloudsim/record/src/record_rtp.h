#pragma once
// The server side of the media of a record download: RTP packets (video
// as single NAL units or fragments, one audio block a packet, I-frame
// information) behind the '$' marker of the interleaved stream. Every
// packet carries the 16-byte extension with the last I-frame, video and
// audio timestamps sent so far.
#include <cstdint>
#include <string>
#include <vector>

#include "cloudsim/stream/stream_media.h"

namespace cloudsim::record {

constexpr uint8_t kPayloadH264 = 96;
constexpr uint8_t kPayloadH265 = 97;
constexpr uint8_t kPayloadPcma = 8;
constexpr uint8_t kPayloadIFrameInfo = 100;
// Largest NAL unit sent whole; longer ones go in fragments of this size.
constexpr size_t kRtpPayloadBytes = 1400;

class RtpPacker {
 public:
  explicit RtpPacker(stream::VideoCodec codec) : codec_(codec) {}

  // The packets of one frame sent at `timestampMs` (the RTP timestamp is
  // in milliseconds), each one '$'-framed; a key picture is preceded by an
  // I-frame information packet.
  std::vector<std::string> Frame(const stream::MediaFrame& frame, uint32_t timestampMs);
  // A packet whose extension flag is set but which ends inside the
  // extension: its length field promises words the packet does not hold.
  std::string ShortExtension();

 private:
  std::string Packet(uint8_t payloadType, bool marker, uint16_t* sequence, uint32_t timestamp,
                     const uint8_t* payload, size_t length);
  void Video(const stream::MediaFrame& frame, uint32_t timestampMs, std::vector<std::string>* out);
  void Unit(const uint8_t* unit, size_t length, bool last, uint32_t timestamp, std::vector<std::string>* out);

  stream::VideoCodec codec_;
  uint16_t videoSequence_ = 0;
  uint16_t audioSequence_ = 0;
  uint16_t infoSequence_ = 0;
  uint32_t lastKey_ = 0;
  uint32_t lastVideo_ = 0;
  uint32_t lastAudio_ = 0;
};

// The NAL units of an Annex-B picture, without their start codes.
std::vector<std::pair<const uint8_t*, size_t>> NalUnits(const stream::Bytes& picture);

}  // namespace cloudsim::record
