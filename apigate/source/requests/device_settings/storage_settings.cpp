// The SD card of a camera through the device-command relay: its state, its
// record mode and its week plan, and the write chain that starts or stops
// recording with a new mode and plan.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/interface_classes.h"
#include "requests/device_settings/device_setting_handlers.h"
#include "requests/web_request.h"

namespace {

// A mode's number is its index here plus 1, for ReadRecordMode as well as ModeName. A name put in
// the middle would renumber those behind it.
constexpr const char* kModeNames[] = {"normal", "motion_detect_event", "plan"};

bool ReadCardInfo(DataReader& data, SdkDeviceSettingParam& record) {
  // An answer without data is accepted, and the card's fields keep their earlier values.
  if (data.Data().empty()) return true;
  SdkSettingStorageLayout& card = record.storage;
  card.card_status = data.Int("card_status");
  card.record_status = data.Int("record_status");
  card.total_vol = data.Int("total_vol");
  const int32_t free = data.Int("free_vol");
  // The answer gives free space, the record keeps used space: total 100 and free 30 store 70. Free
  // space equal to or above the total stores 0 and not a negative number.
  card.used_vol = free < card.total_vol ? card.total_vol - free : 0;
  data.Text("vol_unit", card.vol_unit, sizeof(card.vol_unit));
  return true;
}

// A text member's first 127 bytes; empty for anything but a text.
std::string ShortText(DataReader& data, const Json::Value& value) {
  char text[128] = {};
  data.Text(value, text, sizeof(text));
  return text;
}

bool ReadRecordMode(DataReader& data, SdkDeviceSettingParam& record) {
  if (data.Data().empty()) return true;
  SdkSettingStorageLayout& card = record.storage;
  card.sub_channel = data.Int("sub_channel");
  const std::string mode = ShortText(data, data.Member("mode"));
  for (int i = 0; i < 3; ++i) {
    // The name must match exactly. An unknown one leaves card.mode as it was.
    if (mode == kModeNames[i]) card.mode = i + 1;
  }
  const Json::Value& supported = data.List(data.Member("support_list"));
  const int count = std::min<int>(static_cast<int>(supported.size()), 3);
  for (int i = 0; i < count; ++i) {
    const std::string name = ShortText(data, supported[i]);
    // Here it is enough that the entry contains the name. Each mode has its own fixed slot, so an
    // answer listing only "plan" fills support[2] and not support[0].
    if (name.find("normal") != std::string::npos) {
      card.support[0] = kRecordModeNormal;
    } else if (name.find("motion_detect_event") != std::string::npos) {
      card.support[1] = kRecordModeMotion;
    } else if (name.find("plan") != std::string::npos) {
      card.support[2] = kRecordModePlan;
    }
  }
  return true;
}

// "%d:%d:%d" into hour, minute and second; false (nothing stored) unless
// all three are there.
bool ReadTime(const std::string& text, uint8_t* time) {
  // The values are read into locals first so that a text such as "12:30" cannot leave a
  // half-written time. "08:30:00" stores 8, 30 and 0.
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (std::sscanf(text.c_str(), "%d:%d:%d", &hour, &minute, &second) != 3) return false;
  time[0] = static_cast<uint8_t>(hour);
  time[1] = static_cast<uint8_t>(minute);
  time[2] = static_cast<uint8_t>(second);
  return true;
}

// Sorts the flat period list into a table by day and slot. Week numbers count from 1, so week 1
// lands in card.week[0].
bool ReadStoragePlan(DataReader& data, SdkDeviceSettingParam& record) {
  if (data.Data().empty()) return true;
  SdkSettingStorageLayout& card = record.storage;
  card.bAllDayMode = data.Int("bAllDayMode");
  // The next free slot of each day. With a counter per day, the answer may list the days in any
  // order or mixed.
  int used[kPlanDays] = {};
  for (const Json::Value& entry : data.List(data.Member("period_list"))) {
    const Json::Value& period = data.Object(entry);
    const int32_t week = data.Int(Member(period, "week"));
    // Entries with an impossible day, or for a day that is already full, are skipped. The range
    // tests must stay in front, since they guard the index into used.
    if (week < 1 || week > kPlanDays || used[week - 1] >= kPlanPeriods) continue;
    SdkPlanPeriod& slot = card.week[week - 1][used[week - 1]];
    char start[64] = {};
    char end[64] = {};
    data.Text(Member(period, "start"), start, sizeof(start));
    data.Text(Member(period, "end"), end, sizeof(end));
    ReadTime(start, slot.start);
    ReadTime(end, slot.end);
    ++used[week - 1];
  }
  return true;
}

constexpr RelayRead kCardInfoRead{"[OnGetDeviceSDCardInfoReq]", "query_device_tfcard_info_req",
                                  "[ParseGetSDCardInfoResponse]", RelayEnvelope::ErrorOrCode, true, true,
                                  ReadCardInfo};
constexpr RelayRead kRecordModeRead{"[OnGetDeviceSDCardRecordModeReq]", "get_record_mode_req",
                                    "[ParseGetSDCardRecordModeResponse]", RelayEnvelope::ErrorOrCode, true, true,
                                    ReadRecordMode};
constexpr RelayRead kStoragePlanRead{"[OnGetDeviceSDCardStoragePlanReq]", "get_storage_plan_req",
                                     "[ParseGetSDCardStoragePlanResponse]", RelayEnvelope::ErrorOrCode, true, true,
                                     ReadStoragePlan};

// One write of the chain: 4 when not sent, else 0 or 339.
int SendStorageWrite(CDeviceSettingInterface& self, const char* tag, const char* word, const std::string& data,
                     const char* name, SdkDeviceSettingParam& record) {
  const std::string body = BuildDeviceSetCmd(CommandSerial(self), word, data, false, record);
  std::string answer;
  if (!PostDeviceCommand(tag, body, answer)) return kSettingCodePostTimeout;
  return ParseDeviceSettingResponse(name, answer) ? 0 : kSettingCodeWriteStorage;
}

// A number outside 1 to 3 gives an empty name, which also keeps the index inside kModeNames.
const char* ModeName(int32_t mode) { return mode >= 1 && mode <= 3 ? kModeNames[mode - 1] : ""; }

std::string RecordModeData(const SdkSettingStorageLayout& card) {
  std::string supported;
  for (int i = 0; i < 3 && card.support[i] != 0; ++i) {
    if (!supported.empty()) supported += ",";
    supported += ModeName(card.support[i]);
  }
  // The supported modes go out as one comma-separated string and not as a JSON array: support
  // values 1, 2 and 3 give "normal,motion_detect_event,plan".
  return ",\"sub_channel\":" + DecimalText(card.sub_channel) + ",\"mode\":\"" + ModeName(card.mode) +
         "\",\"support_list\":\"" + supported + "\"";
}

std::string PlanTime(const uint8_t* time) {
  // Each part is one byte, so the longest text is "255:255:255", 11 characters and the end mark,
  // which fits.
  char text[16];
  std::snprintf(text, sizeof(text), "%02d:%02d:%02d", time[0], time[1], time[2]);
  return text;
}

std::string PlanData(const SdkSettingStorageLayout& card) {
  std::string periods;
  for (int day = 0; day < kPlanDays; ++day) {
    for (int slot = 0; slot < kPlanPeriods; ++slot) {
      const SdkPlanPeriod& period = card.week[day][slot];
      // Equal start and end times mark an unused slot and end that day; later slots of the day are
      // not looked at. The break leaves only the inner loop, so the next day is still written.
      if (std::memcmp(period.start, period.end, sizeof(period.start)) == 0) break;
      if (!periods.empty()) periods += ",";
      periods += "{\"week\":" + DecimalText(day + 1) + ",\"start\":\"" + PlanTime(period.start) + "\",\"end\":\"" +
                 PlanTime(period.end) + "\"}";
    }
  }
  // The all-day flag is sent as 0 whatever card.bAllDayMode holds, so the plan is described by its
  // periods alone.
  return ",\"bAllDayMode\":0,\"period_list\":[" + periods + "]";
}

}  // namespace

bool OnGetDeviceSDCardInfoReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool) {
  return RunRelayRead(self, record, kCardInfoRead, false);
}

bool OnGetDeviceSDCardRecordModeReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool) {
  return RunRelayRead(self, record, kRecordModeRead, false);
}

bool OnGetDeviceSDCardStoragePlanReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool) {
  return RunRelayRead(self, record, kStoragePlanRead, false);
}

// Up to three commands in a fixed order: status, mode, plan. The first code that is not 0 ends the
// chain, and steps already accepted are not taken back.
int OnSetDeviceRecordChain(CDeviceSettingInterface& self, SdkDeviceSettingParam& record) {
  const SdkSettingStorageLayout& card = record.storage;
  // Any status other than recording means stop. A stop is a single command: mode and plan are not
  // sent with it.
  const bool start = card.record_status == kRecordStatusRecording;
  int code = SendStorageWrite(self, "[OnSetDeviceRecordStatusReq]",
                              start ? "start_device_tfcard_record_req" : "stop_device_tfcard_record_req", "",
                              "device_tfcard_record_req", record);
  if (code != 0 || !start) return code;
  code = SendStorageWrite(self, "[OnSetDeviceRecordModeReq]", "set_record_mode_req", RecordModeData(card),
                          "set_record_mode_req", record);
  // The week plan is only sent when the new mode is the plan mode; for other modes the chain is
  // complete here.
  if (code != 0 || card.mode != kRecordModePlan) return code;
  return SendStorageWrite(self, "[OnSetDeviceRecordPlanReq]", "set_storage_plan_req", PlanData(card),
                          "set_storage_plan_req", record);
}
