/*
 * Stops become tasks for the owned command thread and talk-back calls go to the owned recorder,
 * which reaches the module again through the private Speak override.
 */
#pragma once
// The module's own command thread and talk-back capture behind the peer
// interface the stops use.
#include <memory>

#include "modules/qzsdk/play/player_module.h"
#include "modules/qzsdk/qzsdk_peers.h"
#include "modules/qzsdk/window/record_logic.h"

class CQzSdk;

class QzSdkThreads final : public IQzSdkPeers, private ITalkSpeaker {
 public:
  explicit QzSdkThreads(CQzSdk& module);
  void PostStop(const DeviceChannel& key, uint32_t window, IQZNativeSDK* native, bool audio) override;
  void WaitStopped(const DeviceChannel& key) override;
  bool IsTalkCapturing() override;
  void StopTalkCapture(uint32_t window) override;
  PlayerModule& Commands() { return *commands_; }
  CRecordLogic& TalkBack() { return *talkBack_; }

 private:
  bool Speak(uint32_t window, const uint8_t* data, int32_t length) override;

  // Held by reference, so the module must outlive this object.
  CQzSdk& module_;
  // Declared before talkBack_, so it is built first and destroyed after it.
  std::unique_ptr<PlayerModule> commands_;
  std::unique_ptr<CRecordLogic> talkBack_;
};
