// The guard plans of the human-alarm application (base service): the list
// by page, state and store name, add and edit (cameras of the plan's store,
// "hh:mm" ranges, receivers of the world), delete, the state change and the
// batch changes of times and receivers. Deleting a deleted plan or setting
// the state every named plan has already is answered with 72003, which the
// client counts as done. Every change adds an operation-log entry.
#include <json/json.h>

#include <algorithm>
#include <regex>

#include "routes/alarm_support.h"
#include "routes/storage_address.h"
#include "routes/group_support.h"
#include "routes/routes.h"
#include "server/json_readers.h"
#include "server/json_util.h"
#include "server/service_codes.h"

namespace cloudsim {
namespace {

using alarms::NumberText;

constexpr int kGuardAlreadyDone = 72003;

Answer GuardRefusal(int code, const std::string& why) { return Answer::Envelope(code, why, ""); }

// Also finds deleted plans, since deletion just sets isDel. EditGuardPlan tests isDel itself, and
// DeleteGuardPlans needs to see deleted plans to answer that they are gone already.
GuardPlan* FindGuardPlan(World& world, int64_t id) {
  for (GuardPlan& plan : world.humanAlarms.plans) {
    if (plan.id == id) return &plan;
  }
  return nullptr;
}

// A channel with no name, or one the device does not have, takes the device's name; an unknown
// device gives an empty text.
std::string ChannelName(const World& world, const GuardCamera& camera) {
  const Device* device = world.FindDevice(camera.deviceAutoId);
  if (device == nullptr) return {};
  for (const Channel& channel : device->channels) {
    if (channel.channelId == camera.channelId) return channel.name.empty() ? device->name : channel.name;
  }
  return device->name;
}

Json::Value GuardPlanItem(RouteContext& context, const GuardPlan& plan) {
  const World& world = context.world();
  Json::Value item(Json::objectValue);
  item["id"] = NumberText(plan.id);
  item["user_id"] = NumberText(plan.userId);
  Json::Value times(Json::arrayValue);
  for (const GuardTime& range : plan.times) {
    Json::Value time(Json::objectValue);
    time["s_tm"] = range.start;
    time["e_tm"] = range.end;
    times.append(time);
  }
  item["execute_time"] = times;
  item["plan_status"] = NumberText(plan.status);
  item["b_auto_id"] = NumberText(world.business.id);
  item["store_id"] = NumberText(plan.storeId);
  item["pic"] = StoredOrGivenAddress(context, plan.pic);
  item["is_del"] = NumberText(plan.isDel);
  const Store* store = world.FindStore(plan.storeId);
  item["store_name"] = store != nullptr ? store->name : std::string();
  Json::Value aliases(Json::arrayValue);
  Json::Value devices(Json::arrayValue);
  for (const GuardCamera& camera : plan.cameras) {
    // One alias goes in for each camera, even an empty one, so that alias and devices stay
    // parallel: entry 2 of one belongs to entry 2 of the other.
    aliases.append(ChannelName(world, camera));
    Json::Value device(Json::objectValue);
    device["device_auto_id"] = NumberText(camera.deviceAutoId);
    device["channel_id"] = NumberText(camera.channelId);
    devices.append(device);
  }
  item["alias"] = aliases;
  item["devices"] = devices;
  Json::Value users(Json::arrayValue);
  for (const int64_t id : plan.acceptUsers) {
    const Account* user = world.FindUser(id);
    if (user == nullptr) continue;
    Json::Value entry(Json::objectValue);
    entry["user_id"] = NumberText(id);
    entry["user_name"] = user->account;
    entry["real_name"] = user->realName;
    users.append(entry);
  }
  item["accept_users"] = users;
  item["sms_phone_notice"] = plan.smsPhoneNotice;
  return item;
}

// Deleted plans are dropped whatever the filters say, and paging comes last so that it counts
// matches alone. A missing status becomes -1, and a negative value means any state. Both page
// parameters are required here, unlike in AlarmList.
Answer GuardPlanList(const Request& request, RouteContext& context) {
  int64_t pageNum = 0;
  int64_t pageSize = 0;
  int64_t status = -1;
  if (!groups::ReadNumber(request.Value("page_num"), &pageNum) ||
      !groups::ReadNumber(request.Value("page_size"), &pageSize) ||
      !alarms::ReadOptional(request, "status", -1, &status)) {
    return groups::Missing("page_num and page_size are required");
  }
  const World& world = context.world();
  const std::string storeName = request.Value("store_name");
  Json::Value all(Json::arrayValue);
  for (const GuardPlan& plan : world.humanAlarms.plans) {
    if (plan.isDel != 0 || (status >= 0 && plan.status != status)) continue;
    const Store* store = world.FindStore(plan.storeId);
    // The name filter is a case-sensitive substring search. A plan whose store is unknown cannot
    // match it, yet is listed when no name is given.
    if (!storeName.empty() && (store == nullptr || store->name.find(storeName) == std::string::npos)) continue;
    all.append(GuardPlanItem(context, plan));
  }
  return JsonEnvelope(codes::kOk, "success", alarms::PageOf(all, pageNum, pageSize));
}

// Takes 00:00 to 23:59 with two digits on each side: "09:30" passes, "9:30" and "24:00" do not.
// regex_match must cover the whole text, and the static pattern is built once, as constructing a
// std::regex is costly.
bool IsGuardTime(const Json::Value& value) {
  static const std::regex kTime("([01][0-9]|2[0-3]):[0-5][0-9]");
  return value.isString() && std::regex_match(value.asString(), kTime);
}

bool ReadGuardTimes(const Request& request, std::vector<GuardTime>* times, Answer* refusal) {
  Json::Value ranges;
  if (!alarms::ReadJsonMember(request, "execute_time", &ranges) || !ranges.isArray()) {
    *refusal = groups::Missing("execute_time must be a JSON list");
    return false;
  }
  // EditGuardPlan passes a copy of the plan that already has ranges; without the clear the new
  // ones would be added to them. An empty JSON list is accepted and leaves the plan without
  // ranges.
  times->clear();
  for (const Json::Value& range : ranges) {
    // The form of each time is checked but not their order, so 22:00 to 06:00 is accepted.
    if (!range.isObject() || !IsGuardTime(range["s_tm"]) || !IsGuardTime(range["e_tm"])) {
      *refusal = groups::Missing("each range has s_tm and e_tm as hh:mm");
      return false;
    }
    times->push_back(GuardTime{range["s_tm"].asString(), range["e_tm"].asString()});
  }
  return true;
}

bool ReadAcceptUsers(const Request& request, const World& world, std::vector<int64_t>* users, Answer* refusal) {
  if (!alarms::ReadIdList(request.Value("accept_user_id"), users)) {
    *refusal = groups::Missing("accept_user_id must be ids joined by commas");
    return false;
  }
  for (const int64_t id : *users) {
    if (world.FindUser(id) == nullptr) {
      *refusal = GuardRefusal(codes::kUserUnknown, "receiver not found");
      return false;
    }
  }
  return true;
}

// The cameras, state, ranges, receivers and notice of an add or edit.
bool ReadGuardForm(const Request& request, const World& world, GuardPlan* plan, Answer* refusal) {
  // plan->storeId must be set before this call, as each device is checked against it: AddGuardPlan
  // takes it from the request, EditGuardPlan from the stored plan. Times and receivers are written
  // straight into *plan, so a refusal can leave it half changed; callers therefore pass a plan of
  // their own, not the world's.
  Json::Value devices;
  int64_t status = 0;
  if (!alarms::ReadJsonMember(request, "devices", &devices) || !devices.isArray() ||
      !groups::ReadNumber(request.Value("plan_status"), &status)) {
    *refusal = groups::Missing("devices (a JSON list) and plan_status are required");
    return false;
  }
  std::vector<GuardCamera> cameras;
  for (const Json::Value& device : devices) {
    // These ids must be JSON numbers, while managers_json wants them as texts: 12 passes here and
    // "12" is refused.
    if (!device.isObject() || !device["device_auto_id"].isIntegral() || !device["channel_id"].isIntegral()) {
      *refusal = groups::Missing("a device needs device_auto_id and channel_id numbers");
      return false;
    }
    const GuardCamera camera{device["device_auto_id"].asInt64(), device["channel_id"].asInt()};
    const Device* found = groups::FindChannelDevice(world, camera.deviceAutoId, camera.channelId, refusal);
    if (found == nullptr) return false;
    if (found->storeId != plan->storeId) {
      *refusal = GuardRefusal(codes::kDeviceUnknown, "the device is not in the plan's store");
      return false;
    }
    cameras.push_back(camera);
  }
  if (!ReadGuardTimes(request, &plan->times, refusal) || !ReadAcceptUsers(request, world, &plan->acceptUsers, refusal)) {
    return false;
  }
  plan->cameras = std::move(cameras);
  plan->status = static_cast<int>(status);
  plan->smsPhoneNotice = request.Value("sms_phone_notice");
  return true;
}

Answer AddGuardPlan(const Request& request, RouteContext& context) {
  World& world = context.world();
  GuardPlan plan;
  if (!groups::ReadNumber(request.Value("store_id"), &plan.storeId)) return groups::Missing("store_id is required");
  if (world.FindStore(plan.storeId) == nullptr) return GuardRefusal(codes::kStoreUnknown, "store not found");
  Answer refusal;
  if (!ReadGuardForm(request, world, &plan, &refusal)) return refusal;
  // The new id is one above the highest in the list. Deleted plans stay in the list and count, so
  // their numbers are not given out again: with plans 1 and 4, of which 4 is deleted, the new one
  // is 5.
  for (const GuardPlan& other : world.humanAlarms.plans) plan.id = std::max(plan.id, other.id);
  ++plan.id;
  plan.userId = context.account() != nullptr ? context.account()->userId : 0;
  // Copied and not moved, because the log entry and the answer still use plan.
  world.humanAlarms.plans.push_back(plan);
  alarms::LogHumanOperation(context, "added guard plan " + std::to_string(plan.id));
  Json::Value data(Json::objectValue);
  data["id"] = NumberText(plan.id);
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer EditGuardPlan(const Request& request, RouteContext& context) {
  int64_t id = 0;
  if (!groups::ReadNumber(request.Value("plan_id"), &id)) return groups::Missing("plan_id is required");
  GuardPlan* plan = FindGuardPlan(context.world(), id);
  if (plan == nullptr || plan->isDel != 0) return GuardRefusal(codes::kGuardPlanUnknown, "plan not found");
  // The form is read into a copy that is put back once it has passed whole, so a refusal leaves
  // the stored plan untouched. The id, storeId, userId and pic are not set by the form and keep
  // their values.
  GuardPlan changed = *plan;
  Answer refusal;
  if (!ReadGuardForm(request, context.world(), &changed, &refusal)) return refusal;
  *plan = std::move(changed);
  alarms::LogHumanOperation(context, "changed guard plan " + std::to_string(id));
  return groups::Done();
}

// The plans a batch request names; false with the refusal.
bool NamedPlans(const Request& request, World& world, std::vector<GuardPlan*>* plans, Answer* refusal) {
  // Collects pointers into the world's plan list, which hold while no plan is added or removed;
  // the batch handlers just change fields. Requiring at least one id matters to the callers that
  // use std::all_of, which is true for an empty list. A repeated id gives the same plan twice.
  std::vector<int64_t> ids;
  if (!alarms::ReadIdList(request.Value("plan_id"), &ids) || ids.empty()) {
    *refusal = groups::Missing("plan_id must be ids joined by commas");
    return false;
  }
  for (const int64_t id : ids) {
    GuardPlan* plan = FindGuardPlan(world, id);
    if (plan == nullptr) {
      *refusal = GuardRefusal(codes::kGuardPlanUnknown, "plan not found");
      return false;
    }
    plans->push_back(plan);
  }
  return true;
}

Answer DeleteGuardPlans(const Request& request, RouteContext& context) {
  std::vector<GuardPlan*> plans;
  Answer refusal;
  if (!NamedPlans(request, context.world(), &plans, &refusal)) return refusal;
  if (request.Value("is_del") != "1") return groups::Missing("is_del must be 1");
  // This answer is given when no named plan is left to delete. With plan 3 deleted and plan 4 not,
  // the batch goes ahead and both get a log entry.
  if (std::all_of(plans.begin(), plans.end(), [](const GuardPlan* p) { return p->isDel != 0; })) {
    return GuardRefusal(kGuardAlreadyDone, "plan already deleted");
  }
  for (GuardPlan* plan : plans) {
    plan->isDel = 1;
    alarms::LogHumanOperation(context, "deleted guard plan " + std::to_string(plan->id));
  }
  return groups::Done();
}

Answer GuardPlanState(const Request& request, RouteContext& context) {
  std::vector<GuardPlan*> plans;
  Answer refusal;
  int64_t status = 0;
  if (!NamedPlans(request, context.world(), &plans, &refusal)) return refusal;
  if (!groups::ReadNumber(request.Value("plan_status"), &status)) return groups::Missing("plan_status is required");
  // One plan in another state is enough to go on: with plans in states 1 and 0 and plan_status 1,
  // both are set to 1 and logged.
  if (std::all_of(plans.begin(), plans.end(), [&](const GuardPlan* p) { return p->status == status; })) {
    return GuardRefusal(kGuardAlreadyDone, "state unchanged");
  }
  for (GuardPlan* plan : plans) {
    plan->status = static_cast<int>(status);
    alarms::LogHumanOperation(context, "guard plan " + std::to_string(plan->id) + " state " + std::to_string(status));
  }
  return groups::Done();
}

// Reads the plans and the ranges completely before the loop, so a bad range changes no plan. Each
// plan then gets its own copy of the same list, replacing its former ranges.
Answer GuardPlanTimes(const Request& request, RouteContext& context) {
  std::vector<GuardPlan*> plans;
  std::vector<GuardTime> times;
  Answer refusal;
  if (!NamedPlans(request, context.world(), &plans, &refusal) || !ReadGuardTimes(request, &times, &refusal)) {
    return refusal;
  }
  for (GuardPlan* plan : plans) {
    plan->times = times;
    alarms::LogHumanOperation(context, "guard plan " + std::to_string(plan->id) + " times changed");
  }
  return groups::Done();
}

// The receivers replace each plan's former ones and are not merged: a plan with users 1 and 2 that
// is given 2 and 3 ends with 2 and 3. As the checks come first, an unknown receiver changes no
// plan.
Answer GuardPlanReceivers(const Request& request, RouteContext& context) {
  std::vector<GuardPlan*> plans;
  std::vector<int64_t> users;
  Answer refusal;
  if (!NamedPlans(request, context.world(), &plans, &refusal) ||
      !ReadAcceptUsers(request, context.world(), &users, &refusal)) {
    return refusal;
  }
  for (GuardPlan* plan : plans) {
    plan->acceptUsers = users;
    alarms::LogHumanOperation(context, "guard plan " + std::to_string(plan->id) + " receivers changed");
  }
  return groups::Done();
}

}  // namespace

// All of these routes require a token. Adding and editing are registered without the
// WithApiVersion wrapper that the list and the batch routes have.
void AddHumanGuardRoutes(Dispatcher& dispatcher) {
  using alarms::WithApiVersion;
  const auto base = [&](const char* method, const char* path, Handler handler) {
    dispatcher.AddRoute(kBaseService, method, path, std::move(handler), TokenRule::Required);
  };
  base("GET", "/Human/list_store_alarm", WithApiVersion("1", GuardPlanList));
  base("POST", "/Human/set_store_alarm", AddGuardPlan);
  base("POST", "/Human/edit_store_alarm", EditGuardPlan);
  base("POST", "/Human/del_store_alarm", WithApiVersion("1", DeleteGuardPlans));
  base("POST", "/Human/status_store_alarm", WithApiVersion("1", GuardPlanState));
  base("POST", "/Human/batchAlarmTime", WithApiVersion("1", GuardPlanTimes));
  base("POST", "/Human/batchAlarmAccept", WithApiVersion("1", GuardPlanReceivers));
}

}  // namespace cloudsim
