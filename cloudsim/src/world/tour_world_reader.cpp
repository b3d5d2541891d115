/*
 * Reads tour groups, channel groups and per-user window settings, each kind through its own reader
 * and into its own list. References between them, such as the group id of a window, are stored as
 * given and not looked up here. A null object leaves the tour world empty.
 */
#include "world/tour_world_reader.h"

#include "server/json_readers.h"

namespace cloudsim {
namespace {

using namespace worldread;

TourGroup ReadTourGroup(const Json::Value& v, const std::string& where) {
  TourGroup group;
  group.id = Number(v, "group_id", where);
  group.ownerUserId = Number(v, "owner_user_id", where);
  group.name = Text(v, "group_name", where);
  // A group without an interval gets 20.
  group.timeInterval = Small(v, "time_interval", where, 20);
  group.orderField = Small(v, "order_field", where);
  group.isAuto = Small(v, "is_auto", where) != 0;
  group.autoStartSeconds = Small(v, "auto_start_seconds", where);
  group.autoEndSeconds = Small(v, "auto_end_seconds", where);
  const Json::Value& shared = List(v, "shared_with", where);
  // The entries are bare numbers, not objects with members, so they are checked here by hand; the
  // error names the position in the list.
  for (Json::ArrayIndex i = 0; i < shared.size(); ++i) {
    if (!shared[i].isIntegral()) throw WorldError(At(where + ".shared_with", i) + " is not a user id");
    group.sharedWith.push_back(shared[i].asInt64());
  }
  // Each entry becomes a channel in file order, with its store beside the device and channel;
  // repeated entries are kept.
  ForEachOf(v, "devices", where, [&](const Json::Value& device, const std::string& at) {
    group.channels.push_back(TourChannel{Number(device, "store_id", at), Number(device, "device_auto_id", at),
                                         Small(device, "channel_id", at)});
  });
  return group;
}

ChannelGroup ReadChannelGroup(const Json::Value& v, const std::string& where) {
  ChannelGroup group;
  group.id = Number(v, "id", where);
  group.ownerUserId = Number(v, "owner_user_id", where);
  group.name = Text(v, "group_name", where);
  group.status = Small(v, "status", where);
  // Unlike a tour group's channels, these entries carry no store id.
  ForEachOf(v, "custom", where, [&](const Json::Value& entry, const std::string& at) {
    group.channels.push_back(ChannelGroupEntry{Number(entry, "device_auto_id", at), Small(entry, "channel_id", at)});
  });
  return group;
}

TourConfig ReadConfig(const Json::Value& v, const std::string& where) {
  TourConfig config;
  config.userId = Number(v, "user_id", where);
  config.winNums = Small(v, "win_nums", where);
  config.winWidth = Small(v, "win_width", where);
  config.winHeight = Small(v, "win_height", where);
  ForEachOf(v, "win_map", where, [&](const Json::Value& window, const std::string& at) {
    // Each pair holds the window first and the group second. Pairs stay in file order, and a
    // window listed twice gives two pairs.
    config.winMap.emplace_back(Small(window, "window", at), Number(window, "group_id", at));
  });
  return config;
}

}  // namespace

// The old content is dropped before anything is read. An error in a later list leaves the earlier
// ones filled, so the result should be used only when no error is thrown.
void ReadTourWorld(const Json::Value& tours, TourWorld* out) {
  *out = TourWorld{};
  if (tours.isNull()) return;
  AppendEachOf(tours, "groups", "tours", &ReadTourGroup, &out->groups);
  AppendEachOf(tours, "channel_groups", "tours", &ReadChannelGroup, &out->channelGroups);
  AppendEachOf(tours, "configs", "tours", &ReadConfig, &out->configs);
}

}  // namespace cloudsim
