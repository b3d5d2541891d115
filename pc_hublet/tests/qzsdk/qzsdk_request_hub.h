#pragma once
// End to end through the player module's requests: the simulator's small
// world in process, the real web-API client signed in through hublet's
// login, hublet's event queue and driver window, the player module of the
// bed (fake facade, manual clock) in place of the process's player, and a
// relay window on the window layer that copies what each notification
// points to while the send lasts.
#include <gtest/gtest.h>

#include <apigate/sdk_result.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hub_test_support.h"
#include "hublet/preset_records.h"
#include "player_bed/player_bed.h"
#include "sim_start.h"

namespace requesthub {

// The small world's PTZ camera: store 301, channels 1-4.
inline constexpr int32_t kStoreId = 301;
inline constexpr int32_t kCameraId = 7003;

// One notification and copies of its records.
struct Heard {
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  SdkResult result{};
  bool hasResult = false;
  bool hasList = false;
  DevDotList list;
  SdkDevDotInfo dot;
  bool hasWatcher = false;
  DevDotWatcher watcher;
  int32_t word = 0;         // *wParam for the ids that point to one number
  std::string record;       // the bytes of a plain record
};

class RequestHub : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // What a suite changes in the world before the start.
  virtual void EditWorld(cloudsim::World& /*world*/) {}

  CQzSdk& Module() { return bed_->module(); }
  playerbed::FakeNativeSdk& Facade();
  playerbed::PlayerBed& Bed() { return *bed_; }
  cloudsim::testing::StartedSimulator& Sim() { return *sim_; }

  // The device key of a channel of the camera (as the device module keys it).
  std::string KeyOf(int32_t channel);
  SdkChannelInfo ChannelOf(int32_t channel);

  std::vector<Heard> HeardOf(UINT msg) const;
  size_t CountOf(UINT msg) const { return HeardOf(msg).size(); }
  // Pumps the GUI thread until the `nth` notification `msg` arrived.
  Heard WaitFor(UINT msg, size_t nth = 1);
  bool PumpUntil(const std::function<bool()>& condition) { return hubtest::PumpUntil(condition, 10000); }
  void Forget() { heard_.clear(); }
  // Pumps until the simulator has answered `count` requests of a path.
  bool WaitForRequests(int service, const std::string& path, size_t count);

 private:
  void Capture(UINT msg, WPARAM wParam, LPARAM lParam);

  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
  std::unique_ptr<playerbed::PlayerBed> bed_;
  hubtest::RelayWindow relay_;
  std::vector<Heard> heard_;
};

}  // namespace requesthub
