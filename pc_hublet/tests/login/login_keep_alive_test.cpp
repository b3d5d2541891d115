// The keep-alive on the manual clock: the main module's 60-second timer
// asks the login module, an expired session signs in again without the
// client noticing, and a session that cannot be renewed kicks the user.
#include <vexor/win32/headless.h>

#include <apigate/result_ids.h>

#include "hub/notify_queue.h"
#include "login_fixture.h"

namespace logintest {
namespace {

constexpr uint64_t kKeepAlivePeriodMs = 60000;

class HubletLoginKeepAlive : public HostFixture {
 protected:
  bool ManualTime() const override { return true; }

  // A signed-in session with the keep-alive timer running, as the client
  // starts it after the login succeeded.
  void SignInWithTimer() {
    ASSERT_TRUE(SignIn(kOwner, kOwnerPassword));
    GetMainPtr()->StartLoginActiveTimer();
  }

  size_t Requests(int service, const char* path) { return sim_->JournalFor(service, path).size(); }

  // Outlives the pumping of TearDown, which may still dispatch to it.
  hubtest::ProbeModule loginAnswers_{{SDKMSG_LOGIN}};

  // One timer period, then pumping until the simulator has `count`
  // keep-alive requests and their answers have been handled.
  void Tick(size_t keepAlives) {
    vexwin32::headless::AdvanceClock(clock(), kKeepAlivePeriodMs);
    ASSERT_TRUE(WaitForRequests(cloudsim::kAuthService, "/access/login_active", keepAlives));
  }
};

TEST_F(HubletLoginKeepAlive, EachPeriodRenewsTheSession) {
  SignInWithTimer();
  vexwin32::headless::AdvanceClock(clock(), kKeepAlivePeriodMs - 1);
  EXPECT_EQ(Requests(cloudsim::kAuthService, "/access/login_active"), 0u);
  Tick(1);
  const Seen renewed = WaitFor(WM_HUB_LOGIN_ACTIVE_RSP);
  EXPECT_EQ(renewed.result.nCode, 0);
  Tick(2);
  WaitFor(WM_HUB_LOGIN_ACTIVE_RSP, 2);
  EXPECT_EQ(login().IsLogin(), 1);
}

TEST_F(HubletLoginKeepAlive, AnExpiredSessionSignsInAgainSilently) {
  hubtest::JoinDriver(&loginAnswers_);
  SignInWithTimer();
  const std::string firstToken = login().GetLoginResult();
  sim_->ExpireTokens();
  Tick(1);
  ASSERT_TRUE(WaitForRequests(cloudsim::kAuthService, "/access/login", 2)) << "the re-login";
  const auto logins = sim_->JournalFor(cloudsim::kAuthService, "/access/login");
  EXPECT_EQ(logins[1].request.Value("account"), kOwner);
  EXPECT_EQ(logins[1].request.Value("pwd"), logins[0].request.Value("pwd"));
  ASSERT_TRUE(hubtest::PumpUntil([&] { return loginAnswers_.Calls().size() == 2; })) << "the re-login's answer";
  EXPECT_EQ(loginAnswers_.Calls()[1].firstWord, 0);
  EXPECT_EQ(CountOf(WM_HUB_LOGIN_KICKED), 0u);
  EXPECT_EQ(CountOf(WM_HUB_LOGIN_FAILED), 0u);
  EXPECT_EQ(CountOf(WM_HUB_LOGIN_SUCCESS), 1u) << "the client sees nothing of it";
  EXPECT_EQ(Requests(cloudsim::kAuthService, "/user/userinfor"), 1u) << "the session keeps its records";
  EXPECT_EQ(std::string(login().GetLoginResult()), firstToken);
  EXPECT_EQ(login().IsLogin(), 1);
  // The renewed token carries the next keep-alive.
  Tick(2);
  EXPECT_EQ(WaitFor(WM_HUB_LOGIN_ACTIVE_RSP).result.nCode, 0);
}

TEST_F(HubletLoginKeepAlive, ASessionThatCannotBeRenewedKicksTheUser) {
  SignInWithTimer();
  sim_->EditWorld([](cloudsim::World& world) { world.FindAccount(kOwner)->password = "changed-elsewhere"; });
  sim_->ExpireTokens();
  Tick(1);
  const Seen kicked = WaitFor(WM_HUB_LOGIN_KICKED);
  EXPECT_EQ(kicked.result.nCode, 16) << "a failed re-login";
  EXPECT_EQ(CountOf(WM_HUB_LOGIN_FAILED), 0u);
  EXPECT_EQ(login().IsLogin(), 0);
  vexwin32::headless::AdvanceClock(clock(), kKeepAlivePeriodMs);
  hubtest::PumpIdle();
  EXPECT_EQ(Requests(cloudsim::kAuthService, "/access/login_active"), 1u) << "no keep-alive for a lost session";
}

TEST_F(HubletLoginKeepAlive, AnyOtherRefusalKicksTheUserWithItsCode) {
  SignInWithTimer();
  sim_->InjectFault(cloudsim::RouteKey{cloudsim::kAuthService, "GET", "/access/login_active"},
                    cloudsim::Fault::ServiceCode(701002, "account disabled"));
  Tick(1);
  const Seen kicked = WaitFor(WM_HUB_LOGIN_KICKED);
  EXPECT_EQ(kicked.result.nCode, 9);
  EXPECT_STREQ(kicked.result.achReserved, "account disabled");
  EXPECT_EQ(Requests(cloudsim::kAuthService, "/access/login"), 1u) << "no re-login for a refusal";
}

}  // namespace
}  // namespace logintest
