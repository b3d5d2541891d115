// Tour groups and the tour layout, kept per user in the world: add, change,
// delete, share, order and list groups (with the running state of each
// automatic tour on the simulator's clock), and read and write the layout.
// Numbers go out as decimal texts, as the service sends them.
#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "routes/group_support.h"
#include "routes/routes.h"
#include "server/json_util.h"
#include "server/service_codes.h"

namespace cloudsim {
namespace {


// Running reduces clock values by this, since a window's stored hours may go past 24.
constexpr int kSecondsPerDay = 86400;
// Used by ReadGroupFields when the client sends an interval of 0.
constexpr int kDefaultInterval = 20;

// The inverse of ReadClock. Hours are not wrapped at 24, so 90061 seconds becomes "25:01:01" and a
// stored time reads back as it was sent.
std::string ClockText(int seconds) {
  char text[32];
  std::snprintf(text, sizeof(text), "%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
  return text;
}

// "hh:mm:ss" (hours not wrapped) as seconds.
bool ReadClock(const std::string& text, int* seconds) {
  int h = 0, m = 0, s = 0;
  char tail = 0;
  // The extra %c catches trailing text: "08:30:00x" converts four items and "08:30" only two, and
  // both fail the test for exactly three.
  if (std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &tail) != 3) return false;
  // The limit on hours also keeps the sum in int range: 9999 hours are about 36 million seconds.
  // *seconds is written only after this check, so a refused text leaves it alone.
  if (h < 0 || h > 9999 || m < 0 || m > 59 || s < 0 || s > 59) return false;
  *seconds = h * 3600 + m * 60 + s;
  return true;
}

// Tells whether an automatic tour's daily window contains the given time; a manual group is not
// running at any time. Both ends count as inside, so equal start and end give a window of one
// second.
bool Running(const TourGroup& group, int64_t nowSeconds) {
  if (!group.isAuto) return false;
  const int now = static_cast<int>(nowSeconds % kSecondsPerDay);
  const int start = group.autoStartSeconds % kSecondsPerDay;
  const int end = group.autoEndSeconds % kSecondsPerDay;
  // A start later than the end means the window crosses midnight. For 22:00 to 06:00 (79200 and
  // 21600), 23:00 passes as 82800 >= 79200, and noon, 43200, meets neither test. An end of
  // "24:00:00" reduces to 0 and takes this branch too, so 08:00 to 24:00 runs until midnight.
  return start <= end ? (now >= start && now <= end) : (now >= start || now <= end);
}

// Read access: the owner and the users it is shared with. Listing and the window layout use this;
// changing a group goes through OwnGroup, which accepts the owner alone.
bool SeenBy(const TourGroup& group, int64_t userId) {
  return group.ownerUserId == userId ||
         std::find(group.sharedWith.begin(), group.sharedWith.end(), userId) != group.sharedWith.end();
}

// Null covers both an unknown id and a group of someone else, so a user it is shared with gets the
// same answer as for a group that doesn't exist. The pointer refers into world.tours.groups; don't
// keep it across adding or erasing groups.
TourGroup* OwnGroup(World& world, int64_t userId, int64_t groupId) {
  for (TourGroup& group : world.tours.groups) {
    if (group.id == groupId && group.ownerUserId == userId) return &group;
  }
  return nullptr;
}

Answer UnknownTourGroup() { return Answer::Envelope(codes::kTourGroupUnknown, "tour group not found", ""); }

// A number given as JSON number or decimal text.
bool JsonNumber(const Json::Value& value, int64_t* out) {
  // Both 12 and "12" give 12. A missing member reads as a JSON null, which is neither integral nor
  // a string, so callers need no separate test for presence.
  if (value.isIntegral()) {
    *out = value.asInt64();
    return true;
  }
  return value.isString() && groups::ReadNumber(value.asString(), out);
}

// "device_str": the channels, each a channel of the world in its store.
bool ReadChannels(const Request& request, const World& world, std::vector<TourChannel>* out, Answer* refusal) {
  // Appends to out while it checks, so a false return can leave some channels behind; callers
  // therefore pass a group that is not yet in the world. An empty list "[]" is valid and gives a
  // group without channels.
  Json::Value list;
  if (!ParseJson(request.Value("device_str"), &list) || !list.isArray()) {
    *refusal = groups::Missing("device_str must be a JSON list");
    return false;
  }
  for (const Json::Value& entry : list) {
    TourChannel channel;
    int64_t channelId = 0;
    // isObject has to come first, because looking up a member by name is an error on a JSON value
    // such as a number or a list.
    if (!entry.isObject() || !JsonNumber(entry["store_id"], &channel.storeId) ||
        !JsonNumber(entry["device_auto_id"], &channel.deviceAutoId) || !JsonNumber(entry["channel_id"], &channelId)) {
      *refusal = groups::Missing("device_str entries need store_id, device_auto_id and channel_id");
      return false;
    }
    channel.channelId = static_cast<int>(channelId);
    // The refusal is handed in, so the null case below returns without writing an answer of its
    // own.
    const Device* device = groups::FindChannelDevice(world, channel.deviceAutoId, channel.channelId, refusal);
    if (device == nullptr) return false;
    // The client names the store itself, so the claim is compared with the store the device
    // belongs to before the channel is accepted.
    if (device->storeId != channel.storeId) {
      *refusal = Answer::Envelope(codes::kStoreUnknown, "the device is not in that store", "");
      return false;
    }
    out->push_back(channel);
  }
  return true;
}

// The fields add and change share: name, interval, automatic window, channels.
bool ReadGroupFields(const Request& request, const World& world, TourGroup* group, Answer* refusal) {
  // Fills the group in place and stops at the first bad field, leaving it half changed. AddGroup
  // passes a new group and UpdateGroup a copy for that reason. The order_field is not read here:
  // adding requires it separately, and an update keeps the old position.
  group->name = request.Value("group_name");
  if (group->name.empty()) {
    *refusal = groups::Missing("group_name is required");
    return false;
  }
  if (!groups::ReadSmall(request.Value("time_interval"), &group->timeInterval) || group->timeInterval < 0) {
    *refusal = groups::Missing("time_interval is required");
    return false;
  }
  // An interval of 0 is accepted as a request for the default and stored as 20, so a later listing
  // shows "20".
  if (group->timeInterval == 0) group->timeInterval = kDefaultInterval;
  const std::string isAuto = request.Value("is_auto");
  if (isAuto != "0" && isAuto != "1") {
    *refusal = groups::Missing("is_auto must be 0 or 1");
    return false;
  }
  group->isAuto = isAuto == "1";
  // Resetting first means that a group changed from automatic to manual loses its old window; it
  // is then listed with "00:00:00" for both times.
  group->autoStartSeconds = 0;
  group->autoEndSeconds = 0;
  if (group->isAuto && (!ReadClock(request.Value("auto_start_time"), &group->autoStartSeconds) ||
                        !ReadClock(request.Value("auto_end_time"), &group->autoEndSeconds))) {
    *refusal = groups::Missing("auto_start_time and auto_end_time must be hh:mm:ss");
    return false;
  }
  // An update arrives with a copy that still holds the old channels, and ReadChannels only
  // appends. Without clearing, the new list would be added to the old one.
  group->channels.clear();
  return ReadChannels(request, world, &group->channels, refusal);
}

// The full listing form. The running state is passed in because it depends on the clock and not on
// the group alone; ListGroups works it out once for this form and the short one.
Json::Value GroupJson(const TourGroup& group, bool running) {
  Json::Value item(Json::objectValue);
  item["group_id"] = AsText(group.id);
  item["group_name"] = group.name;
  item["time_interval"] = AsText(group.timeInterval);
  item["order_field"] = AsText(group.orderField);
  item["is_auto"] = group.isAuto ? "1" : "0";
  item["auto_start_time"] = ClockText(group.autoStartSeconds);
  item["auto_end_time"] = ClockText(group.autoEndSeconds);
  item["state"] = running ? "1" : "0";
  Json::Value devices(Json::arrayValue);
  for (const TourChannel& c : group.channels) {
    Json::Value device(Json::objectValue);
    device["store_id"] = AsText(c.storeId);
    device["device_auto_id"] = AsText(c.deviceAutoId);
    device["channel_id"] = AsText(c.channelId);
    devices.append(device);
  }
  item["devices"] = devices;
  return item;
}

Answer ListGroups(const Request& request, RouteContext& context) {
  const int64_t me = context.account()->userId;
  // Pointers into the world are collected so that sorting neither copies the groups nor changes
  // their stored order. They are used up before the handler returns.
  std::vector<const TourGroup*> seen;
  for (const TourGroup& group : context.world().tours.groups) {
    if (SeenBy(group, me)) seen.push_back(&group);
  }
  std::stable_sort(seen.begin(), seen.end(), [](const TourGroup* a, const TourGroup* b) {
    // Positions may repeat, so the id breaks ties: position 1 with id 9003 comes before position 2
    // with 9001, and that before position 2 with 9002.
    return a->orderField != b->orderField ? a->orderField < b->orderField : a->id < b->id;
  });
  // The short form carries just id and state, so a client can poll which tours are running without
  // fetching names and channels again. Filter and order are the same in both forms.
  const bool stateOnly = request.Value("stateonly") == "1";
  Json::Value data(Json::arrayValue);
  for (const TourGroup* group : seen) {
    const bool running = Running(*group, context.NowSeconds());
    if (stateOnly) {
      Json::Value item(Json::objectValue);
      item["group_id"] = AsText(group->id);
      item["state"] = running ? "1" : "0";
      data.append(item);
    } else {
      data.append(GroupJson(*group, running));
    }
  }
  return JsonEnvelope(codes::kOk, "success", data);
}

// Answer of add and update. The id goes out as a JSON number here, whereas the listing writes
// group ids as text.
Answer TaskIdAnswer(int64_t id) {
  Json::Value data(Json::objectValue);
  data["task_id"] = Json::Int64(id);
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer AddGroup(const Request& request, RouteContext& context) {
  World& world = context.world();
  TourGroup group;
  Answer refusal;
  if (!ReadGroupFields(request, world, &group, &refusal)) return refusal;
  // Checked before the group is stored, so a request without a usable position leaves the world
  // unchanged.
  if (!groups::ReadSmall(request.Value("order_field"), &group.orderField)) return groups::Missing("order_field is required");
  group.ownerUserId = context.account()->userId;
  // The new id is one above the highest present, with 9000 as the floor: the first group gets
  // 9001, and with 9001 and 9004 present the next is 9005. Gaps are not filled, but deleting the
  // highest group frees its number for the next add.
  int64_t last = 9000;
  for (const TourGroup& g : world.tours.groups) last = std::max(last, g.id);
  group.id = last + 1;
  world.tours.groups.push_back(group);
  return TaskIdAnswer(group.id);
}

Answer UpdateGroup(const Request& request, RouteContext& context) {
  World& world = context.world();
  int64_t groupId = 0;
  if (!groups::ReadNumber(request.Value("group_id"), &groupId)) return groups::Missing("group_id is required");
  TourGroup* group = OwnGroup(world, context.account()->userId, groupId);
  if (group == nullptr) return UnknownTourGroup();
  // Work is done on a copy and written back only when every field has passed, so a refused update
  // leaves the group as it was. The copy also carries over what ReadGroupFields doesn't touch: id,
  // owner, position and shares.
  TourGroup changed = *group;
  Answer refusal;
  if (!ReadGroupFields(request, world, &changed, &refusal)) return refusal;
  *group = changed;
  return TaskIdAnswer(groupId);
}

Answer DeleteGroup(const Request& request, RouteContext& context) {
  World& world = context.world();
  int64_t groupId = 0;
  if (!groups::ReadNumber(request.Value("group_id"), &groupId)) return groups::Missing("group_id is required");
  // Ownership is settled before erasing, since the erase below matches on the id alone. The shares
  // are stored inside the group, so they go with it.
  if (OwnGroup(world, context.account()->userId, groupId) == nullptr) return UnknownTourGroup();
  std::erase_if(world.tours.groups, [&](const TourGroup& g) { return g.id == groupId; });
  return groups::Done();
}

// Decimal numbers joined by ","; false for an empty or malformed list.
bool ReadTourIdList(const std::string& text, std::vector<int64_t>* ids) {
  std::stringstream in(text);
  std::string piece;
  while (std::getline(in, piece, ',')) {
    int64_t id = 0;
    if (!groups::ReadNumber(piece, &id)) return false;
    ids->push_back(id);
  }
  // An empty text produces no pieces, and this is what turns it into a refusal.
  return !ids->empty();
}

Answer ShareGroups(const Request& request, RouteContext& context) {
  World& world = context.world();
  std::vector<int64_t> groupIds;
  std::vector<int64_t> userIds;
  if (!ReadTourIdList(request.Value("group_ids"), &groupIds)) return groups::Missing("group_ids is required");
  if (!ReadTourIdList(request.Value("user_ids"), &userIds)) return groups::Missing("user_ids is required");
  const int64_t me = context.account()->userId;
  // Both lists are checked in full before the first share is written. One foreign group or unknown
  // user refuses the whole request, with nothing shared.
  for (const int64_t id : groupIds) {
    if (OwnGroup(world, me, id) == nullptr) return UnknownTourGroup();
  }
  for (const int64_t id : userIds) {
    if (world.FindUser(id) == nullptr) return Answer::Envelope(codes::kUserUnknown, "user not found", "");
  }
  for (const int64_t groupId : groupIds) {
    TourGroup* group = OwnGroup(world, me, groupId);
    for (const int64_t userId : userIds) {
      // SeenBy keeps a user from being entered twice, so repeating a request or naming an id twice
      // changes nothing further. Sharing only adds users; those already on the list stay.
      if (userId != me && !SeenBy(*group, userId)) group->sharedWith.push_back(userId);
    }
  }
  return groups::Done();
}

// "<group id>_<position>" pairs joined by ",".
Answer SetOrder(const Request& request, RouteContext& context) {
  World& world = context.world();
  std::vector<std::pair<int64_t, int>> order;
  std::stringstream in(request.Value("str_order_field"));
  std::string pair;
  while (std::getline(in, pair, ',')) {
    // Splits at the first underscore: "9001_2,9002_1" puts group 9001 at position 2 and 9002 at
    // position 1.
    const size_t bar = pair.find('_');
    int64_t groupId = 0;
    int position = 0;
    if (bar == std::string::npos || !groups::ReadNumber(pair.substr(0, bar), &groupId) ||
        !groups::ReadSmall(pair.substr(bar + 1), &position)) {
      return groups::Missing("str_order_field must be id_position pairs");
    }
    order.emplace_back(groupId, position);
  }
  if (order.empty()) return groups::Missing("str_order_field is required");
  const int64_t me = context.account()->userId;
  // A first pass checks ownership of all the groups, so a refusal can't leave the order half
  // changed. It also makes the unchecked dereference in the second pass valid.
  for (const auto& [groupId, position] : order) {
    if (OwnGroup(world, me, groupId) == nullptr) return UnknownTourGroup();
  }
  // If a group is named twice, the later pair wins. Groups not named keep their position, and
  // equal positions are allowed because ListGroups falls back on the id.
  for (const auto& [groupId, position] : order) OwnGroup(world, me, groupId)->orderField = position;
  return groups::Done();
}

// Finds the user's saved layout, or null if there is none yet. SetConfig overwrites what this
// finds, which keeps it at one layout per user.
TourConfig* ConfigOf(World& world, int64_t userId) {
  for (TourConfig& config : world.tours.configs) {
    if (config.userId == userId) return &config;
  }
  return nullptr;
}

Answer GetConfig(const Request&, RouteContext& context) {
  // Stands in for a user who has saved no layout, so the answer has the same keys with the default
  // values. It is declared at function level because config may point to it until the end.
  TourConfig none;
  const TourConfig* config = ConfigOf(context.world(), context.account()->userId);
  if (config == nullptr) config = &none;
  Json::Value data(Json::objectValue);
  data["win_nums"] = AsText(config->winNums);
  data["win_width"] = AsText(config->winWidth);
  data["win_height"] = AsText(config->winHeight);
  Json::Value map(Json::objectValue);
  for (const auto& [window, groupId] : config->winMap) map[std::to_string(window)] = AsText(groupId);
  data["win_map"] = map;
  return JsonEnvelope(codes::kOk, "success", data);
}

// "win_map": {"<window>":"<group id>", ...}; a group id other than 0 must be
// a group the user sees.
bool ReadWindowMap(const Request& request, const World& world, int64_t userId, TourConfig* config,
                   Answer* refusal) {
  Json::Value map;
  if (!ParseJson(request.Value("win_map"), &map) || !map.isObject()) {
    *refusal = groups::Missing("win_map must be a JSON object");
    return false;
  }
  // A window number has to be 1 or more, and the group id may be a JSON number or a text. Groups
  // shared with the user are allowed as well as the user's own, since showing a tour needs no
  // right to change it.
  for (const std::string& name : map.getMemberNames()) {
    int window = 0;
    int64_t groupId = 0;
    if (!groups::ReadSmall(name, &window) || window < 1 || !JsonNumber(map[name], &groupId)) {
      *refusal = groups::Missing("win_map maps window numbers to group ids");
      return false;
    }
    const bool known = groupId == 0 || std::any_of(world.tours.groups.begin(), world.tours.groups.end(),
                                                   [&](const TourGroup& g) { return g.id == groupId && SeenBy(g, userId); });
    if (!known) {
      *refusal = UnknownTourGroup();
      return false;
    }
    config->winMap.emplace_back(window, groupId);
  }
  // Member names come in text order, where "10" precedes "2"; sorting the pairs puts the windows
  // in numeric order.
  std::sort(config->winMap.begin(), config->winMap.end());
  return true;
}

Answer SetConfig(const Request& request, RouteContext& context) {
  World& world = context.world();
  const int64_t me = context.account()->userId;
  // The layout is built from scratch and replaces the saved one as a whole: windows that the
  // request leaves out are gone afterwards. Nothing is stored until the sizes and the window map
  // have both passed.
  TourConfig config;
  config.userId = me;
  if (!groups::ReadSmall(request.Value("win_nums"), &config.winNums) ||
      !groups::ReadSmall(request.Value("win_width"), &config.winWidth) ||
      !groups::ReadSmall(request.Value("win_height"), &config.winHeight)) {
    return groups::Missing("win_nums, win_width and win_height are required");
  }
  Answer refusal;
  if (!ReadWindowMap(request, world, me, &config, &refusal)) return refusal;
  TourConfig* kept = ConfigOf(world, me);
  if (kept != nullptr) {
    *kept = config;
  } else {
    world.tours.configs.push_back(config);
  }
  return groups::Done();
}

}  // namespace

// The local helper fixes the service and the token rule for the whole table. The handlers
// dereference context.account() without a null test, so a route added here should go through it as
// well.
void AddTourRoutes(Dispatcher& dispatcher) {
  const auto add = [&](const char* method, const char* path, Handler handler) {
    dispatcher.AddRoute(kBaseService, method, path, std::move(handler), TokenRule::Required);
  };
  add("GET", "/Round/groups", ListGroups);
  add("POST", "/Round/add_group", AddGroup);
  add("POST", "/Round/update_group", UpdateGroup);
  add("GET", "/Round/del_group", DeleteGroup);
  add("POST", "/Round/share_groups", ShareGroups);
  add("POST", "/Round/set_order_group", SetOrder);
  add("GET", "/Round/get_round_config", GetConfig);
  add("POST", "/Round/set_round_config", SetConfig);
}

}  // namespace cloudsim
