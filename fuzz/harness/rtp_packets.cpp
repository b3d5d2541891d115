// RTP packets of a download connection, one after another, each preceded by
// its two-byte length (big-endian) as the connection's '$' framing gives it;
// a length of 0 switches reception off and on (Reset). Every delivered
// frame must lie inside the depacketiser's bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "wire/rtp_depacketizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  netlet::RtpDepacketizer rtp([](const netlet::RtpFrame& frame) {
    if (frame.length > netlet::kFrameBufferBytes || (frame.length > 0 && frame.data == nullptr)) std::abort();
    volatile uint8_t touch = frame.length > 0 ? frame.data[frame.length - 1] : 0;
    (void)touch;
  });
  while (size >= 2) {
    const size_t length = (static_cast<size_t>(data[0]) << 8) | data[1];
    data += 2;
    size -= 2;
    if (length == 0) {
      rtp.Reset();
      continue;
    }
    const size_t take = length < size ? length : size;
    rtp.Packet(data, take);
    data += take;
    size -= take;
  }
  return 0;
}
