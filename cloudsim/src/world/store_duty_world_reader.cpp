/*
 * Reads duty plans and alarm infos, the latter from two sources: alarms listed one by one and
 * series that are expanded at load time. Both kinds end in the same list, listed ones first.
 * Members without a field of their own are carried along as compact JSON text, so each alarm's
 * remaining details pass through uninterpreted.
 */
#include "world/store_duty_world_reader.h"

#include "routes/alarm_support.h"
#include "server/json_readers.h"
#include "server/json_util.h"

#include <vexor/base/clock.h>

namespace cloudsim {
namespace {

DutyPlan ReadDutyPlan(const Json::Value& item, const std::string& at) {
  using namespace worldread;
  DutyPlan plan;
  plan.id = Number(item, "plan_id", at);
  plan.storeId = Number(item, "store_id", at);
  plan.userId = Number(item, "user_id", at);
  ForEachOf(item, "execute_cycle", at, [&](const Json::Value& pair, const std::string& pairAt) {
    // The size and types are checked before the elements are used, so a bad pair gives a world
    // error that names its place.
    if (!pair.isArray() || pair.size() != 2 || !pair[0].isString() || !pair[1].isString()) {
      throw WorldError(pairAt + " must be a pair of times");
    }
    plan.cycle.emplace_back(pair[0].asString(), pair[1].asString());
  });
  // A plan without a status gets 1.
  plan.status = Small(item, "plan_status", at, 1);
  plan.createTime = Text(item, "create_time", at);
  plan.receivers = IdList(item, "receivers", at);
  ForEachOf(item, "cameras", at, [&](const Json::Value& camera, const std::string& cameraAt) {
    plan.cameras.push_back(DutyCamera{Number(camera, "device_auto_id", cameraAt), Small(camera, "channel_id", cameraAt)});
  });
  ForEachOf(item, "alarms", at, [&](const Json::Value& alarm, const std::string& alarmAt) {
    if (!alarm.isObject()) throw WorldError(alarmAt + " has the wrong type");
    // An alarm is kept as JSON text; beyond being an object, its content is not checked.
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
  // An alarm that names no update time counts as last updated when it was created, so the creation
  // time must be read first.
  info.lastUpdateTime = Text(item, "last_update_time", at, info.createTime);
  // Removal works on a copy because the item is read-only. What remains are the members that have
  // no field in the info.
  Json::Value rest = item;
  for (const char* kept : {"id", "store_id", "type", "status", "create_time", "last_update_time"}) {
    rest.removeMember(kept);
  }
  info.itemJson = CompactJson(rest);
  return info;
}

// A run of alarm infos made at load time: `count` alarms from `first_id`,
// the first `start` seconds from now (not after it), then one every `step`
// seconds; the other members are each alarm's listed item.
void AppendDutyAlarmSeries(const Json::Value& item, const std::string& at, int64_t nowSeconds,
                           std::vector<DutyAlarmInfo>* out) {
  using namespace worldread;
  const int64_t first = Number(item, "first_id", at);
  const int count = Small(item, "count", at);
  const int64_t start = Number(item, "start", at);
  const int64_t step = Number(item, "step", at, 60);
  // The bound keeps one entry from making a huge list, and a count below 1 is an error instead of
  // an empty series.
  if (count < 1 || count > 1000) throw WorldError(at + ".count must be from 1 to 1000");
  if (start > 0 || step < 0) throw WorldError(at + " must start at or before now and step forward");
  // Everything the alarms share is filled in once here; the loop changes only the id and the two
  // times and appends a copy each round.
  DutyAlarmInfo info;
  info.storeId = Number(item, "store_id", at);
  info.type = Small(item, "type", at);
  info.status = Small(item, "status", at);
  Json::Value rest = item;
  for (const char* kept : {"first_id", "count", "start", "step", "store_id", "type", "status"}) rest.removeMember(kept);
  info.itemJson = CompactJson(rest);
  for (int k = 0; k < count; ++k) {
    info.id = first + k;
    // With first id 10, start -300, step 60 and count 3, alarms 10, 11 and 12 lie 300, 240 and 180
    // seconds before now. A step of 0 gives them all the same time.
    info.createTime = alarms::ClockText(nowSeconds + start + step * k);
    info.lastUpdateTime = info.createTime;
    out->push_back(info);
  }
}

}  // namespace

void ReadStoreDutyWorld(const Json::Value& storeDuty, StoreDutyWorld* out) {
  *out = StoreDutyWorld{};
  if (storeDuty.isNull()) return;
  worldread::AppendEachOf(storeDuty, "plans", "store_duty", &ReadDutyPlan, &out->plans);
  worldread::AppendEachOf(storeDuty, "alarm_infos", "store_duty", &ReadDutyAlarmInfo, &out->alarmInfos);
  // Read once, so all series of one load count from the same moment.
  const int64_t now = vexbase::Clock().WallTimeMs() / 1000;
  worldread::ForEachOf(storeDuty, "alarm_series", "store_duty", [&](const Json::Value& item, const std::string& at) {
    // Refuses a non-object before the series reader looks up its members.
    if (!item.isObject()) throw worldread::WorldError(at + " has the wrong type");
    AppendDutyAlarmSeries(item, at, now, &out->alarmInfos);
  });
}

}  // namespace cloudsim
