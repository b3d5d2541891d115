/*
 * Groups the world's devices by clip name into server plans, opening a new plan when none of that
 * clip has room.
 */
#include "stream_plan.h"

namespace cloudsim {

std::vector<StreamServerPlan> PlanStreamServers(const World& world) {
  std::vector<StreamServerPlan> plans;
  // Zero or less means no limit. With 2, five devices of one clip become plans of 2, 2 and 1.
  const size_t perServer = world.devicesPerStreamServer > 0 ? static_cast<size_t>(world.devicesPerStreamServer) : 0;
  for (const Device& device : world.devices) {
    StreamServerPlan* plan = nullptr;
    for (StreamServerPlan& each : plans) {
      const bool room = perServer == 0 || each.devices.size() < perServer;
      if (room && each.media.ClipName() == device.media.ClipName()) plan = &each;
    }
    if (plan == nullptr) {
      plans.push_back(StreamServerPlan{device.media, {}, {}});
      plan = &plans.back();
    }
    plan->devices.push_back(device.autoId);
    // A world of one device yields just that device's channels.
    World one;
    one.devices = {device};
    for (stream::StreamChannel& channel : stream::ChannelsFromWorld(one)) plan->channels.push_back(std::move(channel));
  }
  return plans;
}

}  // namespace cloudsim
