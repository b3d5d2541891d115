#pragma once
// The simulator's scripted RTMP server: a loopback listener that speaks the
// server side of the simple handshake and the chunk stream far enough for a
// player to connect, create a stream and play, and then sends the steps of a
// script as the play session's media: FLV tags as audio, video and data
// messages, silences that last until the test ends them, and closes. It
// makes the faults a real server does not: repeated or changed sequence
// headers, tags of other codecs, broken tags, silence, messages that never
// end.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cloudsim {

struct RtmpStep {
  enum class Kind { kTag, kSilence, kClose, kUnfinished };
  Kind kind = Kind::kTag;
  uint8_t type = 0;  // 8 audio, 9 video, 18 data
  uint32_t timestamp = 0;
  std::vector<uint8_t> payload;
  uint32_t announcedBytes = 0;  // kUnfinished: the body size its header gives
  uint32_t chunkStream = 0;     // kUnfinished: 8 to 63, clear of the peer's own
  bool headerOnly = false;      // kUnfinished: not one byte of the body comes

  static RtmpStep Tag(uint8_t type, uint32_t timestamp, std::vector<uint8_t> payload);
  // Nothing is sent until EndSilences() (the connection stays open).
  static RtmpStep Silence();
  // The peer closes the connection.
  static RtmpStep Close();
  // The first chunk of a message whose header announces `announcedBytes`;
  // the rest never comes.
  static RtmpStep Unfinished(uint8_t type, uint32_t announcedBytes, uint32_t chunkStream);
  // The same message's header alone.
  static RtmpStep HeaderOnly(uint8_t type, uint32_t announcedBytes, uint32_t chunkStream);
};

using RtmpScript = std::vector<RtmpStep>;

// What one connection asked for.
struct RtmpPlay {
  std::string app;     // from the connect command
  std::string stream;  // from the play command; empty until it came
  size_t stepsDone = 0;
  bool closed = false;  // the connection has ended
};

class RtmpPeer {
 public:
  RtmpPeer() = default;
  ~RtmpPeer();
  RtmpPeer(const RtmpPeer&) = delete;
  RtmpPeer& operator=(const RtmpPeer&) = delete;

  // Listens on `port` of 127.0.0.1 (0: an ephemeral one); false when it
  // cannot.
  bool Start(uint16_t port = 0);
  void Stop();
  uint16_t port() const { return port_; }
  std::string Url(const std::string& app, const std::string& stream) const;

  // Connection n (from 0) plays scripts[n], the last one for every later
  // connection; after its script a session stays open and silent. Set it
  // before the player connects.
  void SetScripts(std::vector<RtmpScript> scripts);
  // Ends every silence that sessions wait in now.
  void EndSilences();
  // Connection n and every later one is closed at once, before the
  // handshake, as by a server that is going down.
  void RefuseFrom(size_t connection);

  // Every connection so far, in order.
  std::vector<RtmpPlay> Plays();
  size_t Connections();

 private:
  void Serve();
  void Session(int client, size_t index);
  bool Handshake(int client);
  bool AnswerCommands(int client, size_t index);
  void PlayScript(int client, size_t index);
  bool WaitSilenceEnd(int client, uint64_t generation);
  bool SendMessage(int client, uint8_t type, uint32_t streamId, uint32_t timestamp,
                   const std::vector<uint8_t>& payload);
  bool SendFirstChunk(int client, const RtmpStep& step);
  bool SendAll(int client, const std::vector<uint8_t>& bytes);
  bool ClientStillThere(int client, int waitMs);
  RtmpScript ScriptFor(size_t index);
  void Update(size_t index, const std::function<void(RtmpPlay&)>& change);

  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> silenceGeneration_{0};
  std::atomic<size_t> refuseFrom_{SIZE_MAX};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> sessions_;
  std::vector<RtmpScript> scripts_;
  std::vector<RtmpPlay> plays_;
};

}  // namespace cloudsim
