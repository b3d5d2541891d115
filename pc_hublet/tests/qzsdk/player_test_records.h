#pragma once
// Records the player module's tests build: a play window of one stream and
// a play request of one channel.
#include <cstdint>
#include <cstring>

#include <apigate/store_records.h>

#include "hublet/play_wnd_info.h"
#include "modules/qzsdk/play/play_request_access.h"

namespace playertest {

inline PlayWndInfo Window(uint32_t window, const char* serial, const char* deviceId = "stream",
                          int32_t state = em_RVC) {
  PlayWndInfo record{};
  record.hWnd = window;
  std::strncpy(record.achDeviceSn, serial, sizeof(record.achDeviceSn) - 1);
  std::strncpy(record.achDeviceId, deviceId, sizeof(record.achDeviceId) - 1);
  record.emState = state;
  return record;
}

inline PlayRequest Request(uint32_t window, const char* serial, int32_t deviceAutoId = 7, int32_t channel = 1) {
  PlayRequest request{};
  play_request::SetWindow(request, window);
  std::strncpy(request.stChannel.achSerial, serial, sizeof(request.stChannel.achSerial) - 1);
  request.stChannel.nDeviceAutoId = deviceAutoId;
  request.stChannel.nChannelId = channel;
  request.stToken.nLiveChannelId = channel;
  return request;
}

}  // namespace playertest
