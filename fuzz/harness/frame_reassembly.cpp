// A stream server's byte stream, cut into reads of varying size: the receive
// ring cuts messages out by their length prefix, frame descriptions and
// frame pieces go to the frame manager, which rebuilds the frames and hands
// out the complete ones, while the manual clock moves on so that incomplete
// frames age and are dropped.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "JWNet/camera/frame_mgr.h"
#include "JWNet/session/session_receiver.h"
#include "codec/frame_messages.h"
#include "vexor/base/clock.h"

namespace {

using namespace qznet;

template <typename Record>
bool Decode(const std::vector<uint8_t>& message, Record& record) {
  ByteStream reader(static_cast<const uint8_t*>(message.data()), message.size());
  ReadMsgHeader(reader);
  return DecodeBody(reader, record);
}

void Handle(FrameMgr& frames, uint32_t commandId, const std::vector<uint8_t>& message) {
  if (commandId == CID_S2CFrameInfoNofity) {
    S2CFrameInfoNofity info;
    if (Decode(message, info)) frames.OnFrameInfoNotify(info);
  } else if (commandId == CID_C2SFrameDataResponse) {
    C2SFrameDataResponse piece;
    if (Decode(message, piece)) frames.OnFrameDataResponse(piece);
  } else if (commandId == CID_D2CStreamFrameDataResponse) {
    D2CStreamFrameDataResponse piece;
    if (Decode(message, piece)) frames.OnDataResponse(piece);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vexbase::ManualClock clock;
  vexbase::SetClock(&clock);
  if (size < 1) return 0;
  // The first byte sets the read size (1 to 256 bytes at a time) and how far
  // the clock moves between messages (0 to 1.5 s in 100 ms steps).
  const size_t readSize = (data[0] & 0x0F) * 16 + 1;
  const uint32_t stepMs = (data[0] >> 4) * 100;
  size_t at = 1;
  const SessionReceiver::Source source = [&](uint8_t* buffer, size_t room) -> int {
    const size_t count = std::min({readSize, room, size - at});
    std::memcpy(buffer, data + at, count);
    at += count;
    return static_cast<int>(count);
  };

  SessionReceiver receiver;
  if (!receiver.Resize()) return 0;
  FrameMgr frames;
  std::vector<SFrameData> out;
  for (;;) {
    const SessionReceiver::Status status = receiver.Receive(source, nullptr, nullptr);
    if (status == SessionReceiver::Status::kError) break;
    if (status == SessionReceiver::Status::kNothing) {
      if (at >= size && !receiver.HoldsWholeMessage()) break;
      continue;
    }
    Handle(frames, receiver.Header().commandId, receiver.Message());
    clock.AdvanceMs(stepMs);
    frames.UpdateVideo();
    frames.UpdateAudio();
    frames.GetFrameData(&out);
    out.clear();
  }
  vexbase::SetClock(nullptr);
  return 0;
}
