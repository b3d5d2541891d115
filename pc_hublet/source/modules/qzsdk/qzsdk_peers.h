#pragma once
// What the player module asks of its two threads of its own that live
// elsewhere: the player-command thread (media-URL, GB28181 and audio-link
// players) and the talk-back capture. Until they are installed a stop on
// the command path only does the bookkeeping, and no capture runs.
#include <cstdint>

#include "QZNativeSDK.h"

class IQzSdkPeers {
 public:
  virtual ~IQzSdkPeers() = default;
  // Queues a stop of the key's player (with its audio link when `audio`).
  virtual void PostStop(const DeviceChannel& key, uint32_t window, IQZNativeSDK* native, bool audio) = 0;
  // Returns once the command thread has stopped the key's player; bounded.
  virtual void WaitStopped(const DeviceChannel& key) = 0;
  // Whether a talk-back capture runs (started, no stop pending).
  virtual bool IsTalkCapturing() = 0;
  // Ends the capture without sending what it recorded.
  virtual void StopTalkCapture(uint32_t window) = 0;
};
