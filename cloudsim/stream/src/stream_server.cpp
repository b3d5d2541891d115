/*
 * Runs the stream server's listening socket and its threads. Start binds the loopback port and
 * launches Serve, which accepts clients and gives each a thread with a StreamConnection. All of
 * them share one State, through which the setters reach the connections and the getters read what
 * was recorded. Halt ends the threads in a fixed order; Stop also frees the port, while
 * StopHoldingPort keeps it bound for a later Start.
 */
#include "cloudsim/stream_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cloudsim/device_naming.h"
#include "cloudsim/entry/entry_server.h"
#include "server_state.h"
#include "stream_connection.h"
#include "vexor/base/listen_port.h"

namespace cloudsim::stream {

namespace {

// Also the longest Serve sleeps before it looks at `running` again, so it bounds how long Halt
// waits for the acceptor.
constexpr int kAcceptPollMs = 10;

std::vector<TimeSpan> Spans(const std::vector<RecordPeriod>& periods) {
  std::vector<TimeSpan> spans;
  for (const RecordPeriod& period : periods)
    spans.emplace_back(static_cast<uint32_t>(period.start), static_cast<uint32_t>(period.end));
  return spans;
}

}  // namespace

// Flattens the world into one entry per channel of each device, with the device's values repeated
// in each entry.
std::vector<StreamChannel> ChannelsFromWorld(const World& world) {
  std::vector<StreamChannel> channels;
  for (const Device& device : world.devices) {
    for (const Channel& each : device.channels) {
      StreamChannel channel;
      channel.serial = StreamDeviceId(device);
      channel.channel = static_cast<uint8_t>(each.channelId);
      // Derived from the serial and channel number, so both must be set before this line.
      channel.token = entry::StreamToken(channel.serial, channel.channel);
      // A channel counts as online only if its device is online too.
      channel.online = device.online != 0 && each.status == 1;
      channel.cardRecords = Spans(device.records);
      channel.recorderRecords = Spans(device.motion);
      channels.push_back(std::move(channel));
    }
  }
  return channels;
}

namespace {

enum class PortUse { Listen, Hold };

// A TCP socket bound to the loopback `port` (0: an ephemeral one), -1 when
// it cannot be bound. Port reuse lets the listener and the socket that holds
// its port while it is stopped be bound at the same time, one a moment
// before the other closes. The holder does not reuse the address: a socket
// that nothing listens on would otherwise share the port with any program
// that binds it with address reuse.
int BoundLoopbackSocket(uint16_t port, PortUse use) {
  // Close-on-exec keeps the socket out of child processes, which would otherwise hold the port
  // open after this server has closed it.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  if (use == PortUse::Listen) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof(on));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (!vexbase::BindListenSocket(fd, address)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

StreamServer::StreamServer(StreamServerConfig config) : state_(std::make_shared<State>(std::move(config))) {}

StreamServer::~StreamServer() { Stop(); }

// Port 0 means the port of the last start, or an ephemeral one if there was none. A failed start
// runs Stop, so it gives up a held port as well.
bool StreamServer::Start(std::string* error, uint16_t port) {
  if (port != 0) port_ = port;
  auto fail = [&](const char* what) {
    // The message is built before Stop runs, since its close calls could overwrite errno.
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    Stop();
    return false;
  };
  // A server started again listens where it listened before: the entry
  // servers keep handing out that address.
  listener_ = BoundLoopbackSocket(port_, PortUse::Listen);
  if (listener_ < 0) return fail("bind");
  sockaddr_in address{};
  socklen_t length = sizeof(address);
  // Reads back the port the system chose when an ephemeral one was asked for.
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  if (listen(listener_, 16) != 0) return fail("listen");
  ReleasePort();  // the listener holds it now
  // Set before the thread starts; Serve would otherwise find it false and return at once.
  state_->running = true;
  acceptor_ = std::thread([this] { Serve(); });
  return true;
}

void StreamServer::Stop() {
  Halt();
  ReleasePort();
}

// Stops serving but keeps others off the port, so that Start can listen on the same address again.
// A second call finds no listener and leaves the holder as it is.
void StreamServer::StopHoldingPort() {
  // Bound before the listener closes, so that the port is never free.
  if (listener_ >= 0 && portHolder_ < 0) portHolder_ = BoundLoopbackSocket(port_, PortUse::Hold);
  Halt();
}

void StreamServer::ReleasePort() {
  if (portHolder_ >= 0) close(portHolder_);
  portHolder_ = -1;
}

// Can be called repeatedly, also on a server that never started, because joined threads and closed
// sockets are skipped.
void StreamServer::Halt() {
  state_->running = false;
  // The acceptor goes first: after this no thread can be added to the list, and nobody polls the
  // listener that is closed below.
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(state_->threadsMutex);
    // Taken out under the lock and joined outside it, so the mutex is not held while connections
    // wind down.
    threads.swap(state_->threads);
  }
  for (std::thread& thread : threads) thread.join();
  if (listener_ >= 0) close(listener_);
  listener_ = -1;
}

void StreamServer::Serve() {
  while (state_->running) {
    pollfd entry{listener_, POLLIN, 0};
    // A timeout and an error both lead back to the check of `running`.
    if (poll(&entry, 1, kAcceptPollMs) <= 0) continue;
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int on = 1;
    // Sends small messages at once instead of holding them back to fill a packet.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    // The running count doubles as the connection's id, so ids are not used twice within one
    // State, even across restarts.
    const int id = ++state_->connections;
    std::lock_guard<std::mutex> lock(state_->threadsMutex);
    // The thread holds its own reference to the State, which thus outlives the connection that
    // uses it by reference. A finished thread stays in the list until Halt joins it.
    state_->threads.emplace_back([state = state_, fd, id] {
      StreamConnection connection(*state, fd, id);
      connection.Run();
    });
  }
}

uint16_t StreamServer::Port() const { return port_; }
entry::WireEndpoint StreamServer::Endpoint() const { return entry::LoopbackEndpoint(port_); }

void StreamServer::SetSwitches(const StreamSwitches& switches) { state_->SetSwitches(switches); }
StreamSwitches StreamServer::Switches() const { return state_->CurrentSwitches(); }

// Only raises a counter in the shared state; nothing is sent on the calling thread.
// DropConnections works the same way.
void StreamServer::SendOfflineNotice() { state_->offlineNotices += 1; }
void StreamServer::SendOtherUserData(const std::string& sender, const std::string& text) {
  state_->AddOtherUserData(sender, text);
}
void StreamServer::DropConnections() { state_->drops += 1; }
void StreamServer::QueueDeviceData(const Bytes& data) { state_->QueueDeviceData(data); }

// This getter and the ones after it return values, so a caller holds a snapshot that later traffic
// does not change.
std::vector<MessageRecord> StreamServer::Messages() const { return state_->Copy(state_->messages); }
std::vector<LoginRecord> StreamServer::Logins() const { return state_->Copy(state_->logins); }
std::vector<SessionRecord> StreamServer::Sessions() const { return state_->Sessions(); }
bool StreamServer::HasSession(int connection) const { return state_->HasSession(connection); }
std::vector<ActionRecord> StreamServer::Actions() const { return state_->Copy(state_->actions); }
std::vector<Bytes> StreamServer::DeviceDataReceived() const { return state_->Copy(state_->deviceDataReceived); }
size_t StreamServer::StatusReports() const { return state_->statusReports.load(); }
std::vector<TalkRecord> StreamServer::Talk() const { return state_->Copy(state_->talk); }
std::vector<RecordQueryRecord> StreamServer::RecordQueries() const { return state_->Copy(state_->recordQueries); }
std::vector<HistoryQueryRecord> StreamServer::HistoryQueries() const { return state_->Copy(state_->historyQueries); }
int StreamServer::Connections() const { return state_->connections.load(); }
int StreamServer::OpenConnections() const { return state_->open.load(); }
int StreamServer::KeyExchanges() const { return state_->keyExchanges.load(); }
size_t StreamServer::FramesSent() const { return state_->framesSent.load(); }
size_t StreamServer::LargestSendQueue() const { return state_->largestSendQueue.load(); }
int StreamServer::CutOff() const { return state_->cutOff.load(); }

}  // namespace cloudsim::stream
