#pragma once
// The part of the world that the human-alarm endpoints keep: alarms with
// their handling, the guard plans of the stores, the store managers, the
// users visible in each store and the application's operation log. Seeded
// from the world file's optional "human_alarms" object (see README.md) and
// changed by the endpoints while the simulator runs.
#include <cstdint>
#include <string>
#include <vector>

namespace cloudsim {

struct HumanAlarm {
  int64_t id = 0;
  int64_t storeId = 0;
  int64_t deviceAutoId = 0;
  int channelId = 0;
  std::string deviceId;
  std::string alarmTime;
  std::string pic;
  std::string alias;
  std::string coordinatesJson = "[]";  // the rectangles as the list sends them
  int isDeal = 0;                      // 1 once handled
  // The camera's recording held around the alarm time, this long on each
  // side (0: none beyond the camera's own recorded periods).
  int recordedSeconds = 0;
  // The handling once recorded.
  int dealWay = 0;
  std::string eventId;
  std::string contents;
  std::string dealTime;
};

struct GuardTime {
  std::string start;  // "hh:mm"
  std::string end;
};

struct GuardCamera {
  int64_t deviceAutoId = 0;
  int channelId = 0;
};

// A guard plan of one store; its aliases are the names of its cameras.
struct GuardPlan {
  int64_t id = 0;
  int64_t storeId = 0;
  int64_t userId = 0;
  std::vector<GuardTime> times;
  int status = 1;  // 1 on, 0 off
  int isDel = 0;
  std::string pic;
  std::string smsPhoneNotice;
  std::vector<GuardCamera> cameras;
  std::vector<int64_t> acceptUsers;
};

struct StoreManager {
  int64_t storeId = 0;
  int64_t managerId = 0;  // a user of the world
  // The contact texts a change sent; empty: the manager's own account and
  // mobile number.
  std::string account;
  std::string mobile;
};

// The users visible in a store; a store not named shows its owner alone.
struct StoreUsers {
  int64_t storeId = 0;
  std::vector<int64_t> userIds;
};

struct OperationEntry {
  int64_t id = 0;
  int64_t userId = 0;
  std::string module;
  std::string createTime;  // "YYYY-MM-DD hh:mm:ss"
  std::string ip;
  std::string contents;
};

struct HumanAlarmWorld {
  std::vector<HumanAlarm> alarms;
  std::vector<GuardPlan> plans;
  std::vector<StoreManager> managers;
  std::vector<StoreUsers> storeUsers;
  std::vector<OperationEntry> log;  // oldest first
  std::string alarmTimeDuring;      // the overview's guarded hours text
};

}  // namespace cloudsim
