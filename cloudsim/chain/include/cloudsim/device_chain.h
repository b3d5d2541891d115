#pragma once
// The device side of the simulated service, started from one world: the
// entry-list file server, the entry servers (UDP and TCP on one port), the
// stream servers (live, playback, control), the HLS media server of cloud
// recordings and listening clips, the direct camera and the RTMP peer. The
// simulator program starts it beside the web services; every address is on
// 127.0.0.1 and every port ephemeral (the direct camera keeps the camera
// protocol's port on a loopback address of its own).
//
// The media of each device is made with the ffmpeg program into the media
// folder at start and kept there by its parameters, so a restart on the same
// folder makes nothing again.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cloudsim/simulator.h"
#include "cloudsim/stream_server.h"
#include "cloudsim/world.h"

namespace cloudsim {

// Where a chain listens and the secrets its clients are told: what a
// chain started again must take over from the one before, so its clients
// reach it where they did. A zero port or an empty text is picked afresh.
struct ChainAddresses {
  int listPort = 0;                   // the entry-list file server
  uint16_t entryPort = 0;             // the entry server, UDP and TCP
  std::vector<uint16_t> streamPorts;  // the stream servers, in their order
  uint16_t mediaPort = 0;             // the HLS media server
  uint16_t rtmpPort = 0;
  std::string cameraAddress;          // the direct camera's 127.x.y.z
  std::string listKey;                // the entry list's key
  std::string cameraLogin;            // the direct camera's login
};

struct DeviceChainOptions {
  std::string mediaFolder;  // where the clips are made and kept
  ChainAddresses addresses;  // where to listen; empty parts are picked afresh
  // Live logins one channel may hold, and logins of every kind one stream
  // server holds per channel it serves; a login beyond either is refused.
  size_t liveSessionsPerChannel = 8;
  size_t sessionsPerChannel = 16;
  // Bytes a stream connection may have waiting to leave; a client that
  // reads slower than the stream is cut off beyond it.
  size_t sendQueueBytes = size_t{4} << 20;
};

struct StreamServerAddress {
  uint16_t port = 0;
  std::vector<int64_t> devices;  // device_auto_id of each device it serves
  std::string media;             // the clip it streams (DeviceMedia::ClipName)
};

class DeviceChain {
 public:
  DeviceChain();
  ~DeviceChain();
  DeviceChain(const DeviceChain&) = delete;
  DeviceChain& operator=(const DeviceChain&) = delete;

  // Makes the media and starts every server; false with the reason (a
  // missing ffmpeg program names its package) leaves nothing running.
  bool Start(const World& world, const DeviceChainOptions& options, std::string* error);
  void Stop();

  std::string EntryListBaseUrl() const;  // "http://127.0.0.1:<port>"
  const std::string& EntryListKey() const;
  // The encoded list file the list server sends (the web services' config
  // service serves the same bytes).
  std::string EntryListFile() const;
  uint16_t EntryPort() const;  // UDP and TCP
  std::vector<StreamServerAddress> StreamServers() const;
  // The stream-server faults a test injects from outside: the server of
  // StreamServers()[index] dies (every connection closes, nothing listens),
  // and comes back on its old port. False for an index without a server
  // (or a port that cannot be had again, with the reason).
  bool StopStreamServer(size_t index);
  bool StartStreamServer(size_t index, std::string* error);
  // One message of the server's next connection that has sent `atFrame`
  // media frames breaks as `kind` names ("bad-length-prefix",
  // "over-long-prefix", "bad-body", "drop-connection", "silence",
  // "video-silence", "audio-silence", "stall", "cut-message",
  // "offline-notice", and the faults over the pictures that follow); with
  // `connection` not 0, only that logged-in connection's. False for an
  // index without a server, an unknown kind or a connection that is not
  // logged in there (with the reason).
  bool InjectStreamFault(size_t index, const std::string& kind, size_t atFrame, int connection, std::string* error);
  // The connections logged in to the server of StreamServers()[index] now;
  // nullopt for an index without a server.
  std::optional<std::vector<stream::SessionRecord>> StreamSessions(size_t index) const;
  // The logins the server of StreamServers()[index] admitted so far (a
  // test waits for a client's next one); -1 for an index without a server.
  int AdmittedStreamLogins(size_t index) const;
  // The HLS media server: "<base>/cloud/<device>_<start>.ts" are recorded
  // segments, "<base>/listen.aac" the listening clip.
  std::string MediaBaseUrl() const;
  std::string RecordedSegmentsUrl() const;  // "<base>/cloud"
  std::string CameraHost() const;
  uint16_t CameraPort() const;
  const std::string& CameraLogin() const;
  std::string RtmpUrl() const;  // "rtmp://127.0.0.1:<port>/live/<first device>"
  // Where the running chain listens, as a chain started again takes it.
  ChainAddresses Addresses() const;

  // The chain's lines of the client settings file: [service]
  // entry_list_base_url and entry_list_key, and the [device_chain] addresses.
  std::vector<SettingsLine> ClientSettings() const;
  // The chain's member of the ready file, a JSON object text.
  std::string ReadyJson() const;

  struct Parts;

 private:
  std::unique_ptr<Parts> parts_;
};

}  // namespace cloudsim
