/*
 * Serves one loopback connection from a thread of its own. Run polls the listening socket and the
 * current connection, Accept swaps connections, ReadSome cuts the byte stream into messages, and
 * Handle records each one and picks the answer. A non-empty key_ switches both directions to
 * scrambling, so it is set only after the key exchange has been answered in plain. mutex_ guards
 * the script, the connection, the key and the records, which test threads use while the thread
 * runs.
 */
#include "scripted_stream_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bn.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "codec/scramble.h"
#include "stream_wire.h"
#include "vexor/base/clock.h"

namespace qznet::testing {

namespace {
constexpr uint32_t kExchange = 1;
constexpr uint32_t kServerLogin = 0x04030001;
constexpr uint32_t kDeviceLogin = 0x04010001;
constexpr uint16_t kKeyLength = 32;

// Owns one BIGNUM and converts it from and to bytes with the lowest byte first. Copies are barred
// because two owners would free the same number.
struct Big {
  Big() : n(BN_new()) {}
  explicit Big(const std::vector<uint8_t>& littleEndian)
      : n(BN_lebin2bn(littleEndian.data(), static_cast<int>(littleEndian.size()), nullptr)) {}
  ~Big() { BN_free(n); }
  Big(const Big&) = delete;
  Big& operator=(const Big&) = delete;
  // Pads with zeros at the high end, so a small value still fills its fixed-width field.
  std::vector<uint8_t> Bytes(size_t length) const {
    std::vector<uint8_t> out(length);
    BN_bn2lebinpad(n, out.data(), static_cast<int>(length));
    return out;
  }
  BIGNUM* n;
};

// The command follows the two-byte length prefix.
uint32_t CommandOf(const std::vector<uint8_t>& message) { return wire::U32At(message, 2); }
}  // namespace

ScriptedStreamPeer::ScriptedStreamPeer() {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still zero here, so the kernel picks a free one; getsockname reads it back below.
  bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listenFd_, 8);
  socklen_t length = sizeof address;
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // Started last, because the thread uses listenFd_ and port_ without taking the lock.
  thread_ = std::thread([this] { Run(); });
}

ScriptedStreamPeer::~ScriptedStreamPeer() {
  stop_ = true;
  // Joined before the sockets are closed, so Run can't poll or read a descriptor number that has
  // been given away.
  thread_.join();
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) close(fd_);
  close(listenFd_);
}

void ScriptedStreamPeer::SetScript(const Script& script) {
  std::lock_guard lock(mutex_);
  script_ = script;
}

EntryEndpoint ScriptedStreamPeer::Endpoint() const {
  EntryEndpoint endpoint;
  endpoint.address = htonl(INADDR_LOOPBACK);
  endpoint.port = port_;
  return endpoint;
}

std::vector<ScriptedStreamPeer::Message> ScriptedStreamPeer::Received() {
  std::lock_guard lock(mutex_);
  return received_;
}

size_t ScriptedStreamPeer::Count(uint32_t command) {
  size_t count = 0;
  for (const Message& message : Received()) count += message.command == command ? 1 : 0;
  return count;
}

void ScriptedStreamPeer::Run() {
  while (!stop_) {
    // poll skips a negative descriptor, so the second entry stays quiet while there is no
    // connection.
    pollfd entries[2] = {{listenFd_, POLLIN, 0}, {-1, POLLIN, 0}};
    {
      std::lock_guard lock(mutex_);
      entries[1].fd = fd_;
    }
    // The short timeout lets an idle loop notice stop_ and a connection dropped by a test.
    if (poll(entries, 2, 5) <= 0) continue;
    // A new connection replaces the polled one, and the old one's readiness
    // says nothing about the new socket (which may even reuse its number).
    const bool readable = entries[1].fd >= 0 && (entries[1].revents & (POLLIN | POLLHUP | POLLERR));
    if (entries[0].revents & POLLIN && Accept()) continue;
    if (readable) ReadSome();
  }
}

bool ScriptedStreamPeer::Accept() {
  const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return false;
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) EndConnection();
  fd_ = fd;
  ++connection_;
  pending_.clear();
  // The next client starts with a plain key exchange, which an old key would garble.
  key_.clear();
  loggedIn_ = false;
  acceptTimes_.push_back(vexbase::Clock().MonotonicMs());
  // Counted after the time is stored, so a test that sees the new count also finds its time in
  // AcceptTimes.
  ++accepted_;
  return true;
}

std::vector<uint64_t> ScriptedStreamPeer::AcceptTimes() {
  std::lock_guard lock(mutex_);
  return acceptTimes_;
}

// The caller holds mutex_ and has checked that fd_ is open.
void ScriptedStreamPeer::EndConnection() {
  close(fd_);
  fd_ = -1;
  loggedIn_ = false;
  ++ended_;
}

void ScriptedStreamPeer::ReadSome() {
  std::vector<std::vector<uint8_t>> messages;
  {
    std::lock_guard lock(mutex_);
    // A test may have dropped the connection between the poll and this lock.
    if (fd_ < 0) return;
    uint8_t buffer[65536];
    const ssize_t got = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (got <= 0) {
      EndConnection();
      return;
    }
    pending_.insert(pending_.end(), buffer, buffer + got);
    while (pending_.size() >= 2) {
      // The prefix is little-endian and counts the whole message, itself included: 0C 00 announces
      // 12 bytes.
      const size_t length = pending_[0] | (pending_[1] << 8);
      // Six bytes are the prefix and the command, the least CommandOf can read. An incomplete
      // message stays in pending_ for the next read.
      if (length < 6 || pending_.size() < length) break;
      messages.emplace_back(pending_.begin(), pending_.begin() + static_cast<long>(length));
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(length));
    }
  }
  // Done outside the lock, because Handle takes the same non-recursive mutex.
  for (auto& message : messages) Handle(std::move(message));
}

void ScriptedStreamPeer::Handle(std::vector<uint8_t> message) {
  std::unique_lock lock(mutex_);
  if (!key_.empty()) UnscrambleStream(message.data(), message.size(), key_.data(), kKeyLength);
  const uint32_t command = CommandOf(message);
  received_.push_back({connection_, command, message});
  const Script script = script_;
  // Released before answering, since the answers lock again on their own.
  lock.unlock();
  if (command == kExchange && !script.direct) AnswerKeyExchange(message);
  if ((command == kServerLogin || command == kDeviceLogin) && script.answerLogin) AnswerLogin();
}

// A Diffie-Hellman exchange with generator 5: the peer sends 5^secret mod p and raises the
// client's public value to the same secret. The modulus is taken from request bytes 11 to 42 and
// the public value from 48 to 79, hence the minimum of 80.
void ScriptedStreamPeer::AnswerKeyExchange(const std::vector<uint8_t>& request) {
  if (request.size() < 80) return;
  // The modulus in force is the low 256 bits of the client's prime.
  Big modulus(std::vector<uint8_t>(request.begin() + 11, request.begin() + 43));
  std::vector<uint8_t> secretBytes(32);
  std::mt19937 random(static_cast<uint32_t>(port_));
  for (uint8_t& b : secretBytes) b = static_cast<uint8_t>(random());
  Big secret(secretBytes);
  Big generator(std::vector<uint8_t>{5});
  Big publicValue;
  Big shared;
  Big peer(std::vector<uint8_t>(request.begin() + 48, request.begin() + 80));
  BN_CTX* context = BN_CTX_new();
  BN_mod_exp(publicValue.n, generator.n, secret.n, modulus.n, context);
  BN_mod_exp(shared.n, peer.n, secret.n, modulus.n, context);
  BN_CTX_free(context);
  // Sent in plain, before key_ is set. The client's scrambled reply can't overtake the key,
  // because this same thread reads it later.
  SendRaw(wire::ExchangeAnswer(publicValue.Bytes(32), kKeyLength));
  std::lock_guard lock(mutex_);
  // The shared value is below the 32-byte modulus, so the upper 32 of these 64 bytes are zero.
  key_ = shared.Bytes(64);
}

void ScriptedStreamPeer::AnswerLogin() {
  Script script;
  {
    std::lock_guard lock(mutex_);
    script = script_;
  }
  if (script.direct) {
    Send(wire::DeviceLoginAnswer(script.loginResult, script.loginOptions, script.codecs));
  } else {
    Send(wire::LoginAnswer(script.loginResult, script.loginOptions, script.codecs, script.statusFlags));
  }
  // Set after the answer is written, so a message sent by a test that waited for LoggedIn follows
  // the login answer on the wire.
  loggedIn_ = script.loginResult == 0;
}

// The caller holds mutex_, which keeps two messages from mixing; send may take only part of the
// bytes, hence the loop.
bool ScriptedStreamPeer::WriteAll(const std::vector<uint8_t>& bytes) {
  if (fd_ < 0) return false;
  size_t sent = 0;
  while (sent < bytes.size()) {
    // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the test
    // process.
    const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool ScriptedStreamPeer::Send(std::vector<uint8_t> message) {
  std::lock_guard lock(mutex_);
  if (!key_.empty()) ScrambleStream(message.data(), message.size(), key_.data(), kKeyLength);
  return WriteAll(message);
}

bool ScriptedStreamPeer::SendRaw(const std::vector<uint8_t>& bytes) {
  std::lock_guard lock(mutex_);
  return WriteAll(bytes);
}

void ScriptedStreamPeer::DropConnection() {
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) EndConnection();
}

}  // namespace qznet::testing
