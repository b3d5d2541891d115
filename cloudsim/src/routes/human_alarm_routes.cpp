// Human alarms over the world's "human_alarms" part (base service): the
// overview, the alarm list by handling state, dates and stores, the
// handling of alarms and its record, one alarm's information, the plan
// stores and the stores with alarms, the operation log (every change made
// here and by the guard-plan routes adds an entry), the store managers with
// the users visible in a store, and the batch change of managers.
#include <json/json.h>

#include <algorithm>
#include <set>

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

Answer HumanRefusal(int code, const std::string& why) { return Answer::Envelope(code, why, ""); }

// Returns a pointer into the world's own list, so DealAlarm's writes through it change the stored
// alarm. Null means that no alarm has this id.
HumanAlarm* FindHumanAlarm(World& world, int64_t id) {
  for (HumanAlarm& alarm : world.humanAlarms.alarms) {
    if (alarm.id == id) return &alarm;
  }
  return nullptr;
}

std::string StoreNameOf(const World& world, int64_t storeId) {
  const Store* store = world.FindStore(storeId);
  return store != nullptr ? store->name : std::string();
}

Json::Value HumanAlarmItem(RouteContext& context, const HumanAlarm& alarm) {
  const World& world = context.world();
  Json::Value item(Json::objectValue);
  item["id"] = NumberText(alarm.id);
  item["b_auto_id"] = NumberText(world.business.id);
  item["store_id"] = NumberText(alarm.storeId);
  item["device_auto_id"] = NumberText(alarm.deviceAutoId);
  item["channel_id"] = NumberText(alarm.channelId);
  item["device_id"] = alarm.deviceId;
  item["alarm_time"] = alarm.alarmTime;
  item["pic"] = StoredOrGivenAddress(context, alarm.pic);
  item["store_name"] = StoreNameOf(world, alarm.storeId);
  item["alias"] = alarm.alias;
  item["is_deal"] = NumberText(alarm.isDeal);
  // The alarm keeps its coordinates as JSON text; parsing them here puts a JSON value into the
  // item rather than a quoted string the client would have to parse again.
  Json::Value coordinates;
  ParseJson(alarm.coordinatesJson, &coordinates);
  item["coordinates"] = coordinates;
  return item;
}

// Both conditions must hold: a deleted plan keeps its last state, so status 1 alone would still
// count it.
bool GuardsNow(const GuardPlan& plan) { return plan.status == 1 && plan.isDel == 0; }

// Counts with sets so that a store or camera named by several plans is counted once. Open devices
// are pairs of device and channel, while alarm devices are device ids alone: if device 5 is
// guarded on channels 1 and 2 and has alarms on both, open_device gains 2 and alarm_device gains
// 1.
Answer AlarmCount(const Request&, RouteContext& context) {
  const World& world = context.world();
  std::set<int64_t> openStores;
  std::set<std::pair<int64_t, int>> openDevices;
  for (const GuardPlan& plan : world.humanAlarms.plans) {
    if (!GuardsNow(plan)) continue;
    openStores.insert(plan.storeId);
    for (const GuardCamera& camera : plan.cameras) openDevices.insert({camera.deviceAutoId, camera.channelId});
  }
  std::set<int64_t> alarmDevices;
  for (const HumanAlarm& alarm : world.humanAlarms.alarms) alarmDevices.insert(alarm.deviceAutoId);
  Json::Value data(Json::objectValue);
  data["open_store"] = static_cast<Json::UInt64>(openStores.size());
  data["count_store"] = static_cast<Json::UInt64>(world.stores.size());
  data["online_device"] = static_cast<Json::Int64>(
      std::count_if(world.devices.begin(), world.devices.end(), [](const Device& d) { return d.online != 0; }));
  data["open_device"] = static_cast<Json::UInt64>(openDevices.size());
  data["alarm_time_during"] = world.humanAlarms.alarmTimeDuring;
  data["alarm_count"] = static_cast<Json::UInt64>(world.humanAlarms.alarms.size());
  data["alarm_device"] = static_cast<Json::UInt64>(alarmDevices.size());
  return JsonEnvelope(codes::kOk, "success", data);
}

// The optional date range of a list: both ends or neither.
bool ReadDateRange(const Request& request, int64_t* first, int64_t* last) {
  *first = 0;
  *last = 99999999;
  // With neither end given, the defaults 0 and 99999999 stand and leave the range open. If one end
  // is given both are read, so a request with start_time alone still has to get its end_time past
  // ReadDate.
  if (request.Find("start_time") == nullptr && request.Find("end_time") == nullptr) return true;
  return alarms::ReadDate(request.Value("start_time"), first) && alarms::ReadDate(request.Value("end_time"), last);
}

// Both ends are inclusive. A time that ReadDate cannot read is outside any range, the default one
// included.
bool InRange(const std::string& time, int64_t first, int64_t last) {
  int64_t day = 0;
  return alarms::ReadDate(time, &day) && day >= first && day <= last;
}

// Filters first and pages afterwards, so page numbers count matching alarms and not stored ones.
// The parameter checks form a chain that stops at the first bad one, and a single refusal text
// covers them all.
Answer AlarmList(const Request& request, RouteContext& context) {
  int64_t pageSize = 0;
  int64_t pageNum = 0;
  int64_t isDeal = 0;
  int64_t first = 0;
  int64_t last = 0;
  std::vector<int64_t> stores;
  if (!alarms::ReadOptional(request, "page_size", 20, &pageSize) ||
      !alarms::ReadOptional(request, "page_num", 1, &pageNum) ||
      !groups::ReadNumber(request.Value("is_deal"), &isDeal) || !ReadDateRange(request, &first, &last) ||
      !alarms::ReadIdList(request.Value("store_id"), &stores)) {
    return groups::Missing("is_deal is required; pages, dates and stores must be well formed");
  }
  const World& world = context.world();
  Json::Value all(Json::arrayValue);
  for (const HumanAlarm& alarm : world.humanAlarms.alarms) {
    if (alarm.isDeal != isDeal || !InRange(alarm.alarmTime, first, last)) continue;
    // An empty id list means no store filter, so it must not be searched: nothing would be found
    // and each alarm would be skipped.
    if (!stores.empty() && std::find(stores.begin(), stores.end(), alarm.storeId) == stores.end()) continue;
    all.append(HumanAlarmItem(context, alarm));
  }
  return JsonEnvelope(codes::kOk, "success", alarms::PageOf(all, pageNum, pageSize));
}

// Works in two passes over the ids: the first just looks them up, the second writes. With ids 3
// and 99, where 99 is unknown, the answer is the refusal and alarm 3 stays as it was.
Answer DealAlarm(const Request& request, RouteContext& context) {
  std::vector<int64_t> ids;
  int64_t dealWay = 0;
  if (!alarms::ReadIdList(request.Value("id"), &ids) || ids.empty() ||
      !groups::ReadNumber(request.Value("deal_way"), &dealWay)) {
    return groups::Missing("id and deal_way are required");
  }
  if (dealWay == 1 && request.Value("event_id").empty()) return groups::Missing("deal_way 1 names an event");
  World& world = context.world();
  for (const int64_t id : ids) {
    if (FindHumanAlarm(world, id) == nullptr) return HumanRefusal(codes::kAlarmUnknown, "alarm not found");
  }
  for (const int64_t id : ids) {
    HumanAlarm* alarm = FindHumanAlarm(world, id);
    // An alarm handled earlier is not refused: the new way, event, contents and time replace its
    // former record.
    alarm->isDeal = 1;
    alarm->dealWay = static_cast<int>(dealWay);
    alarm->eventId = request.Value("event_id");
    alarm->contents = request.Value("contents");
    alarm->dealTime = alarms::ClockText(context.NowSeconds());
    alarms::LogHumanOperation(context, "handled alarm " + std::to_string(id) + ": " + alarm->contents);
  }
  return groups::Done();
}

Answer DealContent(const Request& request, RouteContext& context) {
  int64_t id = 0;
  if (!groups::ReadNumber(request.Value("id"), &id)) return groups::Missing("id is required");
  const HumanAlarm* alarm = FindHumanAlarm(context.world(), id);
  if (alarm == nullptr) return HumanRefusal(codes::kAlarmUnknown, "alarm not found");
  // An alarm not yet handled is no error: it succeeds with null data, which the client can tell
  // from the refusal for an unknown id.
  if (alarm->isDeal == 0) return JsonEnvelope(codes::kOk, "success", Json::Value());
  Json::Value data(Json::objectValue);
  data["alarm_id"] = NumberText(alarm->id);
  data["deal_way"] = NumberText(alarm->dealWay);
  data["event_id"] = alarm->eventId;
  data["contents"] = alarm->contents;
  data["create_time"] = alarm->dealTime;
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer AlarmInfo(const Request& request, RouteContext& context) {
  int64_t id = 0;
  if (!groups::ReadNumber(request.Value("id"), &id)) return groups::Missing("id is required");
  const HumanAlarm* alarm = FindHumanAlarm(context.world(), id);
  if (alarm == nullptr) return HumanRefusal(codes::kAlarmUnknown, "alarm not found");
  return JsonEnvelope(codes::kOk, "success", HumanAlarmItem(context, *alarm));
}

// The stores that already have a guard plan (each once, in plan order): the
// client offers no camera of those for a new plan.
Answer PlanStores(const Request&, RouteContext& context) {
  // A vector searched linearly keeps the order of first appearance, which a std::set would sort
  // away: plans for stores 7, 3, 7 give 7, 3. Plans whose status is not 1 count as well, since
  // isDel alone is tested here, unlike in GuardsNow.
  std::vector<int64_t> stores;
  for (const GuardPlan& plan : context.world().humanAlarms.plans) {
    if (plan.isDel == 0 && std::find(stores.begin(), stores.end(), plan.storeId) == stores.end())
      stores.push_back(plan.storeId);
  }
  Json::Value data(Json::arrayValue);
  for (const int64_t id : stores) {
    Json::Value item(Json::objectValue);
    item["store_id"] = NumberText(id);
    data.append(item);
  }
  return JsonEnvelope(codes::kOk, "success", data);
}

// Handled alarms count too, as isDeal is not looked at. Stores come out once each in the order of
// their first alarm, and data is a bare list of ids, not of objects as in PlanStores.
Answer StoresWithAlarms(const Request&, RouteContext& context) {
  std::vector<int64_t> stores;
  for (const HumanAlarm& alarm : context.world().humanAlarms.alarms) {
    if (std::find(stores.begin(), stores.end(), alarm.storeId) == stores.end()) stores.push_back(alarm.storeId);
  }
  Json::Value data(Json::arrayValue);
  for (const int64_t id : stores) data.append(NumberText(id));
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer HumanAlarmOperationLog(const Request& request, RouteContext& context) {
  int64_t pageSize = 0;
  int64_t pageNum = 0;
  int64_t first = 0;
  int64_t last = 0;
  if (!alarms::ReadOptional(request, "page_size", 20, &pageSize) ||
      !alarms::ReadOptional(request, "page_num", 1, &pageNum) || !ReadDateRange(request, &first, &last)) {
    return groups::Missing("pages and dates must be well formed");
  }
  const World& world = context.world();
  const std::string userName = request.Value("user_name");
  Json::Value all(Json::arrayValue);
  const auto& log = world.humanAlarms.log;
  // Walking from the end puts the entries stored last on the first page.
  for (auto entry = log.rbegin(); entry != log.rend(); ++entry) {
    // Entries hold a user id, so names are looked up at reading time and follow later changes to
    // the account. When the user is gone the name is empty: such an entry is listed without a
    // user_name filter but never matches one, since the filter is then non-empty and compared for
    // equality.
    const Account* user = world.FindUser(entry->userId);
    const std::string name = user != nullptr ? user->userName : std::string();
    if (!InRange(entry->createTime, first, last) || (!userName.empty() && name != userName)) continue;
    Json::Value item(Json::objectValue);
    item["id"] = NumberText(entry->id);
    item["user_name"] = name;
    item["real_name"] = user != nullptr ? user->realName : std::string();
    item["module"] = entry->module;
    item["create_time"] = entry->createTime;
    item["ip"] = entry->ip;
    item["contents"] = entry->contents;
    all.append(item);
  }
  return JsonEnvelope(codes::kOk, "success", alarms::PageOf(all, pageNum, pageSize));
}

// --- store managers

const StoreManager* FindManagerOf(const World& world, int64_t storeId) {
  // Null means that no manager was assigned, and ManagerItem falls back to the owner. The first
  // match is enough because BatchEditManagers removes a store's former entry before adding the new
  // one.
  for (const StoreManager& manager : world.humanAlarms.managers) {
    if (manager.storeId == storeId) return &manager;
  }
  return nullptr;
}

// Picks the manager in two steps: the assigned user or else the store's owner, then the contact
// data. An account or mobile given with the assignment wins over the user's own; an empty one
// falls back to it. The name comes from the user record in both cases.
Json::Value ManagerItem(const World& world, const Store& store) {
  const StoreManager* assigned = FindManagerOf(world, store.id);
  const int64_t managerId = assigned != nullptr ? assigned->managerId : store.ownerUserId;
  const Account* manager = world.FindUser(managerId);
  Json::Value item(Json::objectValue);
  item["store_id"] = NumberText(store.id);
  item["manager_id"] = NumberText(managerId);
  item["store_name"] = store.name;
  const std::string account = manager != nullptr ? manager->account : std::string();
  const std::string mobile = manager != nullptr ? manager->mobile : std::string();
  item["manager_account"] = assigned != nullptr && !assigned->account.empty() ? assigned->account : account;
  item["manager_name"] = manager != nullptr ? manager->realName : std::string();
  item["manager_mobile"] = assigned != nullptr && !assigned->mobile.empty() ? assigned->mobile : mobile;
  item["store_detailed_addr"] = store.address;
  return item;
}

// Walks the stores and not the requested ids, so the answer follows the world's order, a repeated
// id gives one item, and an unknown id is left out without an error. No ids at all means all
// stores.
Answer StoreManagers(const Request& request, RouteContext& context) {
  std::vector<int64_t> ids;
  if (!alarms::ReadIdList(request.Value("store_ids"), &ids)) return groups::Missing("store_ids must be ids");
  const World& world = context.world();
  Json::Value data(Json::arrayValue);
  for (const Store& store : world.stores) {
    if (ids.empty() || std::find(ids.begin(), ids.end(), store.id) != ids.end()) data.append(ManagerItem(world, store));
  }
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer VisibleUsers(const Request& request, RouteContext& context) {
  int64_t storeId = 0;
  if (!groups::ReadNumber(request.Value("store_id"), &storeId)) return groups::Missing("store_id is required");
  const World& world = context.world();
  const Store* store = world.FindStore(storeId);
  if (store == nullptr) return HumanRefusal(codes::kStoreUnknown, "store not found");
  Json::Value data(Json::arrayValue);
  for (const int64_t id : world.StoreUserIds(*store)) {
    const Account* user = world.FindUser(id);
    if (user == nullptr) continue;
    Json::Value item(Json::objectValue);
    item["user_id"] = NumberText(id);
    item["username"] = user->account;
    item["realname"] = user->realName;
    item["mobile"] = user->mobile;
    data.append(item);
  }
  return JsonEnvelope(codes::kOk, "success", data);
}

// The type is tested first because asString would also turn a JSON number into text: "12" passes
// here, 12 is refused.
bool ReadTextNumber(const Json::Value& value, int64_t* number) {
  return value.isString() && groups::ReadNumber(value.asString(), number);
}

// Collects and checks all changes before touching the world, so one bad entry, unknown store or
// unknown manager leaves the assignments as they were.
Answer BatchEditManagers(const Request& request, RouteContext& context) {
  Json::Value managers;
  if (!alarms::ReadJsonMember(request, "managers_json", &managers) || !managers.isArray()) {
    return groups::Missing("managers_json must be a JSON list");
  }
  World& world = context.world();
  std::vector<StoreManager> changes;
  for (const Json::Value& entry : managers) {
    StoreManager change;
    // isObject comes first because indexing a jsoncpp value by name throws when it is, for
    // example, a string or a list. A missing member reads as null and fails the text tests.
    if (!entry.isObject() || !ReadTextNumber(entry["store_id"], &change.storeId) ||
        !ReadTextNumber(entry["manager_id"], &change.managerId) || !entry["manager_account"].isString() ||
        !entry["manager_mobile"].isString()) {
      return groups::Missing("each manager has store_id, manager_id, manager_account and manager_mobile texts");
    }
    if (world.FindStore(change.storeId) == nullptr) return HumanRefusal(codes::kStoreUnknown, "store not found");
    if (world.FindUser(change.managerId) == nullptr) return HumanRefusal(codes::kUserUnknown, "manager not found");
    change.account = entry["manager_account"].asString();
    change.mobile = entry["manager_mobile"].asString();
    changes.push_back(change);
  }
  auto& assigned = world.humanAlarms.managers;
  for (const StoreManager& change : changes) {
    // Erasing before adding keeps one assignment per store, also within a request: if store 4
    // comes with manager 8 and then with 9, manager 9 stays and both steps are logged.
    assigned.erase(std::remove_if(assigned.begin(), assigned.end(),
                                  [&](const StoreManager& m) { return m.storeId == change.storeId; }),
                   assigned.end());
    assigned.push_back(change);
    alarms::LogHumanOperation(context, "store " + std::to_string(change.storeId) + " manager " + change.account);
  }
  return groups::Done();
}

}  // namespace

// Each route here requires a token. The lambda holds the dispatcher by reference, which works
// because it is used during this call alone.
void AddHumanAlarmRoutes(Dispatcher& dispatcher) {
  using alarms::WithApiVersion;
  const auto base = [&](const char* method, const char* path, Handler handler) {
    dispatcher.AddRoute(kBaseService, method, path, std::move(handler), TokenRule::Required);
  };
  base("GET", "/Human/alarm_count", AlarmCount);
  base("POST", "/Human/alarm_list", WithApiVersion("1", AlarmList));
  base("POST", "/Human/alarm_deal", DealAlarm);
  base("GET", "/Human/alarm_deal_content", DealContent);
  base("GET", "/Human/alarm_info", WithApiVersion("1", AlarmInfo));
  base("GET", "/Human/visible_plan_stores", PlanStores);
  base("GET", "/Human/getHadAlarm", StoresWithAlarms);
  base("POST", "/Human/operate_log", WithApiVersion("1", HumanAlarmOperationLog));
  base("POST", "/Human/get_store_manager", WithApiVersion("1", StoreManagers));
  base("GET", "/user/visible_users", WithApiVersion("1", VisibleUsers));
  base("GET", "/Human/batch_edit_store_manager", WithApiVersion("1", BatchEditManagers));
}

}  // namespace cloudsim
