// Assembly of the camera's media chunks and record lists into whole units.
// Every length read from a frame is checked against the frame and the unit
// before it is used: a frame that would overflow a unit is dropped, never
// written past the unit's end.
#include <algorithm>
#include <cstring>

#include "ipc_bytes.h"
#include "ipc_libtcp.h"
#include "ipc_log.h"

namespace ipc_tcp {
namespace {

constexpr uint32_t kVideoHead = 2;
constexpr uint32_t kAudioHead = 6;
constexpr uint32_t kListHead = 6;
constexpr uint32_t kPlaybackHead = 88;
constexpr uint32_t kListFrameBase = 50;

struct Frame {
  uint8_t msgClass;
  const uint8_t* payload;
  uint32_t length;  // payload bytes
};

bool LiveAudioCodec(int codec) { return codec >= 1 && codec <= 3; }

// The video unit tag of a live chunk, 0 when the combination is rejected.
uint8_t LiveVideoTag(int codec, uint8_t media) {
  if (codec == 1) return media == 1 ? kTagH264 : 0;
  if (codec == 2) return media == 1 ? kTagH265 : 0;
  if (codec == 3) return media == 0x01 ? kTagH264 : media == 0x11 ? kTagH265 : 0;
  return 0;
}

// Annex-B start codes at the chunk's front part, counted up to three.
int CountStartCodes(const uint8_t* chunk, uint32_t length) {
  int found = 0;
  uint32_t position = 0;
  while (position + 5 < length && found < 3) {
    if (chunk[position] == 0 && chunk[position + 1] == 0 && chunk[position + 2] == 1) {
      ++found;
      position += 5;
    } else {
      ++position;
    }
  }
  return found;
}

// The callers keep every unit within its limit; the video unit grows to the
// pictures the camera sends instead of holding its whole limit from the
// start.
void Append(std::vector<uint8_t>& unit, uint32_t& length, const uint8_t* bytes, uint32_t count) {
  const size_t needed = size_t{length} + count;
  if (unit.size() < needed) unit.resize(std::max(needed, std::min(unit.size() * 2, size_t{kVideoUnitBytes})));
  std::memcpy(unit.data() + length, bytes, count);
  length += count;
}

int LiveAudio(ipc_tcp_session& session, const Frame& frame) {
  int codec = session.login.audioCodec;
  if (!LiveAudioCodec(codec) || frame.length < 5) return 1;
  uint32_t count = frame.length - 5;
  if (count == 0 || count > kAudioUnitBytes - kAudioHead) {
    IPC_TCP_LOG(Warning, "live audio of %u bytes dropped\n", count);
    return 1;
  }
  uint8_t* unit = session.audio.data();
  unit[0] = codec == 1 ? kTagG711 : kTagAac;
  unit[1] = 0;
  WriteLe16(unit + 2, codec == 2 ? 32000 : 8000);
  unit[4] = 16;
  unit[5] = 1;
  std::memcpy(unit + kAudioHead, frame.payload + 5, count);
  session.audioLength = kAudioHead + count;
  session.ready |= kReadyAudio;
  return 0;
}

int LiveVideo(ipc_tcp_session& session, const Frame& frame) {
  uint8_t tag = LiveVideoTag(session.login.videoCodec, frame.payload[0]);
  if (tag == 0 || frame.length < 2) return 1;
  const uint8_t* chunk = frame.payload + 1;
  uint32_t count = frame.length - 1;
  int starts = CountStartCodes(chunk, count);
  uint8_t key = starts == 3 ? 1 : starts > 0 ? 2 : 0;
  bool beginsPicture = session.videoLength == 0 || starts > 0;
  uint32_t needed = count + (beginsPicture ? kVideoHead : 0);
  if (needed > kVideoUnitBytes - session.videoLength) {
    // The picture outgrew its unit: it is lost whole, not cut.
    IPC_TCP_LOG(Warning, "video picture beyond %u bytes dropped\n", kVideoUnitBytes);
    bool handOut = starts > 0 && session.videoLength > 0;
    session.videoComplete = handOut ? session.videoLength : 0;
    if (!handOut) session.videoLength = 0;
    session.videoDiscarding = true;
    if (!handOut) return 1;
    session.ready |= kReadyVideo;
    return 0;
  }
  if (starts == 0 && session.videoDiscarding) return 1;
  session.videoDiscarding = false;
  if (session.videoLength == 0) {
    const uint8_t head[kVideoHead] = {tag, key};
    Append(session.video, session.videoLength, head, kVideoHead);
    Append(session.video, session.videoLength, chunk, count);
    return 1;
  }
  if (starts == 0) {
    Append(session.video, session.videoLength, chunk, count);
    return 1;
  }
  session.videoComplete = session.videoLength;
  const uint8_t head[kVideoHead] = {tag, key};
  Append(session.video, session.videoLength, head, kVideoHead);
  Append(session.video, session.videoLength, chunk, count);
  session.ready |= kReadyVideo;
  return 0;
}

// Adds one playback chunk to a unit with a head of `headBytes`; the unit is
// ready once its contents reach the total length.
int PlaybackChunk(std::vector<uint8_t>& unit, uint32_t& length, const uint8_t* head, uint32_t headBytes,
                  uint32_t total, const uint8_t* chunk, uint32_t count) {
  if (length == 0 || (length - headBytes) + count > total) {
    length = 0;
    Append(unit, length, head, headBytes);
  }
  if (count > total - (length - headBytes)) return 1;
  Append(unit, length, chunk, count);
  return length - headBytes == total ? 0 : 1;
}

int Playback(ipc_tcp_session& session, const Frame& frame) {
  const uint8_t* p = frame.payload;
  if (frame.length < kPlaybackHead || ReadLe32(p) != 0) return 1;
  uint32_t media = ReadLe32(p + 16);
  uint32_t total = ReadLe32(p + 28);
  uint32_t count = ReadLe32(p + 72);
  if (count > frame.length - kPlaybackHead || total == 0) {
    IPC_TCP_LOG(Warning, "playback chunk of %u bytes (total %u) in a frame of %u dropped\n", count, total,
                frame.length + kMinFrameBytes);
    return 1;
  }
  const uint8_t* chunk = p + kPlaybackHead;
  if (media == 2) {
    uint16_t codec = ReadLe16(p + 56);
    if (codec > 1 || total > kVideoUnitBytes - kVideoHead) return 1;
    const uint8_t head[kVideoHead] = {codec == 0 ? kTagH264 : kTagH265,
                                      static_cast<uint8_t>(ReadLe16(p + 58) == 1 ? 1 : 2)};
    if (PlaybackChunk(session.video, session.videoLength, head, kVideoHead, total, chunk, count) != 0) return 1;
    session.videoComplete = session.videoLength;
    session.ready |= kReadyVideo;
    return 0;
  }
  if (media == 3) {
    uint16_t codec = ReadLe16(p + 52);
    if ((codec != 0x20 && codec != 0x21) || total > kAudioUnitBytes - kAudioHead) return 1;
    uint8_t head[kAudioHead] = {kTagG711, 0, p[48], p[49], p[50], p[51]};
    if (PlaybackChunk(session.audio, session.audioLength, head, kAudioHead, total, chunk, count) != 0) return 1;
    session.ready |= kReadyAudio;
    return 0;
  }
  return 1;
}

int RecordList(ipc_tcp_session& session, const Frame& frame) {
  const uint8_t* p = frame.payload;
  if (frame.length < kListFrameBase - kMinFrameBytes) return 1;
  uint32_t count = ReadLe32(p + 16);
  if (static_cast<uint64_t>(count) * 16 + kListFrameBase != static_cast<uint64_t>(frame.length) + kMinFrameBytes) {
    IPC_TCP_LOG(Warning, "record list of %u entries in a frame of %u bytes dropped\n", count,
                frame.length + kMinFrameBytes);
    return 1;
  }
  uint32_t total = ReadLe32(p + 8);
  uint32_t first = ReadLe32(p + 12);
  uint8_t* unit = session.list.data();
  // A list starts over when a new one begins (first index 0) or announces
  // another total than the one being assembled.
  if (session.listLength == 0 || first == 0 || ReadLe32(unit + 2) != total) {
    unit[0] = kTagRecordList;
    unit[1] = 0;
    WriteLe32(unit + 2, total);
    session.listLength = kListHead;
  }
  for (uint32_t i = 0; i < count && session.listLength + 8 <= kListUnitFill; ++i) {
    const uint8_t* entry = p + 40 + 16 * i;
    std::memcpy(unit + session.listLength, entry, 4);
    std::memcpy(unit + session.listLength + 4, entry + 8, 4);
    session.listLength += 8;
  }
  if (static_cast<uint64_t>(total) > static_cast<uint64_t>(first) + count) return 1;
  session.ready |= kReadyList;
  return 0;
}

}  // namespace

int ParseFrame(ipc_tcp_session& session) {
  if (!session.client) return -2;
  if (session.frameLength < kMinFrameBytes) return -3;
  const uint8_t* bytes = session.receive.data() + session.frameStart;
  Frame frame{bytes[6], bytes + kFrameHeadBytes, session.frameLength - kMinFrameBytes};
  switch (frame.msgClass) {
    case kClassLive:
      if (frame.length < 1) return 1;
      return frame.payload[0] == 2 ? LiveAudio(session, frame) : LiveVideo(session, frame);
    case kClassPlayback:
      return Playback(session, frame);
    case kClassRecordList:
      return RecordList(session, frame);
    default:
      return 1;
  }
}

}  // namespace ipc_tcp
