/*
 * Reads the human alarms with their guard plans, store managers, store users and operation log,
 * and afterwards turns alarms into camera recordings. ReadHumanAlarmWorld fills only its own part
 * of the world. RecordHumanAlarmsOnCameras then joins alarms to devices by their auto id, so it
 * has to run once both the alarms and the devices are in the World.
 */
#include "world/human_alarm_world_reader.h"

#include "server/json_readers.h"
#include "server/json_util.h"
#include "world/recent_day.h"

#include "cloudsim/world.h"

namespace cloudsim {
namespace {

HumanAlarm ReadHumanAlarm(const Json::Value& item, const std::string& at) {
  using namespace worldread;
  HumanAlarm alarm;
  alarm.id = Number(item, "id", at);
  alarm.storeId = Number(item, "store_id", at);
  alarm.deviceAutoId = Number(item, "device_auto_id", at);
  alarm.channelId = Small(item, "channel_id", at);
  alarm.deviceId = Text(item, "device_id", at);
  // RecordHumanAlarmsOnCameras later parses this text back into seconds and passes over an alarm
  // whose time it cannot parse.
  alarm.alarmTime = DatedText(item, "alarm_time", at);
  alarm.pic = Text(item, "pic", at);
  alarm.alias = Text(item, "alias", at);
  // Kept as JSON text rather than as numbers; nothing here looks inside the list.
  alarm.coordinatesJson = CompactJson(List(item, "coordinates", at));
  alarm.isDeal = Small(item, "is_deal", at);
  alarm.recordedSeconds = Small(item, "recorded_seconds", at);
  // A negative length would put the start of the recording after its end. Zero is allowed and
  // means no recording is added for the alarm.
  if (alarm.recordedSeconds < 0) throw WorldError(at + ".recorded_seconds must not be negative");
  return alarm;
}

GuardPlan ReadGuardPlan(const Json::Value& item, const std::string& at) {
  using namespace worldread;
  GuardPlan plan;
  plan.id = Number(item, "id", at);
  plan.storeId = Number(item, "store_id", at);
  plan.userId = Number(item, "user_id", at);
  // Start and end stay text, and their order is not checked here.
  ForEachOf(item, "execute_time", at, [&](const Json::Value& range, const std::string& rangeAt) {
    plan.times.push_back(GuardTime{Text(range, "s_tm", rangeAt), Text(range, "e_tm", rangeAt)});
  });
  // A plan that gives no status gets 1.
  plan.status = Small(item, "plan_status", at, 1);
  plan.isDel = Small(item, "is_del", at);
  plan.pic = Text(item, "pic", at);
  plan.smsPhoneNotice = Text(item, "sms_phone_notice", at);
  ForEachOf(item, "devices", at, [&](const Json::Value& camera, const std::string& cameraAt) {
    plan.cameras.push_back(GuardCamera{Number(camera, "device_auto_id", cameraAt), Small(camera, "channel_id", cameraAt)});
  });
  plan.acceptUsers = IdList(item, "accept_users", at);
  return plan;
}

StoreManager ReadStoreManager(const Json::Value& item, const std::string& at) {
  return StoreManager{worldread::Number(item, "store_id", at), worldread::Number(item, "manager_id", at),
                      worldread::Text(item, "manager_account", at), worldread::Text(item, "manager_mobile", at)};
}

StoreUsers ReadStoreUsers(const Json::Value& item, const std::string& at) {
  return StoreUsers{worldread::Number(item, "store_id", at), worldread::IdList(item, "user_ids", at)};
}

OperationEntry ReadOperationEntry(const Json::Value& item, const std::string& at) {
  using namespace worldread;
  return OperationEntry{Number(item, "id", at),           Number(item, "user_id", at), Text(item, "module", at),
                        Text(item, "create_time", at),    Text(item, "ip", at),        Text(item, "contents", at)};
}

}  // namespace

// Resets `out` before reading, so a WorldError partway leaves only what was read up to then.
void ReadHumanAlarmWorld(const Json::Value& humanAlarms, HumanAlarmWorld* out) {
  using worldread::AppendEachOf;
  *out = HumanAlarmWorld{};
  if (humanAlarms.isNull()) return;
  AppendEachOf(humanAlarms, "alarms", "human_alarms", &ReadHumanAlarm, &out->alarms);
  AppendEachOf(humanAlarms, "plans", "human_alarms", &ReadGuardPlan, &out->plans);
  AppendEachOf(humanAlarms, "store_managers", "human_alarms", &ReadStoreManager, &out->managers);
  AppendEachOf(humanAlarms, "store_users", "human_alarms", &ReadStoreUsers, &out->storeUsers);
  AppendEachOf(humanAlarms, "operation_log", "human_alarms", &ReadOperationEntry, &out->log);
  out->alarmTimeDuring = worldread::Text(humanAlarms, "alarm_time_during", "human_alarms");
}

// Appends to the devices' records without looking for earlier entries, so a second call on the
// same world would add each recording again.
void RecordHumanAlarmsOnCameras(World* world) {
  for (const HumanAlarm& alarm : world->humanAlarms.alarms) {
    int64_t t = 0;
    // The length is tested first, so the time is parsed only for alarms that want a recording.
    if (alarm.recordedSeconds <= 0 || !worldread::LocalTextSeconds(alarm.alarmTime, &t)) continue;
    for (Device& device : world->devices) {
      // With the alarm at second 1000 and 30 recorded seconds, the device gets 970 to 1030. The
      // loop does not stop at a match, so every device with this auto id gets the recording, and
      // the alarm's channel plays no part.
      if (device.autoId == alarm.deviceAutoId)
        device.records.push_back({t - alarm.recordedSeconds, t + alarm.recordedSeconds});
    }
  }
}

}  // namespace cloudsim
