#pragma once
// End to end through hublet as the client drives it: the simulator over
// HTTPS with the small world in process, the real web-API client, a manual
// clock for the whole process, and a host on the window layer that calls
// InitHublet and registers its relay window, which copies every record it
// is handed while the send lasts (as the client's pages would).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <apigate/account_records.h>
#include <apigate/apigate.h>
#include <vexor/base/clock.h>
#include <vexor/win32/headless.h>

#include "hub_test_support.h"
#include "hublet/hublet.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/hublet_user_info.h"
#include "modules/login/login_module.h"
#include "modules/login/update_fetcher.h"
#include "modules/qzsdk/qzsdk_native_provider.h"
#include "sim_start.h"
#include "vexor/testsupport/scoped_clock.h"

namespace logintest {

inline constexpr char kOwner[] = "13800000001";
inline constexpr char kOwnerPassword[] = "small-pass-1";
inline constexpr char kClerk[] = "bob@testmart.example";
inline constexpr char kClerkPassword[] = "small-pass-2";

// One notification as the relay window saw it, with copies of the records
// its parameters pointed to.
struct Seen {
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  SdkResult result{};    // *wParam for the ids that carry a result
  bool hasResult = false;
  std::string record;    // the bytes *lParam (or *wParam for progress) held
};

inline SdkLoginParam LoginOf(const std::string& account, const std::string& password) {
  SdkLoginParam param{};
  std::strncpy(param.achUser, account.c_str(), sizeof(param.achUser) - 1);
  std::strncpy(param.achPwd, password.c_str(), sizeof(param.achPwd) - 1);
  return param;
}

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The remembered accounts are read once per process: those an earlier
    // test signed in are forgotten, as the user would in the login dialog.
    for (const SdkLoginParam& user : CHubletUserInfo::GetInstance()->GetUsers())
      CHubletUserInfo::GetInstance()->DeleteUser(user.achUser);
    if (ManualTime()) manualClock_.emplace();
    // The login starts the player module; these suites play no media.
    SetNativeSdkProvider(&noFacade_);
    std::string error;
    sim_ = cloudsim::testing::StartSmallWorld({}, &error);
    ASSERT_TRUE(sim_) << error;
    relay_.onMessage = [this](UINT msg, WPARAM wParam, LPARAM lParam) {
      Capture(msg, wParam, lParam);
      return LRESULT{1};
    };
    ASSERT_NE(InitHublet(), 0);
    SetNotifyWnd(0, relay_.hwnd());
  }

  void TearDown() override {
    // A fetcher worker may wait for this thread in a send: pump while it ends.
    hubtest::PumpUntil([] { return !CUpdateFetcher::IsRunning(); }, 10000);
    CUpdateFetcher::JoinAll();
    FreeHublet();
    SetNativeSdkProvider(nullptr);
    sim_->Stop();
    // The system clock takes over again; whatever still sleeps on the
    // manual one (the log writer) is woken.
    manualClock_.reset();
  }

  // Suites that drive timers set the process on a manual clock.
  virtual bool ManualTime() const { return false; }
  vexbase::ManualClock& clock() { return **manualClock_; }

  CLogin& login() { return *static_cast<CLogin*>(GetLoginPtr()); }

  std::vector<Seen> SeenOf(UINT msg) {
    std::vector<Seen> out;
    for (const Seen& seen : seen_) {
      if (seen.msg == msg) out.push_back(seen);
    }
    return out;
  }
  size_t CountOf(UINT msg) { return SeenOf(msg).size(); }

  // Pumps the GUI thread until the `nth` notification `msg` arrived.
  Seen WaitFor(UINT msg, size_t nth = 1, int timeoutMs = 8000) {
    const bool arrived = hubtest::PumpUntil([&] { return CountOf(msg) >= nth; }, timeoutMs);
    EXPECT_TRUE(arrived) << "no notification " << msg << " #" << nth;
    return arrived ? SeenOf(msg)[nth - 1] : Seen{};
  }
  // Pumps until the simulator has seen `count` requests of a path.
  bool WaitForRequests(int service, const std::string& path, size_t count) {
    return hubtest::PumpUntil([&] { return sim_->JournalFor(service, path).size() >= count; }, 8000);
  }

  // A password login through the export, up to its outcome.
  bool SignIn(const std::string& account, const std::string& password) {
    const size_t successes = CountOf(WM_HUB_LOGIN_SUCCESS);
    const size_t failures = CountOf(WM_HUB_LOGIN_FAILED);
    const SdkLoginParam param = LoginOf(account, password);
    Login(&param);
    hubtest::PumpUntil(
        [&] { return CountOf(WM_HUB_LOGIN_SUCCESS) > successes || CountOf(WM_HUB_LOGIN_FAILED) > failures; }, 8000);
    return CountOf(WM_HUB_LOGIN_SUCCESS) > successes;
  }

  std::optional<vextest::ScopedManualClock> manualClock_;
  NoNativeSdk noFacade_;
  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
  hubtest::RelayWindow relay_;
  std::vector<Seen> seen_;

 private:
  static bool CarriesResult(UINT msg) {
    switch (msg) {
      case WM_HUB_LOGIN_FAILED: case WM_HUB_LOGOUT_SUCCESS: case WM_HUB_LOGOUT_FAILED: case WM_HUB_MODIFY_PWD_RSP:
      case WM_HUB_LOGIN_ACTIVE_RSP: case WM_HUB_LOGIN_KICKED: case WM_HUB_FEEDBACK_RSP: case WM_HUB_CHECK_UPGRADE_RSP:
      case WM_HUB_USER_LIST_RSP: case WM_HUB_USER_LIST_FAILED: case WM_HUB_REGISTER_RSP:
        return true;
      default:
        return false;
    }
  }

  void Capture(UINT msg, WPARAM wParam, LPARAM lParam) {
    Seen seen;
    seen.msg = msg;
    seen.wParam = wParam;
    seen.lParam = lParam;
    if (CarriesResult(msg) && wParam != 0) {
      seen.result = *reinterpret_cast<const SdkResult*>(wParam);
      seen.hasResult = true;
    }
    const auto keep = [&](const void* record, size_t size) {
      if (record) seen.record.assign(static_cast<const char*>(record), size);
    };
    if (msg == WM_HUB_LOGIN_FAILED) keep(reinterpret_cast<const void*>(lParam), sizeof(SdkLoginInfo));
    if (msg == WM_HUB_CHECK_UPGRADE_RSP) keep(reinterpret_cast<const void*>(lParam), sizeof(UpgradeInfo));
    if (msg == WM_HUB_BUS_ACCOUNT_RSP) keep(reinterpret_cast<const void*>(lParam), 5 * sizeof(int32_t));
    if (msg == WM_HUB_UPDATE_DOWNLOAD_PROGRESS) keep(reinterpret_cast<const void*>(wParam), sizeof(UpdateFileProgress));
    seen_.push_back(seen);
  }
};

template <typename Record>
Record RecordOf(const Seen& seen) {
  Record record{};
  EXPECT_EQ(seen.record.size(), sizeof(Record)) << seen.msg;
  if (seen.record.size() == sizeof(Record)) std::memcpy(&record, seen.record.data(), sizeof(Record));
  return record;
}

}  // namespace logintest
