#pragma once
// One client connection of the stream server, run on a thread of its own:
// reads and cuts messages, unscrambles them once the key exchange is done,
// answers them, sends due media frames and applies faults and broadcasts.
#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "cloudsim/stream/stream_key_exchange.h"
#include "media_pump.h"
#include "server_state.h"

namespace cloudsim::stream {

class StreamConnection {
 public:
  StreamConnection(StreamServer::State& state, int fd, int id);
  ~StreamConnection();
  StreamConnection(const StreamConnection&) = delete;
  StreamConnection& operator=(const StreamConnection&) = delete;

  // Returns when the peer closes, a fault drops the connection or the
  // server stops.
  void Run();

 private:
  struct TalkAssembly {
    size_t filled = 0;
    std::set<uint32_t> offsets;  // pieces already in, so a resent one counts once
    Bytes data;
  };

  bool Receive();
  // How long the next turn may wait for the peer.
  int WaitMs() const;
  bool Dispatch(Bytes message);
  bool OnKeyExchange(const Bytes& message);
  bool OnLogin(const Bytes& message);
  bool OnStatusReport(const Bytes& message);
  bool OnAction(const Bytes& message);
  bool OnUserData(const Bytes& message);
  bool OnRecordQuery(const Bytes& message);
  bool OnHistoryQuery(const Bytes& message);
  bool OnDeviceLogin(const Bytes& message);
  bool OnDeviceStatusAnswer(const Bytes& message);
  bool OnDeviceAction(const Bytes& message);
  void CollectTalk(const UserDataPiece& piece);

  bool Broadcasts();
  bool PumpMedia();
  bool SendFrame(const FrameHead& head, const Bytes& bytes);
  // Publishes what was sent so far, then applies the one-shot fault if it
  // is due on this connection.
  bool ApplyPendingFault();
  bool ApplyFault(StreamFault fault);
  // A live stream goes on in `media` from its first key picture, its
  // timestamps running on.
  void SwitchLiveMedia(const StreamMedia& media);
  // What the pictures' faults (cut, lost, late, switched) make of the next
  // frame: false when it is lost; `cut` holds a cut picture's bytes.
  bool DisturbFrame(const MediaFrame& frame, FrameHead* head, Bytes* cut);
  Bytes BadFrameInfo() const;
  bool SendNoticeFlood();
  bool Send(Bytes message);
  // Queues the bytes behind what waits already and sends what the socket
  // takes now; false when the socket failed or the queue outgrew its bound.
  bool WriteAll(const uint8_t* data, size_t count);
  bool Flush();
  uint8_t RandomByte();
  uint32_t StatusFlags() const;

  StreamServer::State& state_;
  int fd_;
  int id_;
  MessageCutter cutter_;
  ServerKeyExchange exchange_;
  bool keyed_ = false;
  bool loggedIn_ = false;
  bool silent_ = false;
  bool videoSilent_ = false;
  bool audioSilent_ = false;
  bool stalled_ = false;
  bool cutNextMessage_ = false;
  std::optional<uint32_t> frozenTimestamp_;  // every frame's timestamp once the clock froze
  bool audioOn_;  // the device's audio goes out
  LoginRequest login_;
  const StreamChannel* channel_ = nullptr;
  MediaPump pump_;
  Bytes unsent_;  // queued bytes the socket did not take yet
  size_t framesSent_ = 0;
  size_t picturesSent_ = 0;
  size_t picturesToCut_ = 0;
  size_t picturesToLose_ = 0;
  uint32_t timestampJumpMs_ = 0;
  size_t switchedPicturesLeft_ = 0;
  const StreamMedia* ownMedia_ = nullptr;  // what a switched stream returns to
  uint64_t seenOfflineNotices_;
  uint64_t seenDrops_;
  size_t seenOtherUserData_ = 0;
  std::map<uint32_t, TalkAssembly> talk_;
  uint32_t random_;
};

}  // namespace cloudsim::stream
