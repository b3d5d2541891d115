/*
 * Turns the "tours" object of a world file into a TourWorld. ReadTourWorld empties the output and
 * then walks three lists, handing each entry to its own reader together with the path of that
 * entry, so that a WorldError can name the exact place. Entries are appended as they are read, so
 * a throw leaves the output holding what came before the bad one.
 */
#include "tour_world_reader.h"

#include "world_reading.h"

namespace cloudsim {
namespace {

using namespace worldread;

TourGroup ReadTourGroup(const Json::Value& v, const std::string& where) {
  TourGroup group;
  group.id = Number(v, "group_id", where);
  group.ownerUserId = Number(v, "owner_user_id", where);
  group.name = Text(v, "group_name", where);
  // The last argument is the fallback for an absent member: a group that names no interval gets
  // 20.
  group.timeInterval = Small(v, "time_interval", where, 20);
  group.orderField = Small(v, "order_field", where);
  group.isAuto = Small(v, "is_auto", where) != 0;
  group.autoStartSeconds = Small(v, "auto_start_seconds", where);
  group.autoEndSeconds = Small(v, "auto_end_seconds", where);
  const Json::Value& shared = List(v, "shared_with", where);
  for (Json::ArrayIndex i = 0; i < shared.size(); ++i) {
    // JsonCpp counts a whole real number as integral, so 7.0 passes as user 7, while 7.5 or the
    // text "7" throws.
    if (!shared[i].isIntegral()) throw WorldError(At(where + ".shared_with", i) + " is not a user id");
    group.sharedWith.push_back(shared[i].asInt64());
  }
  const Json::Value& devices = List(v, "devices", where);
  for (Json::ArrayIndex i = 0; i < devices.size(); ++i) {
    const std::string at = At(where + ".devices", i);
    group.channels.push_back(TourChannel{Number(devices[i], "store_id", at), Number(devices[i], "device_auto_id", at),
                                         Small(devices[i], "channel_id", at)});
  }
  return group;
}

ChannelGroup ReadChannelGroup(const Json::Value& v, const std::string& where) {
  ChannelGroup group;
  group.id = Number(v, "id", where);
  group.ownerUserId = Number(v, "owner_user_id", where);
  group.name = Text(v, "group_name", where);
  group.status = Small(v, "status", where);
  const Json::Value& custom = List(v, "custom", where);
  for (Json::ArrayIndex i = 0; i < custom.size(); ++i) {
    const std::string at = At(where + ".custom", i);
    group.channels.push_back(ChannelGroupEntry{Number(custom[i], "device_auto_id", at), Small(custom[i], "channel_id", at)});
  }
  return group;
}

TourConfig ReadConfig(const Json::Value& v, const std::string& where) {
  TourConfig config;
  config.userId = Number(v, "user_id", where);
  config.winNums = Small(v, "win_nums", where);
  config.winWidth = Small(v, "win_width", where);
  config.winHeight = Small(v, "win_height", where);
  const Json::Value& map = List(v, "win_map", where);
  for (Json::ArrayIndex i = 0; i < map.size(); ++i) {
    const std::string at = At(where + ".win_map", i);
    // Pairs stay in file order, and a window listed twice gets two entries; nothing here merges
    // them.
    config.winMap.emplace_back(Small(map[i], "window", at), Number(map[i], "group_id", at));
  }
  return config;
}

}  // namespace

void ReadTourWorld(const Json::Value& tours, TourWorld* out) {
  *out = TourWorld{};
  // The reset above comes first, so a world without tours gives an empty TourWorld and not the
  // contents of an earlier read.
  if (tours.isNull()) return;
  const Json::Value& groups = List(tours, "groups", "tours");
  for (Json::ArrayIndex i = 0; i < groups.size(); ++i) {
    out->groups.push_back(ReadTourGroup(groups[i], At("tours.groups", i)));
  }
  const Json::Value& channelGroups = List(tours, "channel_groups", "tours");
  for (Json::ArrayIndex i = 0; i < channelGroups.size(); ++i) {
    out->channelGroups.push_back(ReadChannelGroup(channelGroups[i], At("tours.channel_groups", i)));
  }
  const Json::Value& configs = List(tours, "configs", "tours");
  for (Json::ArrayIndex i = 0; i < configs.size(); ++i) {
    out->configs.push_back(ReadConfig(configs[i], At("tours.configs", i)));
  }
}

}  // namespace cloudsim
