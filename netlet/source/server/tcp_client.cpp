/*
 * Drives one non-blocking TCP connection from a poll loop. Connect() and Send() only start or
 * queue work; the polling side asks PollEvents() what to wait for and passes the result to
 * OnPoll(), which finishes the connect, writes the queue or reads. Received bytes gather in one
 * buffer, are cut into text and binary frames, and go up through Emit(). One recursive lock guards
 * all state, and a generation number ties each poll result to the connection it was made for.
 */
#include "tcp_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <corekit/log_file.h>
#include <vexor/base/clock.h>

#include "wire/frame_reader.h"
#include "net_text.h"

namespace netlet {
namespace {

constexpr int kClientChannel = 8;

struct CommandId {
  const char* cmd;
  int id;
};

constexpr CommandId kCommandIds[] = {
    {"client_login_download_ack", NET_EVT_LOGIN_DOWNLOAD_ACK},
    {"client_keepalive_download_ack", NET_EVT_KEEPALIVE_ACK},
    {"client_keepalive_pushmessage_ack", NET_EVT_KEEPALIVE_ACK},
    {"query_record_ack", NET_EVT_QUERY_RECORD_ACK},
    {"start_download_ack", NET_EVT_START_DOWNLOAD_ACK},
    {"download_start_notify", NET_EVT_DOWNLOAD_START},
    {"download_fail_notify", NET_EVT_DOWNLOAD_FAIL},
    {"download_finish_notify", NET_EVT_DOWNLOAD_FINISH},
    {"push_message_req", NET_EVT_PUSH_MESSAGE},
    {"stop_download_ack", NET_EVT_STOP_DOWNLOAD_ACK},
    {"client_login_pushmessage_ack", NET_EVT_LOGIN_PUSH_ACK},
};

// An unknown command gives 0. Its text is still handed up, with 0 as the message id.
int MessageIdOf(const std::string& cmd) {
  for (const CommandId& entry : kCommandIds) {
    if (cmd == entry.cmd) return entry.id;
  }
  return 0;
}

}  // namespace

bool SameSocketKey(const ServerKey& a, const ServerKey& b) {
  return a.emType == b.emType && SameText(a.achDeviceSn, b.achDeviceSn) && SameText(a.achSn, b.achSn) &&
         a.dwAutoID == b.dwAutoID && a.dwChannel == b.dwChannel && a.dwQueryKind == b.dwQueryKind;
}

// Frames that rtp_ puts together come back through OnFrame(). The receiver is held as a pointer to
// an atomic and loaded for each event, so the owner can exchange it while the socket lives.
CTCPClientSocket::CTCPClientSocket(int id, std::atomic<ISocketEventReceiver*>* receiver)
    : id_(id),
      receiver_(receiver),
      receive_(new uint8_t[kReceiveBufferBytes]),
      rtp_([this](const RtpFrame& frame) { OnFrame(frame); }) {}

CTCPClientSocket::~CTCPClientSocket() { Close(); }

void CTCPClientSocket::SetKey(const ServerKey& key) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  key_ = key;
}

// True means only that the connect has started; its outcome arrives later as an event. The address
// is taken in network order, the port in host order. A socket that is not idle refuses, even after
// a failed connect, until it has been closed.
bool CTCPClientSocket::Connect(uint32_t address, uint16_t port) {
  const std::string ip = FormatIPv4(address);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kClientChannel, "[Connect] socket connect; ip=%s, port=%d",
                                       ip.c_str(), port);
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!idle_) return false;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kClientChannel,
                                          "[Connect] socket connect failed; ip=%s, port=%d", ip.c_str(), port);
    return false;
  }
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = address;
  peer.sin_port = htons(port);
  // EINPROGRESS is the normal answer of a non-blocking connect. A connect that succeeds at once
  // takes the same path, because the socket then polls as writable.
  if (connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0 && errno != EINPROGRESS) {
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kClientChannel,
                                          "[Connect] connect failed; ip=%s, port=%d, code=%d", ip.c_str(), port, errno);
    close(fd);
    return false;
  }
  fd_ = fd;
  ++generation_;
  idle_ = false;
  connecting_ = true;
  connected_ = false;
  connectDeadlineMs_ = vexbase::Clock().MonotonicMs() + kConnectTimeoutMs;
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kClientChannel, "[Connect] connect started; ip=%s, port=%d",
                                       ip.c_str(), port);
  return true;
}

// True means queued, not sent: the bytes are copied and leave when the socket is polled as
// writable, or in Close().
bool CTCPClientSocket::Send(int tag, const void* bytes, size_t length) {
  if (length == 0 || length > kMaxSendBytes) return false;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (idle_ || !connected_) return false;
  // queuedBytes_ falls with each partial send, so the limit applies to what the kernel has not yet
  // taken.
  if (queuedBytes_ + length > kSendQueueBytes) {
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kClientChannel,
                                          "[Send] send queue full (%zu bytes the peer has not taken); tag=%d",
                                          queuedBytes_, tag);
    return false;
  }
  queue_.push_back({tag, std::string(static_cast<const char*>(bytes), length)});
  queuedBytes_ += length;
  return true;
}

// What the session sent last (a stop request before it closes) goes out
// as far as the kernel takes it without waiting.
void CTCPClientSocket::Close() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (connected_ && fd_ >= 0) SendQueuedLocked();
  CloseLocked();
}

// Emits no event and does nothing on an idle socket, so it can be called repeatedly. Unsent
// requests and partly received frames are dropped, so nothing of them reaches the next connection.
void CTCPClientSocket::CloseLocked() {
  if (idle_) return;
  idle_ = true;
  connecting_ = connected_ = false;
  queue_.clear();
  queuedBytes_ = 0;
  sentOfFront_ = 0;
  held_ = 0;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  ++generation_;
}

// Returns 0 when there is nothing to wait for, and then leaves both outputs unset.
int CTCPClientSocket::PollEvents(int* fd, uint64_t* generation) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (idle_ || fd_ < 0 || (!connecting_ && !connected_)) return 0;
  *fd = fd_;
  *generation = generation_;
  if (connecting_) return POLLOUT;
  // POLLOUT is asked for only while something is queued; an idle connection is nearly always
  // writable and would make the poll return at once, over and over.
  return POLLIN | (queue_.empty() ? 0 : POLLOUT);
}

void CTCPClientSocket::OnPoll(int fd, uint64_t generation, short revents) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // The lock is not held while polling, so the socket may have changed since. The system can give
  // a new connection the same descriptor number: closing raises generation 4 to 5 and connecting
  // again makes it 6, so a result for descriptor 9 and generation 4 is dropped even if 9 is in use
  // again.
  if (fd != fd_ || generation != generation_ || idle_) return;
  if (connecting_) {
    if (revents & (POLLOUT | POLLERR | POLLHUP)) ConnectDoneLocked(false);
    return;
  }
  if (!connected_) return;
  // Errors and hang-ups also go to the read, since recv() delivers what is still buffered and then
  // tells how the connection ended.
  if (revents & (POLLIN | POLLERR | POLLHUP)) ReadLocked();
  // Checked again because reading may have closed the socket.
  if (connected_ && (revents & POLLOUT)) WriteLocked();
}

void CTCPClientSocket::CheckConnectTimeout(uint64_t nowMs) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (connecting_ && !idle_ && nowMs > connectDeadlineMs_) ConnectDoneLocked(true);
}

// SO_ERROR holds the result of a non-blocking connect; being writable alone does not mean success.
// On failure both state flags are false, so PollEvents() and Send() turn the socket away, while
// its descriptor stays open until CloseLocked().
void CTCPClientSocket::ConnectDoneLocked(bool timedOut) {
  int error = -1;
  socklen_t size = sizeof error;
  if (!timedOut && getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
  connecting_ = false;
  if (timedOut || error != 0) {
    // The socket stays not idle until the session closes it.
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kClientChannel,
                                          "[DoWriteEvent] connect failed; timed out=%d, error=%d", timedOut ? 1 : 0,
                                          timedOut ? 0 : error);
    SocketEvent event;
    event.kind = kSocketConnectFailed;
    Emit(event, nullptr);
    return;
  }
  connected_ = true;
  sockaddr_in local{};
  socklen_t localSize = sizeof local;
  getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &localSize);
  localIp_ = local.sin_addr.s_addr;
  localPort_ = ntohs(local.sin_port);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kClientChannel,
                                       "[DoWriteEvent] socket write data; localIP=%s,localPort=%u",
                                       FormatIPv4(localIp_).c_str(), localPort_);
  SocketEvent event;
  event.kind = kSocketConnected;
  event.msgId = NET_EVT_CONNECTED;
  event.localIp = localIp_;
  event.localPort = localPort_;
  Emit(event, nullptr);
}

void CTCPClientSocket::WriteLocked() {
  if (!SendQueuedLocked()) LoseLocked("send failed");
}

// False means a real error. A full kernel buffer or an interrupted call returns true and keeps the
// rest queued for the next writable poll.
bool CTCPClientSocket::SendQueuedLocked() {
  while (!queue_.empty()) {
    const std::string& bytes = queue_.front().bytes;
    const ssize_t sent = send(fd_, bytes.data() + sentOfFront_, bytes.size() - sentOfFront_, MSG_NOSIGNAL);
    if (sent <= 0) return !(sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    sentOfFront_ += static_cast<size_t>(sent);
    queuedBytes_ -= static_cast<size_t>(sent);
    // A short send keeps its place: of 1000 bytes with 600 taken, sentOfFront_ is 600 and the next
    // call sends the remaining 400.
    if (sentOfFront_ < bytes.size()) return true;
    queue_.pop_front();
    sentOfFront_ = 0;
  }
  return true;
}

void CTCPClientSocket::ReadLocked() {
  // New bytes go behind an unfinished frame. There must be room left, as a recv() of zero bytes
  // returns 0 and would look like a closed peer.
  const ssize_t got = recv(fd_, receive_.get() + held_, kReceiveBufferBytes - held_, 0);
  if (got == 0) {
    LoseLocked("the peer closed the connection");
    return;
  }
  if (got < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) LoseLocked("receive failed");
    return;
  }
  held_ += static_cast<size_t>(got);
  TakeFramesLocked();
}

void CTCPClientSocket::TakeFramesLocked() {
  while (held_ > 0 && connected_) {
    // The buffer's full size is passed along so that a frame that can never fit is told apart from
    // one that is just incomplete.
    FrameStep step = ScanFrame(receive_.get(), held_, kReceiveBufferBytes, rtpOn_);
    switch (step.kind) {
      case FrameStep::kNeedMore:
        return;
      case FrameStep::kImpossible:
        LoseLocked("a frame longer than the receive buffer");
        return;
      case FrameStep::kText:
        HandTextLocked(step);
        break;
      case FrameStep::kBinary:
        // The packet starts behind the first 4 bytes of the frame.
        rtp_.Packet(receive_.get() + 4, step.packetLength);
        break;
      case FrameStep::kBadText:
        LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kClientChannel,
                                              "[DoReadEvent] cJSON_Parse error; %zu bytes skipped", step.consumed);
        break;
      case FrameStep::kGarbage: {
        LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kClientChannel,
                                              "[DoReadEvent] unknown data; %zu bytes skipped", step.consumed);
        SocketEvent event;
        event.kind = kSocketText;
        event.msgId = NET_EVT_UNKNOWN_DATA;
        event.localIp = localIp_;
        event.localPort = localPort_;
        Emit(event, nullptr);
        break;
      }
    }
    // A receiver may close this socket during its event, which sets held_ to 0. Going on would
    // make held_ - step.consumed wrap to a huge size for memmove().
    if (!connected_) return;
    // Moves the rest to the front, where the next scan begins: with 1500 bytes held and 400
    // consumed, 1100 are moved. The ranges can overlap, hence memmove().
    std::memmove(receive_.get(), receive_.get() + step.consumed, held_ - step.consumed);
    held_ -= step.consumed;
  }
}

void CTCPClientSocket::HandTextLocked(const FrameStep& step) {
  const TextMessage& message = step.message;
  if (message.error != 0) {
    LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kClientChannel,
                                         "[DoReadEvent] socket read data; strMsg=%s, nCode=%d, reason=%s",
                                         message.cmd.c_str(), message.error,
                                         message.hasReason ? message.reason.c_str() : "null");
  } else {
    LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kClientChannel, "[DoReadEvent] socket read data; strMsg=%s",
                                         message.cmd.c_str());
  }
  const int id = MessageIdOf(message.cmd);
  if (id == NET_EVT_START_DOWNLOAD_ACK || id == NET_EVT_DOWNLOAD_FINISH || id == NET_EVT_DOWNLOAD_FAIL ||
      id == NET_EVT_STOP_DOWNLOAD_ACK) {
    // Only the start acknowledgement turns this on; the other three turn it off. The next
    // ScanFrame() sees the change, even for bytes already in the buffer. The reset keeps packets
    // of one download out of the frames of another.
    rtpOn_ = id == NET_EVT_START_DOWNLOAD_ACK;
    rtp_.Reset();
  }
  SocketEvent event;
  // The end of a download, finished or failed, queues behind its frames.
  event.kind = id == NET_EVT_DOWNLOAD_FINISH || id == NET_EVT_DOWNLOAD_FAIL ? kSocketMedia : kSocketText;
  event.msgId = id;
  event.error = message.error;
  event.localIp = localIp_;
  event.localPort = localPort_;
  event.length = static_cast<uint32_t>(step.textLength);
  // The text lies at the front of the buffer, which TakeFramesLocked() shifts only after this call
  // returns.
  Emit(event, receive_.get());
}

// Called from within rtp_.Packet(), so the lock taken in OnPoll() is still held.
void CTCPClientSocket::OnFrame(const RtpFrame& frame) {
  SocketEvent event;
  event.kind = kSocketMedia;
  event.msgId = frame.id;
  event.localIp = localIp_;
  event.localPort = localPort_;
  event.length = static_cast<uint32_t>(frame.length);
  event.timestamp = frame.timestamp;
  std::memcpy(event.extension, frame.extension, sizeof event.extension);
  Emit(event, frame.data);
}

void CTCPClientSocket::LoseLocked(const char* why) {
  LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kClientChannel, "[DoReadEvent] connection ended; %s", why);
  // Closing comes before the event, so the receiver finds an idle socket and can connect again
  // from inside the call.
  CloseLocked();
  SocketEvent event;
  event.kind = kSocketLost;
  Emit(event, nullptr);
}

// Runs with lock_ held. The lock is recursive, so the receiver can call Send() or Close() on this
// thread, but a slow receiver holds up every other user of the socket. Without a receiver the
// event is dropped.
void CTCPClientSocket::Emit(const SocketEvent& event, const void* data) {
  if (ISocketEventReceiver* receiver = receiver_->load()) receiver->OnSocketEvent(key_, event, data);
}

}  // namespace netlet
