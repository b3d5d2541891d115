/*
 * Speaks the client's side of the stream protocol over a blocking loopback socket. Incoming bytes
 * gather in one buffer, are cut into messages by their length prefix, unscrambled once keys exist,
 * and then either handed to the caller or assembled into frames. ExchangeKeys has to succeed
 * before a login, because its success turns on scrambling in both directions. Waiting for one
 * message keeps the frames that arrive meanwhile, so a later call for frames still finds them.
 */
#include "stream_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace streamtest {

namespace {
using SteadyClock = std::chrono::steady_clock;

// Never returns a negative number, because poll takes a negative timeout as waiting forever.
// Fractions are cut off, so 0.9 ms left gives 0.
int RemainingMs(SteadyClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}
}  // namespace

// The command sits in bytes 2 to 5, low byte first, behind the two-byte length: 01 00 03 04 gives
// 0x04030001. Messages too short to hold one give 0. The top byte is made unsigned before the
// shift so that values from 0x80 up do not run into the sign bit of an int.
uint32_t CommandOf(const Bytes& message) {
  if (message.size() < 6) return 0;
  return message[2] | message[3] << 8 | message[4] << 16 | static_cast<uint32_t>(message[5]) << 24;
}

// Identifiers longer than kMaxDeviceIdBytes are cut to that length, so the copy stays inside the
// fixed array.
qznet::DeviceId WireDeviceId(const Bytes& id) {
  qznet::DeviceId wire;
  wire.length = static_cast<uint8_t>(std::min(id.size(), qznet::kMaxDeviceIdBytes));
  std::copy(id.begin(), id.begin() + wire.length, wire.bytes);
  return wire;
}

StreamPeer::StreamPeer(uint16_t port) {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  // A failed connect leaves fd_ at -1, which connected() reports and the destructor checks before
  // closing.
  if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

StreamPeer::~StreamPeer() {
  if (fd_ >= 0) close(fd_);
}

// Takes the message by value because scrambling changes it in place; the caller's bytes stay as
// they were.
bool StreamPeer::SendBytes(Bytes message) {
  if (exchange_.IsReady()) exchange_.Scramble(message.data(), message.size());
  size_t sent = 0;
  while (sent < message.size()) {
    // send may take only part of a message, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // connection into an error here, where SIGPIPE would end the test process.
    const ssize_t count = send(fd_, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) return false;
    sent += static_cast<size_t>(count);
  }
  return true;
}

// Request and answer both travel plain, since the exchange is not ready until OnResponse accepts
// the answer. From then on SendBytes scrambles and Next unscrambles without being told.
bool StreamPeer::ExchangeKeys() {
  if (!exchange_.Init()) return false;
  uint8_t buffer[256];
  qznet::ByteStream writer(buffer, sizeof(buffer));
  const uint32_t size = exchange_.BuildRequest(writer);
  if (size == 0 || !SendBytes(Bytes(buffer, buffer + size))) return false;
  Bytes answer;
  if (!Next(&answer)) return false;
  return exchange_.OnResponse(answer.data(), answer.size());
}

bool StreamPeer::SendLogin(const Bytes& deviceId, uint8_t channel, const std::string& token, uint32_t options,
                           uint16_t linkWord) {
  qznet::ClientLoginRequest login;
  login.mask = 0x07;
  login.options = options;
  login.userName = "tester";
  login.deviceId = WireDeviceId(deviceId);
  login.token.length = static_cast<uint16_t>(token.size());
  std::memcpy(login.token.bytes, token.data(), std::min(token.size(), sizeof(login.token.bytes)));
  login.version = qznet::LibraryVersion();
  login.channel = channel;
  login.linkWord = linkWord;
  // The endpoint is fixed, not read from the socket, so a test can compare what the server
  // recorded with a known port.
  login.localEndpoint.address = htonl(INADDR_LOOPBACK);
  login.localEndpoint.port = 40000;
  login.platform = "Windows";
  return SendRecord(login);
}

// True means that an answer came and decoded; a refusal is also true, with its code in the answer.
// Frames arriving ahead of the answer are kept for Frames.
bool StreamPeer::Login(const Bytes& deviceId, uint8_t channel, const std::string& token,
                       qznet::ClientLoginResponse* answer, uint32_t options, uint16_t linkWord) {
  Bytes message;
  return SendLogin(deviceId, channel, token, options, linkWord) &&
         NextOf(qznet::CID_ClientLoginResponse, &message) && Decode(message, answer);
}

// Does at most one read. A timeout returns false and leaves the connection usable, while end of
// stream or a read error sets closed_ for good. With fd_ at -1 poll ignores the entry and just
// times out, so an unconnected peer never counts as closed.
bool StreamPeer::Fill(int timeoutMs) {
  if (closed_) return false;
  pollfd entry{fd_, POLLIN, 0};
  if (poll(&entry, 1, timeoutMs) <= 0) return false;
  uint8_t chunk[65536];
  const ssize_t count = recv(fd_, chunk, sizeof(chunk), 0);
  if (count <= 0) {
    closed_ = true;
    return false;
  }
  readSizes_.push_back(static_cast<size_t>(count));
  buffer_.insert(buffer_.end(), chunk, chunk + count);
  return true;
}

// Looks in the buffer before reading, so messages already received are still delivered after the
// connection closed or with a timeout of 0. The length counts the whole message, prefix included:
// 0A 00 means 10 bytes, and with 7 buffered it reads on.
bool StreamPeer::Next(Bytes* message, int timeoutMs) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (buffer_.size() >= 2) {
      const size_t length = buffer_[0] | buffer_[1] << 8;
      // Two length bytes and four command bytes make 6 the minimum. Below that the next message's
      // start cannot be found, so the whole buffer is dropped.
      if (length < 6) {
        prefixes_.push_back(static_cast<uint16_t>(length));
        buffer_.clear();
        return false;
      }
      if (buffer_.size() >= length) {
        prefixes_.push_back(static_cast<uint16_t>(length));
        message->assign(buffer_.begin(), buffer_.begin() + static_cast<long>(length));
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(length));
        // Unscrambling waits until the message is cut out, as the prefix has to be read first.
        if (exchange_.IsReady()) exchange_.Unscramble(message->data(), message->size());
        return true;
      }
    }
    if (!Fill(RemainingMs(deadline))) return false;
  }
}

bool StreamPeer::NextOf(uint32_t command, Bytes* message, int timeoutMs) {
  // One deadline covers all the skipped messages, so each of them does not start the wait anew.
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  while (Next(message, RemainingMs(deadline))) {
    if (CommandOf(*message) == command) return true;
    Collect(*message);
  }
  return false;
}

// Audio and video are kept apart in the key, so the same avSequence may be in progress for both.
// Messages that are neither frame information nor frame data are dropped.
void StreamPeer::Collect(const Bytes& message) {
  auto piece = [&](bool audio, uint32_t avSequence, uint32_t offset, const Bytes& data, uint32_t size,
                   uint32_t timestamp, bool key, uint8_t videoCodec) {
    PeerFrame& frame = partial_[{audio, avSequence}];
    if (frame.bytes.empty()) frame = PeerFrame{audio, key, avSequence, timestamp, videoCodec, 0, 0, Bytes(size)};
    // A piece reaching past the announced size is ignored and does not count.
    if (offset + data.size() > frame.bytes.size()) return;
    std::copy(data.begin(), data.end(), frame.bytes.begin() + offset);
    frame.pieces += 1;
    frame.filled += data.size();
    // A frame is whole when the byte count reaches its size: 3000 bytes sent as 1400, 1400 and 200
    // stand at 2800 after two pieces and finish with the third. This counts bytes, not ranges, so
    // it relies on each range arriving once.
    if (frame.filled < frame.bytes.size()) return;
    whole_.push_back(std::move(frame));
    partial_.erase({audio, avSequence});
  };
  const uint32_t command = CommandOf(message);
  if (command == qznet::CID_S2CFrameInfoNofity) {
    qznet::S2CFrameInfoNofity info;
    if (!Decode(message, &info)) return;
    const bool audio = info.options & qznet::kFrameAudio;
    PeerFrame& frame = partial_[{audio, info.avSequence}];
    // Frame information starts the entry afresh, replacing any partial one under the same key, and
    // sets its key flag and codec. Data carried in the same message is then its first piece, at
    // offset 0.
    frame = PeerFrame{audio, (info.options & qznet::kFrameKey) != 0, info.avSequence, info.timestamp,
                      info.videoCodec, 0, 0, Bytes(info.frameSize)};
    if (!info.data.empty()) piece(audio, info.avSequence, 0, info.data, info.frameSize, info.timestamp, false, info.videoCodec);
  } else if (command == qznet::CID_C2SFrameDataResponse) {
    qznet::C2SFrameDataResponse data;
    if (!Decode(message, &data)) return;
    piece(data.options & qznet::kFrameAudio, data.avSequence, data.offset, data.data, data.frameSize, data.timestamp,
          (data.options & qznet::kFrameKey) != 0, data.videoCodec);
  } else if (command == qznet::CID_D2CStreamFrameDataResponse) {
    qznet::D2CStreamFrameDataResponse data;
    if (!Decode(message, &data)) return;
    piece(data.options & qznet::kFrameAudio, data.avSequence, data.offset, data.data, data.frameSize, data.timestamp,
          (data.options & qznet::kFrameKey) != 0, 0);
  }
}

// Returns frames in the order they were completed, fewer than count if time runs out. Surplus
// whole frames stay for the next call.
std::vector<PeerFrame> StreamPeer::Frames(size_t count, int timeoutMs) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  Bytes message;
  while (whole_.size() < count && Next(&message, RemainingMs(deadline))) Collect(message);
  std::vector<PeerFrame> frames;
  const size_t taken = std::min(count, whole_.size());
  frames.assign(whole_.begin(), whole_.begin() + static_cast<long>(taken));
  whole_.erase(whole_.begin(), whole_.begin() + static_cast<long>(taken));
  return frames;
}

// Reads and throws away whatever still arrives, frames included, because the close shows only once
// the data before it has been read.
bool StreamPeer::ClosedByServer(int timeoutMs) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  Bytes message;
  while (!closed_ && RemainingMs(deadline) > 0) Next(&message, RemainingMs(deadline));
  return closed_;
}

}  // namespace streamtest
