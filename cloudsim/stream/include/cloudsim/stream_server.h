#pragma once
// The simulator's stream server: a TCP listener on 127.0.0.1 (an ephemeral
// port) that speaks the server side of the device-stream protocol with its
// own code. Per connection: the key exchange, then every message scrambled;
// the login with its option kinds (live, recorded, record list only,
// control) and refusal codes; live frames of real media cut into pieces;
// recorded frames from a start-time query; recorder record lists; talk-back
// pieces reassembled; status answers with device data; and injected faults.
// With `directDevice` it speaks the device side of the direct link instead
// (no key exchange, device messages, 8192-byte pieces).
//
// Frames leave at their timestamps on vexbase::Clock(), so a test that
// installs a ManualClock moves the stream by advancing it; `pace = false`
// sends them as fast as the socket takes them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cloudsim/entry/entry_wire.h"
#include "cloudsim/stream/stream_media.h"
#include "cloudsim/stream/stream_messages.h"
#include "cloudsim/world.h"

namespace cloudsim::stream {

// One device channel the server can serve.
struct StreamChannel {
  std::string serial;  // the device identifier's base64 text
  uint8_t channel = 0;
  std::string token;   // the stream token a login must carry
  bool online = true;
  bool hasTfCard = true;
  bool privateMode = false;          // reported in the status flags (0x20)
  std::vector<uint16_t> linkWords;   // accepted link words; empty: any
  std::vector<TimeSpan> cardRecords;      // seconds; record lists of kind 1, and what playback plays
  std::vector<TimeSpan> recorderRecords;  // seconds; record lists of kind 2
};

// Every channel of the world's devices, named by StreamDeviceId, with the
// token the entry servers hand out for it (cloudsim::entry::StreamToken),
// the device's online flag and its recorded periods (as memory-card and
// recorder records both).
std::vector<StreamChannel> ChannelsFromWorld(const World& world);

enum class StreamFault {
  kNone,
  kOfflineNotice,    // the forced-offline notice
  kSilence,          // nothing more is sent on that connection
  kVideoSilence,     // no more pictures; sound and answers go on
  kAudioSilence,     // no more sound; pictures and answers go on
  kStall,            // the server neither reads nor sends any more: the client's sends fill the window
  kCutMessage,       // the next message leaves only its first half, then nothing more is sent
  kDropConnection,   // the server closes the connection
  kBadLengthPrefix,  // a message whose length prefix says 7 bytes
  kOverLongPrefix,   // a message whose length prefix says 20000 bytes
  kBadBody,          // a frame description whose data length breaks the limit
  kNoticeFlood,      // `floodNotices` key-picture descriptions of `floodFrameBytes`, never sent
  // The faults of a stream on its way, each over the pictures that follow:
  kTruncatedFrames,  // the next kFaultPictures pictures arrive cut to their first half
  kLostFrames,       // the next kFaultPictures pictures never arrive (their numbers are taken)
  kTimestampJump,    // the timestamps of every later frame jump an hour ahead
  kFrozenClock,      // every later frame carries the timestamp of the last one sent before
  // A live stream goes on in `switchedMedia` (another resolution of the
  // same scene) from its first key picture for kSwitchedPictures pictures,
  // then in its own media again, from its first key picture.
  kResolutionChange,
};

// How many pictures a cut or a loss hits; how long a switched resolution
// lasts; how far a timestamp jumps.
constexpr size_t kFaultPictures = 25;
constexpr size_t kSwitchedPictures = 100;
constexpr uint32_t kTimestampJumpMs = 3600000;

// The link word of a live login that asks for the sub stream: the stream
// rate of the "smooth" choice.
constexpr uint16_t kSubStreamLinkWord = 700;

struct StreamServerConfig {
  std::vector<StreamChannel> channels;
  StreamMedia media;                // what live and recorded sessions see
  // The sub stream a camera sends beside its main one, at a lower
  // resolution: what a live login with the sub stream's link word (rate
  // 700) sees. Empty: such a login sees `media` too.
  StreamMedia subMedia;
  // The scene at another resolution, which the resolution-change fault
  // switches a live stream to for a while. Empty: that fault changes
  // nothing.
  StreamMedia switchedMedia;
  size_t keyFramePadBytes = 40000;  // key pictures padded to this size: 3 pieces of 16384
  bool pace = true;
  bool loop = true;                 // live media starts again at its end
  size_t maxSessions = 0;           // logged-in connections; 0: no limit (else refusal -6)
  size_t maxStreamsPerChannel = 0;  // live logins per channel; 0: no limit (else -10)
  // Bytes a connection may hold that the socket did not take yet: media
  // that falls due while the client stops reading waits here, and a
  // connection whose queue would grow beyond it is closed, never buffered
  // without limit.
  size_t maxQueuedBytes = size_t{4} << 20;
  uint16_t keyLength = 32;          // shared-key bytes the scrambler uses
  bool directDevice = false;
  // As a camera does, a connection sends its audio only once the client
  // switched the device's audio on (action 8) and until it switches it off
  // (action 9); false: audio flows from the login on.
  bool audioOnRequest = false;
};

struct StreamSwitches {
  int32_t loginResult = 0;        // non-zero: refuse every login with it
  int32_t keyExchangeError = 0;   // non-zero: the exchange answer carries it
  bool silentKeyExchange = false; // never answer the exchange
  bool silentLogin = false;       // never answer a login
  bool inlineSmallFrames = true;  // frames of 16384 bytes or less ride in their description
  bool piecesWithoutInfo = false; // no descriptions: every piece describes its frame
  bool piecesInReverse = false;   // a frame's pieces leave last first
  bool partialWrites = false;     // every message leaves in three writes
  uint32_t userDataResult = 0;    // 1: another user talks already
  bool silentHistory = false;     // record-list queries get no answer
  size_t historyPerAnswer = 128;  // spans per record-list answer
  // After a login: a message of an unknown command; after a found start-time
  // query: a recorded-data piece and a bitmap of recorded periods.
  bool extraMessages = false;
  // One-shot: applied once, on the first connection that has sent
  // `faultAtFrame` media frames (0: at once, on the next logged-in one);
  // with `faultConnection` only on that connection (0: on any).
  StreamFault fault = StreamFault::kNone;
  size_t faultAtFrame = 0;
  int faultConnection = 0;
  // The notice flood: each description takes the next sequence numbers
  // (on the direct link a one-byte first piece carries it), so a client
  // sees ever new frames and never their pieces.
  size_t floodNotices = 300;
  uint32_t floodFrameBytes = 4194304;
};

struct LoginRecord {
  int connection = 0;
  LoginRequest request;
  int32_t result = 0;
};

// A logged-in connection as it stands now: what it was sent so far, so a
// test knows how many pictures a client can still be given after a fault.
struct SessionRecord {
  int connection = 0;
  std::string serial;  // the device identifier's base64 text
  uint8_t channel = 0;
  bool live = false;    // a live login (not recorded, list only or control)
  size_t picturesSent = 0;  // video frames queued for the client
  size_t queuedBytes = 0;   // bytes the socket did not take yet
  // The pictures it had been sent when a fault hit it; none hit it: nullopt.
  std::optional<size_t> picturesAtFault;
};

struct TalkRecord {
  int connection = 0;
  uint32_t sequence = 0;
  std::string userName;
  Bytes data;        // the whole piece, reassembled
  bool end = false;  // the end-of-talk marker (no data)
};

struct MessageRecord {
  int connection = 0;
  uint32_t command = 0;
  bool scrambled = false;  // arrived scrambled (and was unscrambled)
  size_t length = 0;
  uint64_t atMs = 0;       // vexbase::Clock() on arrival
};

struct ActionRecord {
  int connection = 0;
  ActionNotify action;
};

struct RecordQueryRecord {
  int connection = 0;
  RecordQuery query;
};

struct HistoryQueryRecord {
  int connection = 0;
  HistoryQuery query;
};

class StreamServer {
 public:
  explicit StreamServer(StreamServerConfig config);
  ~StreamServer();
  StreamServer(const StreamServer&) = delete;
  StreamServer& operator=(const StreamServer&) = delete;

  // Listens on `port` (0: an ephemeral one), or after a Stop on the port it
  // had.
  bool Start(std::string* error = nullptr, uint16_t port = 0);
  void Stop();  // closes every connection and joins every thread
  // As Stop, but the port stays bound (nothing listens: a connection is
  // refused), so that no other program takes it before the next Start.
  void StopHoldingPort();
  uint16_t Port() const;
  // The address as the entry servers hand it out (entry::DirectoryFromWorld).
  entry::WireEndpoint Endpoint() const;

  void SetSwitches(const StreamSwitches& switches);
  StreamSwitches Switches() const;

  // Sent to every logged-in connection at its next turn.
  void SendOfflineNotice();
  void SendOtherUserData(const std::string& sender, const std::string& text);
  void DropConnections();
  // Device data for the host: rides in the next status answer (or, on the
  // direct link, the next device status report).
  void QueueDeviceData(const Bytes& data);

  // What the server saw, in arrival order.
  std::vector<MessageRecord> Messages() const;
  std::vector<LoginRecord> Logins() const;
  std::vector<SessionRecord> Sessions() const;  // logged in and open now, in login order
  bool HasSession(int connection) const;
  std::vector<ActionRecord> Actions() const;
  std::vector<Bytes> DeviceDataReceived() const;  // non-empty status report data
  size_t StatusReports() const;                   // every status report (keep-alives too)
  std::vector<TalkRecord> Talk() const;
  std::vector<RecordQueryRecord> RecordQueries() const;
  std::vector<HistoryQueryRecord> HistoryQueries() const;
  int Connections() const;      // accepted so far
  int OpenConnections() const;  // open now
  int KeyExchanges() const;     // answered successfully
  size_t FramesSent() const;    // media frames, every connection
  size_t LargestSendQueue() const;  // most bytes one connection held unsent
  int CutOff() const;               // connections closed for a full send queue

  struct State;

 private:
  void Serve();
  void Halt();
  void ReleasePort();
  std::shared_ptr<State> state_;
  int listener_ = -1;
  int portHolder_ = -1;  // bound, not listening, between StopHoldingPort and Start
  uint16_t port_ = 0;
  std::thread acceptor_;
};

}  // namespace cloudsim::stream
