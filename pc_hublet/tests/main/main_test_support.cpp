/*
 * Gives each test a running simulator, an initialised hub and a log of the notifications the hub
 * sends. SetUp starts the clock, the simulator and the hub in that order and then registers the
 * relay window, whose messages go through Capture into seen_. The sign-in and wait helpers pump
 * messages until that log or the simulator's journal meets a condition. Capture only appends, so
 * waits go by the number of arrivals and not by the latest one. TearDown wakes sleepers and ends
 * update fetches before it frees the hub, and stops the simulator last.
 */
#include "main_test_support.h"

#include <apigate/account_records.h>
#include <apigate/apigate.h>

#include "hublet/hublet.h"
#include "hublet/hublet_login.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/hublet_user_info.h"
#include "modules/login/update_fetcher.h"

namespace maintest {

void MainHub::SetUp() {
  // The remembered accounts are read once per process: those an earlier
  // test signed in are forgotten.
  for (const SdkLoginParam& user : CHubletUserInfo::GetInstance()->GetUsers())
    CHubletUserInfo::GetInstance()->DeleteUser(user.achUser);
  // The manual clock moves only when the test moves it. A sleep never
  // advances it: the media libraries' polling threads sleep on the process
  // clock between looks, and each of their sleeps moving time would make
  // minutes pass between two calls of the test.
  if (ManualTime()) manualClock_.emplace();
  std::string error;
  cloudsim::Options options;
  EditOptions(options);
  sim_ = cloudsim::testing::StartSmallWorld(options, &error);
  ASSERT_TRUE(sim_) << error;
  // The suite's changes go in before InitHublet, so the hub never works with the unedited world.
  sim_->EditWorld([this](cloudsim::World& world) { EditWorld(world); });
  // The handler is in place before the window is registered with the hub, so no notification can
  // arrive unrecorded.
  relay_.onMessage = [this](UINT msg, WPARAM wParam, LPARAM lParam) {
    Capture(msg, wParam, lParam);
    return LRESULT{1};
  };
  ASSERT_NE(InitHublet(), 0);
  SetNotifyWnd(0, relay_.hwnd());
}

void MainHub::TearDown() {
  // Whatever sleeps on the manual clock is woken before the workers are
  // stopped.
  manualClock_.reset();
  // Pumps instead of blocking while an update fetch runs, for at most 10 seconds; the fetch
  // threads are joined before the hub is freed.
  hubtest::PumpUntil([] { return !CUpdateFetcher::IsRunning(); }, 10000);
  CUpdateFetcher::JoinAll();
  FreeHublet();
  // A failed start ends SetUp early, but TearDown still runs, so sim_ may be null here.
  if (sim_) sim_->Stop();
}

bool MainHub::SignIn() { return SignInAs(kOwner, kOwnerPassword); }

bool MainHub::SignInAs(const char* account, const char* password) {
  SdkLoginParam param{};
  std::strncpy(param.achUser, account, sizeof(param.achUser) - 1);
  std::strncpy(param.achPwd, password, sizeof(param.achPwd) - 1);
  // A test may sign in twice. Counting from here keeps the first login's success from passing as
  // the second's.
  const size_t before = CountOf(WM_HUB_LOGIN_SUCCESS);
  Login(&param);
  hubtest::PumpUntil(
      [&] { return CountOf(WM_HUB_LOGIN_SUCCESS) > before || CountOf(WM_HUB_LOGIN_FAILED) > 0; }, 10000);
  return CountOf(WM_HUB_LOGIN_SUCCESS) > before;
}

bool MainHub::TokenSignIn(int storeId) {
  // The token comes straight from the simulator, so the hub has seen no password login when it
  // receives it.
  const std::string token = sim_->SignIn(kOwner);
  if (token.empty()) return false;
  KefuLoginParam param{};
  std::strncpy(param.achToken, token.c_str(), sizeof(param.achToken) - 1);
  std::strncpy(param.achName, "Test Mart", sizeof(param.achName) - 1);
  std::strncpy(param.achFrom, kOwner, sizeof(param.achFrom) - 1);
  param.nStoreId = storeId;
  HubletLogin* login = GetLoginPtr();
  login->SetKefuMode(3);
  const size_t before = CountOf(WM_HUB_LOGIN_SUCCESS);
  // A login refused at the call is given up at once instead of waiting for a notification.
  if (login->LoginKefu(&param) != 0) return false;
  hubtest::PumpUntil(
      [&] { return CountOf(WM_HUB_LOGIN_SUCCESS) > before || CountOf(WM_HUB_LOGIN_FAILED) > 0; }, 10000);
  return CountOf(WM_HUB_LOGIN_SUCCESS) > before;
}

CMain& MainHub::Main() { return *static_cast<CMain*>(GetMainPtr()); }

std::vector<Seen> MainHub::SeenOf(UINT msg) const {
  std::vector<Seen> out;
  for (const Seen& seen : seen_)
    if (seen.msg == msg) out.push_back(seen);
  return out;
}

// nth counts from 1, so nth 2 returns the entry at index 1. A timeout is recorded as a failure but
// does not stop the test; the caller goes on with a blank Seen, whose wParam is 0.
Seen MainHub::WaitFor(UINT msg, size_t nth, int timeoutMs) {
  const bool arrived = hubtest::PumpUntil([&] { return CountOf(msg) >= nth; }, timeoutMs);
  EXPECT_TRUE(arrived) << "no notification " << msg << " #" << nth;
  return arrived ? SeenOf(msg)[nth - 1] : Seen{};
}

bool MainHub::WaitForRequests(int service, const std::string& path, size_t count) {
  return hubtest::PumpUntil([&] { return RequestsOf(service, path) >= count; }, 10000);
}

// Applies to GET requests only. Tests of POST endpoints call InjectFault themselves.
void MainHub::Fault(int service, const std::string& path, cloudsim::Fault fault) {
  sim_->InjectFault({service, "GET", path}, std::move(fault));
}

void MainHub::Capture(UINT msg, WPARAM wParam, LPARAM lParam) {
  Seen seen;
  seen.msg = msg;
  seen.wParam = wParam;
  seen.lParam = lParam;
  // The record belongs to the sender and lasts only as long as the send, so its bytes are copied
  // here; a null pointer leaves the record empty.
  const auto keep = [&](uintptr_t record, size_t size) {
    if (record) seen.record.assign(reinterpret_cast<const char*>(record), size);
  };
  switch (msg) {
    case WM_HUB_ORG_LIST_FAILED:
    case WM_HUB_RECORD_QUERY_FAILED:
    case WM_HUB_RECORD_DOWNLOAD_FAILED:
      if (wParam) seen.result = *reinterpret_cast<const SdkResult*>(wParam);
      break;
    case WM_HUB_STORES_HAVE_REPORT_RSP:  // a failure's result header, or 0
    case WM_HUB_STORE_TAG_LIST_RSP:
      if (wParam) {
        seen.result = *reinterpret_cast<const SdkResult*>(wParam);
        // Lets a test tell a delivered result header from the blank one that stays when wParam is
        // 0.
        seen.hasResult = true;
      }
      break;
    case WM_HUB_MSG_UNREAD_RSP:
      if (wParam) seen.result = *reinterpret_cast<const SdkResult*>(wParam);
      keep(static_cast<uintptr_t>(lParam), sizeof(SdkMsgUnreadInfo));
      break;
    case WM_HUB_SERVER_MSG_PUSH:
      keep(static_cast<uintptr_t>(wParam), sizeof(SdkMsgInfo));
      break;
    default:
      break;
  }
  seen_.push_back(seen);
}

}  // namespace maintest
