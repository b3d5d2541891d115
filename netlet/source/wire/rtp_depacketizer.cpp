/*
 * Turns the RTP packets of one connection into frames for a callback. Packet reads the header and
 * chooses by payload type: H264 and H265 gather a picture in frame_, the other types replace its
 * content with their payload, and once a frame is whole Complete hands it over and empties the
 * buffer. Append refuses bytes past the limit and marks the frame, which Complete then drops.
 * H.265 parameter sets wait in a buffer of their own until the next picture starts. No lock guards
 * this state, so Packet and Reset must not run at the same time.
 */
#include "rtp_depacketizer.h"

#include <algorithm>
#include <cstring>

#include <corekit/log_file.h>

namespace netlet {
namespace {

constexpr int kRtpChannel = 8;
constexpr uint8_t kStartCode[] = {0, 0, 0, 1};
constexpr int kPtH264 = 96;
constexpr int kPtH265 = 97;
constexpr int kPtIFrame = 100;

bool IsHevcSei(int type) { return type == 39 || type == 40; }

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

}  // namespace

RtpDepacketizer::RtpDepacketizer(Deliver deliver)
    : deliver_(std::move(deliver)), frame_(kFirstFrameBytes) {}

void RtpDepacketizer::Reset() {
  frameLength_ = 0;
  frameOverflow_ = false;
  lastVideoSeq_ = lastAudioSeq_ = 0;
  lastVideoTs_ = lastAudioTs_ = 0;
}

bool RtpDepacketizer::Append(const uint8_t* bytes, size_t length) {
  if (frameOverflow_) return false;
  // frameLength_ never passes kFrameBufferBytes, so this subtraction cannot wrap, while adding a
  // huge length to frameLength_ could.
  if (length > kFrameBufferBytes - frameLength_) {
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kRtpChannel, "[ParseRtpMsg] frameBuf.has = %zu",
                                          frameLength_ + length);
    frameOverflow_ = true;
    return false;
  }
  // The buffer grows with the frames the connection sends, up to the
  // limit, instead of taking the whole limit for every connection.
  if (frame_.size() < frameLength_ + length)
    frame_.resize(std::min(kFrameBufferBytes, std::max(frameLength_ + length, 2 * frame_.size())));
  std::memcpy(frame_.data() + frameLength_, bytes, length);
  frameLength_ += length;
  return true;
}

bool RtpDepacketizer::AppendStartCode() { return Append(kStartCode, sizeof kStartCode); }

void RtpDepacketizer::ReplaceWith(const uint8_t* bytes, size_t length) {
  frameLength_ = 0;
  frameOverflow_ = false;
  Append(bytes, length);
}

void RtpDepacketizer::CheckSequence(uint16_t seq, uint16_t* last, int payloadType, uint32_t ts, size_t length) {
  // The cast makes 0 the successor of 65535, so the wrap of the 16-bit number is not reported. A
  // gap is only logged: the packet is still used, and nothing is put back in order.
  if (seq != static_cast<uint16_t>(*last + 1)) {
    LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kRtpChannel,
                                         "[ParseRtpMsg] rtp info; seq = %d, frame_type = %d, ts = %u, len = %zu, "
                                         "last seq = %d",
                                         seq, payloadType, ts, length, *last);
  }
  *last = seq;
}

bool RtpDepacketizer::H264(const uint8_t* payload, size_t length, bool marker) {
  const int type = payload[0] & 0x1F;
  if (type >= 1 && type <= 23) {
    AppendStartCode();
    Append(payload, length);
    // SEI, SPS and PPS (6, 7, 8) without the marker stay in the buffer, so the slice behind them
    // joins the same frame. Another type ends the frame even without the marker.
    return marker || (type != 6 && type != 7 && type != 8);
  }
  if (type == 28) {
    if (length < 2) return false;
    if (payload[1] & 0x80) {
      // The NAL header is rebuilt from the upper three bits of the first byte and the type in the
      // second: 0x7C and 0x85 give 0x60 | 0x05 = 0x65, an IDR slice.
      const uint8_t header = static_cast<uint8_t>((payload[0] & 0xE0) | (payload[1] & 0x1F));
      AppendStartCode();
      Append(&header, 1);
    }
    Append(payload + 2, length - 2);
    return marker;
  }
  return false;
}

bool RtpDepacketizer::H265(const uint8_t* payload, size_t length) {
  if (length < 2) return false;
  const int type = (payload[0] >> 1) & 0x3F;
  if (type == 49) {
    if (length < 3) return false;
    const uint8_t fu = payload[2];
    // A fragmented SEI is dropped as a whole one is: it is no picture and
    // must not take the parameter sets from the picture behind it.
    if (IsHevcSei(fu & 0x3F)) return false;
    if (fu & 0x80) {
      StartWithParamSets();
      // Bits 1 to 6 take the real type from the FU header: 0x62, 0x01 and 0x93 carry type 19, so
      // the header written is 0x26, 0x01.
      const uint8_t header[2] = {static_cast<uint8_t>((payload[0] & 0x81) | ((fu << 1) & 0x7E)), payload[1]};
      AppendStartCode();
      Append(header, 2);
    }
    Append(payload + 3, length - 3);
    // The end bit of the FU header closes the picture; the RTP marker is not consulted for H.265.
    return (fu & 0x40) != 0;
  }
  if (type >= 32 && type <= 34) {
    if (paramSetLength_ + sizeof kStartCode + length > kParamSetBytes) {
      LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kRtpChannel,
                                            "[ParseRtpMsg] parameter sets past %zu bytes dropped", kParamSetBytes);
      // The sets gathered so far go together with the one that did not fit, so no cut-off group is
      // put before a picture.
      paramSetLength_ = 0;
      return false;
    }
    std::memcpy(paramSets_ + paramSetLength_, kStartCode, sizeof kStartCode);
    std::memcpy(paramSets_ + paramSetLength_ + sizeof kStartCode, payload, length);
    paramSetLength_ += sizeof kStartCode + length;
    return false;
  }
  if (IsHevcSei(type)) return false;
  // A picture small enough for one packet needs the parameter sets in
  // front of it as much as a fragmented one.
  StartWithParamSets();
  AppendStartCode();
  Append(payload, length);
  return true;
}

void RtpDepacketizer::StartWithParamSets() {
  if (paramSetLength_ == 0) return;
  ReplaceWith(paramSets_, paramSetLength_);
  paramSetLength_ = 0;
}

void RtpDepacketizer::Packet(const uint8_t* packet, size_t length) {
  // A packet of 12 bytes or fewer has no payload; refusing it here lets H264 read payload[0]
  // without a check.
  if (length <= kRtpHeaderBytes) return;
  const bool hasExtension = (packet[0] & 0x10) != 0;
  size_t payloadAt = kRtpHeaderBytes;
  if (hasExtension) {
    if (length <= kRtpHeaderBytes + kRtpExtensionBytes) return;
    // Bytes 12 to 15 are the extension's own header, so the three words start at 16, 20 and 24.
    // They stay in extension_ until another packet with an extension replaces them.
    for (int i = 0; i < 3; ++i) extension_[i] = Be32(packet + 16 + 4 * i);
    payloadAt += kRtpExtensionBytes;
  }
  const bool marker = (packet[1] & 0x80) != 0;
  const int payloadType = packet[1] & 0x7F;
  const uint16_t seq = Be16(packet + 2);
  const uint32_t ts = Be32(packet + 4);
  const uint8_t* payload = packet + payloadAt;
  const size_t payloadLength = length - payloadAt;

  bool complete = false;
  int id = kEvtAudioFrame;
  if (payloadType == kPtH264) {
    CheckSequence(seq, &lastVideoSeq_, payloadType, ts, payloadLength);
    complete = H264(payload, payloadLength, marker);
    id = kEvtH264Frame;
  } else if (payloadType == kPtH265) {
    CheckSequence(seq, &lastVideoSeq_, payloadType, ts, payloadLength);
    complete = H265(payload, payloadLength);
    id = kEvtH265Frame;
  } else if (payloadType == kPtIFrame) {
    ReplaceWith(payload, payloadLength);
    complete = true;
    id = kEvtIFrameInfo;
  } else {
    ReplaceWith(payload, payloadLength);
    complete = true;
    CheckSequence(seq, &lastAudioSeq_, payloadType, ts, payloadLength);
  }
  if (complete) Complete(id, ts, seq);
}

void RtpDepacketizer::Complete(int id, uint32_t timestamp, uint16_t seq) {
  if (frameOverflow_) {
    frameLength_ = 0;
    frameOverflow_ = false;
    return;
  }
  RtpFrame frame;
  frame.id = id;
  // Points into frame_, which later packets overwrite or move, so the callback must copy what it
  // wants to keep.
  frame.data = frame_.data();
  frame.length = frameLength_;
  frame.timestamp = timestamp;
  if (id == kEvtH264Frame || id == kEvtH265Frame) {
    if (lastVideoTs_ >= timestamp) {
      LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kRtpChannel,
                                           "[ParseRtpMsg] video timestamp not growing; seq = %d, ts = %u, len = %zu, "
                                           "m_tsVideo = %u",
                                           seq, timestamp, frameLength_, lastVideoTs_);
    }
    lastVideoTs_ = timestamp;
  } else if (id == kEvtAudioFrame) {
    if (lastAudioTs_ >= timestamp) {
      LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kRtpChannel,
                                           "[ParseRtpMsg] error audio; seq = %d, ts = %u, len = %zu, m_tsAudio= %u",
                                           seq, timestamp, frameLength_, lastAudioTs_);
    }
    lastAudioTs_ = timestamp;
  }
  if (id != kEvtAudioFrame) std::memcpy(frame.extension, extension_, sizeof extension_);
  frameLength_ = 0;
  deliver_(frame);
}

}  // namespace netlet

namespace netlet {

bool IsKeyFrame(bool hevc, const uint8_t* frame, size_t length) {
  // The start code, the NAL header and one byte more must fit, and writing the bound as a sum
  // keeps a short length from wrapping. A four-byte start code matches from its second byte.
  for (size_t i = 0; i + 4 < length; ++i) {
    if (frame[i] != 0 || frame[i + 1] != 0 || frame[i + 2] != 1) continue;
    const uint8_t header = frame[i + 3];
    if (hevc ? (((header >> 1) & 0x3F) >= 16 && ((header >> 1) & 0x3F) <= 21) : (header & 0x1F) == 5) return true;
  }
  return false;
}

}  // namespace netlet
