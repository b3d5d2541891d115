/*
 * Packs media frames into RTP packets for an interleaved stream. Frame stamps audio into a single
 * packet and passes a picture to Video, which splits it with NalUnits and lets Unit send each
 * piece whole or in fragments. Packet writes every one of these with the last key, video and audio
 * timestamps, so those fields must be updated before the packets that should carry them are built.
 */
#include "record_rtp.h"

namespace cloudsim::record {
namespace {

void Put16(std::string* out, uint32_t value) {
  out->push_back(static_cast<char>((value >> 8) & 0xFF));
  out->push_back(static_cast<char>(value & 0xFF));
}

void Put32(std::string* out, uint32_t value) {
  Put16(out, value >> 16);
  Put16(out, value & 0xFFFF);
}

// Start codes of three bytes (a four-byte one is a zero and a three-byte one).
bool StartCodeAt(const stream::Bytes& s, size_t i) { return i + 3 <= s.size() && s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1; }

}  // namespace

// The pointers refer into `picture`, which must outlive the result. Bytes before the first start
// code are dropped, and a picture without one gives no units.
std::vector<std::pair<const uint8_t*, size_t>> NalUnits(const stream::Bytes& picture) {
  std::vector<std::pair<const uint8_t*, size_t>> units;
  size_t begin = std::string::npos;
  for (size_t i = 0; i < picture.size(); ++i) {
    if (!StartCodeAt(picture, i)) continue;
    if (begin != std::string::npos) {
      // Zeros before a start code are not part of the unit: in 65 88 00 00 00 01 the code is found
      // at the second zero, and the first one is trimmed here.
      size_t end = i;
      while (end > begin && picture[end - 1] == 0) --end;
      units.emplace_back(picture.data() + begin, end - begin);
    }
    begin = i + 3;
    i += 2;
  }
  if (begin != std::string::npos && begin < picture.size()) {
    units.emplace_back(picture.data() + begin, picture.size() - begin);
  }
  return units;
}

// Advances the caller's sequence counter, which wraps at 65536. The result is 4 bytes of
// interleaving, 12 of RTP header, 4 of extension header, 12 of timestamps, then the payload.
std::string RtpPacker::Packet(uint8_t payloadType, bool marker, uint16_t* sequence, uint32_t timestamp,
                              const uint8_t* payload, size_t length) {
  std::string packet;
  packet.push_back(static_cast<char>(0x90));  // version 2, extension
  packet.push_back(static_cast<char>((marker ? 0x80 : 0) | payloadType));
  Put16(&packet, (*sequence)++);
  Put32(&packet, timestamp);
  Put32(&packet, 0x5EC0DE);
  Put16(&packet, 0xABAC);
  // The extension length counts 32-bit words, so 3 covers the three timestamps below.
  Put16(&packet, 3);
  Put32(&packet, lastKey_);
  Put32(&packet, lastVideo_);
  Put32(&packet, lastAudio_);
  packet.append(reinterpret_cast<const char*>(payload), length);
  // The explicit length keeps the zero byte, the channel number, which a plain literal would lose.
  std::string framed("$\0", 2);
  Put16(&framed, static_cast<uint32_t>(packet.size()));
  return framed + packet;
}

void RtpPacker::Unit(const uint8_t* unit, size_t length, bool last, uint32_t timestamp,
                     std::vector<std::string>* out) {
  const bool hevc = codec_ == stream::VideoCodec::kH265;
  const uint8_t type = hevc ? kPayloadH265 : kPayloadH264;
  if (length <= kRtpPayloadBytes) {
    out->push_back(Packet(type, last, &videoSequence_, timestamp, unit, length));
    return;
  }
  // The NAL header is not sent as payload; its bits are spread over the fragment headers. An H.264
  // unit of 3000 bytes leaves 2999, sent as 1400, 1400 and 199.
  const size_t header = hevc ? 2 : 1;
  size_t at = header;
  while (at < length) {
    const size_t piece = std::min(kRtpPayloadBytes, length - at);
    const bool first = at == header;
    const bool end = at + piece == length;
    std::string payload;
    if (hevc) {
      const uint8_t nalType = (unit[0] >> 1) & 0x3F;
      // Keeps the outer bits of the first header byte and puts type 49, a fragmentation unit, in
      // the six between; the real type goes in the third byte.
      payload.push_back(static_cast<char>((unit[0] & 0x81) | (49 << 1)));
      payload.push_back(static_cast<char>(unit[1]));
      payload.push_back(static_cast<char>((first ? 0x80 : 0) | (end ? 0x40 : 0) | nalType));
    } else {
      payload.push_back(static_cast<char>((unit[0] & 0xE0) | 28));
      payload.push_back(static_cast<char>((first ? 0x80 : 0) | (end ? 0x40 : 0) | (unit[0] & 0x1F)));
    }
    payload.append(reinterpret_cast<const char*>(unit + at), piece);
    out->push_back(Packet(type, last && end, &videoSequence_, timestamp,
                          reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
    at += piece;
  }
}

void RtpPacker::Video(const stream::MediaFrame& frame, uint32_t timestampMs, std::vector<std::string>* out) {
  if (frame.key) {
    lastKey_ = timestampMs;
    // Built before lastVideo_ changes, so it names the new key picture beside the timestamp of the
    // video sent before it.
    std::string info;
    Put32(&info, lastKey_);
    Put32(&info, lastVideo_);
    Put32(&info, lastAudio_);
    out->push_back(Packet(kPayloadIFrameInfo, true, &infoSequence_, timestampMs,
                          reinterpret_cast<const uint8_t*>(info.data()), info.size()));
  }
  lastVideo_ = timestampMs;
  const auto units = NalUnits(frame.bytes);
  for (size_t i = 0; i < units.size(); ++i) {
    Unit(units[i].first, units[i].second, i + 1 == units.size(), timestampMs, out);
  }
}

std::vector<std::string> RtpPacker::Frame(const stream::MediaFrame& frame, uint32_t timestampMs) {
  std::vector<std::string> packets;
  if (frame.audio) {
    lastAudio_ = timestampMs;
    packets.push_back(Packet(kPayloadPcma, true, &audioSequence_, timestampMs, frame.bytes.data(),
                             frame.bytes.size()));
  } else {
    Video(frame, timestampMs, &packets);
  }
  return packets;
}

std::string RtpPacker::ShortExtension() {
  std::string packet;
  packet.push_back(static_cast<char>(0x90));
  packet.push_back(static_cast<char>(codec_ == stream::VideoCodec::kH265 ? kPayloadH265 : kPayloadH264));
  // The sequence number is used without advancing it, so the real video packets stay consecutive.
  Put16(&packet, videoSequence_);
  Put32(&packet, lastVideo_);
  Put32(&packet, 0x5EC0DE);
  Put16(&packet, 0xABAC);
  Put16(&packet, 3);
  Put32(&packet, lastKey_);  // two of the three promised words are missing
  std::string framed("$\0", 2);
  Put16(&framed, static_cast<uint32_t>(packet.size()));
  return framed + packet;
}

}  // namespace cloudsim::record
