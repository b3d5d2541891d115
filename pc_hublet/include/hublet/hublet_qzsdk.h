#pragma once
// The player module as the client and the native callbacks see it.
#include <cstdint>
#include <utility>
#include <vector>

#include "hublet/disp_event.h"
#include "QZNativeSDK.h"

class HUBLET_API HubletQzSdk : public CDispEvent {
 public:
  ~HubletQzSdk() override = default;
  // Creates the native media SDK instance once; 1.
  virtual int Init() = 0;
  // Final play reports, talk-back and recording stopped, players stopped,
  // the native instance destroyed.
  virtual void UnInit() = 0;
  virtual void Reset() = 0;
  // A driver-window timer that no module registered.
  virtual void OnTimer(int timerId, int value) = 0;
  // The native callbacks, called on the media stack's threads; each turns
  // its arguments into an event for the GUI thread.
  virtual int OnPlaystateChange(const DeviceChannel* dc, int32_t state, const char* text) = 0;
  virtual int OnNetPlayInfo(const DeviceChannel* dc, const void* data, int32_t length) = 0;
  virtual int OnNvrHistoryList(const DeviceChannel* dc, int32_t flags,
                               const std::vector<std::pair<int32_t, int32_t>>* ranges) = 0;
  virtual int OnPlayerNotify(const DeviceChannel* dc, int32_t code, const char* text) = 0;
};
