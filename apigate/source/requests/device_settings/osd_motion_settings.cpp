// The on-screen channel name and motion detection of a channel through the
// device-command relay, and the camera's sensitivity range from the base
// service.
#include <algorithm>

#include "core/interface_classes.h"
#include "core/text_helpers.h"
#include "core/web_log.h"
#include "requests/device_settings/device_setting_handlers.h"
#include "requests/web_request.h"

namespace {

// The position uses two general fields, "top" in nLevel and "left" in nStrength. ChannelNameData
// reads them back the same way, so the two must change together.
bool ReadChannelName(DataReader& data, SdkDeviceSettingParam& record) {
  data.Text("name", record.value.achText, sizeof(record.value.achText));
  const Json::Value& position = data.Object(data.Member("position"));
  record.value.nLevel = data.Int(Member(position, "top"));
  record.value.nStrength = data.Int(Member(position, "left"));
  return true;
}

// Fills record.motion, which MotionDetectData later turns back into command text. It returns true
// without looking at the reader's state.
bool ReadMotion(DataReader& data, SdkDeviceSettingParam& record) {
  SdkSettingMotionLayout& motion = record.motion;
  const Json::Value& periods = data.List(data.Member("period_list"));
  // The cap keeps the loop inside stPeriod. Further periods of the answer are dropped, and
  // nPeriodCount is the number stored, not the number received.
  motion.nPeriodCount = std::min<int>(static_cast<int>(periods.size()), kMotionPeriods);
  for (int i = 0; i < motion.nPeriodCount; ++i) {
    const Json::Value& period = data.Object(periods[i]);
    data.Text(Member(period, "start"), motion.stPeriod[i].achStart, sizeof(motion.stPeriod[i].achStart));
    data.Text(Member(period, "end"), motion.stPeriod[i].achEnd, sizeof(motion.stPeriod[i].achEnd));
    motion.stPeriod[i].nWeek = data.Int(Member(period, "week"));
  }
  motion.nSensitivity = data.Int("sensitivity");
  motion.nSnapshotSwitch = data.Int("snapshot_switch");
  motion.nMotionSwitch = data.Int("switch");
  const Json::Value& regions = data.List(data.Member("region_list"));
  // The record has room for one rectangle, so only the first region is read. With an empty list
  // the four edges stay as they were.
  if (!regions.empty()) {
    const Json::Value& region = data.Object(regions[0]);
    motion.nRegionLeft = data.Int(Member(region, "left"));
    motion.nRegionRight = data.Int(Member(region, "right"));
    motion.nRegionTop = data.Int(Member(region, "top"));
    motion.nRegionBottom = data.Int(Member(region, "bottom"));
  }
  return true;
}

constexpr RelayRead kChannelNameRead{"[OnGetOSDChannelNameReq]", "get_channel_name_req",
                                     "[ParseGetOSDChannelNameResponse]", RelayEnvelope::Code, false, false,
                                     ReadChannelName};
constexpr RelayRead kMotionRead{"[OnGetMoveSensitivity]", "get_motion_detect_req",
                                "[ParseGetMoveSensitivityResponse]", RelayEnvelope::Code, false, false, ReadMotion};

// The detection rectangle is sent only when it has an area, compared as
// unsigned numbers as the camera does.
std::string RegionList(const SdkSettingMotionLayout& motion) {
  // The cast turns a negative edge into a very large number: a left of -1 becomes 4294967295,
  // which is below no right edge, so the list comes out empty.
  const auto left = static_cast<uint32_t>(motion.nRegionLeft);
  const auto right = static_cast<uint32_t>(motion.nRegionRight);
  const auto top = static_cast<uint32_t>(motion.nRegionTop);
  const auto bottom = static_cast<uint32_t>(motion.nRegionBottom);
  // Both comparisons are strict, so left 10 with right 10 has no width and gives "[]". That is
  // still a JSON array, so MotionDetectData can insert it without a special case.
  if (!(left < right && top < bottom)) return "[]";
  return "[{\"left\":" + DecimalText(motion.nRegionLeft) + ",\"top\":" + DecimalText(motion.nRegionTop) +
         ",\"right\":" + DecimalText(motion.nRegionRight) + ",\"bottom\":" + DecimalText(motion.nRegionBottom) + "}]";
}

std::string PeriodList(const SdkSettingMotionLayout& motion) {
  // The count comes from the caller's record. Without the clamp a count above kMotionPeriods would
  // read past stPeriod; a negative one becomes 0 and gives "[]".
  const int count = std::clamp(motion.nPeriodCount, 0, kMotionPeriods);
  std::string list = "[";
  for (int i = 0; i < count; ++i) {
    const SdkMotionPeriod& period = motion.stPeriod[i];
    if (i > 0) list += ",";
    list += "{\"start\":\"" + CommandText(FieldString(period.achStart)) + "\",\"end\":\"" +
            CommandText(FieldString(period.achEnd)) + "\",\"week\":" + DecimalText(period.nWeek) + "}";
  }
  return list + "]";
}

}  // namespace

// The unnamed flag is ignored: this read passes false for the sub channel whatever the caller
// asks.
bool OnGetOSDChannelNameReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool) {
  return RunRelayRead(self, record, kChannelNameRead, false);
}

bool OnGetMoveSensitivity(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool) {
  return RunRelayRead(self, record, kMotionRead, false);
}

// This is a plain GET to the base service, so the interface object is not used. The result is
// false when sending fails, the answer is unusable, its code is not 0, or the reader ends in a bad
// state.
bool OnGetMoveSenSitivityRange(CDeviceSettingInterface&, SdkDeviceSettingParam& record, bool) {
  static constexpr char kTag[] = "[OnGetMoveSenSitivityRange]";
  static constexpr char kParser[] = "[ParseMoveSenSitivityRangeRespond]";
  RequestUrl url(kServiceBase, "/device/device_sensitivity");
  url.Standard(1).Key("device_auto_id", int64_t{record.dwDeviceAutoId}).Key("channel_id", int64_t{record.dwChannelId});
  std::string answer;
  if (!SendRequest(WebCall::Get(kTag, url.Text()), answer)) return false;
  ServiceAnswer service;
  if (!ReadServiceAnswer(kParser, answer, service, false)) return false;
  // An answer can be readable and still report a failure. It is logged with the service's own
  // message, and the record is left untouched.
  if (service.code != 0) {
    WEB_LOG_ERROR("%s parse error, code=%d achReserved=%s", kParser, service.code, service.message.c_str());
    return false;
  }
  DataReader data(kParser, service.data);
  // The three fields are stored before Ok() is asked, so after a false result the record may
  // already hold new values.
  record.motion.nSensitivityMin = data.Int("value_min");
  record.motion.nSensitivityMax = data.Int("value_max");
  record.motion.nSensitivityStep = data.Int("value_step_size");
  return data.Ok();
}

// The text opens with a comma because it continues an object begun elsewhere. The name is escaped
// for JSON first and the whole fragment URL-encoded after; the other order would leave the added
// quotes and braces unencoded. Name "Gate", left 10 and top 20 give
// ,"name":"Gate","position":{"left":10,"top":20} before encoding.
std::string ChannelNameData(const SdkDeviceSettingParam& record) {
  const std::string data = ",\"name\":\"" + JsonStringContents(FieldString(record.value.achText)) +
                           "\",\"position\":{\"left\":" + DecimalText(record.value.nStrength) +
                           ",\"top\":" + DecimalText(record.value.nLevel) + "}";
  return UrlEncode(data);
}

// Also a fragment with a leading comma, but not URL-encoded, unlike ChannelNameData. The helpers
// return complete arrays, so they go in without quotes.
std::string MotionDetectData(const SdkDeviceSettingParam& record) {
  const SdkSettingMotionLayout& motion = record.motion;
  return ",\"period_list\":" + PeriodList(motion) + ",\"region_list\":" + RegionList(motion) +
         ",\"sensitivity\":" + DecimalText(motion.nSensitivity) + ",\"switch\":" + DecimalText(motion.nMotionSwitch) +
         ",\"snapshot_switch\":" + DecimalText(motion.nSnapshotSwitch);
}
