#pragma once
// The parameters of the world's cameras as the device-setting endpoints
// keep them while the simulator runs: per channel and stream one JSON
// object per setting ("frame_rate", "motion_detect", "face_rule", ...), and
// per device the settings the service keeps for the whole device
// ("version", "keliu_ipc", "keliu_cloud", "carport"). A device's state is
// made from the simulator's defaults, laid over with the device's "camera"
// object of the world file, the first time a request names the device.
#include <json/json.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "cloudsim/world.h"

namespace cloudsim {

class CameraState {
 public:
  // The stream of a channel setting: 0 main, 1 sub.
  static constexpr int kMainStream = 0;
  static constexpr int kSubStream = 1;

  // Settings a write changes: the setting object of one channel and
  // stream of `device`, made on first use.
  Json::Value& Channel(const Device& device, int channelId, int stream, const std::string& name);
  // A setting of the whole device.
  Json::Value& OfDevice(const Device& device, const std::string& name);

  std::mutex& mutex() { return mutex_; }

 private:
  using Key = std::tuple<int64_t, int, int>;  // device, channel (0: the device), stream
  void Seed(const Device& device);

  std::mutex mutex_;
  std::map<int64_t, bool> seeded_;
  std::map<Key, Json::Value> settings_;
};

// The default settings of one channel and stream, before the world's
// "camera" object is laid over them (the tests compare against them).
Json::Value DefaultChannelSettings(const Device& device, const cloudsim::Channel& channel, int stream);
Json::Value DefaultDeviceSettings(const Device& device);

}  // namespace cloudsim
