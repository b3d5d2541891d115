#pragma once
// What hublet needs of the native media SDK facade until that library is
// built: the channel key that the player module's events carry, and the
// facade's callback interface that hublet implements. The facade owns both
// records once its header exists; their member order is the facade's.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The key of a video channel; holds a text object, so it is copied member
// by member.
struct DeviceChannel {
  std::string serial;
  uint8_t channel = 0;
  uint16_t upload_rate = 0;
};

// The facade's callbacks; called on the media stack's threads, pointers
// valid only for the call.
class IQZNativeSDKCallback {
 public:
  virtual ~IQZNativeSDKCallback() = default;
  virtual int OnNet_PlaystateChange(const DeviceChannel* dc, int32_t state, const char* text) = 0;
  virtual int OnNet_UserDataNotify(const DeviceChannel* dc, const void* data, int32_t length) = 0;
  virtual int OnNet_NvrHistoryList(const DeviceChannel* dc, int32_t flags,
                                   const std::vector<std::pair<int32_t, int32_t>>* ranges) = 0;
  virtual int OnNet_SpareNotify(int32_t first, int32_t second) = 0;
  virtual int OnPlayer_PlaystateChange(const DeviceChannel* dc, int32_t code, const char* text) = 0;
};
