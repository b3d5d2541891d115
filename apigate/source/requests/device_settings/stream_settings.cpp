// Picture and stream parameters of a channel through the device-command
// relay: the reads and their parsers, and the data texts of the writes
// that the write dispatcher sends.
#include <algorithm>
#include <cstring>

#include "core/interface_classes.h"
#include "requests/device_settings/device_setting_handlers.h"
#include "requests/web_request.h"

namespace {

// A level or strength the camera keeps as it has it.
constexpr int32_t kKeepValue = 65535;
// Bounds the index into anWidthList and anHeightList, so both must hold at least this many
// entries.
constexpr int kResolutions = 8;

// nValue is the common number field of the simple settings. What it means depends on which read
// filled it, here the rate that FramerateData sends back.
bool ReadRate(DataReader& data, SdkDeviceSettingParam& record) {
  record.value.nValue = data.Int("rate");
  return true;
}

bool ReadInterval(DataReader& data, SdkDeviceSettingParam& record) {
  record.value.nValue = data.Int("interval");
  return true;
}

// One reader serves brightness, contrast, saturation and sharpening, since their answers are all
// read from "value". Only the command word differs, and PictureWord picks it.
bool ReadPictureValue(DataReader& data, SdkDeviceSettingParam& record) {
  record.value.nValue = data.Int("value");
  return true;
}

bool ReadQuality(DataReader& data, SdkDeviceSettingParam& record) {
  if (data.Data().empty()) return true;
  data.Text("quality", record.value.achText, sizeof(record.value.achText));
  return true;
}

// The current size goes to nWidth and nHeight, the supported sizes to the two lists, and their
// number to nValue.
bool ReadResolution(DataReader& data, SdkDeviceSettingParam& record) {
  if (data.Data().empty()) return true;
  const Json::Value& current = data.Object(data.Member("resolution"));
  record.value.nWidth = data.Int(Member(current, "width"));
  record.value.nHeight = data.Int(Member(current, "height"));
  const Json::Value& supported = data.List(data.Member("support_list"));
  // Without supported sizes the function leaves here, so nValue and the lists keep what they held
  // before and the count is not set to 0.
  if (supported.empty()) return true;
  // Sizes past the eighth are dropped, and nValue counts only those stored.
  const int count = std::min<int>(static_cast<int>(supported.size()), kResolutions);
  record.value.nValue = count;
  for (int i = 0; i < count; ++i) {
    const Json::Value& entry = data.Object(supported[i]);
    record.value.anWidthList[i] = data.Int(Member(entry, "width"));
    record.value.anHeightList[i] = data.Int(Member(entry, "height"));
  }
  return true;
}

// Backlight compensation and light inhibition exist on two camera models.
bool KnownLightModel(DataReader& data) {
  const Json::Value& model = data.Member("devicetype");
  // The type is tested first because asString throws on an object or an array. The comparison
  // below is exact, including upper and lower case.
  if (!model.isString()) return false;
  const std::string text = model.asString();
  return text == "Fmix-K" || text == "K3-X";
}

// For another model this fails before anything is stored. The limits borrow the size fields: the
// highest level in nWidth, the lowest in nHeight. nValue holds the on/off state, and BacklightData
// sends only that and nLevel.
bool ReadBacklight(DataReader& data, SdkDeviceSettingParam& record) {
  if (!KnownLightModel(data)) return false;
  record.value.nLevel = data.Int("level");
  record.value.nWidth = data.Int("levelmax");
  record.value.nHeight = data.Int("levelmin");
  record.value.nValue = data.Int("onoff");
  return true;
}

// Its answer has the backlight members as well, so ReadBacklight does the model check and fills
// the level fields. Those already use nWidth and nHeight, so the strength limits go to the first
// entries of the size lists.
bool ReadLightInhibition(DataReader& data, SdkDeviceSettingParam& record) {
  if (!ReadBacklight(data, record)) return false;
  record.value.nStrength = data.Int("strength");
  record.value.anWidthList[0] = data.Int("strengthmax");
  record.value.anHeightList[0] = data.Int("strengthmin");
  return true;
}

// Off is kept as -1 - level, so a negative value means off.
bool ReadWideDynamic(DataReader& data, SdkDeviceSettingParam& record) {
  // The level is kept even when the function is off: switch 0 with level 3 stores -4, and
  // WideDynamicData gets 3 back from it. Off at level 0 is -1 and so stays distinct from on at
  // level 0, which a plain minus sign could not show.
  const int32_t level = data.Int("level");
  record.value.nValue = data.Int("switch") != 0 ? level : -1 - level;
  return true;
}

// Features are found by name, so their order does not matter. Unknown names are passed over, and a
// feature that is not listed leaves its field as it was.
bool ReadThirdparty(DataReader& data, SdkDeviceSettingParam& record) {
  const Json::Value& features = data.List(data.Member("feature_list"));
  for (const Json::Value& feature : features) {
    const Json::Value& name = Member(feature, "name");
    if (!name.isString()) continue;
    // Accepts a number as well as a text, since ThirdpartyFeatureData itself writes these values
    // as quoted text.
    const int32_t value = data.NumberOrText(Member(feature, "value"));
    const std::string text = name.asString();
    if (text == "backlight") {
      record.value.nValue = value;
    } else if (text == "imagemode") {
      record.value.nWidth = value;
    } else if (text == "facescene") {
      record.value.nHeight = value;
    } else if (text == "snap_mode") {
      record.value.nLevel = value;
    }
  }
  return true;
}

// The bitrate: the kind as plain text, the size from "cbr" whatever the kind.
bool ReadBitrate(DataReader& data, SdkDeviceSettingParam& record) {
  data.Text("type", record.value.achRateType, sizeof(record.value.achRateType));
  record.value.nValue = data.Int(Member(data.Object(data.Member("cbr")), "size"));
  return true;
}

constexpr RelayRead kFramerateRead{"[OnGetDeviceFramerateReq]", "get_frame_rate_req", "[ParseGetFramerateResponse]",
                                   RelayEnvelope::Code, false, false, ReadRate};
constexpr RelayRead kIntervalRead{"[OnGetDeviceIFrameIntervalReq]", "get_iframe_interval_req",
                                  "[ParseGetIFrameIntervalResponse]", RelayEnvelope::Code, false, true, ReadInterval};
// One row for four picture settings. OnGetDeviceScreenReq hands the command word for the actual
// setting to RunRelayRead beside it.
constexpr RelayRead kScreenRead{"[OnGetDeviceScreenReq]", "get_picture_brightness_req", "[ParseGetScreenResponse]",
                                RelayEnvelope::Code, false, false, ReadPictureValue};
constexpr RelayRead kQualityRead{"[OnGetDeviceImageQualityReq]", "get_picture_quality_req",
                                 "[ParseGetImageQualityResponse]", RelayEnvelope::ErrorOrCode, true, true, ReadQuality};
constexpr RelayRead kResolutionRead{"[OnGetDeviceResolvePowerReq]", "get_stream_resolution_req",
                                    "[ParseGetResolvePowerResponse]", RelayEnvelope::ErrorOrCode, true, true,
                                    ReadResolution};
constexpr RelayRead kWideDynamicRead{"[OnGetDeviceWideDynamicReq]", "get_wide_dynamic_req",
                                     "[ParseGetWideDynamicResponse]", RelayEnvelope::Code, false, false,
                                     ReadWideDynamic};
constexpr RelayRead kBacklightRead{"[OnGetDeviceBacklightReq]", "get_backlight_compensation_req",
                                   "[ParseGetBacklightResponse]", RelayEnvelope::Code, false, false, ReadBacklight};
constexpr RelayRead kLightInhibitionRead{"[OnGetDeviceLightInhibitionReq]", "get_light_inhibition_req",
                                         "[ParseGetLightInhibitionResponse]", RelayEnvelope::Code, false, false,
                                         ReadLightInhibition};
constexpr RelayRead kThirdpartyRead{"[OnGetThirdpartyFeatureReq]", "get_thirdparty_feature_req",
                                    "[ParseGetThirdpartyFeatureResponse]", RelayEnvelope::Code, false, false,
                                    ReadThirdparty};
constexpr RelayRead kBitrateRead{"[OnGetDeviceBitrateReq]", "get_bitrate_req", "[ParseGetBitrateResponse]",
                                 RelayEnvelope::Code, false, false, ReadBitrate};

// Main and sub types share a word, because the sub channel is passed on separately. Brightness has
// no case of its own: it takes the default, as would any type not listed.
const char* PictureWord(uint32_t type) {
  switch (type) {
    case emSettingContrast:
    case emSettingSubContrast:
      return "get_picture_contrast_req";
    case emSettingSaturation:
    case emSettingSubSaturation:
      return "get_picture_saturation_req";
    case emSettingSharpening:
    case emSettingSubSharpening:
      return "get_picture_sharpening_req";
    default:
      return "get_picture_brightness_req";
  }
}

// The kind appears twice, as the value of "type" and as the name of the member with the size:
// "cbr" with 2048 gives ,"type":"cbr","cbr":{"size":2048}.
std::string SizedBitrate(const SdkDeviceSettingParam& record) {
  const std::string kind = CommandText(FieldString(record.value.achRateType));
  return ",\"type\":\"" + kind + "\",\"" + kind + "\":{\"size\":" + DecimalText(record.value.nValue) + "}";
}

// Turns 5 into "5" with the quotes, as the feature list carries its values as text.
std::string Quoted(int32_t value) { return "\"" + DecimalText(value) + "\""; }

}  // namespace

bool OnGetDeviceFramerateReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel) {
  return RunRelayRead(self, record, kFramerateRead, subChannel);
}

bool OnGetDeviceIFrameIntervalReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel) {
  return RunRelayRead(self, record, kIntervalRead, subChannel);
}

// The caller's flag is ignored and the sub channel follows from the setting type. This needs the
// sub types to stay together in the enum, from emSettingSubBrightness to emSettingSubSharpening,
// with no main type between them.
bool OnGetDeviceScreenReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool) {
  const bool sub = record.emType >= emSettingSubBrightness && record.emType <= emSettingSubSharpening;
  return RunRelayRead(self, record, kScreenRead, sub, PictureWord(record.emType));
}

bool OnGetDeviceImageQualityReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel) {
  return RunRelayRead(self, record, kQualityRead, subChannel);
}

bool OnGetDeviceResolvePowerReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel) {
  return RunRelayRead(self, record, kResolutionRead, subChannel);
}

// Read with false for the sub channel whatever flag the caller passes; the backlight,
// light-inhibition and third-party reads below do the same.
bool OnGetDeviceWideDynamicReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool) {
  return RunRelayRead(self, record, kWideDynamicRead, false);
}

bool OnGetDeviceBacklightReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool) {
  return RunRelayRead(self, record, kBacklightRead, false);
}

bool OnGetDeviceLightInhibitionReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool) {
  return RunRelayRead(self, record, kLightInhibitionRead, false);
}

bool OnGetThirdpartyFeatureReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool) {
  return RunRelayRead(self, record, kThirdpartyRead, false);
}

// Passes the caller's flag on, so main and sub stream have their bitrate read by the same row.
bool OnGetDeviceBitrateReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel) {
  return RunRelayRead(self, record, kBitrateRead, subChannel);
}

// For "vbr" only the kind is sent and nValue is ignored. Any other kind carries its size.
std::string BitrateData(const SdkDeviceSettingParam& record) {
  if (FieldString(record.value.achRateType) == "vbr") return ",\"type\":\"vbr\"";
  return SizedBitrate(record);
}

// Differs from BitrateData for "vbr", where the size is sent too: nValue 1024 gives
// ,"type":"vbr","vbr":{"size":1024}.
std::string RateTypeData(const SdkDeviceSettingParam& record) { return SizedBitrate(record); }

// Like the other data texts here it begins with a comma, because it continues an object that is
// already open: a rate of 25 gives ,"rate":25.
std::string FramerateData(const SdkDeviceSettingParam& record) { return ",\"rate\":" + DecimalText(record.value.nValue); }

std::string IFrameIntervalData(const SdkDeviceSettingParam& record) {
  return ",\"interval\":" + DecimalText(record.value.nValue);
}

// The text does not say which picture setting it belongs to, so the command word sent with it has
// to.
std::string PictureValueData(const SdkDeviceSettingParam& record) {
  return ",\"value\":" + DecimalText(record.value.nValue);
}

std::string ImageQualityData(const SdkDeviceSettingParam& record) {
  return ",\"quality\":\"" + CommandText(FieldString(record.value.achText)) + "\"";
}

// Sends only the chosen size. The supported sizes and their count, which ReadResolution also
// stores, are not part of the write.
std::string ResolutionData(const SdkDeviceSettingParam& record) {
  return ",\"resolution\":{\"width\":" + DecimalText(record.value.nWidth) + ",\"height\":" +
         DecimalText(record.value.nHeight) + "}";
}

// Undoes the coding of ReadWideDynamic: 3 gives switch 1 and level 3, while -4 gives switch 0 and
// level 3, so the level is not lost by switching off.
std::string WideDynamicData(const SdkDeviceSettingParam& record) {
  const int64_t value = record.value.nValue;
  if (value < 0) return ",\"switch\":0,\"level\":" + DecimalText(-1 - value);
  return ",\"switch\":1,\"level\":" + DecimalText(value);
}

// When switched off, no level is sent at all. When on, a level of 65535 is left out so that the
// camera keeps its own; nValue 1 and nLevel 5 give ,"onoff":1,"level":5.
std::string BacklightData(const SdkDeviceSettingParam& record) {
  if (record.value.nValue == 0) return ",\"onoff\":0";
  std::string data = ",\"onoff\":1";
  if (record.value.nLevel != kKeepValue) data += ",\"level\":" + DecimalText(record.value.nLevel);
  return data;
}

std::string LightInhibitionData(const SdkDeviceSettingParam& record) {
  std::string data = BacklightData(record);
  // Strength follows the same rules as the level: nothing when off, and nothing for 65535. Level
  // and strength are tested separately, so one can change while the other is kept.
  if (record.value.nValue != 0 && record.value.nStrength != kKeepValue) {
    data += ",\"strength\":" + DecimalText(record.value.nStrength);
  }
  return data;
}

// The three features go out together, so a caller who wants to change one needs the current values
// of the others in the record first. The "snap_mode" that ReadThirdparty stores in nLevel is not
// sent back.
std::string ThirdpartyFeatureData(const SdkDeviceSettingParam& record) {
  return ",\"third_party_name\":\"JL\",\"feature_list\":[{\"name\":\"imagemode\",\"value\":" +
         Quoted(record.value.nWidth) + "},{\"name\":\"facescene\",\"value\":" + Quoted(record.value.nHeight) +
         "},{\"name\":\"backlight\",\"value\":" + Quoted(record.value.nValue) + "}]";
}
