/*
 * Answers entry queries on loopback over UDP and TCP under one port number, from a single
 * background thread. Start binds the pair and a spare UDP socket, then Serve polls the pair and
 * passes each datagram or connection to its handler. Both handlers parse and record the request,
 * copy the switches and let Answer build the reply; the reply is scrambled for UDP and plain for
 * TCP. The mutex guards the switches, the recorded requests and the held connections, because
 * callers use them while the thread runs. Stop joins the thread before closing the descriptors it
 * uses.
 */
#include "cloudsim/entry/entry_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "cloudsim/device_naming.h"
#include "cloudsim/entry/list_cipher.h"
#include "vexor/base/clock.h"
#include "vexor/base/listen_port.h"

namespace cloudsim::entry {

namespace {
// Longest sleep in Serve before running_ is read again, so it bounds how long Stop waits for an
// idle thread.
constexpr int kPollMs = 10;
// Applies to each poll in ReadMessage, not to the whole message, and no other client is served
// during the wait.
constexpr int kTcpReadWaitMs = 2000;
constexpr size_t kMaxMessage = 2048;
// Ephemeral TCP ports tried for one whose number is free on UDP too.
constexpr size_t kPairAttempts = 64;
// Start compares this by pointer, so BindPair has to return this constant and not a literal with
// the same text.
constexpr const char* kUdpBind = "udp bind";

std::string Base64OfId(const std::vector<uint8_t>& id) { return Base64(id); }

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

bool ReadMessage(int fd, std::vector<uint8_t>* message) {
  message->clear();
  size_t expected = 2;
  uint8_t buffer[kMaxMessage];
  while (message->size() < expected) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, kTcpReadWaitMs) <= 0) return false;
    const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
    if (got <= 0) return false;
    message->insert(message->end(), buffer, buffer + got);
    // The first two bytes give the total length, low byte first and counting themselves: 23, 0
    // means 21 more bytes follow.
    if (message->size() >= 2) expected = (*message)[0] | ((*message)[1] << 8);
    if (expected < 6 || expected > kMaxMessage) return false;
  }
  // Drops bytes received past the declared length, because ParseQueryRequest demands an exact
  // match.
  message->resize(expected);
  return true;
}
}  // namespace

std::string StreamToken(const std::string& serial, uint8_t channel) {
  // Serial AQID and channel 2 give "stream-AQID-2"; to_string prints the uint8_t as a number, not
  // as a character.
  return "stream-" + serial + "-" + std::to_string(channel);
}

Directory DirectoryFromWorld(const World& world, WireEndpoint streamServer) {
  return DirectoryFromWorld(world, [streamServer](const Device&) { return streamServer; });
}

Directory DirectoryFromWorld(const World& world, std::function<WireEndpoint(const Device&)> serverOf) {
  // The devices are copied into the function, so later changes to the world do not reach a
  // directory already built.
  return [devices = world.devices, serverOf = std::move(serverOf)](
             const std::string& serial, uint8_t channel) -> std::optional<StreamAssignment> {
    for (const Device& device : devices) {
      // Answer passes the Base64 text of the wire id, so the match is against the device's stream
      // identifier and not its raw serial.
      if (StreamDeviceId(device) != serial) continue;
      // A device that lists no channels accepts every channel number; otherwise the number has to
      // be one of those listed.
      bool known = device.channels.empty();
      for (const Channel& each : device.channels) known = known || each.channelId == channel;
      if (!known) return std::nullopt;
      const std::string token = StreamToken(serial, channel);
      return StreamAssignment{serverOf(device), std::vector<uint8_t>(token.begin(), token.end())};
    }
    return std::nullopt;
  };
}

EntryServer::EntryServer(Directory directory) : directory_(std::move(directory)) {}

EntryServer::~EntryServer() { Stop(); }

// Must not be called while the thread runs, since assigning to a joinable std::thread terminates
// the process. On failure everything opened so far is closed again through Stop.
bool EntryServer::Start(std::string* error, uint16_t port) {
  auto fail = [&](const char* what) {
    // The text is built before Stop runs, because its close calls may change errno.
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    Stop();
    return false;
  };
  // The kernel picks an ephemeral TCP port without looking at UDP, so the
  // number it gives may be another program's UDP port. Each such listener is
  // kept open while the next is asked for (so the kernel gives another
  // number) and closed once a number free for both is found.
  std::vector<int> unpaired;
  const char* failed = BindPair(port);
  // Retries only when the caller accepts any port and the UDP number is taken; a fixed port would
  // meet the same conflict again.
  while (failed == kUdpBind && errno == EADDRINUSE && port == 0 && unpaired.size() < kPairAttempts) {
    // The listener moves to the list still open, which also frees listener_ for the next BindPair
    // to overwrite without losing a descriptor.
    unpaired.push_back(std::exchange(listener_, -1));
    close(std::exchange(udp_, -1));
    failed = BindPair(port);
  }
  // Closing the spare listeners may overwrite errno, which fail still has to report.
  const int cause = errno;
  for (int fd : unpaired) close(fd);
  errno = cause;
  if (failed != nullptr) return fail(failed);
  if (listen(listener_, 8) != 0) return fail("listen");
  otherUdp_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (otherUdp_ < 0) return fail("udp socket");
  sockaddr_in other = Loopback(0);
  if (bind(otherUdp_, reinterpret_cast<sockaddr*>(&other), sizeof(other)) != 0) return fail(kUdpBind);
  // Set before the thread starts, or Serve could see false and return at once.
  running_ = true;
  thread_ = std::thread([this] { Serve(); });
  return true;
}

// Returns the name of the step that failed, or nullptr. Sockets opened before a failure stay in
// listener_ and udp_ for the caller to close.
const char* EntryServer::BindPair(uint16_t port) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return "tcp socket";
  const int on = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in address = Loopback(port);
  if (!vexbase::BindListenSocket(listener_, address)) return "tcp bind";
  socklen_t length = sizeof(address);
  // With port 0 only the kernel knows the number it chose; it is read back so that the UDP socket
  // can ask for the same one.
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  udp_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (udp_ < 0) return "udp socket";
  address = Loopback(port_);
  if (bind(udp_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return kUdpBind;
  return nullptr;
}

// Works at any stage and more than once: a thread never started is not joinable, and -1 marks a
// descriptor already closed.
void EntryServer::Stop() {
  running_ = false;
  if (thread_.joinable()) thread_.join();
  for (int* fd : {&udp_, &otherUdp_, &listener_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  for (int fd : heldConnections_) close(fd);
  heldConnections_.clear();
}

void EntryServer::SetSwitches(const Switches& switches) {
  std::lock_guard<std::mutex> lock(mutex_);
  switches_ = switches;
}

EntryServer::Switches EntryServer::CurrentSwitches() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return switches_;
}

std::vector<EntryServer::Received> EntryServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

size_t EntryServer::UdpRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t count = 0;
  for (const Received& each : received_) count += each.tcp ? 0 : 1;
  return count;
}

size_t EntryServer::TcpRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t count = 0;
  for (const Received& each : received_) count += each.tcp ? 1 : 0;
  return count;
}

void EntryServer::Record(bool tcp, bool scrambled, const QueryRequest& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  received_.push_back(Received{tcp, scrambled, vexbase::Clock().MonotonicMs(), request});
}

void EntryServer::Serve() {
  while (running_) {
    pollfd entries[2] = {{udp_, POLLIN, 0}, {listener_, POLLIN, 0}};
    if (poll(entries, 2, kPollMs) <= 0) continue;
    if (entries[0].revents & POLLIN) HandleDatagram();
    if (entries[1].revents & POLLIN) HandleConnection();
  }
}

std::optional<std::vector<uint8_t>> EntryServer::Answer(const QueryRequest& request, const Switches& switches) {
  if (switches.silent) return std::nullopt;
  QueryResponse response;
  response.deviceId = request.deviceId;
  response.channel = request.channel;
  response.linkWord = request.linkWord;
  response.withChannel = !switches.withoutChannel;
  response.newEntryServers = switches.newEntryServers;
  // Called without the mutex held, and for every query that is not silenced, even when the error
  // switch then overrides its result.
  const std::optional<StreamAssignment> assignment = directory_(Base64OfId(request.deviceId), request.channel);
  if (switches.errorCode != 0) {
    response.errorCode = switches.errorCode;
    response.errorText = switches.errorText;
  } else if (!assignment) {
    response.errorCode = kUnknownChannelCode;
    response.errorText = "device not found";
  } else {
    response.streamServer = assignment->streamServer;
    response.streamToken = assignment->token;
  }
  return BuildQueryResponse(response);
}

void EntryServer::HandleDatagram() {
  uint8_t buffer[kMaxMessage];
  sockaddr_in peer{};
  socklen_t length = sizeof(peer);
  const ssize_t got = recvfrom(udp_, buffer, sizeof(buffer), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&peer), &length);
  if (got <= 0) return;
  std::vector<uint8_t> datagram(buffer, buffer + got);
  // Noted before unscrambling, which clears the flag bits in byte 1.
  const bool scrambled = datagram.size() > 1 && datagram[1] >= 8 && datagram[1] <= 15;
  if (!UnscrambleDatagram(datagram)) return;
  const std::optional<QueryRequest> request = ParseQueryRequest(datagram.data(), datagram.size());
  if (!request) return;
  // Recorded ahead of the drop and silent switches, so unanswered queries are counted too.
  Record(false, scrambled, *request);
  const Switches switches = CurrentSwitches();
  if (switches.dropUdp) return;
  std::optional<std::vector<uint8_t>> answer = Answer(*request, switches);
  if (!answer) return;
  // A linear congruential step gives each reply its own scrambling byte, taken from bits 16 to 23
  // of the state.
  randomState_ = randomState_ * 1103515245u + 12345u;
  ScrambleDatagram(*answer, static_cast<uint8_t>(randomState_ >> 16));
  // The spare socket has another port number, so the client sees a reply from an address it did
  // not ask.
  const int from = switches.answerFromOtherPort ? otherUdp_ : udp_;
  if (sendto(from, answer->data(), answer->size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&peer), sizeof(peer)) > 0) {
    answersSent_ += 1;
  }
}

void EntryServer::HandleConnection() {
  const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  std::vector<uint8_t> message;
  std::optional<QueryRequest> request;
  // A failed read or parse leaves the request empty; the connection is then closed unanswered and
  // unrecorded.
  if (ReadMessage(fd, &message)) request = ParseQueryRequest(message.data(), message.size());
  if (request) Record(true, false, *request);
  const Switches switches = CurrentSwitches();
  const std::optional<std::vector<uint8_t>> answer =
      request ? Answer(*request, switches) : std::optional<std::vector<uint8_t>>();
  if (answer) {
    if (send(fd, answer->data(), answer->size(), MSG_NOSIGNAL) > 0) answersSent_ += 1;
  } else if (request && switches.silent) {
    // The descriptor stays open so that the client sees neither an answer nor a close; Stop
    // releases it.
    std::lock_guard<std::mutex> lock(mutex_);
    heldConnections_.push_back(fd);
    return;
  }
  close(fd);
}

}  // namespace cloudsim::entry
