#pragma once
// The fixture of end-to-end tests over the simulator alone (no device
// chain): the simulator over a test world, the UI base with the client's
// channel list emptied around each test, and the sign-in with the world's
// first account.
#include <hublet/hublet.h>
#include <vexor/base/debug_output.h>

#include <memory>
#include <string>
#include <vector>

#include "cloudsim/services.h"
#include "base/stores/org_tree_cache.h"
#include "shell/frontdesk_app.h"
#include "sim_start.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"
#include "ui/pictures/picture_load_queue.h"

class SimWorldTest : public FrontdeskUiBase {
 protected:
  // The simulator over the named test world.
  void StartSimulator(const char* world) { StartSimulator(cloudsim::testing::WorldOptions(world)); }
  void StartSimulator(const cloudsim::Options& options) {
    std::string error;
    sim_ = cloudsim::testing::StartSmallWorld(options, &error);
    ASSERT_TRUE(sim_) << error;
  }
  // The UI base, with no channel list yet.
  void StartUi() {
    FrontdeskUiBase::SetUp();
    OrgTreeCache::GetInstance()->Clear();
    OrgTreeCache::GetInstance()->ready = false;
  }
  void StartSimulatorAndUi(const char* world) {
    ASSERT_NO_FATAL_FAILURE(StartSimulator(world));
    StartUi();
  }
  // The channel list, the business layer and the UI base gone.
  void StopUi() {
    OrgTreeCache::GetInstance()->Clear();
    FreeHublet();
    FrontdeskUiBase::TearDown();
  }
  void TearDown() override {
    StopUi();
    if (sim_) sim_->Stop();
  }
  // The picture loader stopped and its queue emptied.
  static void StopThePictureQueue() {
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
  }
  // Signs in with the world's first account.
  void SignInFirstAccount(CFrontdeskApp& app, int waitMs) {
    const cloudsim::Account account = sim_->WorldCopy().accounts.front();
    ASSERT_NO_FATAL_FAILURE(StartAndSignIn(app, account.account, account.password, waitMs));
  }
  // Signs in with the world's first account; returns once the channel list
  // is there.
  void SignInWithChannels(CFrontdeskApp& app, int waitMs) {
    ASSERT_NO_FATAL_FAILURE(SignInFirstAccount(app, waitMs));
    ASSERT_TRUE(PumpUntilRealTime([] { return OrgTreeCache::GetInstance()->ready; }, waitMs)) << "the channel list";
  }
  // Signs in with the world's first account; returns once the device list
  // page's loader has fetched every channel (`debug` captures the process's
  // debug output from before the sign-in).
  void SignInWithDeviceList(CFrontdeskApp& app, int waitMs, vexbase::DebugOutputCapture& debug) {
    ASSERT_NO_FATAL_FAILURE(SignInWithChannels(app, waitMs));
    ASSERT_TRUE(PumpUntilRealTime([&] { return DeviceListLoaderEnded(debug); }, waitMs)) << "the device list loaded";
    ui().Pump();
  }
  // What the website service was asked at `path`.
  std::vector<cloudsim::JournalEntry> Website(const char* path) const {
    return sim_->JournalFor(cloudsim::kWebsiteService, path);
  }
  // How often the file storage was asked for `path`.
  size_t StorageGets(const std::string& path) const {
    size_t count = 0;
    for (const cloudsim::JournalEntry& entry : sim_->JournalFor(cloudsim::kStorageService, path))
      count += entry.request.method == "GET" ? 1 : 0;
    return count;
  }

  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
};
