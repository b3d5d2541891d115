/*
 * Brings up the simulated device services in the order their addresses depend on each other: the
 * stream servers first, then the entry server that hands out their endpoints, then the list server
 * that names the entry port, and after these the media server, the camera and the RTMP peer. All
 * of it lives in one Parts object, which Start builds and Stop drops, so a failure at any step is
 * undone by dropping it. Single stream servers can be stopped, started and given faults meanwhile,
 * one call at a time under streamSwitch. That lock lies inside Parts, so Start and Stop must not
 * run beside other calls.
 */
#include "cloudsim/device_chain.h"

#include <json/json.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <random>

#include "clip_library.h"
#include "cloudsim/device_naming.h"
#include "cloudsim/direct_camera.h"
#include "cloudsim/entry/entry_server.h"
#include "cloudsim/entry/list_server.h"
#include "cloudsim/flv_tags.h"
#include "cloudsim/media_server.h"
#include "cloudsim/rtmp_peer.h"
#include "cloudsim/stream_server.h"
#include "stream_plan.h"

namespace cloudsim {

namespace {

// StartMedia registers its aliases under this folder and RecordedSegmentsUrl tells clients the
// same one, so both must take it from here.
constexpr char kRecordedFolder[] = "cloud";
// The HLS media server's bounds: open connections, and how long a client
// that stops reading may hold a send before it is cut off.
constexpr size_t kMediaConnections = 64;
constexpr int kMediaSendTimeoutMs = 10000;

// A file that cannot be opened gives an empty vector, the same as an empty file; callers get no
// error from here.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Letters and digits, so the text fits every settings file unquoted.
std::string RandomText(size_t length) {
  // Leaves out l, o, I, O, 0 and 1, which are easily misread.
  static const char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::random_device seed;
  // Both ends of the range are included and sizeof counts the closing NUL: 56 characters make
  // sizeof 57, so the indexes run from 0 to 55.
  std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
  std::string text;
  for (size_t i = 0; i < length; ++i) text += kAlphabet[pick(seed)];
  return text;
}

// The first H.264 device of the world (the direct camera and the RTMP peer
// stream its clip), or a default clip when there is none.
DeviceMedia CameraClip(const World& world) {
  for (const Device& device : world.devices) {
    if (device.media.codec == "h264") return device.media;
  }
  return DeviceMedia{};
}

// Builds the message sequence of the RTMP peer: the sequence header at time 0, then one tag per
// picture, then a silence step. All pictures are converted before the first step is written,
// because the header needs the sps and pps that the conversion fills in along the way. fps must
// not be 0.
RtmpScript RtmpScriptOf(const std::vector<uint8_t>& annexB, int fps) {
  RtmpScript script;
  flv::Bytes sps;
  flv::Bytes pps;
  std::vector<flv::AvcPicture> pictures;
  for (CameraPicture& picture : SplitAnnexBPictures(annexB)) {
    pictures.push_back(flv::AvcFromAnnexB(picture.bytes, sps, pps));
  }
  // Without a picture there is no parameter set to build a header from, so the script stays empty.
  if (pictures.empty()) return script;
  script.push_back(RtmpStep::Tag(flv::kMessageVideo, 0,
                                       flv::AvcSequenceHeader(flv::AvcConfigurationRecord(sps, pps))));
  for (size_t i = 0; i < pictures.size(); ++i) {
    // Multiplying before dividing keeps the rounding from adding up: at 30 fps picture 1 is at 33
    // ms and picture 3 at 100 ms, not 99.
    const uint32_t at = static_cast<uint32_t>(i * 1000 / static_cast<size_t>(fps));
    script.push_back(RtmpStep::Tag(flv::kMessageVideo, at,
                                         flv::AvcNalUnits(pictures[i].key, 0, pictures[i].lengthPrefixed)));
  }
  script.push_back(RtmpStep::Silence());
  return script;
}

}  // namespace

// Everything one run of the chain owns. Members are destroyed in reverse order of declaration, so
// the RTMP peer, the camera and the media server go first, then the stream servers, the entry
// server and at last the list server.
struct DeviceChain::Parts {
  explicit Parts(const DeviceChainOptions& options)
      : clips(options.mediaFolder),
        wanted(options.addresses),
        listKey(wanted.listKey.empty() ? RandomText(8) : wanted.listKey),
        media(options.mediaFolder),
        cameraLogin(wanted.cameraLogin.empty() ? "admin-" + RandomText(10) : wanted.cameraLogin) {}

  ClipLibrary clips;
  entry::ListServer list;
  // The addresses asked for, with 0 or empty text where a fresh one is to be picked. The
  // constructor reads it to set listKey and cameraLogin, so it must stay declared before both.
  ChainAddresses wanted;
  std::string listKey;
  std::unique_ptr<entry::EntryServer> entry;
  // streams[i] and streamAddresses[i] describe the same server. Both grow together in StartStreams
  // and never shrink while the chain runs, so an index a caller holds stays good, even for a
  // stopped server.
  std::vector<std::unique_ptr<stream::StreamServer>> streams;
  std::vector<StreamServerAddress> streamAddresses;
  std::mutex streamSwitch;  // one stop or start of a stream server at a time
  MediaServer media;
  // A file name within the media folder, not a path; it is also the clip's path below the media
  // server's base URL.
  std::string listeningClip;
  std::unique_ptr<DirectCamera> camera;
  std::string cameraLogin;
  RtmpPeer rtmp;
  // The last part of the RTMP URL, set in StartCamera.
  std::string rtmpStream;

  bool StartStreams(const World& world, const DeviceChainOptions& options, std::string* error);
  bool StartMedia(const World& world, std::string* error);
  bool StartCamera(const World& world, std::string* error);
};

// Starts one stream server per plan, then the entry server and the list server. On false the
// servers already started are still in streams; DeviceChain::Start ends them by dropping the
// Parts.
bool DeviceChain::Parts::StartStreams(const World& world, const DeviceChainOptions& options, std::string* error) {
  // Filled as the servers start, and later answers the entry server's question of where a device
  // is served.
  std::map<int64_t, entry::WireEndpoint> serverOf;
  for (const StreamServerPlan& plan : PlanStreamServers(world)) {
    std::shared_ptr<const stream::StreamMedia> clip = clips.StreamMediaOf(plan.media, error);
    if (!clip) return false;
    stream::StreamServerConfig config;
    config.media = *clip;
    const DeviceMedia subStream = plan.media.SubStream();
    // When the sub stream comes out as the same clip there is nothing more to make, and subMedia
    // keeps its default.
    if (subStream.ClipName() != plan.media.ClipName()) {
      std::shared_ptr<const stream::StreamMedia> sub = clips.StreamMediaOf(subStream, error);
      if (!sub) return false;
      config.subMedia = *sub;
    }
    std::shared_ptr<const stream::StreamMedia> switched = clips.StreamMediaOf(plan.media.SwitchedResolution(), error);
    if (!switched) return false;
    config.switchedMedia = *switched;
    config.keyFramePadBytes = 0;
    config.channels = plan.channels;
    config.maxStreamsPerChannel = options.liveSessionsPerChannel;
    // The limit grows with the plan: 3 channels at the default of 16 allow 48 logins on this
    // server.
    config.maxSessions = options.sessionsPerChannel * plan.channels.size();
    config.maxQueuedBytes = options.sendQueueBytes;
    config.audioOnRequest = world.streamAudioOnRequest;
    auto server = std::make_unique<stream::StreamServer>(config);
    // The place this server will take in streams, read before it is pushed. Wanted ports are
    // matched by that place: with two ports given and three servers planned, the third gets 0 and
    // so a fresh port. A restart therefore finds its old ports only if the world gives the same
    // plans in the same order.
    const size_t index = streams.size();
    const uint16_t port = index < wanted.streamPorts.size() ? wanted.streamPorts[index] : 0;
    if (!server->Start(error, port)) return false;
    // The endpoint is asked for after Start, since a port picked afresh is not known before.
    for (const int64_t device : plan.devices) serverOf[device] = server->Endpoint();
    streamAddresses.push_back(StreamServerAddress{server->Port(), plan.devices, plan.media.ClipName()});
    streams.push_back(std::move(server));
  }
  // The lookup keeps its own copy of serverOf, so it does not depend on this function's local. A
  // device in no plan gets an empty endpoint.
  entry = std::make_unique<entry::EntryServer>(
      entry::DirectoryFromWorld(world, [serverOf](const Device& device) {
        const auto found = serverOf.find(device.autoId);
        return found == serverOf.end() ? entry::WireEndpoint{} : found->second;
      }));
  if (!entry->Start(error, wanted.entryPort)) return false;
  if (!list.Start(error, wanted.listPort)) return false;
  // The list names the entry server's actual port, so it can only be written once that server
  // listens.
  list.SetList(entry::ListJson({{entry::ListEntry{"127.0.0.1", "", entry->Port()}}}), listKey);
  return true;
}

// Makes the two fixed clips and serves them from the media folder under the names that clients ask
// for. Both clips are tried before the check, so if both fail *error holds the reason of the
// listening clip.
bool DeviceChain::Parts::StartMedia(const World& world, std::string* error) {
  const std::string segment = clips.RecordedSegment(error);
  listeningClip = clips.ListeningClip(error);
  if (segment.empty() || listeningClip.empty()) return false;
  // One file stands in for every recorded segment, whatever device and start time its name
  // carries.
  media.AddAlias(std::string(kRecordedFolder) + "/", segment);
  // The listening recordings lie below the recorded folder too, but are sound.
  for (const ListeningAudio& audio : world.listening.audio) {
    // A recording with the clip "a.aac" is reached as "cloud/a.aac" and answered with the
    // listening clip. An empty clip name would give "cloud/", the alias of the recorded segments,
    // and is passed over.
    if (!audio.clip.empty()) media.AddAlias(std::string(kRecordedFolder) + "/" + audio.clip, listeningClip);
  }
  // Set before Start, so the bounds hold from the first connection.
  media.SetBounds(kMediaConnections, kMediaSendTimeoutMs);
  if (!media.Start(wanted.mediaPort)) {
    if (error) *error = "the HLS media server could not listen";
    return false;
  }
  return true;
}

// Starts the direct camera and the RTMP peer on the same H.264 clip, each cutting the video file
// into pictures for itself.
bool DeviceChain::Parts::StartCamera(const World& world, std::string* error) {
  const DeviceMedia clip = CameraClip(world);
  // Called for the files it leaves in the folder; VideoFile and AudioFile below only name them. A
  // clip already made for a stream server is taken from memory.
  if (!clips.StreamMediaOf(clip, error)) return false;
  CameraMedia cameraMedia;
  cameraMedia.pictures = SplitAnnexBPictures(ReadBytes(clips.VideoFile(clip)));
  if (clip.audio) cameraMedia.audioFrames = SplitG711Blocks(ReadBytes(clips.AudioFile(clip)));
  DirectCameraConfig config;
  config.login = cameraLogin;
  config.address = wanted.cameraAddress;
  // Whole milliseconds: 25 fps gives 40 and 30 fps gives 33. fps must not be 0, and above 1000 the
  // interval would become 0.
  config.frameIntervalMs = 1000 / clip.fps;
  camera = std::make_unique<DirectCamera>(config, std::move(cameraMedia));
  if (!camera->Start()) {
    if (error) *error = "the direct camera could not listen";
    return false;
  }
  // Named after the first device of the world, while the clip comes from the first H.264 device,
  // so the two can belong to different devices.
  rtmpStream = world.devices.empty() ? "camera" : StreamDeviceId(world.devices.front());
  rtmp.SetScripts({RtmpScriptOf(ReadBytes(clips.VideoFile(clip)), clip.fps)});
  if (!rtmp.Start(wanted.rtmpPort)) {
    if (error) *error = "the RTMP peer could not listen";
    return false;
  }
  return true;
}

DeviceChain::DeviceChain() = default;

DeviceChain::~DeviceChain() { Stop(); }

bool DeviceChain::Start(const World& world, const DeviceChainOptions& options, std::string* error) {
  // A chain still running is dropped first. This frees its ports, so options may carry the
  // addresses that chain reported.
  Stop();
  const std::string missing = FfmpegMissing();
  // Checked before anything is built, so the caller reads which package to install and not that
  // some clip failed.
  if (!missing.empty()) {
    if (error) *error = missing;
    return false;
  }
  parts_ = std::make_unique<Parts>(options);
  // The steps stop at the first failure, which leaves that step's reason in *error.
  if (!parts_->StartStreams(world, options, error) || !parts_->StartMedia(world, error) ||
      !parts_->StartCamera(world, error)) {
    Stop();
    return false;
  }
  return true;
}

// Dropping the Parts destroys every server with it. With no chain running this does nothing, so it
// can be called repeatedly.
void DeviceChain::Stop() { parts_.reset(); }

// This and the other address accessors read parts_ unchecked and need a chain whose Start returned
// true. The calls that take a stream server index accept a chain that is not running and answer as
// for a bad index.
std::string DeviceChain::EntryListBaseUrl() const { return parts_->list.BaseUrl(); }
const std::string& DeviceChain::EntryListKey() const { return parts_->listKey; }
std::string DeviceChain::EntryListFile() const { return parts_->list.File(); }
uint16_t DeviceChain::EntryPort() const { return parts_->entry->Port(); }
std::vector<StreamServerAddress> DeviceChain::StreamServers() const { return parts_->streamAddresses; }

// The server object stays in its place after the stop, so the other indexes do not move and
// StartStreamServer can bring this one back.
bool DeviceChain::StopStreamServer(size_t index) {
  if (!parts_ || index >= parts_->streams.size()) return false;
  std::lock_guard<std::mutex> lock(parts_->streamSwitch);
  parts_->streams[index]->StopHoldingPort();
  return true;
}

bool DeviceChain::StartStreamServer(size_t index, std::string* error) {
  if (!parts_ || index >= parts_->streams.size()) {
    if (error) *error = "no stream server " + std::to_string(index);
    return false;
  }
  std::lock_guard<std::mutex> lock(parts_->streamSwitch);
  stream::StreamServer& server = *parts_->streams[index];
  server.StopHoldingPort();  // a server still running is started afresh
  // No port is passed, unlike in StartStreams: the server comes back on the port it held through
  // the stop, which is the one the entry server and StreamServers() still give out.
  return server.Start(error);
}
// Counts the login records with result 0; refused logins are recorded too but left out.
int DeviceChain::AdmittedStreamLogins(size_t index) const {
  if (!parts_ || index >= parts_->streams.size()) return -1;
  std::lock_guard<std::mutex> lock(parts_->streamSwitch);
  const std::vector<stream::LoginRecord> logins = parts_->streams[index]->Logins();
  return static_cast<int>(
      std::count_if(logins.begin(), logins.end(), [](const stream::LoginRecord& login) { return login.result == 0; }));
}

std::optional<std::vector<stream::SessionRecord>> DeviceChain::StreamSessions(size_t index) const {
  if (!parts_ || index >= parts_->streams.size()) return std::nullopt;
  std::lock_guard<std::mutex> lock(parts_->streamSwitch);
  return parts_->streams[index]->Sessions();
}

// Checks the index, then the kind, then the connection, and changes the server only when all three
// hold.
bool DeviceChain::InjectStreamFault(size_t index, const std::string& kind, size_t atFrame, int connection,
                                    std::string* error) {
  static const std::pair<const char*, stream::StreamFault> kStreamFaultNames[] = {
      {"bad-length-prefix", stream::StreamFault::kBadLengthPrefix},
      {"over-long-prefix", stream::StreamFault::kOverLongPrefix},
      {"bad-body", stream::StreamFault::kBadBody},
      {"drop-connection", stream::StreamFault::kDropConnection},
      {"silence", stream::StreamFault::kSilence},
      {"video-silence", stream::StreamFault::kVideoSilence},
      {"audio-silence", stream::StreamFault::kAudioSilence},
      {"stall", stream::StreamFault::kStall},
      {"cut-message", stream::StreamFault::kCutMessage},
      {"frozen-clock", stream::StreamFault::kFrozenClock},
      {"offline-notice", stream::StreamFault::kOfflineNotice},
      {"truncated-frames", stream::StreamFault::kTruncatedFrames},
      {"lost-frames", stream::StreamFault::kLostFrames},
      {"timestamp-jump", stream::StreamFault::kTimestampJump},
      {"resolution-change", stream::StreamFault::kResolutionChange},
  };
  if (!parts_ || index >= parts_->streams.size()) {
    if (error) *error = "no stream server " + std::to_string(index);
    return false;
  }
  for (const auto& [name, fault] : kStreamFaultNames) {
    if (kind != name) continue;
    std::lock_guard<std::mutex> lock(parts_->streamSwitch);
    stream::StreamServer& server = *parts_->streams[index];
    // Looked up under the same lock that covers the change below, so no stop or restart through
    // this class can come between. Connection 0 skips the check, as it means whichever connection
    // reaches the frame first.
    if (connection != 0 && !server.HasSession(connection)) {
      if (error) *error = "no connection " + std::to_string(connection) + " logged in to stream server " + std::to_string(index);
      return false;
    }
    // The switches are read, changed in three fields and written back whole, so the server's other
    // switches keep their values. A fault set earlier is replaced, not added to.
    stream::StreamSwitches switches = server.Switches();
    switches.fault = fault;
    switches.faultAtFrame = atFrame;
    switches.faultConnection = connection;
    server.SetSwitches(switches);
    return true;
  }
  if (error) *error = "unknown stream fault \"" + kind + "\"";
  return false;
}

std::string DeviceChain::MediaBaseUrl() const { return "http://127.0.0.1:" + std::to_string(parts_->media.Port()); }
std::string DeviceChain::RecordedSegmentsUrl() const { return MediaBaseUrl() + "/" + kRecordedFolder; }
std::string DeviceChain::CameraHost() const { return parts_->camera->host(); }
uint16_t DeviceChain::CameraPort() const { return parts_->camera->port(); }

// The result can be passed as DeviceChainOptions::addresses to start a chain at the same place. It
// holds neither the media folder nor the limits, which the caller must give again.
ChainAddresses DeviceChain::Addresses() const {
  ChainAddresses addresses;
  addresses.listPort = parts_->list.Port();
  addresses.entryPort = EntryPort();
  // Kept in server order, because StartStreams hands the ports out again by position.
  for (const StreamServerAddress& server : parts_->streamAddresses) addresses.streamPorts.push_back(server.port);
  addresses.mediaPort = parts_->media.Port();
  addresses.rtmpPort = parts_->rtmp.port();
  addresses.cameraAddress = CameraHost();
  addresses.listKey = parts_->listKey;
  addresses.cameraLogin = parts_->cameraLogin;
  return addresses;
}
const std::string& DeviceChain::CameraLogin() const { return parts_->cameraLogin; }
std::string DeviceChain::RtmpUrl() const { return parts_->rtmp.Url("live", parts_->rtmpStream); }

std::vector<SettingsLine> DeviceChain::ClientSettings() const {
  std::string ports;
  for (const StreamServerAddress& server : parts_->streamAddresses) {
    // The ports are joined by commas without spaces, so 40001 and 40002 become "40001,40002".
    ports += (ports.empty() ? "" : ",") + std::to_string(server.port);
  }
  return {
      {"service", "entry_list_base_url", EntryListBaseUrl()},
      {"service", "entry_list_key", EntryListKey()},
      {"device_chain", "entry_server", "127.0.0.1:" + std::to_string(EntryPort())},
      {"device_chain", "stream_servers", ports},
      {"device_chain", "media_base", MediaBaseUrl()},
      {"device_chain", "listening_clip", MediaBaseUrl() + "/" + parts_->listeningClip},
      {"device_chain", "direct_camera", CameraHost() + ":" + std::to_string(CameraPort())},
      {"device_chain", "direct_camera_login", CameraLogin()},
      {"device_chain", "rtmp_url", RtmpUrl()},
  };
}

// Carries the same addresses as ClientSettings, and beyond them which devices and clip each stream
// server has, the recorded segments' URL and the media folder.
std::string DeviceChain::ReadyJson() const {
  Json::Value chain(Json::objectValue);
  chain["entry_list_base_url"] = EntryListBaseUrl();
  chain["entry_list_key"] = EntryListKey();
  chain["entry_port"] = EntryPort();
  Json::Value servers(Json::arrayValue);
  for (const StreamServerAddress& address : parts_->streamAddresses) {
    Json::Value server(Json::objectValue);
    server["port"] = address.port;
    server["media"] = address.media;
    Json::Value devices(Json::arrayValue);
    // The cast names the JsonCpp integer type outright; a plain int64_t can be ambiguous between
    // its constructors on some platforms.
    for (const int64_t device : address.devices) devices.append(Json::Int64(device));
    server["devices"] = devices;
    servers.append(server);
  }
  chain["stream_servers"] = servers;
  chain["media_base"] = MediaBaseUrl();
  chain["recorded_segments"] = RecordedSegmentsUrl();
  chain["listening_clip"] = MediaBaseUrl() + "/" + parts_->listeningClip;
  chain["direct_camera"] = CameraHost() + ":" + std::to_string(CameraPort());
  chain["direct_camera_login"] = CameraLogin();
  chain["rtmp_url"] = RtmpUrl();
  chain["media_folder"] = parts_->clips.folder();
  Json::StreamWriterBuilder builder;
  // With an empty indentation JsonCpp writes the whole object on one line.
  builder["indentation"] = "";
  return Json::writeString(builder, chain);
}

}  // namespace cloudsim
