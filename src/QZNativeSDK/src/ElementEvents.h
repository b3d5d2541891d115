#pragma once
// What the element wrapper hands on to the facade object: every callback of
// the media libraries, fanned in, with the facade's own key.
#include <cstdint>
#include <string>

#include "QZNativeSDK.h"

namespace qznative {

class ElementEvents {
 public:
  virtual ~ElementEvents() = default;
  virtual void OnNet_PlaystateChange(const DeviceChannel* dc, int32_t state, const char* text) = 0;
  virtual void OnNet_UserDataNotify(const DeviceChannel* dc, const void* data, int32_t length) = 0;
  virtual void OnNet_NvrHistoryList(const DeviceChannel* dc, int32_t flags, const QZRecordList* list) = 0;
  virtual void OnPlayer_PlaystateChange(const DeviceChannel* dc, int32_t code, const char* text) = 0;
  virtual void PushReportData(int32_t kind, const std::string* text) = 0;
};

}  // namespace qznative
