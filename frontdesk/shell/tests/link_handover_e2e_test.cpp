// End to end: a clicked "vexord:" link runs the real link handler (bin/vexord),
// which hands the URL-protocol login to the running client, or starts the
// client (bin/vexor) with it when none runs; either signs in with the
// simulator's token.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <hublet/hublet.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "sim_start.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"

extern char** environ;

namespace {

// Runs bin/vexord with the link, without a display (the client it may
// start stays on the headless window layer); its exit status.
int RunLinkHandler(const std::string& link) {
  std::string program = vexbase::ProgramFolder() + "vexord";
  std::string argument = link;
  char* argv[] = {program.data(), argument.data(), nullptr};
  std::vector<char*> envp;
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "DISPLAY=", 8) != 0) envp.push_back(*entry);
  }
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class FrontdeskLinkE2eTest : public FrontdeskUiBase {
 protected:
  void SetUp() override {
    std::string error;
    sim_ = cloudsim::testing::StartSmallWorld(cloudsim::testing::WorldOptions("demo"), &error);
    ASSERT_TRUE(sim_) << error;
    account_ = sim_->WorldCopy().accounts.front();
    FrontdeskUiBase::SetUp();
  }
  void TearDown() override {
    FreeHublet();
    FrontdeskUiBase::TearDown();
    if (sim_) sim_->Stop();
  }

  std::string TokenLink() {
    const std::string token = sim_->SignIn(account_.account);
    EXPECT_FALSE(token.empty());
    return "vexord://vexor_kefu:token:" + token + "&name:" + account_.account + "&from:link/";
  }

  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
  cloudsim::Account account_;
};

TEST_F(FrontdeskLinkE2eTest, TheRunningClientTakesALinkAndSignsInWithItsToken) {
  CFrontdeskApp app(L"vexor");
  ASSERT_TRUE(app.Init());
  ASSERT_NE(GetAppContext()->hLoginDlg, nullptr);
  const std::string link = TokenLink();
  // The handler's send is answered while this thread pumps.
  std::future<int> handler = std::async(std::launch::async, [&] { return RunLinkHandler(link); });
  ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->hMainWnd != nullptr; }, 30000));
  EXPECT_EQ(GetAppContext()->hLoginDlg, nullptr) << "the token login took over from the dialog";
  EXPECT_EQ(GetLoginPtr()->GetKefuMode(), 2);
  ASSERT_TRUE(PumpUntilRealTime([&] { return handler.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(handler.get(), 0);

  // Signed in, a further link only brings the client forward.
  const HWND main = GetAppContext()->hMainWnd;
  std::future<int> again = std::async(std::launch::async, [&] { return RunLinkHandler("vexord://open?page=1"); });
  ASSERT_TRUE(PumpUntilRealTime([&] { return again.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(again.get(), 0);
  EXPECT_EQ(GetAppContext()->hMainWnd, main);
  EXPECT_TRUE(IsWindowVisible(main));
}

TEST_F(FrontdeskLinkE2eTest, AClickedLinkStartsTheClientWhenNoneRunsAndItSignsIn) {
  ASSERT_EQ(FindWindowW(L"HideWnd", nullptr), nullptr) << "no client runs";
  EXPECT_EQ(RunLinkHandler(TokenLink()), 0);
  HWND main = nullptr;
  ASSERT_TRUE(PumpUntilRealTime([&] { return (main = FindWindowW(L"CMainWnd", nullptr)) != nullptr; }, 60000));
  DWORD pid = 0;
  GetWindowThreadProcessId(main, &pid);
  ASSERT_GT(pid, 0u);
  EXPECT_NE(static_cast<pid_t>(pid), getpid());
  EXPECT_EQ(FindWindowW(L"CLoginDlg", nullptr), nullptr) << "signed in by the token, no dialog";
  ::kill(static_cast<pid_t>(pid), SIGTERM);
  EXPECT_TRUE(PumpUntilRealTime([&] { return FindWindowW(L"HideWnd", nullptr) == nullptr; }, 15000));
}

TEST_F(FrontdeskLinkE2eTest, ALinkThatIsNoneOfOursIsRefusedWithAMessage) {
  EXPECT_EQ(RunLinkHandler("https://example.com/"), 2);
  EXPECT_EQ(RunLinkHandler("vexord://vexor_kefu:token:a\nb&name:x&from:y"), 2);
}

}  // namespace
