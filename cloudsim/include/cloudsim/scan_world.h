#pragma once
// The part of the world that the scan-code endpoints keep: the commodities
// the stores scan, the scan records (a commodity scanned in a store at a
// time, with its pictures) and the scan-code setting of camera channels.
// Seeded from the world file's optional "scan" object (see README.md);
// records are deleted and settings changed while the simulator runs.
#include <cstdint>
#include <string>
#include <vector>

namespace cloudsim {

struct ScanCommodity {
  std::string id;  // the commodity id text ("commodity_id")
  std::string name;
  std::string treadPattern;
  std::string treadSize;
};

struct ScanRecord {
  int64_t id = 0;
  int64_t storeId = 0;
  std::string commodityId;
  std::vector<std::string> images;  // picture addresses
  std::string createTime;           // "YYYY-MM-DD hh:mm:ss"
  bool couldDestroy = false;        // the record may be deleted
};

// A channel's scan-code setting; channels without an entry have 0 (off).
struct ScanChannelSetting {
  int64_t deviceAutoId = 0;
  int channelId = 0;
  int setting = 0;
};

struct ScanWorld {
  std::vector<ScanCommodity> commodities;
  std::vector<ScanRecord> records;  // oldest first
  std::vector<ScanChannelSetting> settings;
};

}  // namespace cloudsim
