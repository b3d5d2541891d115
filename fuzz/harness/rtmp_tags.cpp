// FLV tags over RTMP as a server sends them while a stream plays. A server
// in this program answers the handshake and the connect, create-stream and
// play commands with fixed messages, then sends the input and closes: as
// FLV tags in well-formed chunks (first byte even: type, time and payload
// of each tag from the input) or as raw chunk-stream bytes (first byte
// odd). The RTMP client connects, plays and reads every message within its
// bounds, and the RTMP source takes each one's presentation time by the
// FLV rules.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness_fault.h"
#include "CQZRtmpSource.h"
#include "loopback_server.h"
#include "vexor/rtmp/rtmp_client.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kSignatureBytes = 1536;
constexpr uint32_t kChunkBytes = 4096;
constexpr uint32_t kPlayStream = 1;
constexpr size_t kMaxTags = 64;
constexpr size_t kMaxTagBytes = 70000;
constexpr size_t kTagHead = 8;

// --- the few AMF0 values the answers hold ---------------------------------
void Text(Bytes& out, const std::string& text) {
  out.push_back(static_cast<uint8_t>(text.size() >> 8));
  out.push_back(static_cast<uint8_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}
void String(Bytes& out, const std::string& text) {
  out.push_back(2);
  Text(out, text);
}
void Number(Bytes& out, double value) {
  out.push_back(0);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
  for (int i = 7; i >= 0; --i) out.push_back(bytes[i]);
}
void Null(Bytes& out) { out.push_back(5); }
void Object(Bytes& out, const std::vector<std::pair<std::string, std::string>>& members) {
  out.push_back(3);
  for (const auto& [name, value] : members) {
    Text(out, name);
    String(out, value);
  }
  out.insert(out.end(), {0, 0, 9});
}

// --- messages in chunks ------------------------------------------------------
void Big(Bytes& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void Message(Bytes& out, uint8_t chunkStream, uint8_t type, uint32_t streamId, uint32_t timestamp,
             const Bytes& payload) {
  const bool extended = timestamp >= 0xFFFFFF;
  out.push_back(chunkStream);
  Big(out, extended ? 0xFFFFFF : timestamp, 3);
  Big(out, static_cast<uint32_t>(payload.size()), 3);
  out.push_back(type);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(streamId >> (8 * i)));
  if (extended) Big(out, timestamp, 4);
  for (size_t at = 0; at < payload.size() || at == 0; at += kChunkBytes) {
    if (at > 0) {
      out.push_back(static_cast<uint8_t>(0xC0 | chunkStream));
      if (extended) Big(out, timestamp, 4);
    }
    const size_t end = std::min(payload.size(), at + kChunkBytes);
    out.insert(out.end(), payload.begin() + static_cast<std::ptrdiff_t>(at),
               payload.begin() + static_cast<std::ptrdiff_t>(end));
    if (payload.empty()) break;
  }
}

// The server's side up to playing: handshake, chunk size, and the answers
// to connect (transaction 1), createStream (2) and play.
Bytes Preamble() {
  Bytes out(1 + 2 * kSignatureBytes, 0);
  out[0] = 3;
  Bytes chunkSize;
  Big(chunkSize, kChunkBytes, 4);
  Message(out, 2, 1, 0, 0, chunkSize);
  Bytes connected;
  String(connected, "_result");
  Number(connected, 1);
  Object(connected, {{"fmsVer", "FMS/3,0,1,123"}});
  Object(connected, {{"level", "status"}, {"code", "NetConnection.Connect.Success"}});
  Message(out, 3, 20, 0, 0, connected);
  Bytes created;
  String(created, "_result");
  Number(created, 2);
  Null(created);
  Number(created, kPlayStream);
  Message(out, 3, 20, 0, 0, created);
  Bytes playing;
  String(playing, "onStatus");
  Number(playing, 0);
  Null(playing);
  Object(playing, {{"level", "status"}, {"code", "NetStream.Play.Start"}});
  Message(out, 5, 20, kPlayStream, 0, playing);
  return out;
}

// The input's tags, each as FLV heads one (without the stream id): type
// (8 audio, 9 video, 18 data; others are sent as they are), 24-bit size,
// 24-bit time and its high byte, then the payload. A last tag cut short
// sends what is there.
Bytes Tags(const uint8_t* data, size_t size) {
  Bytes out;
  size_t at = 0;
  for (size_t n = 0; n < kMaxTags && at + kTagHead <= size; ++n) {
    const uint8_t* head = data + at;
    const size_t length = (size_t{head[1]} << 16) | (size_t{head[2]} << 8) | head[3];
    const uint32_t timestamp =
        (uint32_t{head[7]} << 24) | (uint32_t{head[4]} << 16) | (uint32_t{head[5]} << 8) | head[6];
    at += kTagHead;
    const size_t taken = std::min({length, kMaxTagBytes, size - at});
    Message(out, head[0] == 8 ? 4 : 6, head[0], kPlayStream, timestamp, Bytes(data + at, data + at + taken));
    at += taken;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::LoopbackListener server;
  static const std::string url = "rtmp://127.0.0.1:" + std::to_string(server.Port()) + "/live/cam";
  static const Bytes preamble = Preamble();
  if (size < 1) return 0;
  const Bytes stream = (data[0] & 1) ? Bytes(data + 1, data + size) : Tags(data + 1, size - 1);

  const std::atomic<bool> keepRunning{true};
  vexrtmp::RtmpClient client(url);
  client.SetStopFlag(&keepRunning);
  client.SetTimeouts(10000, 10000);
  if (client.PrepareHandshake() != vexrtmp::kRtmpOk) std::abort();
  const int peer = server.Accept();
  if (peer < 0) fuzz::HarnessFault("the server took no connection");
  int connected = vexrtmp::kRtmpConnectPending;
  while (connected == vexrtmp::kRtmpConnectPending) connected = client.CheckConnect();
  // Everything the server says waits in the socket before the client reads;
  // its end shows as the connection's end. What the client sends stays
  // unread in the server's socket.
  const int room = 8 << 20;
  setsockopt(peer, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
  fuzz::SendAll(peer, preamble);
  fuzz::SendAll(peer, stream);
  ::shutdown(peer, SHUT_WR);
  if (connected == vexrtmp::kRtmpOk && client.DoSimpleHandshake() == vexrtmp::kRtmpOk &&
      client.ConnectApp() == vexrtmp::kRtmpOk && client.PlayStream() == vexrtmp::kRtmpOk) {
    vexrtmp::RtmpMessage message;
    while (client.ReadPacket(message) == vexrtmp::kRtmpOk) {
      uint32_t pts = 0;
      VEX_Common_HLS::CQZRtmpSource::PresentationTime(message, pts);
    }
  }
  ::close(peer);
  return 0;
}
