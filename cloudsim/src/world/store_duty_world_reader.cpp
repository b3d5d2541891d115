#include "world/store_duty_world_reader.h"

#include "server/json_readers.h"
#include "server/json_util.h"

namespace cloudsim {
namespace {

DutyPlan ReadDutyPlan(const Json::Value& item, const std::string& at) {
  using namespace worldread;
  DutyPlan plan;
  plan.id = Number(item, "plan_id", at);
  plan.storeId = Number(item, "store_id", at);
  plan.userId = Number(item, "user_id", at);
  ForEachOf(item, "execute_cycle", at, [&](const Json::Value& pair, const std::string& pairAt) {
    if (!pair.isArray() || pair.size() != 2 || !pair[0].isString() || !pair[1].isString()) {
      throw WorldError(pairAt + " must be a pair of times");
    }
    plan.cycle.emplace_back(pair[0].asString(), pair[1].asString());
  });
  plan.status = Small(item, "plan_status", at, 1);
  plan.createTime = Text(item, "create_time", at);
  plan.receivers = IdList(item, "receivers", at);
  ForEachOf(item, "cameras", at, [&](const Json::Value& camera, const std::string& cameraAt) {
    plan.cameras.push_back(DutyCamera{Number(camera, "device_auto_id", cameraAt), Small(camera, "channel_id", cameraAt)});
  });
  ForEachOf(item, "alarms", at, [&](const Json::Value& alarm, const std::string& alarmAt) {
    if (!alarm.isObject()) throw WorldError(alarmAt + " has the wrong type");
    plan.alarms.push_back(CompactJson(alarm));
  });
  return plan;
}

DutyAlarmInfo ReadDutyAlarmInfo(const Json::Value& item, const std::string& at) {
  using namespace worldread;
  DutyAlarmInfo info;
  info.id = Number(item, "id", at);
  info.storeId = Number(item, "store_id", at);
  info.type = Small(item, "type", at);
  info.status = Small(item, "status", at);
  info.createTime = Text(item, "create_time", at);
  info.lastUpdateTime = Text(item, "last_update_time", at, info.createTime);
  Json::Value rest = item;
  for (const char* kept : {"id", "store_id", "type", "status", "create_time", "last_update_time"}) {
    rest.removeMember(kept);
  }
  info.itemJson = CompactJson(rest);
  return info;
}

}  // namespace

void ReadStoreDutyWorld(const Json::Value& storeDuty, StoreDutyWorld* out) {
  *out = StoreDutyWorld{};
  if (storeDuty.isNull()) return;
  worldread::AppendEachOf(storeDuty, "plans", "store_duty", &ReadDutyPlan, &out->plans);
  worldread::AppendEachOf(storeDuty, "alarm_infos", "store_duty", &ReadDutyAlarmInfo, &out->alarmInfos);
}

}  // namespace cloudsim
