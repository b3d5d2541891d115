// Store duty over the world's "store_duty" part. The plan service (a host
// of its own) lists, opens, closes, deletes, creates and changes the
// anti-theft plans and pages a plan's alarm pictures by cursor (the cursor
// is the position after the last picture sent; the answer names the next
// one while pictures remain). The base service lists the alarm infos by
// status, page and filters, grouped by store, and changes their status.
#include <json/json.h>

#include <algorithm>
#include <regex>

#include "routes/alarm_support.h"
#include "routes/storage_address.h"
#include "routes/group_support.h"
#include "routes/routes.h"
#include "server/digest.h"
#include "server/json_readers.h"
#include "server/json_util.h"
#include "server/service_codes.h"

namespace cloudsim {
namespace {

// Caps how many alarms one answer of AlarmCursor or AlarmInfoList carries, however large the count
// or limit asked for.
constexpr int kMaxDutyPage = 100;

Answer DutyRefusal(int code, const std::string& why) { return Answer::Envelope(code, why, ""); }

// Null both when plan_id is not a number and when no plan has it; the callers answer either case
// with UnknownDutyPlan. The pointer leads into the world's own vector, so writing through it
// changes the world, and it must not be used after a plan is added or erased.
DutyPlan* FindDutyPlan(World& world, const Request& request) {
  int64_t id = 0;
  if (!groups::ReadNumber(request.Value("plan_id"), &id)) return nullptr;
  for (DutyPlan& plan : world.storeDuty.plans) {
    if (plan.id == id) return &plan;
  }
  return nullptr;
}

Answer UnknownDutyPlan() { return DutyRefusal(codes::kDutyPlanUnknown, "plan not found"); }

Json::Value DutyPlanItem(RouteContext& context, const DutyPlan& plan) {
  Json::Value item(Json::objectValue);
  item["plan_id"] = alarms::NumberText(plan.id);
  item["store_id"] = alarms::NumberText(plan.storeId);
  item["user_id"] = alarms::NumberText(plan.userId);
  Json::Value cycle(Json::arrayValue);
  for (const auto& [start, end] : plan.cycle) {
    Json::Value pair(Json::arrayValue);
    pair.append(start);
    pair.append(end);
    cycle.append(pair);
  }
  item["execute_cycle"] = cycle;
  item["plan_status"] = alarms::NumberText(plan.status);
  item["create_time"] = plan.createTime;
  item["count"] = alarms::NumberText(static_cast<int64_t>(plan.alarms.size()));
  // A plan whose store is not in the world is still listed, with an empty store name.
  const Store* store = context.world().FindStore(plan.storeId);
  item["store_name"] = store != nullptr ? store->name : std::string();
  Json::Value newest;
  // Alarms are kept as JSON texts, and the front one is shown as the plan's newest. Without alarms
  // the value stays null, so screenshot_time falls back to "" and pic is answered as null.
  if (!plan.alarms.empty()) ParseJson(plan.alarms.front(), &newest);
  item["screenshot_time"] = newest.get("screenshot_time", "").asString();
  if (newest.isObject()) {
    Json::Value pic(Json::objectValue);
    pic["b_auto_id"] = newest.get("b_auto_id", "0");
    pic["pic_id"] = newest.get("pic_id", "0");
    pic["pic_upload_time"] = newest.get("pic_upload_time", "");
    pic["url"] = StoredOrGivenAddress(context, newest.get("pic_url", "").asString());
    item["pic"] = pic;
  } else {
    item["pic"] = Json::Value();
  }
  return item;
}

Answer PlanList(const Request&, RouteContext& context) {
  Json::Value items(Json::arrayValue);
  for (const DutyPlan& plan : context.world().storeDuty.plans) items.append(DutyPlanItem(context, plan));
  Json::Value data(Json::objectValue);
  data["items"] = items;
  return JsonEnvelope(codes::kOk, "success", data);
}

// Pages by position in the plan's alarm list. With 250 alarms, cursor 0 and count 500 the range is
// 0 to 100 and next_cursor is 100; cursor 200 then gives 200 to 250 and no next_cursor, which ends
// the paging.
Answer AlarmCursor(const Request& request, RouteContext& context) {
  const DutyPlan* plan = FindDutyPlan(context.world(), request);
  if (plan == nullptr) return UnknownDutyPlan();
  int64_t count = 0;
  int64_t cursor = 0;
  if (!groups::ReadNumber(request.Value("count"), &count) || count < 1 ||
      !alarms::ReadOptional(request, "cursor", 0, &cursor) || cursor < 0) {
    return groups::Missing("count and cursor must be numbers");
  }
  const int64_t size = static_cast<int64_t>(plan->alarms.size());
  // A cursor past the last alarm is pulled back to the size, so it gives an empty list instead of
  // reading out of range.
  const int64_t first = std::min(cursor, size);
  const int64_t end = std::min(first + std::min<int64_t>(count, kMaxDutyPage), size);
  Json::Value items(Json::arrayValue);
  for (int64_t i = first; i < end; ++i) {
    Json::Value alarm;
    // The alarm is parsed afresh for each answer, so the address and plan_id set below never reach
    // the stored text.
    ParseJson(plan->alarms[static_cast<size_t>(i)], &alarm);
    if (alarm.isMember("pic_url")) alarm["pic_url"] = StoredOrGivenAddress(context, alarm["pic_url"].asString());
    alarm["plan_id"] = alarms::NumberText(plan->id);
    items.append(alarm);
  }
  Json::Value data(Json::objectValue);
  data["items"] = items;
  if (end < size) data["next_cursor"] = alarms::NumberText(end);
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer Receivers(const Request& request, RouteContext& context) {
  const DutyPlan* plan = FindDutyPlan(context.world(), request);
  if (plan == nullptr) return UnknownDutyPlan();
  Json::Value data(Json::arrayValue);
  for (const int64_t userId : plan->receivers) {
    const Account* user = context.world().FindUser(userId);
    // A receiver without an account in the world is left out, so the answer can be shorter than
    // the plan's receiver list.
    if (user == nullptr) continue;
    Json::Value item(Json::objectValue);
    item["user_id"] = alarms::NumberText(userId);
    item["real_name"] = user->realName;
    item["mobile"] = user->mobile;
    data.append(item);
  }
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer Cameras(const Request& request, RouteContext& context) {
  const DutyPlan* plan = FindDutyPlan(context.world(), request);
  if (plan == nullptr) return UnknownDutyPlan();
  Json::Value items(Json::arrayValue);
  for (const DutyCamera& camera : plan->cameras) {
    Json::Value item(Json::objectValue);
    item["device_auto_id"] = alarms::NumberText(camera.deviceAutoId);
    item["channel_id"] = alarms::NumberText(camera.channelId);
    items.append(item);
  }
  Json::Value data(Json::objectValue);
  data["items"] = items;
  return JsonEnvelope(codes::kOk, "success", data);
}

// Makes the handler for both opening and closing. The status is captured by value because the
// handler runs long after this call has returned. Setting the status a plan already has succeeds
// too.
Handler SetDutyStatus(int status) {
  return [status](const Request& request, RouteContext& context) {
    DutyPlan* plan = FindDutyPlan(context.world(), request);
    if (plan == nullptr) return UnknownDutyPlan();
    plan->status = status;
    return groups::Done();
  };
}

Answer DestroyPlan(const Request& request, RouteContext& context) {
  const DutyPlan* plan = FindDutyPlan(context.world(), request);
  if (plan == nullptr) return UnknownDutyPlan();
  auto& plans = context.world().storeDuty.plans;
  // The plan's distance from the start of the vector is its index, which erase needs as an
  // iterator. Afterwards the plan pointer no longer refers to the deleted plan, so nothing may
  // read it.
  plans.erase(plans.begin() + (plan - plans.data()));
  return groups::Done();
}

// The whole text must match, with two digits in each part: "09:00:00" passes, while "9:00:00" and
// "24:00:00" do not. The pattern is static so that it is compiled just once.
bool IsClockTime(const Json::Value& value) {
  static const std::regex kTime("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]");
  return value.isString() && std::regex_match(value.asString(), kTime);
}

// The window, receivers and cameras of an add or edit, checked against the
// world and the plan's store; false with the refusal.
bool ReadPlanForm(const Request& request, const World& world, int64_t storeId, DutyPlan* plan, Answer* refusal) {
  Json::Value cycle;
  if (!alarms::ReadJsonMember(request, "execute_cycle", &cycle) || !cycle.isArray() || cycle.empty() ||
      cycle.size() > 2) {
    *refusal = groups::Missing("execute_cycle must be one or two pairs");
    return false;
  }
  // From here the plan is changed while later checks can still fail, so a refused form may leave a
  // new cycle with the old receivers and cameras. Callers therefore pass a plan that is not yet
  // part of the world.
  plan->cycle.clear();
  // Only the form of the two times is checked, not their order, so a pair of "22:00:00" and
  // "06:00:00" is accepted.
  for (const Json::Value& pair : cycle) {
    if (!pair.isArray() || pair.size() != 2 || !IsClockTime(pair[0]) || !IsClockTime(pair[1])) {
      *refusal = groups::Missing("execute_cycle pairs are hh:mm:ss texts");
      return false;
    }
    plan->cycle.emplace_back(pair[0].asString(), pair[1].asString());
  }
  std::vector<int64_t> receivers;
  if (!alarms::ReadIdList(request.Value("user_ids"), &receivers)) {
    *refusal = groups::Missing("user_ids must be ids joined by commas");
    return false;
  }
  for (const int64_t id : receivers) {
    if (world.FindUser(id) == nullptr) {
      *refusal = DutyRefusal(codes::kUserUnknown, "receiver not found");
      return false;
    }
  }
  Json::Value devices;
  if (!alarms::ReadJsonMember(request, "devices", &devices) || !devices.isArray()) {
    *refusal = groups::Missing("devices must be a JSON list");
    return false;
  }
  std::vector<DutyCamera> cameras;
  for (const Json::Value& device : devices) {
    // Indexing a JSON value that is not an object by name is an error in jsoncpp, so such a device
    // is read as null. A missing member also reads as null, and both end in the refusal below.
    const Json::Value& id = device.isObject() ? device["device_auto_id"] : Json::Value::nullSingleton();
    const Json::Value& channel = device.isObject() ? device["channel_id"] : Json::Value::nullSingleton();
    if (!id.isIntegral() || !channel.isIntegral()) {
      *refusal = groups::Missing("a device needs device_auto_id and channel_id");
      return false;
    }
    const Device* found = groups::FindChannelDevice(world, id.asInt64(), channel.asInt(), refusal);
    // The lookup was handed the refusal, so none is set here.
    if (found == nullptr) return false;
    // A camera that exists but belongs to another store is refused as well, which keeps a plan's
    // cameras within its one store.
    if (found->storeId != storeId) {
      *refusal = DutyRefusal(codes::kDeviceUnknown, "the device is not in the plan's store");
      return false;
    }
    cameras.push_back(DutyCamera{id.asInt64(), channel.asInt()});
  }
  // Both lists are handed over only after every receiver and camera has passed.
  plan->receivers = std::move(receivers);
  plan->cameras = std::move(cameras);
  return true;
}

Answer PlanIdAnswer(int64_t id) {
  Json::Value data(Json::objectValue);
  data["plan_id"] = alarms::NumberText(id);
  return JsonEnvelope(codes::kOk, "success", data);
}

// Checks the store before the form, since the form's cameras are compared with it, and adds the
// plan to the world only when nothing was refused.
Answer AddPlan(const Request& request, RouteContext& context) {
  World& world = context.world();
  int64_t storeId = 0;
  if (!groups::ReadNumber(request.Value("store_id"), &storeId)) return groups::Missing("store_id is required");
  if (world.FindStore(storeId) == nullptr) return DutyRefusal(codes::kStoreUnknown, "store not found");
  DutyPlan plan;
  Answer refusal;
  if (!ReadPlanForm(request, world, storeId, &plan, &refusal)) return refusal;
  int64_t top = 0;
  // The new id is one above the highest in use: plans 3 and 7 give 8, and an empty list gives 1.
  // Once the plan with the highest id is deleted, its id is given out again.
  for (const DutyPlan& other : world.storeDuty.plans) top = std::max(top, other.id);
  plan.id = top + 1;
  plan.storeId = storeId;
  plan.userId = context.account() != nullptr ? context.account()->userId : 0;
  plan.createTime = alarms::ClockText(context.NowSeconds());
  // Adding may move the vector's elements, so pointers from FindDutyPlan do not survive it. The
  // local plan is copied in and can still be read for the answer.
  world.storeDuty.plans.push_back(plan);
  return PlanIdAnswer(plan.id);
}

Answer EditPlan(const Request& request, RouteContext& context) {
  DutyPlan* plan = FindDutyPlan(context.world(), request);
  if (plan == nullptr) return UnknownDutyPlan();
  // The form is read into a copy, so a refused edit leaves the world's plan untouched.
  // ReadPlanForm sets the cycle, receivers and cameras only; id, store, user, status, creation
  // time and alarms carry over from the copy.
  DutyPlan changed = *plan;
  Answer refusal;
  if (!ReadPlanForm(request, context.world(), plan->storeId, &changed, &refusal)) return refusal;
  *plan = std::move(changed);
  return PlanIdAnswer(plan->id);
}

// --- alarm infos of the base service

Json::Value ListedAlarmInfo(const DutyAlarmInfo& info) {
  Json::Value item;
  // The info's own JSON is the base, and the fields below overwrite its members, so a status set
  // by AlarmInfoStatus shows up here. The store_name is dropped because it serves only the filter
  // in AlarmStoreName.
  ParseJson(info.itemJson, &item);
  item.removeMember("store_name");
  item["id"] = alarms::NumberText(info.id);
  item["store_id"] = alarms::NumberText(info.storeId);
  item["type"] = alarms::NumberText(info.type);
  item["status"] = alarms::NumberText(info.status);
  item["create_time"] = info.createTime;
  item["last_update_time"] = info.lastUpdateTime;
  return item;
}

// The store name an alarm info is filtered by: its own when seeded, else
// its store's.
std::string AlarmStoreName(const World& world, const DutyAlarmInfo& info) {
  Json::Value item;
  ParseJson(info.itemJson, &item);
  if (item.isMember("store_name")) return item["store_name"].asString();
  const Store* store = world.FindStore(info.storeId);
  return store != nullptr ? store->name : std::string();
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  // An empty prefix matches any text, so an empty time filter lets every info through. A text
  // shorter than the prefix does not match.
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool MatchesAlarmFilters(const Request& request, const World& world, const DutyAlarmInfo& info, int64_t status,
                         int64_t type) {
  // The status must match exactly, while type 0, the default in AlarmInfoList, stands for all
  // types.
  if (info.status != status || (type != 0 && info.type != type)) return false;
  if (!StartsWith(info.createTime, request.Value("create_time"))) return false;
  if (!StartsWith(info.lastUpdateTime, request.Value("do_time"))) return false;
  const std::string store = request.Value("store");
  // The store filter is a case-sensitive search for a part of the name. It comes last because
  // finding the name means parsing the info's JSON, which is skipped when the filter is empty.
  return store.empty() || AlarmStoreName(world, info).find(store) != std::string::npos;
}

// Filters first, then cuts the page, then groups what is left by store. Pages therefore count
// alarm infos and not stores, and one store can appear on several pages.
Answer AlarmInfoList(const Request& request, RouteContext& context) {
  int64_t status = 0;
  int64_t page = 0;
  int64_t limit = 0;
  int64_t type = 0;
  if (!groups::ReadNumber(request.Value("status"), &status) || !groups::ReadNumber(request.Value("page"), &page) ||
      !groups::ReadNumber(request.Value("limit"), &limit) || !alarms::ReadOptional(request, "type", 0, &type) ||
      page < 1 || limit < 1) {
    return groups::Missing("status, page and limit are required");
  }
  const World& world = context.world();
  // These point into the world's list, which stays unchanged while the answer is built.
  std::vector<const DutyAlarmInfo*> matching;
  for (const DutyAlarmInfo& info : world.storeDuty.alarmInfos) {
    if (MatchesAlarmFilters(request, world, info, status, type)) matching.push_back(&info);
  }
  // With 50 matches, page 2 and limit 20 give the range 20 to 40. A page past the end starts at
  // the number of matches and so comes out empty.
  const size_t first = static_cast<size_t>(std::min<int64_t>((page - 1) * limit, static_cast<int64_t>(matching.size())));
  const size_t end = std::min(matching.size(), first + static_cast<size_t>(std::min<int64_t>(limit, kMaxDutyPage)));
  Json::Value groupsJson(Json::arrayValue);
  // Runs parallel to groupsJson: the store at one index owns the group at the same index, so both
  // must be appended together. A page with stores 5, 9, 5 gives two groups, the first holding two
  // infos.
  std::vector<int64_t> stores;
  for (size_t i = first; i < end; ++i) {
    const int64_t storeId = matching[i]->storeId;
    auto at = std::find(stores.begin(), stores.end(), storeId);
    if (at == stores.end()) {
      stores.push_back(storeId);
      Json::Value group(Json::objectValue);
      // Counts the store's infos among all matches, not just this page, so num can be larger than
      // the length of the list beside it.
      group["num"] = static_cast<Json::Int64>(std::count_if(
          matching.begin(), matching.end(), [&](const DutyAlarmInfo* info) { return info->storeId == storeId; }));
      group["list"] = Json::Value(Json::arrayValue);
      groupsJson.append(group);
      // Adding to stores may have moved its elements, so the iterator is taken anew before it is
      // used as an index.
      at = stores.end() - 1;
    }
    groupsJson[static_cast<Json::ArrayIndex>(at - stores.begin())]["list"].append(ListedAlarmInfo(*matching[i]));
  }
  Json::Value root(Json::objectValue);
  root["code"] = codes::kOk;
  root["msg"] = "success";
  // The digest covers the groups alone, so it changes only with the listed data, num included.
  root["data_md5"] = Md5Hex(CompactJson(groupsJson));
  root["data"] = groupsJson;
  return Answer::Text(200, CompactJson(root), "application/json; charset=utf-8");
}

Answer AlarmInfoStatus(const Request& request, RouteContext& context) {
  std::vector<int64_t> ids;
  int64_t status = 0;
  if (!alarms::ReadIdList(request.Value("id"), &ids) || ids.empty() ||
      !groups::ReadNumber(request.Value("status"), &status)) {
    return groups::Missing("id and status are required");
  }
  auto& infos = context.world().storeDuty.alarmInfos;
  // All ids are checked before the first change, so one unknown id refuses the request and leaves
  // every info as it was.
  for (const int64_t id : ids) {
    const bool known = std::any_of(infos.begin(), infos.end(), [&](const DutyAlarmInfo& info) { return info.id == id; });
    if (!known) return DutyRefusal(codes::kAlarmUnknown, "alarm not found");
  }
  for (DutyAlarmInfo& info : infos) {
    // Walking the infos instead of the ids means that an id given twice has no further effect.
    if (std::find(ids.begin(), ids.end(), info.id) == ids.end()) continue;
    info.status = static_cast<int>(status);
    info.lastUpdateTime = alarms::ClockText(context.NowSeconds());
  }
  return groups::Done();
}

}  // namespace

void AddStoreDutyRoutes(Dispatcher& dispatcher) {
  using alarms::WithApiVersion;
  // Registers one plan route, with the API version check and the token rule they all share. The
  // reference to the dispatcher is used only during this function; the stored handlers do not hold
  // it.
  const auto plan = [&](const char* method, const char* path, Handler handler) {
    dispatcher.AddRoute(kPlanService, method, path, WithApiVersion("1", std::move(handler)), TokenRule::Required);
  };
  plan("GET", "/plan/all", PlanList);
  plan("GET", "/plan/alarm/cursor", AlarmCursor);
  plan("GET", "/plan/receiver/all", Receivers);
  plan("GET", "/plan/device/all", Cameras);
  plan("POST", "/plan/open", SetDutyStatus(1));
  plan("POST", "/plan/close", SetDutyStatus(0));
  plan("POST", "/plan/destroy", DestroyPlan);
  plan("POST", "/plan/add", AddPlan);
  plan("POST", "/plan/edit", EditPlan);
  dispatcher.AddRoute(kBaseService, "GET", "/service/msg_list", WithApiVersion("1", AlarmInfoList),
                      TokenRule::Required);
  // This GET changes the world: repeating it sets the status again and renews last_update_time.
  dispatcher.AddRoute(kBaseService, "GET", "/service/msg_status", WithApiVersion("1", AlarmInfoStatus),
                      TokenRule::Required);
}

}  // namespace cloudsim
