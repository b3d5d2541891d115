#pragma once
// The handlers of request group 2, the device settings. The three command
// handlers are run by CDeviceSettingInterface::Dispatch; the read and write
// dispatchers run the setting handlers of the setting-type table
// (device_setting_table.cpp), which work on the dispatcher's copy of the
// record and never report themselves.
#include <string>

#include "apigate/device_setting_records.h"
#include "requests/device_settings/device_command.h"

class CDeviceSettingInterface;

// Commands 2014, 2015 and 2030; each reports exactly once.
void OnScreenshotDeviceReq(CDeviceSettingInterface& self, void* param1, void* param2);
void OnGetDeviceSettingReq(CDeviceSettingInterface& self, void* param1, void* param2);
void OnSetDeviceSettingReq(CDeviceSettingInterface& self, void* param1, void* param2);

// A read: fills the record from the answer; false on any failure.
using SettingRead = bool (*)(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
// A write carried out by a handler of its own: the result code.
using SettingWrite = int (*)(CDeviceSettingInterface& self, SdkDeviceSettingParam& record);
// The data members of a device-command write.
using SettingDataText = std::string (*)(const SdkDeviceSettingParam& record);

// A read through the relay that needs nothing but its command word: the
// handler's tag, the parser and the members of "data" it reads.
struct RelayRead {
  const char* handlerTag;
  const char* word;
  const char* parserTag;
  RelayEnvelope envelope;
  bool oneLine;         // the request is logged as one "ulr=... param=" line
  bool parseFailError;  // "Parse Failed!" is an error line, not information
  // Reads the members of "data"; false when the answer cannot fill the record.
  bool (*readData)(DataReader& data, SdkDeviceSettingParam& record);
};
bool RunRelayRead(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, const RelayRead& read, bool subChannel,
                  std::string_view word = {});

// The request's sequence number, sent as a command's "serial".
int CommandSerial(const CDeviceSettingInterface& self);

// Image and stream settings (stream_settings.cpp).
bool OnGetDeviceFramerateReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
bool OnGetDeviceIFrameIntervalReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
bool OnGetDeviceScreenReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
bool OnGetDeviceImageQualityReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
bool OnGetDeviceResolvePowerReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
bool OnGetDeviceWideDynamicReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
bool OnGetDeviceBacklightReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
bool OnGetDeviceLightInhibitionReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
bool OnGetThirdpartyFeatureReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
bool OnGetDeviceBitrateReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
std::string BitrateData(const SdkDeviceSettingParam& record);
std::string RateTypeData(const SdkDeviceSettingParam& record);
std::string FramerateData(const SdkDeviceSettingParam& record);
std::string IFrameIntervalData(const SdkDeviceSettingParam& record);
std::string PictureValueData(const SdkDeviceSettingParam& record);
std::string ImageQualityData(const SdkDeviceSettingParam& record);
std::string ResolutionData(const SdkDeviceSettingParam& record);
std::string WideDynamicData(const SdkDeviceSettingParam& record);
std::string BacklightData(const SdkDeviceSettingParam& record);
std::string LightInhibitionData(const SdkDeviceSettingParam& record);
std::string ThirdpartyFeatureData(const SdkDeviceSettingParam& record);

// OSD channel name and motion detection (osd_motion_settings.cpp).
bool OnGetOSDChannelNameReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
bool OnGetMoveSensitivity(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
bool OnGetMoveSenSitivityRange(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
// The channel name's data text is sent URL-encoded.
std::string ChannelNameData(const SdkDeviceSettingParam& record);
std::string MotionDetectData(const SdkDeviceSettingParam& record);

// Analytics rules (rule_settings.cpp).
bool OnGetDeviceFaceRuleReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
int OnSetDeviceFaceRuleReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record);
bool OnGetDeviceFimxRuleReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
int OnSetDeviceFimxRuleReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record);
bool OnGetDeviceKeliuAreaParamReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
int OnSetDeviceKeliuAreaReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record);
bool OnGetDeviceCarportRuleReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
int OnSetDeviceCarportRuleReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record);
// The face-rule write, then the passenger-flow lines when asked for.
int OnSetFaceRuleChain(CDeviceSettingInterface& self, SdkDeviceSettingParam& record);

// SD card storage (storage_settings.cpp).
bool OnGetDeviceSDCardInfoReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
bool OnGetDeviceSDCardRecordModeReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
bool OnGetDeviceSDCardStoragePlanReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
// Record status, then mode, then plan, each only after the one before.
int OnSetDeviceRecordChain(CDeviceSettingInterface& self, SdkDeviceSettingParam& record);

// AI and customer-flow algorithm parameters (algorithm_settings.cpp).
bool OnGetDeviceAIParamReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
int OnSetDevicAIParamReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record);
bool OnGetDeviceKeliuIpcParamReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
int OnSetDeviceKeliuIpcParamReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record);
bool OnGetDeviceKeliuCloudParamReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
int OnSetDeviceKeliuCloudParamReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record);

// Device version (version_screenshot.cpp).
bool OnGetDeviceVersionReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel);
