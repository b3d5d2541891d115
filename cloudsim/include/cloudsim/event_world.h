#pragma once
// The part of the world that the store-event endpoints keep: the priority
// levels, the event templates and report templates as the service lists
// them, and the events of the stores (seeded ones and those created while
// the simulator runs). Seeded from the world file's optional "events"
// object (see README.md).
#include <cstdint>
#include <string>
#include <vector>

namespace cloudsim {

struct SeedEvent {
  int64_t eventId = 0;
  int64_t storeId = 0;
  int64_t examineId = 0;  // the inspection it is linked to; 0 none
  int status = 0;
  int64_t propertyId = 0;  // the check item it was raised for; 0 any
  std::string createTime;  // local "YYYY-MM-DD hh:mm:ss"; empty: always listed
  std::string itemJson;    // the listed item, compact JSON
};

struct EventWorld {
  std::string levelsJson;           // the "items" of the level list, compact JSON
  std::string templatesJson;        // the event templates, numbers as texts
  std::string reportTemplatesJson;  // the report templates, numbers as numbers
  std::vector<SeedEvent> events;
  int64_t nextEventId = 1;  // above every seeded id
  int reportEvents = 0;     // report events received
};

}  // namespace cloudsim
