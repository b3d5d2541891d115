#pragma once
// The client side of the direct camera's framed protocol. Every frame, in
// both directions, is
//   "Q7" | uint32 length (whole frame) | class | kind | payload | 0x00 | 0x13
// little-endian. A session keeps a queue of requests, a receive buffer, and
// assembles the camera's media chunks into whole units for the caller:
//   video  tag 1 (H.264) or 2 (H.265) | key byte | Annex-B picture
//   audio  tag 16 (G.711) or 17 (AAC) | 0 | uint16 rate | bits | channels | bytes
//   list   tag 32 | (unset) | uint32 total | (uint32 start, uint32 end)...
// A session belongs to one thread; only the abort flag is written by another.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "CIpcClient.h"

namespace ipc_tcp {

constexpr uint32_t kFrameHeadBytes = 8;  // mark, length, class, kind
constexpr uint32_t kFrameTailBytes = 2;  // pad, end mark
constexpr uint32_t kMinFrameBytes = kFrameHeadBytes + kFrameTailBytes;
// A frame claiming more is a broken stream: its mark is skipped and the
// next one searched for.
constexpr uint32_t kMaxFrameBytes = 65536;
constexpr uint8_t kEndMark = 0x13;
constexpr uint8_t kKindRequest = 3;
constexpr uint8_t kKindAnswer = 4;

constexpr uint8_t kClassLogin = 1;
constexpr uint8_t kClassLive = 2;
constexpr uint8_t kClassPlayback = 0x29;
constexpr uint8_t kClassRecordList = 0x35;
constexpr uint8_t kClassPlaybackStart = 0x36;

// The key byte of a video unit for a key picture.
constexpr uint8_t kVideoKeyPicture = 1;

// What a camera can make a session hold: every buffer is allocated once at
// its size and never grows. The receive buffer holds one largest frame.
constexpr uint32_t kReceiveBufferBytes = 65536;
// A live picture longer than its unit is dropped whole (and the rest of it
// skipped up to the next start code); a playback unit announcing more is
// ignored.
constexpr uint32_t kVideoUnitBytes = 1048576;
// Audio chunks and record lists past their units are dropped (lists stop
// filling at kListUnitFill).
constexpr uint32_t kAudioUnitBytes = 2048;
constexpr uint32_t kListUnitBytes = 2048;
constexpr uint32_t kListUnitFill = 2040;
constexpr uint32_t kMaxRequestPayload = 66;
constexpr uint32_t kMaxLoginTextBytes = 65;

constexpr uint8_t kTagH264 = 1;
constexpr uint8_t kTagH265 = 2;
constexpr uint8_t kTagG711 = 16;
constexpr uint8_t kTagAac = 17;
constexpr uint8_t kTagRecordList = 32;

constexpr int kReadyVideo = 1;
constexpr int kReadyAudio = 2;
constexpr int kReadyList = 4;

}  // namespace ipc_tcp

struct ipc_tcp_message {
  uint8_t msgClass;
  uint8_t kind;
  uint8_t payload[ipc_tcp::kMaxRequestPayload];
  int32_t payloadLength;
};

struct ipc_tcp_login_result {
  int32_t result = -1;  // -1 before an answer
  int32_t videoCodec = 0;
  int32_t audioCodec = 0;
  int32_t streamCount = 0;
};

struct ipc_tcp_session {
  std::unique_ptr<CIpcClient> client;
  std::deque<ipc_tcp_message> requests;

  std::vector<uint8_t> receive;  // kReceiveBufferBytes
  uint32_t writeCursor = 0;
  uint32_t readCursor = 0;
  uint32_t frameStart = 0;  // of the frame last found
  uint32_t frameLength = 0;

  ipc_tcp_login_result login;

  std::vector<uint8_t> video;  // up to kVideoUnitBytes, grown as pictures come
  uint32_t videoLength = 0;    // bytes held: the picture, then the next begun
  uint32_t videoComplete = 0;  // length of the ready picture
  bool videoDiscarding = false;  // skipping the rest of a lost picture
  std::vector<uint8_t> audio;  // kAudioUnitBytes
  uint32_t audioLength = 0;
  std::vector<uint8_t> list;  // kListUnitBytes
  uint32_t listLength = 0;
  int ready = 0;

  const std::atomic<int32_t>* abort = nullptr;
};

// A session connecting (or connected) to `host` (dotted IPv4, port 7940);
// null when the connection could not even be started.
ipc_tcp_session* ipc_tcp_create(const char* host);
void ipc_tcp_destroy(ipc_tcp_session* session);
// 0 connected, -3 failed, 1 still connecting (-1 no session, -2 no client).
int ipc_tcp_check_connect(ipc_tcp_session* session);
// `flag` (owned by the caller) stops every send and receive step once it
// reads non-zero.
int ipc_tcp_set_abort(ipc_tcp_session* session, const std::atomic<int32_t>* flag);
// Sends the login text and waits for the answer (no time limit: the abort
// flag ends it). 0 accepted; 1 refused (result 0); another result of the
// camera as it came; -1 a send or receive failure or a first frame that is
// no login answer; -2 aborted; -3 a login text longer than 65 bytes.
int ipc_tcp_login(ipc_tcp_session* session, const char* text);
// Queues live starts (number < 10000) or a playback start from the
// position `number`. 0.
int ipc_tcp_play_stream(ipc_tcp_session* session, int number);
int ipc_tcp_query_record(ipc_tcp_session* session, uint32_t start, uint32_t end);
// One read step: <0 error, 0 a unit is ready, >0 nothing ready yet.
int ipc_tcp_read_packet(ipc_tcp_session* session);
// The ready unit (video first, then audio, then the list); 0 with the
// unit, 1 nothing ready.
int ipc_tcp_get_packet(ipc_tcp_session* session, const uint8_t** bytes, int* count);
// Queues and sends live stop, then one receive step. 0.
int ipc_tcp_stop(ipc_tcp_session* session);

// Exposed for the session's own steps and their tests.
namespace ipc_tcp {
// Builds one request frame; false when the payload is too large.
bool BuildFrame(const ipc_tcp_message& message, std::vector<uint8_t>& frame);
// Finds a frame in the receive buffer: 0 complete frame (frameStart,
// frameLength), 1 bytes dropped, 2 more bytes needed.
int FindFrame(ipc_tcp_session& session);
// Parses the frame last found: 0 a unit became ready, 1 nothing ready.
int ParseFrame(ipc_tcp_session& session);
}  // namespace ipc_tcp
