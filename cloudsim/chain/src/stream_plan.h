#pragma once
// Which stream server serves which devices: devices of one media kind share
// a server (the server streams one clip), at most the world's
// devicesPerStreamServer on each.
#include <cstdint>
#include <vector>

#include "cloudsim/stream_server.h"
#include "cloudsim/world.h"

namespace cloudsim {

struct StreamServerPlan {
  DeviceMedia media;
  std::vector<int64_t> devices;  // device_auto_id
  std::vector<stream::StreamChannel> channels;
};

// In the order the world lists its devices.
std::vector<StreamServerPlan> PlanStreamServers(const World& world);

}  // namespace cloudsim
