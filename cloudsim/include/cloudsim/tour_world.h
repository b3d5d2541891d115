#pragma once
// The part of the world that the tour and custom-channel endpoints keep:
// each user's tour groups, custom channel groups and tour layout. Seeded
// from the world file's optional "tours" object (see README.md) and changed
// by the endpoints while the simulator runs.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cloudsim {

// One channel of a tour group.
struct TourChannel {
  int64_t storeId = 0;
  int64_t deviceAutoId = 0;
  int channelId = 0;
};

// A tour (poll) group of a user: channels cycled through the client's grid.
struct TourGroup {
  int64_t id = 0;
  int64_t ownerUserId = 0;
  std::string name;
  int timeInterval = 20;  // seconds per step
  int orderField = 0;     // position in the owner's order
  bool isAuto = false;    // runs by itself inside [autoStart, autoEnd]
  int autoStartSeconds = 0;  // seconds after midnight, simulator clock (UTC)
  int autoEndSeconds = 0;
  std::vector<int64_t> sharedWith;  // users that see the group too
  std::vector<TourChannel> channels;
};

// A custom channel group of a user (the client's "my list").
struct ChannelGroupEntry {
  int64_t deviceAutoId = 0;
  int channelId = 0;
};

struct ChannelGroup {
  int64_t id = 0;
  int64_t ownerUserId = 0;
  std::string name;
  int status = 0;  // 1 once deleted: the list still shows it, flagged
  std::vector<ChannelGroupEntry> channels;
};

// A user's tour layout: the grid and the tour group of each window.
struct TourConfig {
  int64_t userId = 0;
  int winNums = 0;
  int winWidth = 0;
  int winHeight = 0;
  std::vector<std::pair<int, int64_t>> winMap;  // window number from 1, group id
};

struct TourWorld {
  std::vector<TourGroup> groups;
  std::vector<ChannelGroup> channelGroups;
  std::vector<TourConfig> configs;
};

}  // namespace cloudsim
