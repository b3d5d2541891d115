#pragma once
// A simulated entry server: one UDP socket and one TCP listener on the same
// loopback port. It reads entry queries with its own decoder and answers each
// with the stream server and stream token that its directory gives for the
// channel. Switches make it drop UDP, answer with an error code, stay silent,
// answer from another port, or send a new list of entry servers.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cloudsim/entry/entry_wire.h"
#include "cloudsim/world.h"

namespace cloudsim::entry {

struct StreamAssignment {
  WireEndpoint streamServer;
  std::vector<uint8_t> token;
};

// The stream server of a channel; nothing for a channel it does not know.
// serial is the device identifier's base64 text.
using Directory = std::function<std::optional<StreamAssignment>(const std::string& serial, uint8_t channel)>;

// The stream token the entry servers hand out for a channel, and that the
// simulator's stream server expects at login: "stream-<serial>-<channel>".
std::string StreamToken(const std::string& serial, uint8_t channel);

// Every channel of every device of the world goes to streamServer, with its
// StreamToken; a device is found by its StreamDeviceId.
Directory DirectoryFromWorld(const World& world, WireEndpoint streamServer);
// The same with the stream server chosen per device.
Directory DirectoryFromWorld(const World& world, std::function<WireEndpoint(const Device&)> serverOf);

// Answer for a channel the directory does not know.
constexpr int32_t kUnknownChannelCode = 40401;

class EntryServer {
 public:
  struct Switches {
    bool dropUdp = false;  // read UDP queries, never answer them
    bool silent = false;   // answer nothing, on UDP or TCP
    int32_t errorCode = 0;  // non-zero: answer every query with this code
    std::string errorText;
    bool answerFromOtherPort = false;  // UDP answers leave from another socket
    bool withoutChannel = false;       // answers lack the channel group
    std::vector<WireEndpoint> newEntryServers;
  };

  struct Received {
    bool tcp = false;
    bool scrambled = false;
    uint64_t atMs = 0;  // the simulator's clock (vexbase::Clock()) on arrival
    QueryRequest request;
  };

  explicit EntryServer(Directory directory);
  ~EntryServer();
  EntryServer(const EntryServer&) = delete;
  EntryServer& operator=(const EntryServer&) = delete;

  // Listens on `port` of the loopback address, UDP and TCP (0: an ephemeral
  // one, free on both; Port() tells which).
  bool Start(std::string* error = nullptr, uint16_t port = 0);
  void Stop();
  uint16_t Port() const { return port_; }
  WireEndpoint Endpoint() const { return LoopbackEndpoint(port_); }

  void SetSwitches(const Switches& switches);
  std::vector<Received> Requests() const;
  size_t UdpRequests() const;
  size_t TcpRequests() const;
  // Answers handed to the system so far (UDP and TCP).
  size_t AnswersSent() const { return answersSent_.load(); }

 private:
  // Binds the listener and the UDP socket to `port` (0: the listener's
  // ephemeral one); what failed, or nullptr.
  const char* BindPair(uint16_t port);
  void Serve();
  void HandleDatagram();
  void HandleConnection();
  std::optional<std::vector<uint8_t>> Answer(const QueryRequest& request, const Switches& switches);
  Switches CurrentSwitches() const;
  void Record(bool tcp, bool scrambled, const QueryRequest& request);

  Directory directory_;
  int udp_ = -1;
  int otherUdp_ = -1;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> running_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  Switches switches_;
  std::vector<Received> received_;
  std::vector<int> heldConnections_;
  uint32_t randomState_ = 0x2545F491u;
  std::atomic<size_t> answersSent_{0};
};

}  // namespace cloudsim::entry
