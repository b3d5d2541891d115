/*
 * Holds the state that the server's connections share and decides which logins are accepted. Admit
 * looks up the channel, then runs Check and registers the session under one lock, so two logins
 * cannot both take the last free place; Leave removes the session again. The configuration is
 * fixed at construction and read without the lock, while the switches, sessions and queued data
 * are touched with the mutex held. Check and FindSession do not lock and rely on their callers for
 * it.
 */
#include "server_state.h"

#include <algorithm>

#include "cloudsim/entry/list_cipher.h"

namespace cloudsim::stream {

namespace {
constexpr int32_t kDeviceOffline = -2;
constexpr int32_t kRateInvalid = -3;
constexpr int32_t kTokenInvalid = -5;
constexpr int32_t kTooManySessions = -6;
constexpr int32_t kListDeviceOffline = -7;
constexpr int32_t kNoTfCard = -8;
constexpr int32_t kOtherUser = -9;
constexpr int32_t kTooManyStreams = -10;

bool IsLive(uint32_t options) { return (options & (kLoginRecorded | kLoginListOnly | kLoginControl)) == 0; }
}  // namespace

// Works on its own copy, so a caller that moves the media in pays for no copying of frames. Audio
// and non-key pictures pass unchanged.
StreamMedia PadKeyPictures(StreamMedia media, size_t size) {
  for (MediaFrame& frame : media.frames)
    if (!frame.audio && frame.key) PadPicture(media.codec, frame.bytes, size);
  return media;
}

StreamServer::State::State(StreamServerConfig serverConfig)
    : config([&] {
        // config is const, so padding and clamping have to happen on the parameter, inside this
        // lambda, before the member is initialised from it.
        serverConfig.media = PadKeyPictures(std::move(serverConfig.media), serverConfig.keyFramePadBytes);
        serverConfig.subMedia = PadKeyPictures(std::move(serverConfig.subMedia), serverConfig.keyFramePadBytes);
        serverConfig.switchedMedia =
            PadKeyPictures(std::move(serverConfig.switchedMedia), serverConfig.keyFramePadBytes);
        // The scrambler reads keyLength bytes of a 64-byte key, and a key of
        // no bytes scrambles nothing.
        serverConfig.keyLength = std::clamp<uint16_t>(serverConfig.keyLength, 1, 64);
        return std::move(serverConfig);
      }()) {}

StreamSwitches StreamServer::State::CurrentSwitches() const {
  std::lock_guard<std::mutex> lock(mutex);
  return switches_;
}

void StreamServer::State::SetSwitches(const StreamSwitches& value) {
  std::lock_guard<std::mutex> lock(mutex);
  switches_ = value;
}

// A fault fires once for the whole server: the first connection that qualifies clears it under the
// lock. With faultAtFrame 10, a connection at 9 frames gets kNone and one at 10 takes the fault. A
// faultConnection of 0 lets whichever connection asks first have it.
StreamFault StreamServer::State::TakeFault(int connection, size_t framesOnConnection) {
  std::lock_guard<std::mutex> lock(mutex);
  if (switches_.fault == StreamFault::kNone || framesOnConnection < switches_.faultAtFrame) return StreamFault::kNone;
  if (switches_.faultConnection != 0 && switches_.faultConnection != connection) return StreamFault::kNone;
  const StreamFault fault = switches_.fault;
  switches_.fault = StreamFault::kNone;
  if (Session* session = FindSession(connection)) session->record.picturesAtFault = session->record.picturesSent;
  return fault;
}

bool StreamServer::State::HasSession(int connection) const {
  std::lock_guard<std::mutex> lock(mutex);
  return std::any_of(sessions_.begin(), sessions_.end(),
                     [&](const Session& session) { return session.record.connection == connection; });
}

const StreamChannel* StreamServer::State::FindChannel(const std::string& serial, uint8_t channel) const {
  for (const StreamChannel& each : config.channels)
    if (each.serial == serial && each.channel == channel) return &each;
  return nullptr;
}

const StreamChannel* StreamServer::State::FindDevice(const std::string& serial) const {
  for (const StreamChannel& each : config.channels)
    if (each.serial == serial) return &each;
  return nullptr;
}

// The order of the tests decides which code a login with several problems gets: a wrong token
// hides an offline device, and an offline device hides a full server. A non-zero loginResult
// switch overrides them all.
int32_t StreamServer::State::Check(const LoginRequest& request, const StreamChannel* channel) const {
  if (switches_.loginResult != 0) return switches_.loginResult;
  const std::string token(request.token.begin(), request.token.end());
  // An unknown channel gets the same code as a wrong token.
  if (!channel || token != channel->token) return kTokenInvalid;
  const bool listOnly = (request.options & kLoginListOnly) != 0;
  if (!channel->online) return listOnly ? kListDeviceOffline : kDeviceOffline;
  const auto& words = channel->linkWords;
  // An empty linkWords list puts no limit on the link word.
  if (!words.empty() && std::find(words.begin(), words.end(), request.linkWord) == words.end()) return kRateInvalid;
  if ((request.options & kLoginRecorded) && !listOnly && !channel->hasTfCard) return kNoTfCard;
  size_t liveOnChannel = 0;
  for (const Session& session : sessions_) {
    // Comparing addresses is enough, since both pointers come from FindChannel and point into
    // config.channels, which stays unchanged.
    if (session.channel != channel) continue;
    if ((request.options & kLoginControl) && (session.options & kLoginControl)) return kOtherUser;
    liveOnChannel += IsLive(session.options) ? 1 : 0;
  }
  // This limit counts sessions of every kind, the next one only live ones on this channel; 0 turns
  // either off. With maxStreamsPerChannel 2, a third live login is refused, while a recorded one
  // is not held back by that limit.
  if (config.maxSessions != 0 && sessions_.size() >= config.maxSessions) return kTooManySessions;
  if (IsLive(request.options) && config.maxStreamsPerChannel != 0 && liveOnChannel >= config.maxStreamsPerChannel)
    return kTooManyStreams;
  return 0;
}

// *channel is set on a refusal too, and is null when no configured channel matches.
int32_t StreamServer::State::Admit(int connection, const LoginRequest& request, const StreamChannel** channel) {
  // Channels are configured by serial in Base64, so the raw device id is encoded before the
  // lookup.
  const std::string serial = entry::Base64(request.deviceId);
  *channel = FindChannel(serial, request.channel);
  std::lock_guard<std::mutex> lock(mutex);
  const int32_t result = Check(request, *channel);
  if (result == 0) {
    Session session{*channel, request.options, {}};
    session.record.connection = connection;
    session.record.serial = serial;
    session.record.channel = request.channel;
    session.record.live = IsLive(request.options);
    sessions_.push_back(std::move(session));
  }
  return result;
}

// Does nothing for a connection that was never admitted, so the connection's destructor can call
// it without asking.
void StreamServer::State::Leave(int connection) {
  std::lock_guard<std::mutex> lock(mutex);
  std::erase_if(sessions_, [&](const Session& session) { return session.record.connection == connection; });
}

StreamServer::State::Session* StreamServer::State::FindSession(int connection) {
  const auto found = std::find_if(sessions_.begin(), sessions_.end(),
                                  [&](const Session& session) { return session.record.connection == connection; });
  // The pointer is good only until sessions_ changes, so it must not be kept past the lock it was
  // found under.
  return found == sessions_.end() ? nullptr : &*found;
}

void StreamServer::State::NoteSent(int connection, size_t picturesSent, size_t queuedBytes) {
  std::lock_guard<std::mutex> lock(mutex);
  if (Session* session = FindSession(connection)) {
    session->record.picturesSent = picturesSent;
    session->record.queuedBytes = queuedBytes;
  }
}

std::vector<SessionRecord> StreamServer::State::Sessions() const {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<SessionRecord> records;
  for (const Session& session : sessions_) records.push_back(session.record);
  return records;
}

// Taking removes the item, so each one reaches a single connection.
std::optional<Bytes> StreamServer::State::TakeDeviceData() {
  std::lock_guard<std::mutex> lock(mutex);
  if (deviceData_.empty()) return std::nullopt;
  Bytes data = std::move(deviceData_.front());
  deviceData_.pop_front();
  return data;
}

void StreamServer::State::QueueDeviceData(const Bytes& data) {
  std::lock_guard<std::mutex> lock(mutex);
  deviceData_.push_back(data);
}

void StreamServer::State::AddOtherUserData(const std::string& sender, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex);
  otherUserData_.emplace_back(sender, text);
}

// Entries are never removed, which lets each connection read on from its own index. With 5 stored,
// from 3 returns the last two and from 5 returns none.
std::vector<std::pair<std::string, std::string>> StreamServer::State::OtherUserDataFrom(size_t from) const {
  std::lock_guard<std::mutex> lock(mutex);
  if (from >= otherUserData_.size()) return {};
  return {otherUserData_.begin() + static_cast<long>(from), otherUserData_.end()};
}

}  // namespace cloudsim::stream
