#pragma once
// End-to-end fixture of the device module: hublet's manager and driver
// window on the test thread (the GUI thread), a relay window registered as
// the client's, the real web-API client signed in to the simulator on
// loopback, and the store registry filled as the main module fills it.
#include <gtest/gtest.h>

#include <apigate/sdk_records.h>
#include <apigate/sdk_result.h>

#include <memory>
#include <string>
#include <vector>

#include "sim_start.h"
#include "hub_test_support.h"
#include "modules/device/device_module.h"

namespace devtest {

inline constexpr char kOwner[] = "13800000001";
inline constexpr char kOwnerPassword[] = "small-pass-1";
inline constexpr int kBaseService = 14;

class DeviceHub : public ::testing::Test {
 protected:
  void TearDown() override;

  // hublet with the relay window; no simulator.
  void StartHub();
  // The simulator (small world over plain http, edited by `edit`), then
  // hublet signed in to it.
  void StartSignedIn(cloudsim::Options options = {},
                     const std::function<void(cloudsim::World&)>& edit = nullptr);
  // Registers the world's stores in the registry with one fetch entry each,
  // as the main module does before the channel loading.
  void RegisterStores();
  CDevice* Device();
  cloudsim::Simulator& Sim() { return *sim_; }

  // Pumps until the relay saw `count` messages of `msg`.
  bool WaitRelay(UINT msg, size_t count = 1, int timeoutMs = 10000);
  std::vector<hubtest::Received> RelayOf(UINT msg);
  // Queues a result as the web-API client reports one (the real notify
  // callback) and pumps until the driver window has run it.
  void Deliver(int id, const void* data, int dataSize, const void* extra, int extraSize);

  std::unique_ptr<hubtest::RelayWindow> relay_;
  std::unique_ptr<hubtest::ProbeModule> loginProbe_;  // sees the sign-in result on the GUI thread
  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
};

SdkResult ResultOf(int code, int extra = 0, const char* message = "");

}  // namespace devtest
