#pragma once
// The player module on its bed beside a signed-in hublet: the simulator's
// small world on loopback, the real web-API client whose answers reach the
// bed's module through hublet's queue, the device module holding the POS
// bindings and the store registry the channels of the small world's
// camera 7003.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/device_test_support.h"
#include "player_bed/player_bed.h"

namespace posbed {

inline constexpr int kStandardService = 16;
inline constexpr int kBaseService = 14;
inline constexpr int kStore = 301;
inline constexpr int kCamera = 7003;
inline constexpr char kCameraSerial[] = "VXT000000000003";

// Files a channel of store 301 in the store registry, as the channel
// loading would.
void RegisterChannel(int deviceAutoId, int channelId, const char* serial);
// The numbers of the trades the player module holds for a window.
std::vector<std::string> TradeNumbers(CQzSdk& player, uint32_t window);

class PosBedTest : public devtest::DeviceHub {
 protected:
  void SetUp() override;
  void TearDown() override;

  CQzSdk& module() { return bed_->module(); }
  playerbed::PlayerBed& bed() { return *bed_; }
  // Pumps until the simulator saw `count` requests of the path.
  bool WaitRequests(int service, const std::string& path, size_t count);
  // Pumps until the bed's relay saw `count` notifications `msg`.
  bool WaitTold(UINT msg, size_t count = 1);
  // The channel of camera 7003 with that channel id in the store registry.
  void RegisterCameraChannel(int channelId, const char* serial);

  std::unique_ptr<playerbed::PlayerBed> bed_;
};

}  // namespace posbed
