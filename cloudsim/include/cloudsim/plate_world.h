#pragma once
// The part of the world that the licence-plate (cheliu) and customer-flow
// (keliu) endpoints answer from: plate cameras and car parks per store,
// plate tags, the filter time, plate arrival records with their tags, and
// each store's daily customer-flow counts. Seeded from the world file's
// optional "plates" object (see README.md); tags, car-park aliases and the
// filter time change with the requests.
#include <cstdint>
#include <string>
#include <vector>

namespace cloudsim {

struct PlateCamera {
  int64_t storeId = 0;
  std::string cardeviceId;
  std::string deviceId;
  std::string alias;
};

struct CarPark {
  int64_t id = 0;
  int64_t storeId = 0;
  std::string cardeviceId;  // the plate camera watching it
  std::string alias;
  int sort = 0;
};

struct PlateTag {
  int64_t id = 0;
  std::string name;
  int status = 0;  // 0 in use; deleted tags keep their id with status 1
};

struct PlateRecord {
  std::string id;
  int64_t storeId = 0;
  std::string deviceId;
  std::string plate;
  std::string passTime;
  std::string tagIds;  // comma-separated, as the service stores them
  // A local JPEG the storage serves as the record's plate picture
  // ("<bucket>/plates/<id>.jpg"); none when empty.
  std::string pictureFile;
  // The camera records this many seconds either side of the pass (0: the
  // device's own recorded periods only).
  int recordedSeconds = 0;
};

struct DailyFlow {
  int64_t storeId = 0;
  int entryCount = 0;
  int passCount = 0;
};

struct PlateWorld {
  std::vector<PlateCamera> cameras;
  std::vector<CarPark> parks;
  std::vector<PlateTag> tags;
  std::vector<PlateRecord> records;
  std::vector<DailyFlow> daily;
  int filterTime = 0;
  // Records per page at most, whatever the request asks, so a small world
  // spans several pages.
  int recordPageRows = 2;
};

}  // namespace cloudsim
