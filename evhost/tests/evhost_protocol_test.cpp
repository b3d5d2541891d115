// The event host program (with the recording engine) started by the
// client's LaunchEventHost, talking to the client's host control through
// the window layer between processes: the handshake, the account and the
// token by WM_COPYDATA, the page it opens, and orders of another process
// ignored.
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testkit/fake_fixture.h"
#include "testkit/real_time_pump.h"
#include "video/snapshots/event_dlg.h"
#include "video/snapshots/event_host_launch.h"

extern char** environ;

namespace {

constexpr const char* kProtocolAccount = "alice@shop";
constexpr const char* kProtocolToken = "tok-7f3a-SECRET-91";

// The client's host control, counting the hosts' announcements it gets (a
// host announces once its window is made, its starter and its window's
// owner watched).
class AnnounceCountingEventDlg : public CEventDlg {
 public:
  int announcements = 0;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_EVHOST_COMMAND && wParam == kEvhostAttach) ++announcements;
    return CEventDlg::HandleMessage(msg, wParam, lParam);
  }
};

class EvhostProtocolPage : public DirectUICore::CAppWindow {
 public:
  EvhostProtocolPage()
      : CAppWindow(L"<Window size=\"400,300\"><VerticalLayout><EventDlg name=\"webAppDlg\"/>"
                   L"<Label name=\"BlogErrorInfo\" height=\"30\" visible=\"false\"/></VerticalLayout></Window>",
                   255, false) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    return std::wstring(className) == L"EventDlg" ? new AnnounceCountingEventDlg() : nullptr;
  }
  AnnounceCountingEventDlg* control() { return static_cast<AnnounceCountingEventDlg*>(FindControl(L"webAppDlg")); }
};

class EvhostProtocolTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    ResetEventHostForTests();
    hostFolder_ = DataFolder() + "hostbin/";
    std::filesystem::create_directories(hostFolder_);
    std::filesystem::create_directories(DataFolder() + "log");
    std::filesystem::create_symlink(std::string(EVHOST_TEST_PROGRAM_DIR) + "evhost_recording", hostFolder_ + "evhost");
    SetEventHostProgramFolder(hostFolder_);
    record_ = DataFolder() + "evhost-record.txt";
    setenv("EVHOST_RECORD_FILE", record_.c_str(), 1);
    vexbase::CopyToField(kProtocolAccount, hub().login().lastLogin.achUser, sizeof(hub().login().lastLogin.achUser));
    vexbase::CopyToField(kProtocolToken, hub().login().loginResult.achToken,
                         sizeof(hub().login().loginResult.achToken));
  }
  void TearDown() override {
    if (page_ && IsWindow(page_->GetHWND())) DestroyWindow(page_->GetHWND());
    page_.reset();
    if (GetEventHostStatus().pid) PumpUntilRealTime([] { return GetEventHostStatus().pid == 0; });
    ResetEventHostForTests();
    SetEventHostProgramFolder("");
    unsetenv("EVHOST_RECORD_FILE");
    FrontdeskUiTest::TearDown();
  }
  std::vector<std::string> Loads() {
    std::vector<std::string> loads;
    std::ifstream in(record_);
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find(" load ");
      if (at != std::string::npos) loads.push_back(line.substr(at + 6));
    }
    return loads;
  }
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void RunForeignSender(const std::vector<std::string>& args) {
    const std::string program = std::string(EVHOST_TEST_PROGRAM_DIR) + "evhost_test_sender";
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_TRUE(PumpUntilRealTime([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  std::string hostFolder_;
  std::string record_;
  std::unique_ptr<EvhostProtocolPage> page_;
};

TEST_F(EvhostProtocolTest, APageAskedForWhileTheHostStartsOpensOnceItHasAttached) {
  page_ = std::make_unique<EvhostProtocolPage>();
  ASSERT_NE(page_->Create(nullptr, L"web", WS_POPUP, 0, 0, 0, 400, 300), nullptr);
  page_->ShowWindow(true);
  vexwin32::headless::PumpUntilIdle();
  page_->GetPaintManager().UpdateLayout();
  CEventDlg* control = page_->control();
  ASSERT_NE(control, nullptr);
  // The first ask starts the host and the next comes before it announced
  // its window: the later page is the one that opens, once.
  ASSERT_EQ(LaunchEventHost(1, control), 1);
  ASSERT_EQ(LaunchEventHost(4, nullptr), 1);
  ASSERT_EQ(GetEventHostStatus().hostWnd, nullptr) << "not announced yet";
  ASSERT_TRUE(PumpUntilRealTime([&] { return !Loads().empty(); })) << "the page asked for while the host started";
  vexwin32::headless::PumpUntilIdle();
  ASSERT_EQ(Loads().size(), 1u);
  EXPECT_NE(Loads().front().find("/#/Vip/VipReport?token=tok-7f3a-SECRET-91&username=alice%40shop"), std::string::npos)
      << Loads().front();
}

TEST_F(EvhostProtocolTest, TheStartedHostAttachesGetsTheValuesOpensPagesAndIgnoresOtherProcesses) {
  page_ = std::make_unique<EvhostProtocolPage>();
  ASSERT_NE(page_->Create(nullptr, L"web", WS_POPUP, 0, 0, 0, 400, 300), nullptr);
  page_->ShowWindow(true);
  vexwin32::headless::PumpUntilIdle();
  page_->GetPaintManager().UpdateLayout();
  CEventDlg* control = page_->control();
  ASSERT_NE(control, nullptr);

  ASSERT_EQ(LaunchEventHost(0, control), 1);
  ASSERT_TRUE(PumpUntilRealTime([] { return GetEventHostStatus().hostWnd != nullptr; })) << "7777 command 1";
  vexwin32::headless::PumpUntilIdle();  // the control sends the account and the token
  const EventHostStatus status = GetEventHostStatus();
  EXPECT_EQ(GetParent(status.hostWnd), control->GetHWND()) << "the host's window is the control's child";
  const std::string commandLine = ReadAll("/proc/" + std::to_string(status.pid) + "/cmdline");
  EXPECT_EQ(commandLine.find(kProtocolToken), std::string::npos);
  EXPECT_NE(commandLine.find("-h"), std::string::npos);

  ASSERT_EQ(LaunchEventHost(4, nullptr), 1);
  const std::string vipPage =
      "https://portal.vexor.example.com/#/Vip/VipReport?token=tok-7f3a-SECRET-91&username=alice%40shop&platform=pc";
  ASSERT_TRUE(PumpUntilRealTime([&] { return !Loads().empty(); }));
  EXPECT_EQ(Loads(), std::vector<std::string>{vipPage});

  // Another process of the same user knows the window: its orders and its
  // token are not taken.
  const std::string window = std::to_string(VexHandleValue(status.hostWnd));
  RunForeignSender({window, "copy", "4", "stolen"});
  RunForeignSender({window, "cmd", "5", "1"});
  ASSERT_EQ(LaunchEventHost(4, nullptr), 1);
  ASSERT_TRUE(PumpUntilRealTime([&] { return Loads().size() == 2; }));
  EXPECT_EQ(Loads(), (std::vector<std::string>{vipPage, vipPage}));

  // The host's log names the pages, never the token.
  std::string logs;
  for (const auto& entry : std::filesystem::directory_iterator(DataFolder() + "log")) logs += ReadAll(entry.path());
  const std::u16string token = vexbase::Utf8ToUtf16(kProtocolToken);
  EXPECT_EQ(logs.find(std::string(reinterpret_cast<const char*>(token.data()), token.size() * 2)), std::string::npos);
  EXPECT_FALSE(logs.empty());

  const DWORD pid = status.pid;
  DestroyWindow(page_->GetHWND());
  page_.reset();
  ASSERT_TRUE(PumpUntilRealTime([] { return GetEventHostStatus().pid == 0; }));
  EXPECT_NE(kill(static_cast<pid_t>(pid), 0), 0) << "the host ended with its control";
}

}  // namespace

// The host watches its starter, not only its window's owner: a client killed
// while its host still starts (its engine is made before the window's owner
// is watched) leaves no host behind. Here the starter is a shell of its own
// while the window's owner, the test, lives on; the test takes the orphaned
// host over to see how it ended.
TEST_F(EvhostProtocolTest, AHostWhoseStarterIsKilledEndsThoughItsWindowsOwnerLives) {
  page_ = std::make_unique<EvhostProtocolPage>();
  ASSERT_NE(page_->Create(nullptr, L"web", WS_POPUP, 0, 0, 0, 400, 300), nullptr);
  page_->ShowWindow(true);
  vexwin32::headless::PumpUntilIdle();
  AnnounceCountingEventDlg* control = page_->control();
  ASSERT_NE(control, nullptr);
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const std::string program = hostFolder_ + "evhost";
  const std::string window = std::to_string(VexHandleValue(control->GetHWND()));
  const std::string pidFile = DataFolder() + "host.pid";
  const char* script = "\"$0\" -h \"$1\" & echo $! > \"$2\"; exec sleep 600";
  std::vector<char*> argv = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(script),
                             const_cast<char*>(program.c_str()), const_cast<char*>(window.c_str()),
                             const_cast<char*>(pidFile.c_str()), nullptr};
  pid_t starter = 0;
  ASSERT_EQ(posix_spawn(&starter, "/bin/sh", nullptr, nullptr, argv.data(), environ), 0);
  pid_t host = 0;
  const bool started = PumpUntilRealTime([&] {
    host = static_cast<pid_t>(std::atoi(ReadAll(pidFile).c_str()));
    return host > 0 && control->announcements > 0;
  });
  kill(starter, SIGKILL);
  waitpid(starter, nullptr, 0);
  int status = 0;
  const bool ended = started && PumpUntilRealTime([&] { return waitpid(host, &status, WNOHANG) == host; });
  if (started && !ended) {
    kill(host, SIGKILL);
    waitpid(host, nullptr, 0);
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  ASSERT_TRUE(started) << "the host announced its window to the control";
  ASSERT_TRUE(ended) << "the host outlived the process that started it";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "ended by its starter's end, status " << status;
}
