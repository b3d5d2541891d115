#include "vexor/rtmp/rtmp_client.h"

#include <fcntl.h>
#include <librtmp/log.h>
#include <librtmp/rtmp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "message_bounds.h"
#include "vexor/base/clock.h"

namespace vexrtmp {
namespace {

void QuietLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { RTMP_LogSetLevel(RTMP_LOGCRIT); });
}

void SetTimeout(int fd, int option, int ms) {
  timeval value{ms / 1000, (ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, option, &value, sizeof value);
}

// The library writes with plain send(), so a peer that has closed would
// raise SIGPIPE and end the whole process. While a guard lives the signal is
// blocked on this thread; one raised meanwhile is taken before the old mask
// comes back, and the write just fails.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeGuard() {
    if (!sigismember(&old_, SIGPIPE)) {
      const timespec none{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
};

bool CreateStreamPending(const RTMP& r) {
  for (int i = 0; i < r.m_numCalls; ++i) {
    const AVal& name = r.m_methodCalls[i].name;
    if (name.av_len == 12 && std::memcmp(name.av_val, "createStream", 12) == 0) return true;
  }
  return false;
}

// Messages a server may send while the client connects and starts to play.
// The library keeps what it decoded of a command that turns out malformed,
// so an endless run of them must end somewhere.
constexpr int kMaxSetupMessages = 64;

// The protocol messages the client needs the library to act on, each with
// the bytes the library's handler reads from it: the handlers do not check
// the length, so a shorter message would make it read past the body (or
// through a null one). Every other kind is skipped unread; AMF3 commands
// among them, which a client that asked for AMF0 has no use for. Commands
// matter only until the stream plays: afterwards they are skipped too.
bool LibraryMayHandle(const RTMPPacket& packet, bool playing) {
  switch (packet.m_packetType) {
    case 0x01:  // set chunk size
    case 0x05:  // window acknowledgement size
    case 0x06:  // set peer bandwidth
      return packet.m_nBodySize >= 4;
    case 0x04:  // user control: the library checks the length itself
      return true;
    case 0x14:  // AMF0 command
      return !playing && packet.m_nBodySize >= 1;
    default:
      return false;
  }
}

}  // namespace

struct RtmpClient::Impl {
  std::vector<char> url;  // the library keeps pointers into it
  RTMP* rtmp = nullptr;
  int fd = -1;
  bool handedOver = false;  // the library owns fd
  const std::atomic<bool>* keepRunning = nullptr;
  int receiveMs = 5000;
  int sendMs = 5000;
  int step = 0;  // last step passed
  int setupMessages = 0;  // read before the stream played
  MessageBounds bounds;
  bool outOfBounds = false;  // the server broke a bound: the connection is shut

  bool Stopped() const { return keepRunning && !keepRunning->load(); }
  void ApplyTimeouts() {
    if (fd < 0) return;
    SetTimeout(fd, SO_RCVTIMEO, receiveMs);
    SetTimeout(fd, SO_SNDTIMEO, sendMs);
  }
  // Waits for bytes in slices, so a cleared stop flag is seen quickly. The
  // receive time-out between messages runs on the process clock, so a test
  // can let a silent stream time out without waiting for it.
  bool WaitReadable() {
    if (rtmp->m_sb.sb_size > 0) return true;
    vexbase::IClock& clock = vexbase::Clock();
    const uint64_t start = clock.MonotonicMs();
    while (!Stopped()) {
      pollfd entry{fd, POLLIN, 0};
      int ready = ::poll(&entry, 1, 20);
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return false;
      if (clock.MonotonicMs() - start >= static_cast<uint64_t>(receiveMs)) return false;
    }
    return false;
  }
  // A whole message's body is the packet's; an unfinished one's stays with
  // the library's state of its chunk stream.
  bool WithinBounds(const RTMPPacket& packet) {
    const bool ready = RTMPPacket_IsReady(&packet);
    const int channel = packet.m_nChannel;
    const char* body = ready ? packet.m_body : rtmp->m_vecChannelsIn[channel]->m_body;
    if (bounds.Account(channel, body, packet.m_nBodySize, ready)) return true;
    outOfBounds = true;
    ::shutdown(fd, SHUT_RDWR);
    return false;
  }
  // The next `count` bytes the library reads, looked at in its read buffer
  // and then in the socket without taking anything. False when they do not
  // come.
  bool PeekNext(uint8_t* bytes, size_t count) {
    const size_t buffered = std::min<size_t>(rtmp->m_sb.sb_size > 0 ? rtmp->m_sb.sb_size : 0, count);
    std::memcpy(bytes, rtmp->m_sb.sb_start, buffered);
    const size_t fromSocket = count - buffered;
    return fromSocket == 0 ||
           ::recv(fd, bytes + buffered, fromSocket, MSG_PEEK | MSG_WAITALL) == static_cast<ssize_t>(fromSocket);
  }
  // The next chunk's basic header (1 to 3 bytes) and, for the formats that
  // carry one (0 and 1), its message length. False when the bytes do not come.
  struct ChunkHead {
    int format = 0;
    int chunkStream = 0;
    uint32_t messageBytes = 0;
  };
  bool PeekChunkHead(ChunkHead& chunk) {
    uint8_t head[9] = {};
    if (!PeekNext(head, 1)) return false;
    const int id = head[0] & 0x3F;
    const size_t basic = id == 0 ? 2 : id == 1 ? 3 : 1;
    chunk.format = head[0] >> 6;
    if (!PeekNext(head, basic + (chunk.format <= 1 ? 6 : 0))) return false;
    chunk.chunkStream = id == 0 ? 64 + head[1] : id == 1 ? 64 + head[1] + 256 * head[2] : id;
    if (chunk.format <= 1) chunk.messageBytes = head[basic + 3] << 16 | head[basic + 4] << 8 | head[basic + 5];
    return true;
  }
  // A chunk with a message header of its own (formats 0 and 1) on a chunk
  // stream whose message is not whole starts that message again. The
  // library would then lose the first body (format 0) or free it and keep
  // its pointer (format 1, when the read fails), so the chunk is refused
  // before the library reads it. So is a message longer than a message may
  // be: the library would allocate its whole body first.
  bool RefusedBeforeRead() {
    ChunkHead chunk;
    if (!PeekChunkHead(chunk) || chunk.format > 1) return false;
    if (!bounds.UnfinishedBody(chunk.chunkStream) && chunk.messageBytes <= MessageBounds::kMaxMessageBytes) {
      return false;
    }
    outOfBounds = true;
    ::shutdown(fd, SHUT_RDWR);
    return true;
  }
  // Lets the library act on a protocol message it can read safely, and
  // frees the message.
  void Handle(RTMPPacket& packet) {
    if (LibraryMayHandle(packet, step == 5)) RTMP_ClientPacket(rtmp, &packet);
    RTMPPacket_Free(&packet);
  }
  // One whole message from the library; false on a failure.
  bool ReadWhole(RTMPPacket& packet) {
    std::memset(&packet, 0, sizeof packet);
    while (RTMP_IsConnected(rtmp)) {
      if (Stopped() || !WaitReadable() || RefusedBeforeRead()) break;
      if (!RTMP_ReadPacket(rtmp, &packet)) break;
      if (!WithinBounds(packet)) break;
      if (RTMPPacket_IsReady(&packet)) return true;
    }
    // A read that failed inside a message leaves the packet pointing at that
    // message's body, which the library keeps with its chunk stream and frees
    // when it closes (it may have closed already); only a body this packet
    // alone holds is freed here.
    if (packet.m_body && packet.m_body == bounds.UnfinishedBody(packet.m_nChannel)) packet.m_body = nullptr;
    RTMPPacket_Free(&packet);
    return false;
  }
};

RtmpClient::RtmpClient(const std::string& location) : impl_(std::make_unique<Impl>()) {
  QuietLibrary();
  impl_->url.assign(location.begin(), location.end());
  impl_->url.push_back('\0');
  impl_->rtmp = RTMP_Alloc();
  if (impl_->rtmp) RTMP_Init(impl_->rtmp);
}

RtmpClient::~RtmpClient() {
  SigpipeGuard guard;
  if (impl_->rtmp) {
    RTMP_Close(impl_->rtmp);
    RTMP_Free(impl_->rtmp);
  }
  if (!impl_->handedOver && impl_->fd >= 0) ::close(impl_->fd);
}

void RtmpClient::SetStopFlag(const std::atomic<bool>* keepRunning) { impl_->keepRunning = keepRunning; }

void RtmpClient::SetTimeouts(int receiveMs, int sendMs) {
  impl_->receiveMs = receiveMs > 0 ? receiveMs : 1;
  impl_->sendMs = sendMs > 0 ? sendMs : 1;
  if (impl_->step >= 2) impl_->ApplyTimeouts();
}

int RtmpClient::PrepareHandshake() {
  Impl& c = *impl_;
  if (!c.rtmp || c.step != 0) return kRtmpErrorState;
  if (std::strncmp(c.url.data(), "rtmp://", 7) != 0 || !RTMP_SetupURL(c.rtmp, c.url.data())) return kRtmpErrorUrl;
  std::string host(c.rtmp->Link.hostname.av_val, static_cast<size_t>(c.rtmp->Link.hostname.av_len));
  int port = c.rtmp->Link.port ? c.rtmp->Link.port : 1935;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return kRtmpErrorResolve;
  sockaddr_in peer{};
  std::memcpy(&peer, found->ai_addr, sizeof peer);
  freeaddrinfo(found);
  c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (c.fd < 0) return kRtmpErrorSocket;
  if (::connect(c.fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0 && errno != EINPROGRESS) {
    return kRtmpErrorSocket;
  }
  c.step = 1;
  return kRtmpOk;
}

int RtmpClient::CheckConnect() {
  Impl& c = *impl_;
  if (c.step == 2) return kRtmpOk;
  if (c.step != 1) return kRtmpErrorState;
  pollfd entry{c.fd, POLLOUT, 0};
  int ready = ::poll(&entry, 1, 0);
  if (ready == 0) return kRtmpConnectPending;
  int error = 0;
  socklen_t length = sizeof error;
  if (ready < 0 || getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return kRtmpErrorSocket;
  // From here on the library reads and writes blocking, bounded by the
  // socket time-outs.
  int flags = fcntl(c.fd, F_GETFL, 0);
  fcntl(c.fd, F_SETFL, flags & ~O_NONBLOCK);
  int on = 1;
  setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  c.ApplyTimeouts();
  c.step = 2;
  return kRtmpOk;
}

int RtmpClient::DoSimpleHandshake() {
  SigpipeGuard guard;
  Impl& c = *impl_;
  if (c.step != 2) return kRtmpErrorState;
  if (c.Stopped()) return kRtmpErrorStopped;
  c.rtmp->m_sb.sb_socket = c.fd;
  c.handedOver = true;
  // The library's first connection step: the handshake, then the connect
  // command for the application, whose answer ConnectApp waits for.
  if (!RTMP_Connect1(c.rtmp, nullptr)) return kRtmpErrorHandshake;
  c.step = 3;
  return kRtmpOk;
}

int RtmpClient::ConnectApp() {
  SigpipeGuard guard;
  Impl& c = *impl_;
  if (c.step != 3) return kRtmpErrorState;
  while (!CreateStreamPending(*c.rtmp)) {
    RTMPPacket packet;
    if (++c.setupMessages > kMaxSetupMessages) return kRtmpErrorConnectApp;
    if (!c.ReadWhole(packet)) return c.Stopped() ? kRtmpErrorStopped : kRtmpErrorConnectApp;
    c.Handle(packet);
  }
  c.step = 4;
  return kRtmpOk;
}

int RtmpClient::PlayStream() {
  SigpipeGuard guard;
  Impl& c = *impl_;
  if (c.step != 4) return kRtmpErrorState;
  while (!c.rtmp->m_bPlaying) {
    RTMPPacket packet;
    if (++c.setupMessages > kMaxSetupMessages) return kRtmpErrorPlay;
    if (!c.ReadWhole(packet)) return c.Stopped() ? kRtmpErrorStopped : kRtmpErrorPlay;
    c.Handle(packet);
  }
  c.step = 5;
  return kRtmpOk;
}

int RtmpClient::ReadPacket(RtmpMessage& message) {
  SigpipeGuard guard;
  Impl& c = *impl_;
  if (c.step != 5) return kRtmpErrorState;
  for (;;) {
    if (c.Stopped()) return kRtmpErrorStopped;
    RTMPPacket packet;
    if (!c.ReadWhole(packet)) return c.Stopped() ? kRtmpErrorStopped : c.outOfBounds ? kRtmpErrorBounds : kRtmpErrorRead;
    uint8_t type = packet.m_packetType;
    if (type == kRtmpMessageAudio || type == kRtmpMessageVideo || type == kRtmpMessageData) {
      message.type = type;
      message.timestamp = packet.m_nTimeStamp;
      message.payload.assign(packet.m_body, packet.m_body + packet.m_nBodySize);
      RTMPPacket_Free(&packet);
      return kRtmpOk;
    }
    c.Handle(packet);
  }
}

}  // namespace vexrtmp
