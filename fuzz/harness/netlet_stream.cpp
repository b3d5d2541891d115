// What a record or push-message server sends netlet: the byte stream cut
// into frames as the socket does (text frames, RTP behind '$', garbage), each
// text frame read as a pushed message and each RTP packet depacketised. The
// first byte says whether RTP reception is on.
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "wire/frame_reader.h"
#include "wire/push_message_parser.h"
#include "wire/rtp_depacketizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool rtpOn = (data[0] & 1) != 0;
  ++data;
  --size;
  size_t delivered = 0;
  netlet::RtpDepacketizer rtp([&](const netlet::RtpFrame& frame) { delivered += frame.length; });
  std::tm local{};
  while (size > 0) {
    const netlet::FrameStep step = netlet::ScanFrame(data, size, 65536, rtpOn);
    if (step.kind == netlet::FrameStep::kNeedMore || step.kind == netlet::FrameStep::kImpossible) break;
    if (step.kind == netlet::FrameStep::kText) {
      PushMessage message;
      netlet::ParsePushMessage(reinterpret_cast<const char*>(data), step.textLength, 1, local, &message);
    } else if (step.kind == netlet::FrameStep::kBinary) {
      rtp.Packet(data + 4, step.packetLength);
    }
    data += step.consumed;
    size -= step.consumed;
  }
  return delivered == SIZE_MAX ? 1 : 0;
}
