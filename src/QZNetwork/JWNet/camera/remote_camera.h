#pragma once
// RemoteCamera: the host's handle on one device channel. It holds the
// channel's key and tokens, asks the entry session for the stream server of
// every request, and on the answer creates the stream session of the kind
// the request needs (live, direct live, playback, record list, control),
// handing it the talk audio or device data the request held back. Its
// IQZMediaSource view lets the player draw the session's samples.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "IQZMediaSource.h"
#include "JWNet/entry/dc_key.h"
#include "JWNet/play_states.h"
#include "JWNet/session/stream_session_base.h"
#include "codec/entry_messages.h"
#include "mediakit/vex_mutex.h"
#include "qznetwork/qz_network.h"

namespace qznet {

class CJWNet;

class RemoteCamera : public IQZRemoteCamera, public IQZMediaSource {
 public:
  static constexpr uint32_t kHeldUserDataBytes = 2048;
  static constexpr uint32_t kSessionCreateFailed = 0x80000001u;

  enum Purpose : uint32_t {
    kPurposeLive = 0,
    kPurposePlayback = 1,
    kPurposeRecordList = 2,
    kPurposeDeviceData = 3,
    kPurposeTalk = 4,
  };

  RemoteCamera(const RemoteCameraParam& param, CJWNet* net, IQZRemoteCameraCallback* callback,
               IQZMediaSourceCallback* sourceCallback);
  ~RemoteCamera() override;

  bool getMediaSource(void** out) override;
  bool playLive() override;
  bool playFromSpecifiedPosition(int32_t dataSource, int32_t drag, uint32_t time) override;
  void stopPlay() override;
  bool sendAction(int32_t code, int32_t value) override;
  bool speak(const void* data, uint32_t length) override;
  bool transferUserData(const void* data, uint32_t length) override;
  bool queryNvrHistory(uint32_t start, uint32_t end) override;
  uint64_t getStreamStatistic() override;

  // The media-source view.
  int32_t open() override;
  int32_t run() override;
  int32_t pause() override;
  int32_t resume() override;
  int32_t stop() override;
  int32_t reserved1() override;
  int32_t reserved2(void* argument) override;
  int32_t seekTo(const int32_t* positionMs) override;
  int32_t getSample(int32_t track, QZMediaSample* out) override;
  int32_t setParam(int32_t id, const void* value) override;
  int32_t getParam(int32_t id, int32_t* out) override;
  int32_t getBufferInfo(int32_t* out) override;
  int32_t getTrackTime(int32_t track, int32_t* out) override;
  int32_t getTrackInfo(int32_t track, int32_t* out) override;
  int32_t flushTrack(int32_t track) override;

  // For the network instance.
  void OnQueryDevcie(bool found, const MsgClientQueryDeviceResponse& response, uint32_t purpose, uint32_t first,
                     uint32_t second, uint32_t third);
  bool IsTimeout();
  bool NeedConvertToLive();
  bool Convert2LiveMode();

  const DcKey& Key() const { return key_; }
  const TokenBlob& Token() const { return token_; }
  const std::string& UserName() const { return userName_; }
  EntryEndpoint StreamServer();
  // The kind and the state of the current session; -1 without one.
  int SessionKind();
  int SessionState();
  // The current session's frame holding; empty without one.
  FrameHolding SessionHeldFrames();

 private:
  void getDCValue(const DeviceChannel* channel);
  void convertString2BinForToken(const char* text);
  uint32_t createSession(uint32_t kind, bool recordListOnly = false);
  // Takes the session out under the camera lock; the caller closes it
  // after releasing the lock, so a worker in its reconnect delay never
  // keeps the camera locked.
  std::unique_ptr<CStreamSessionBase> DetachSession();
  static void CloseSession(std::unique_ptr<CStreamSessionBase> session);
  void HandOverHeldData(uint32_t purpose);
  // Rings the signal a player gave the media-source view, if any.
  void SignalArrival(int32_t track);
  void Report(int32_t code, const std::string& text);
  void Report(const PlayStateText& state) { Report(state.code, state.text); }

  CJWNet* net_;
  IQZRemoteCameraCallback* callback_;
  IQZMediaSourceCallback* sourceCallback_;
  DcKey key_;
  DeviceChannel channel_{};
  std::string userName_;
  TokenBlob token_;
  EntryEndpoint streamServer_;
  std::unique_ptr<CStreamSessionBase> session_;
  std::vector<uint8_t> heldTalk_;
  std::vector<uint8_t> heldUserData_;
  VEX_Common_Player::vex_CMutex cameraLock_;
  VEX_Common_Player::vex_CMutex talkLock_;
  VEX_Common_Player::vex_CMutex userDataLock_;
  // Its own lock: the session thread rings it while the player's threads
  // take samples under the camera lock.
  std::mutex arrivalLock_;
  VmsArrivalSignal arrival_{};
};

}  // namespace qznet
