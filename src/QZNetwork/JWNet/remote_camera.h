#pragma once
// RemoteCamera: the host's handle on one device channel. This part holds the
// channel's key and tokens, asks the entry session for the stream server of
// every request and takes the answer; the stream sessions that then carry
// the media attach here (until they exist no session is ever created, and
// every answer ends with "session create failed" for a host that draws
// media).
#include <cstdint>
#include <string>
#include <vector>

#include "JWNet/dc_key.h"
#include "codec/entry_messages.h"
#include "mediakit/vex_mutex.h"
#include "qznetwork/qz_network.h"

namespace qznet {

class CJWNet;

class RemoteCamera : public IQZRemoteCamera {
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
  uint32_t getStreamStatistic() override;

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

 private:
  void getDCValue(const DeviceChannel* channel);
  void convertString2BinForToken(const char* text);
  uint32_t createSession(uint32_t kind);
  void Report(int32_t code, const std::string& text);

  CJWNet* net_;
  IQZRemoteCameraCallback* callback_;
  IQZMediaSourceCallback* sourceCallback_;
  DcKey key_;
  DeviceChannel channel_{};
  std::string userName_;
  TokenBlob token_;
  EntryEndpoint streamServer_;
  std::vector<uint8_t> heldTalk_;
  std::vector<uint8_t> heldUserData_;
  VEX_Common_Player::vex_CMutex cameraLock_;
  VEX_Common_Player::vex_CMutex talkLock_;
  VEX_Common_Player::vex_CMutex userDataLock_;
};

}  // namespace qznet
