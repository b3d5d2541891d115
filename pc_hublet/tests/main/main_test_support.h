#pragma once
// End to end through the main module as the client drives it: the
// simulator (small world, HTTPS) in process with its record and push
// server, the real web-API client and netlet, and a host on the window
// layer that calls InitHublet and registers a relay window, which copies
// every record it is handed while the send lasts.
#include <gtest/gtest.h>

#include <apigate/message_records.h>
#include <apigate/sdk_result.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cloudsim/record_server.h"
#include "hub_test_support.h"
#include "login/login_fixture.h"
#include "modules/main/main_module.h"
#include "sim_start.h"
#include "vexor/testsupport/scoped_clock.h"

namespace maintest {

inline constexpr char kOwner[] = "13800000001";
inline constexpr char kOwnerPassword[] = "small-pass-1";

// The start of a local day, in seconds since 1970.
inline int32_t LocalMidnight(int year, int month, int day) {
  struct tm local {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_isdst = -1;
  return static_cast<int32_t>(mktime(&local));
}

// The notification records the login tests keep, kept the same way here.
using logintest::RecordOf;
using logintest::Seen;

class MainHub : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // What a suite changes before the start. ManualTime: a manual clock that
  // moves only when the test advances it.
  virtual bool ManualTime() const { return false; }
  virtual void EditWorld(cloudsim::World& /*world*/) {}
  virtual void EditOptions(cloudsim::Options& /*options*/) {}

  // A password login of the owner through the export, up to its outcome.
  bool SignIn();
  // The same for another account of the world.
  bool SignInAs(const char* account, const char* password);
  // A token login (kefu mode 3) of the owner for one store.
  bool TokenSignIn(int storeId);

  CMain& Main();
  cloudsim::RecordServer& PushServer() { return sim_->record().server(); }

  std::vector<Seen> SeenOf(UINT msg) const;
  size_t CountOf(UINT msg) const { return SeenOf(msg).size(); }
  // Pumps the GUI thread until the `nth` notification `msg` arrived.
  Seen WaitFor(UINT msg, size_t nth = 1, int timeoutMs = 10000);
  // Pumps until the simulator has seen `count` requests of a path.
  bool WaitForRequests(int service, const std::string& path, size_t count);
  size_t RequestsOf(int service, const std::string& path) const { return sim_->JournalFor(service, path).size(); }
  void Fault(int service, const std::string& path, cloudsim::Fault fault);

  std::optional<vextest::ScopedManualClock> manualClock_;
  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
  hubtest::RelayWindow relay_;
  std::vector<Seen> seen_;

 private:
  void Capture(UINT msg, WPARAM wParam, LPARAM lParam);
};

}  // namespace maintest
