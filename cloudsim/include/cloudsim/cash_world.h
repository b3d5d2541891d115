#pragma once
// The part of the world that the point-of-sale (pos service) and loss-
// prevention (standard service) endpoints answer from: POS devices of
// stores and their bindings to camera channels, POS trades with their
// receipts and loss-prevention cases, the overlay's display settings, the
// abnormal-trade types and the human-detection areas of camera channels.
// Seeded from the world file's optional "cash" object (see README.md);
// bindings, cases and areas change with the requests.
#include <cstdint>
#include <string>
#include <vector>

namespace cloudsim {

struct PosDevice {
  int64_t deviceAutoId = 0;
  int64_t storeId = 0;
  std::string deviceId;
  std::string alias;
  std::string oemAutoId;
  std::string firstAccessTime;
  std::string lastUpdateTime;
};

struct PosBinding {
  int64_t id = 0;
  int64_t storeId = 0;
  int64_t posDeviceId = 0;
  int64_t cameraDeviceId = 0;
  int channelId = 0;
  int64_t userId = 0;
  std::string createTime;
};

// One trade: its keys for the filters and, as JSON texts, the trade object
// the service answers with (members as seeded; the commodities may name a
// "sku") and its loss-prevention case ("id", "type", "status", "event_id",
// "title", "title_json", "sub_trade"; empty when it has none).
struct PosTrade {
  std::string tradeId;
  int64_t storeId = 0;
  int64_t posDeviceId = 0;  // the trade's "device_auto_id"
  std::string tradeNo;
  std::string tradeTime;  // "YYYY-MM-DD HH:MM:SS"
  std::string objectJson;
  std::string caseJson;
  // Seconds before and after the trade that the cameras bound to its till
  // recorded on their cards (0: none).
  int recordedSeconds = 0;
};

struct AbnormalType {
  int type = 0;
  std::string name;
};

// One human-detection area of a camera channel.
struct DetectionArea {
  int64_t id = 0;
  int64_t deviceAutoId = 0;
  int channelId = 0;
  std::string pType;
  int effect = 0;
  int width = 0;
  int height = 0;
  std::vector<std::pair<int, int>> points;
};

struct CashWorld {
  std::vector<PosDevice> devices;
  std::vector<PosBinding> bindings;
  std::vector<PosTrade> trades;
  std::vector<AbnormalType> abnormalTypes;
  std::vector<DetectionArea> areas;
  std::string overlayJson;  // the "data" of the overlay's display settings; empty: none
  // Trades per cursor page at most, so a small world spans several pages.
  int cursorPageRows = 2;
};

}  // namespace cloudsim
