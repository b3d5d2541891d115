#pragma once
// The inspection tasks ("missions") of a world. The inspection book seeds
// tasks 61-63 in every run; a world's "missions" list follows them.
#include <cstdint>
#include <string>
#include <vector>

namespace cloudsim {

struct Mission {
  int64_t id = 0;
  std::string title;
  int64_t templateId = 0;
  std::vector<int64_t> storeIds;
  int exceedStatus = 0;  // 1: the task's period has passed
  std::string startTime = "2026-03-01";
  std::string endTime = "2026-03-31";
  std::string cycle = "0";  // "1" daily, "2" weekly, "3" monthly
  int frequency = 2;
  int inspectedStores = 1;
  int submitted = 3;
  int due = 0;
};

}  // namespace cloudsim
