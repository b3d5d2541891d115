#pragma once
// Per-channel choices of the signed-in account (stream kind, window ratio,
// pan-tilt-zoom speed), kept in devsubsetting.db in the account's user
// folder. One process-wide store; it follows the account whose folder it
// loaded, so one account's choices never land in another's file.
#include <apigate/sdk_records.h>
#include <corekit/mutex.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct DeviceSubSetting {
  char key[128];
  uint32_t deviceAutoId;
  uint32_t channelId;
  int32_t rateType;
  int32_t wndRatio;
  int32_t ptzSpeed;
};
static_assert(sizeof(DeviceSubSetting) == 148);
static_assert(offsetof(DeviceSubSetting, deviceAutoId) == 128);
static_assert(offsetof(DeviceSubSetting, ptzSpeed) == 144);

class CDevRateSetting {
 public:
  static CDevRateSetting* GetInstance();

  // Reads the signed-in account's file, once per account.
  void Load();
  bool GetRateType(const char* key, int* out);
  bool GetWndRatio(const char* key, int* out);
  bool GetPtzSpeed(const char* key, int* out);
  // The channel's key text is its achSerial field (the channel key the
  // channel import writes there).
  void SetRateType(const SdkChannelInfo* channel, int value);
  void SetWndRatio(const SdkChannelInfo* channel, int value);
  void SetPtzSpeed(const SdkChannelInfo* channel, int value);

 private:
  CDevRateSetting() = default;
  bool Get(const char* key, int32_t DeviceSubSetting::*field, int* out);
  void Set(const SdkChannelInfo* channel, int32_t DeviceSubSetting::*field, int value);
  DeviceSubSetting* Find(const char* key);
  void ReadFile(const std::string& path);
  void Save();

  lMutex m_mutex;
  std::vector<std::unique_ptr<DeviceSubSetting>> m_entries;
  std::map<std::string, DeviceSubSetting*> m_byKey;
  bool m_loaded = false;
  std::string m_folder;
};
