/*
 * Plays scripted RTMP sessions to players that connect over loopback. One acceptor thread gives
 * each connection a session thread, which goes through the handshake, the command answers and the
 * script in that order and stops at the first that fails. The scripts, the play records and the
 * list of session threads are shared under one mutex, while the stop flag, the silence counter and
 * the refusal threshold are read without it. Socket waits are cut into short polls so that a stop
 * is noticed soon.
 */
#include "cloudsim/rtmp_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "amf0.h"
#include "rtmp_chunks.h"
#include "vexor/base/listen_port.h"

namespace cloudsim {
namespace {

namespace chunks = rtmpchunks;

// The size of C1, S1, S2 and C2 alike, so the reply to C0 and C1 is 1 + 2 * 1536 = 3073 bytes.
constexpr size_t kSignatureBytes = 1536;
constexpr uint8_t kHandshakeVersion = 3;
// Told to the client in the answer to connect. A payload of 20000 bytes then leaves in five
// chunks, four of 4096 and one of 3616.
constexpr size_t kOutChunkSize = 4096;
constexpr uint32_t kPlayStreamId = 1;
constexpr uint32_t kCommandChunkStream = 3;
constexpr uint32_t kControlChunkStream = 2;
// The longest single wait on a socket, and so about the longest a thread takes to see stopping_.
constexpr int kPollSliceMs = 20;
// Counted in empty polls: 5000 / 20 = 250 in a row end a wait, and bytes that move start the count
// again.
constexpr int kIdleLimitMs = 5000;

// Most significant byte first, as RTMP's control payloads want it: 4096 becomes 00 00 10 00.
std::vector<uint8_t> Big32(uint32_t value) {
  return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value)};
}

// Audio (8) and video (9) get chunk streams of their own, apart from commands on 3 and control on
// 2; other types, such as script data (18), share 5.
uint32_t MediaChunkStream(uint8_t type) {
  switch (type) {
    case 8:
      return 4;
    case 9:
      return 6;
    default:
      return 5;
  }
}

amf0::Value StatusInfo(const std::string& code, const std::string& description) {
  return amf0::Object({{"level", amf0::String("status")},
                       {"code", amf0::String(code)},
                       {"description", amf0::String(description)}});
}

}  // namespace

RtmpStep RtmpStep::Tag(uint8_t type, uint32_t timestamp, std::vector<uint8_t> payload) {
  RtmpStep step;
  step.type = type;
  step.timestamp = timestamp;
  step.payload = std::move(payload);
  return step;
}

RtmpStep RtmpStep::Silence() {
  RtmpStep step;
  step.kind = Kind::kSilence;
  return step;
}

RtmpStep RtmpStep::Close() {
  RtmpStep step;
  step.kind = Kind::kClose;
  return step;
}

// The payload stays empty: SendFirstChunk makes the filler bytes from announcedBytes when the step
// is played.
RtmpStep RtmpStep::Unfinished(uint8_t type, uint32_t announcedBytes, uint32_t chunkStream) {
  RtmpStep step;
  step.kind = Kind::kUnfinished;
  step.type = type;
  step.announcedBytes = announcedBytes;
  step.chunkStream = chunkStream;
  return step;
}

RtmpStep RtmpStep::HeaderOnly(uint8_t type, uint32_t announcedBytes, uint32_t chunkStream) {
  RtmpStep step = Unfinished(type, announcedBytes, chunkStream);
  step.headerOnly = true;
  return step;
}

RtmpPeer::~RtmpPeer() { Stop(); }

// On failure the socket is closed, listener_ is back at -1 and no thread runs.
bool RtmpPeer::Start(uint16_t port) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return false;
  int on = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t length = sizeof address;
  if (!vexbase::BindListenSocket(listener_, address) || ::listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener_);
    listener_ = -1;
    return false;
  }
  // getsockname has refilled the address, so this is the port really bound, even when `port` was
  // 0. It is set before the thread starts because Url and Handshake use it.
  port_ = ntohs(address.sin_port);
  // Serve leaves its loop as soon as the flag is set, so it must be cleared before the thread
  // starts. plays_ is kept, so connection numbers go on counting after a restart.
  stopping_ = false;
  acceptor_ = std::thread([this] { Serve(); });
  return true;
}

// The acceptor is joined first, so no session can be added once the list is taken. A second call
// finds nothing to join and no listener to close.
void RtmpPeer::Stop() {
  stopping_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> sessions;
  {
    // The threads are moved out under the lock but joined without it: a session ends with Update,
    // which takes the same mutex, so joining under the lock would deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    sessions.swap(sessions_);
  }
  for (std::thread& session : sessions) session.join();
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
}

std::string RtmpPeer::Url(const std::string& app, const std::string& stream) const {
  return "rtmp://127.0.0.1:" + std::to_string(port_) + "/" + app + "/" + stream;
}

// A connection copies its script when it starts to play, so a change here reaches only those that
// have not got that far.
void RtmpPeer::SetScripts(std::vector<RtmpScript> scripts) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_ = std::move(scripts);
}

// Every session now in a silence sees the counter move and goes on. A silence that begins later
// remembers the new value and waits for the next call.
void RtmpPeer::EndSilences() { ++silenceGeneration_; }

// Connections count from 0. From this number on they are still accepted and recorded, but closed
// without a handshake.
void RtmpPeer::RefuseFrom(size_t connection) { refuseFrom_ = connection; }

std::vector<RtmpPlay> RtmpPeer::Plays() {
  std::lock_guard<std::mutex> lock(mutex_);
  return plays_;
}

// Closed and refused connections count too, since entries are not removed from plays_.
size_t RtmpPeer::Connections() {
  std::lock_guard<std::mutex> lock(mutex_);
  return plays_.size();
}

void RtmpPeer::Serve() {
  while (!stopping_) {
    pollfd entry{listener_, POLLIN, 0};
    // A time-out and a poll error both go round again, which is where stopping_ is checked.
    if (::poll(&entry, 1, kPollSliceMs) <= 0) continue;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Held until the thread is stored, so the index matches the entry just added and the session's
    // first Update waits for both.
    std::lock_guard<std::mutex> lock(mutex_);
    size_t index = plays_.size();
    plays_.emplace_back();
    sessions_.emplace_back([this, client, index] { Session(client, index); });
  }
}

void RtmpPeer::Session(int client, size_t index) {
  // Each stage runs only if the one before succeeded; whatever the outcome, the socket is closed
  // and the record marked below.
  if (index < refuseFrom_.load() && Handshake(client) && AnswerCommands(client, index)) PlayScript(client, index);
  ::shutdown(client, SHUT_RDWR);
  ::close(client);
  Update(index, [](RtmpPlay& play) { play.closed = true; });
}

// `change` runs under the mutex, so it must not call anything that locks it again. Sessions keep
// an index, not a reference, because plays_ grows as others connect.
void RtmpPeer::Update(size_t index, const std::function<void(RtmpPlay&)>& change) {
  std::lock_guard<std::mutex> lock(mutex_);
  change(plays_[index]);
}

// Connections beyond the last script repeat it: with two scripts, connections 0, 1 and 2 get the
// first, the second and the second. With none set, the empty script just keeps the connection
// open.
RtmpScript RtmpPeer::ScriptFor(size_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (scripts_.empty()) return {};
  return scripts_[std::min(index, scripts_.size() - 1)];
}

namespace {

// Reads exactly `size` bytes within the idle limit; false on a close, an
// error, the limit or `stopping`.
bool ReadExact(int client, uint8_t* out, size_t size, const std::atomic<bool>& stopping) {
  size_t got = 0;
  int idleMs = 0;
  while (got < size && !stopping && idleMs < kIdleLimitMs) {
    pollfd entry{client, POLLIN, 0};
    int ready = ::poll(&entry, 1, kPollSliceMs);
    if (ready == 0) {
      // Only empty polls count, so a slow sender is not cut off while it keeps sending.
      idleMs += kPollSliceMs;
      continue;
    }
    if (ready < 0 && errno == EINTR) continue;
    ssize_t n = ::recv(client, out + got, size - got, 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
    idleMs = 0;
  }
  // Bytes that are all there count as success even if a stop came in the meantime.
  return got == size;
}

}  // namespace

bool RtmpPeer::Handshake(int client) {
  // C0 and C1, then S0, S1 and S2 (the echo of C1), then C2.
  std::vector<uint8_t> c0c1(1 + kSignatureBytes);
  // The version is judged only after all 1537 bytes are in, so a client that sends fewer gets no
  // answer.
  if (!ReadExact(client, c0c1.data(), c0c1.size(), stopping_) || c0c1[0] != kHandshakeVersion) return false;
  std::vector<uint8_t> reply;
  reply.reserve(1 + 2 * kSignatureBytes);
  reply.push_back(kHandshakeVersion);
  reply.resize(1 + 8, 0);  // time and a zero version: the simple handshake
  // Seeded with the port, so S1 repeats from run to run on the same port.
  std::mt19937 random(static_cast<uint32_t>(port_));
  while (reply.size() < 1 + kSignatureBytes) reply.push_back(static_cast<uint8_t>(random()));
  // S2 repeats C1 alone, so the version byte C0 in front is skipped.
  reply.insert(reply.end(), c0c1.begin() + 1, c0c1.end());
  if (!SendAll(client, reply)) return false;
  std::vector<uint8_t> c2(kSignatureBytes);
  // C2 is not compared with S1, but it must be taken off the socket, or AnswerCommands would read
  // it as chunks.
  return ReadExact(client, c2.data(), c2.size(), stopping_);
}

// True once play has been answered; a close, a malformed chunk or command, a failed send, a stop
// or the idle limit gives false.
bool RtmpPeer::AnswerCommands(int client, size_t index) {
  chunks::Reader reader;
  std::vector<uint8_t> buffer(4096);
  int idleMs = 0;
  while (!stopping_ && idleMs < kIdleLimitMs) {
    chunks::Message message;
    chunks::Reader::Result result = reader.Next(message);
    if (result == chunks::Reader::Result::kMalformed) return false;
    // The socket is read only when the buffered bytes hold no further whole message, so several
    // commands that arrive together are answered in turn.
    if (result == chunks::Reader::Result::kNeedMore) {
      pollfd entry{client, POLLIN, 0};
      int ready = ::poll(&entry, 1, kPollSliceMs);
      if (ready == 0) idleMs += kPollSliceMs;
      if (ready <= 0) continue;
      ssize_t n = ::recv(client, buffer.data(), buffer.size(), 0);
      if (n <= 0) return false;
      reader.Feed(buffer.data(), static_cast<size_t>(n));
      idleMs = 0;
      continue;
    }
    // Other messages need no answer; a Set Chunk Size has already been applied inside the reader.
    if (message.type != chunks::kCommandAmf0) continue;
    std::vector<amf0::Value> values;
    if (!amf0::DecodeAll(message.payload.data(), message.payload.size(), values) || values.size() < 2 ||
        values[0].kind != amf0::Kind::kString)
      return false;
    const std::string& name = values[0].text;
    // Sent back in _result, where the client matches the answer to its request by this number.
    const amf0::Value transaction = amf0::Number(values[1].number);
    if (name == "connect") {
      const amf0::Value* app = values.size() > 2 ? values[2].Member("app") : nullptr;
      std::string appName = app ? app->text : std::string();
      Update(index, [&](RtmpPlay& play) { play.app = appName; });
      std::vector<uint8_t> bandwidth = Big32(2500000);
      bandwidth.push_back(2);  // dynamic limit
      // Set Chunk Size has to leave before the _result below, which SendMessage already cuts at
      // the new size.
      if (!SendMessage(client, chunks::kWindowAckSize, 0, 0, Big32(2500000)) ||
          !SendMessage(client, chunks::kSetPeerBandwidth, 0, 0, bandwidth) ||
          !SendMessage(client, chunks::kSetChunkSize, 0, 0, Big32(kOutChunkSize)))
        return false;
      amf0::Value properties =
          amf0::Object({{"fmsVer", amf0::String("FMS/3,0,1,123")}, {"capabilities", amf0::Number(31)}});
      amf0::Value info = StatusInfo("NetConnection.Connect.Success", "Connection succeeded.");
      info.members.emplace_back("objectEncoding", amf0::Number(0));
      if (!SendMessage(client, chunks::kCommandAmf0, 0, 0,
                       amf0::EncodeAll({amf0::String("_result"), transaction, properties, info})))
        return false;
    } else if (name == "createStream") {
      if (!SendMessage(client, chunks::kCommandAmf0, 0, 0,
                       amf0::EncodeAll({amf0::String("_result"), transaction, amf0::Null(),
                                        amf0::Number(kPlayStreamId)})))
        return false;
    } else if (name == "play") {
      // The arguments of play are its name, the transaction, a null and then the stream name,
      // hence index 3.
      std::string stream = values.size() > 3 ? values[3].text : std::string();
      Update(index, [&](RtmpPlay& play) { play.stream = stream; });
      // A User Control payload is a two-byte event, 0 for Stream Begin, and here the stream id: 00
      // 00 00 00 00 01.
      std::vector<uint8_t> streamBegin = {0, 0};
      std::vector<uint8_t> id = Big32(kPlayStreamId);
      streamBegin.insert(streamBegin.end(), id.begin(), id.end());
      return SendMessage(client, chunks::kUserControl, 0, 0, streamBegin) &&
             SendMessage(client, chunks::kCommandAmf0, kPlayStreamId, 0,
                         amf0::EncodeAll({amf0::String("onStatus"), amf0::Number(0), amf0::Null(),
                                          StatusInfo("NetStream.Play.Start", "Started playing " + stream)}));
    }
  }
  return false;
}

void RtmpPeer::PlayScript(int client, size_t index) {
  const RtmpScript script = ScriptFor(index);
  for (const RtmpStep& step : script) {
    if (stopping_) return;
    if (step.kind == RtmpStep::Kind::kClose) {
      // A close counts as a done step before the socket goes down, so a script of four steps that
      // ends in one reports 4.
      Update(index, [](RtmpPlay& play) { ++play.stepsDone; });
      return;
    }
    if (step.kind == RtmpStep::Kind::kSilence) {
      // The counter is read as the silence begins, so an EndSilences called earlier does not
      // shorten it.
      if (!WaitSilenceEnd(client, silenceGeneration_.load())) return;
    } else if (step.kind == RtmpStep::Kind::kUnfinished) {
      if (!SendFirstChunk(client, step)) return;
    } else if (!SendMessage(client, step.type, kPlayStreamId, step.timestamp, step.payload)) {
      return;
    }
    Update(index, [](RtmpPlay& play) { ++play.stepsDone; });
  }
  // After the last step the connection stays open until the player leaves or the peer stops, and
  // what the player sends is drained.
  while (!stopping_ && ClientStillThere(client, kPollSliceMs)) {
  }
}

bool RtmpPeer::WaitSilenceEnd(int client, uint64_t generation) {
  while (!stopping_ && silenceGeneration_.load() == generation)
    if (!ClientStillThere(client, kPollSliceMs)) return false;
  return !stopping_;
}

// Reads and drops what the player sends (acknowledgements, controls); false
// once it has closed.
bool RtmpPeer::ClientStillThere(int client, int waitMs) {
  pollfd entry{client, POLLIN, 0};
  int ready = ::poll(&entry, 1, waitMs);
  if (ready <= 0) return ready == 0 || errno == EINTR;
  uint8_t buffer[4096];
  // A player that has closed also makes the socket readable, and recv then gives 0. MSG_DONTWAIT
  // keeps a wake-up without data from blocking the session.
  ssize_t n = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
  return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
}

bool RtmpPeer::SendMessage(int client, uint8_t type, uint32_t streamId, uint32_t timestamp,
                           const std::vector<uint8_t>& payload) {
  chunks::Message message;
  message.type = type;
  message.streamId = streamId;
  message.timestamp = timestamp;
  message.payload = payload;
  const bool control = type == chunks::kSetChunkSize || type == chunks::kUserControl ||
                       type == chunks::kWindowAckSize || type == chunks::kSetPeerBandwidth;
  message.chunkStream = control ? kControlChunkStream
                                : type == chunks::kCommandAmf0 ? kCommandChunkStream : MediaChunkStream(type);
  // The chunk size is announced before any message that uses it.
  const size_t chunkSize = control ? chunks::kDefaultChunkSize : kOutChunkSize;
  std::vector<uint8_t> bytes;
  chunks::Write(message, chunkSize, bytes);
  return SendAll(client, bytes);
}

// One chunk of the announced body goes out, its header claiming all of it.
bool RtmpPeer::SendFirstChunk(int client, const RtmpStep& step) {
  chunks::Message message;
  message.chunkStream = step.chunkStream;
  message.type = step.type;
  message.streamId = kPlayStreamId;
  message.timestamp = step.timestamp;
  // At most one chunk of filler, so Write emits no continuation: 10000 announced bytes give 4096
  // here.
  message.payload.assign(std::min<size_t>(kOutChunkSize, step.announcedBytes), 0x5A);
  std::vector<uint8_t> bytes;
  chunks::Write(message, kOutChunkSize, bytes);
  constexpr size_t kLengthAt = 4;  // after the one-byte basic header and the timestamp
  // Write filled in the length of the filler; the announced one replaces it, high byte first, so
  // 10000 becomes 00 27 10. The offset holds for chunk streams 2 to 63, whose basic header is one
  // byte.
  for (size_t i = 0; i < 3; ++i) bytes[kLengthAt + i] = static_cast<uint8_t>(step.announcedBytes >> (16 - 8 * i));
  constexpr size_t kHeaderBytes = 12;  // the basic header and a whole message header
  if (step.headerOnly) bytes.resize(kHeaderBytes);
  return SendAll(client, bytes);
}

bool RtmpPeer::SendAll(int client, const std::vector<uint8_t>& bytes) {
  size_t sent = 0;
  int idleMs = 0;
  while (sent < bytes.size() && !stopping_ && idleMs < kIdleLimitMs) {
    pollfd entry{client, POLLOUT, 0};
    int ready = ::poll(&entry, 1, kPollSliceMs);
    // A player that stops reading lets the socket buffers fill, and the send then fails at the
    // idle limit instead of holding the session.
    if (ready == 0) idleMs += kPollSliceMs;
    if (ready <= 0) continue;
    // May take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // connection into an error instead of a SIGPIPE that would end the process.
    ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
    idleMs = 0;
  }
  return sent == bytes.size();
}

}  // namespace cloudsim
