#pragma once
// The part of the world that the GB28181 service answers from: the
// recordings of each channel of a GB28181 device, the transport protocol
// of each device, the loss figures of each store, and the streams opened so
// far (kept by the routes while the simulator runs). Read from the world
// file's optional "gb28181" object (see README.md).
#include <cstdint>
#include <string>
#include <vector>

namespace cloudsim {

struct GbRecording {
  std::string deviceId;  // the GB28181 device id text, sent as "sn"
  int channelId = 0;
  int64_t start = 0;  // seconds since 1970
  int64_t end = 0;
  std::string size;  // the service's size text, e.g. "1.5"
  std::string unit;  // "B", "KB", "MB" or "GB"
};

struct GbProtocol {
  std::string deviceId;
  int live = 0;      // type 1
  int playback = 0;  // type 2
};

struct GbLoss {
  int64_t storeId = 0;
  std::string lossRate;  // e.g. "0.12"
  int isWarn = 0;
};

// One stream the service opened and has not closed.
struct GbStream {
  std::string deviceId;
  int channelId = 0;
  std::string kind;  // "live", "playback" or "download"
  int64_t start = 0;
  int speed = 1;
};

struct Gb28181World {
  std::vector<GbRecording> recordings;
  std::vector<GbProtocol> protocols;
  std::vector<GbLoss> losses;
  std::vector<GbStream> open;
};

}  // namespace cloudsim
