#pragma once
// The part of the world that the store-duty endpoints keep: the anti-theft
// plans of the plan service (daily windows, receivers, cameras, alarm
// pictures) and the store-duty alarm infos of the base service with their
// handling status. Seeded from the world file's optional "store_duty"
// object (see README.md) and changed by the endpoints while the simulator
// runs.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cloudsim {

struct DutyCamera {
  int64_t deviceAutoId = 0;
  int channelId = 0;
};

struct DutyPlan {
  int64_t id = 0;
  int64_t storeId = 0;
  int64_t userId = 0;  // who made it
  // Daily window as the service keeps it: one "hh:mm:ss" pair, two around
  // midnight.
  std::vector<std::pair<std::string, std::string>> cycle;
  int status = 1;  // 1 open, 0 closed
  std::string createTime;
  std::vector<int64_t> receivers;  // user ids
  std::vector<DutyCamera> cameras;
  // The plan's alarm pictures, newest first, each an item as the cursor
  // list sends it (compact JSON).
  std::vector<std::string> alarms;
};

// A store-duty alarm info; its handling status changes.
struct DutyAlarmInfo {
  int64_t id = 0;
  int64_t storeId = 0;
  int type = 0;    // 1 motion, 2 equipment failure, 3 arming and disarming
  int status = 0;  // 0 untreated, 1 treated
  std::string createTime;
  std::string lastUpdateTime;
  std::string itemJson;  // the other members of the listed item (compact JSON)
};

struct StoreDutyWorld {
  std::vector<DutyPlan> plans;
  std::vector<DutyAlarmInfo> alarmInfos;
};

}  // namespace cloudsim
