#pragma once
// hublet's side of the native media SDK's callbacks: each is handed, with
// its arguments unchanged, to the player module (created first when it is
// missing), which queues it for the GUI thread.
#include "QZNativeSDK.h"

class INativeSDKEventHandler final : public IQZNativeSDKCallback {
 public:
  int OnNet_PlaystateChange(const DeviceChannel* dc, int32_t state, const char* text) override;
  int OnNet_UserDataNotify(const DeviceChannel* dc, const void* data, int32_t length) override;
  int OnNet_NvrHistoryList(const DeviceChannel* dc, int32_t flags,
                           const std::vector<std::pair<int32_t, int32_t>>* ranges) override;
  int OnNet_SpareNotify(int32_t first, int32_t second) override;
  int OnPlayer_PlaystateChange(const DeviceChannel* dc, int32_t code, const char* text) override;
};
