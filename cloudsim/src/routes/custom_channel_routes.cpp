// Custom channel groups, kept per user in the world: add, change, delete
// and list. A deleted group stays in the list flagged with status 1, as the
// service keeps it; its id is never reused.
#include <json/json.h>

#include <algorithm>

#include "routes/group_support.h"
#include "routes/routes.h"
#include "server/json_util.h"
#include "server/service_codes.h"

namespace cloudsim {
namespace {


// Written into a group by DeleteChannelGroup, sent out as it is by ListChannelGroups, and the mark
// by which LiveGroup passes a group over.
constexpr int kRemovedStatus = 1;

// Finds a group the user may still change: the id, the owner and a status other than removed must
// all match, so a removed group or another user's group looks the same as one that does not exist.
// The pointer leads into the world's own list, so a write through it changes the world, and it
// must not be kept across an insertion into that list.
ChannelGroup* LiveGroup(World& world, int64_t userId, int64_t groupId) {
  for (ChannelGroup& group : world.tours.channelGroups) {
    if (group.id == groupId && group.ownerUserId == userId && group.status != kRemovedStatus) return &group;
  }
  return nullptr;
}

Answer UnknownGroup() { return Answer::Envelope(codes::kChannelGroupUnknown, "channel group not found", ""); }

// "device_str": one-member objects {"<device>":"<channel>"}, each a channel
// of the world.
bool ReadEntries(const Request& request, const World& world, std::vector<ChannelGroupEntry>* out, Answer* refusal) {
  // Entries are appended to `out` as they pass, so after a refusal `out` may hold the first few.
  // Both callers hand in the channels of a local group and drop it on refusal. An empty list is
  // accepted and gives a group without channels.
  Json::Value list;
  if (!ParseJson(request.Value("device_str"), &list) || !list.isArray()) {
    *refusal = groups::Missing("device_str must be a JSON list");
    return false;
  }
  for (const Json::Value& entry : list) {
    // The order of the tests matters: the member names can only be asked of an object, and the
    // size test makes sure there is a first name to take.
    if (!entry.isObject() || entry.size() != 1 || !entry[entry.getMemberNames()[0]].isString()) {
      *refusal = groups::Missing("device_str entries map one device to one channel");
      return false;
    }
    const std::string device = entry.getMemberNames()[0];
    ChannelGroupEntry parsed;
    int64_t channel = 0;
    if (!groups::ReadNumber(device, &parsed.deviceAutoId) || !groups::ReadNumber(entry[device].asString(), &channel)) {
      *refusal = groups::Missing("device_str entries map one device to one channel");
      return false;
    }
    parsed.channelId = static_cast<int>(channel);
    if (groups::FindChannelDevice(world, parsed.deviceAutoId, parsed.channelId, refusal) == nullptr) return false;
    out->push_back(parsed);
  }
  return true;
}

// The new group is built as a local value and joins the world only after the name and every entry
// have passed, so a refused request leaves no trace.
Answer AddChannelGroup(const Request& request, RouteContext& context) {
  World& world = context.world();
  ChannelGroup group;
  group.name = request.Value("group_name");
  if (group.name.empty()) return groups::Missing("group_name is required");
  Answer refusal;
  if (!ReadEntries(request, world, &group.channels, &refusal)) return refusal;
  group.ownerUserId = context.account()->userId;
  // Ids start at 8001 and go one above the highest in the list: with 8001 and 8004 present the
  // next is 8005. Removed groups and those of other users count too, which keeps ids unique across
  // the world.
  int64_t last = 8000;
  for (const ChannelGroup& g : world.tours.channelGroups) last = std::max(last, g.id);
  group.id = last + 1;
  world.tours.channelGroups.push_back(group);
  Json::Value data(Json::objectValue);
  data["id"] = std::to_string(group.id);
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer UpdateChannelGroup(const Request& request, RouteContext& context) {
  World& world = context.world();
  int64_t groupId = 0;
  if (!groups::ReadNumber(request.Value("group_id"), &groupId)) return groups::Missing("group_id is required");
  ChannelGroup* group = LiveGroup(world, context.account()->userId, groupId);
  if (group == nullptr) return UnknownGroup();
  // The changes go to a copy that replaces the group only at the end, so a bad entry in
  // "device_str" cannot leave a new name beside the old channels.
  ChannelGroup changed = *group;
  // The name is optional and stays as it was when not sent, but a name that is sent must not be
  // empty.
  if (const std::string* name = request.Find("group_name")) {
    if (name->empty()) return groups::Missing("group_name must not be empty");
    changed.name = *name;
  }
  // The channel list is replaced, not merged: a channel the request leaves out is dropped from the
  // group.
  changed.channels.clear();
  Answer refusal;
  if (!ReadEntries(request, world, &changed.channels, &refusal)) return refusal;
  *group = changed;
  return groups::Done();
}

Answer DeleteChannelGroup(const Request& request, RouteContext& context) {
  int64_t groupId = 0;
  if (!groups::ReadNumber(request.Value("group_id"), &groupId)) return groups::Missing("group_id is required");
  ChannelGroup* group = LiveGroup(context.world(), context.account()->userId, groupId);
  if (group == nullptr) return UnknownGroup();
  // The entry stays in the list with its name and channels. A second delete of the same id gets
  // the "not found" answer, since LiveGroup no longer returns it.
  group->status = kRemovedStatus;
  return groups::Done();
}

Answer ListChannelGroups(const Request&, RouteContext& context) {
  const int64_t me = context.account()->userId;
  Json::Value data(Json::arrayValue);
  // Removed groups are listed as well, so a reader has to look at "status" to tell them from live
  // ones.
  for (const ChannelGroup& group : context.world().tours.channelGroups) {
    if (group.ownerUserId != me) continue;
    Json::Value item(Json::objectValue);
    item["id"] = std::to_string(group.id);
    item["group_name"] = group.name;
    item["status"] = group.status;
    Json::Value custom(Json::arrayValue);
    for (const ChannelGroupEntry& entry : group.channels) {
      Json::Value channel(Json::objectValue);
      channel["device_auto_id"] = Json::Int64(entry.deviceAutoId);
      channel["channel_id"] = entry.channelId;
      custom.append(channel);
    }
    item["custom"] = custom;
    data.append(item);
  }
  return JsonEnvelope(codes::kOk, "success", data);
}

}  // namespace

void AddCustomChannelRoutes(Dispatcher& dispatcher) {
  // The handlers use context.account() without a null check, so these routes rely on
  // TokenRule::Required; a route added here without it would need its own check.
  const auto add = [&](const char* method, const char* path, Handler handler) {
    dispatcher.AddRoute(kBaseService, method, path, std::move(handler), TokenRule::Required);
  };
  add("POST", "/device/channel_custom_add", AddChannelGroup);
  add("POST", "/device/channel_custom_update", UpdateChannelGroup);
  add("GET", "/device/channel_custom_delete", DeleteChannelGroup);
  add("GET", "/device/channel_custom", ListChannelGroups);
}

}  // namespace cloudsim
