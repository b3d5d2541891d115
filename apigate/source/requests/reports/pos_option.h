#pragma once
// What the point-of-sale requests share: a copy of the device-setting
// request that asked for them, the URL and form-body builders of the POS
// device list, the binding changes, the binding list and the trade page,
// and the parsers that fill the two lists the family sends on.
#include <cstdint>
#include <string>
#include <vector>

#include "apigate/pos_records.h"

inline constexpr size_t kDeviceSettingBytes = 1364;
inline constexpr size_t kTradeListRequestBytes = 552;
inline constexpr int kServicePos = 7;

namespace Json {
class Value;
}

// One element of a binding list's "bindings" (every member a decimal text).
PosBindInfo ReadPosBinding(const Json::Value& item);

class PosOption {
 public:
  PosOption();

  // Copies the 1364-byte device-setting request.
  void SetSetting(const void* setting);
  int32_t StoreId() const { return SettingInt(0); }
  int32_t DeviceAutoId() const { return SettingInt(4); }
  int32_t ChannelId() const { return SettingInt(8); }
  int32_t SettingType() const { return SettingInt(144); }
  int32_t PosDeviceId() const { return SettingInt(152); }

  void BuildPosMachineUrl(std::string* url) const;
  void BuildBindPosCameraUrl(std::string* url, std::string* body) const;
  void BuildUnbindPosCameraUrl(std::string* url, std::string* body) const;
  void BuildPosCameraBindUrl(std::string* url) const;
  // `query`: the 552-byte trade-list request. Modes 1 and 2 replace *body;
  // other modes leave it as the caller built it.
  void BuildTradePageUrl(const void* query, std::string* url, std::string* body) const;

  // -1 for an answer that is no JSON object (or has members of the wrong
  // kind), else the service's "code"; records are added only for code 0.
  int ParsePosMachineResponse(const std::string& answer);
  static int ParseResultCode(const std::string& answer);
  int ParsePosCameraBindResponse(const std::string& answer);

  std::vector<PosMachineInfo> devices;
  std::vector<PosBindInfo> bindings;

 private:
  int32_t SettingInt(size_t offset) const;

  uint8_t setting_[kDeviceSettingBytes];
};
