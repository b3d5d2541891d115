// The launcher's worker with four headless monitors (one primary) and a stub
// client started between processes: the login by command line and pipe,
// full screen and back on the right monitor, foreign clients ended, an
// ended client noticed; and the main window's tiles.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vexor/base/folders.h>
#include <vexor/directui/container.h>
#include <vexor/testsupport/scoped_clock.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/uidriver/ui_driver.h>
#include <vexor/win32/headless.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "installer_lang.h"
#include "main_logic.h"
#include "screenlet_windows.h"

// Handed to posix_spawn, so a client started by the test gets the library path and log file that
// SetUp puts into the environment.
extern char** environ;

namespace {

// The space, comma and @ show whether the password arrives unchanged; its start, "p@ss", is what
// the test searches for in places where it must not appear.
constexpr char kWallPassword[] = "p@ss,w rd";

class ScreenletLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first monitor is the primary. The others stand to its right, each 1280 wide, so they
    // start at 1920, 1920 + 1280 = 3200 and 3200 + 1280 = 4480.
    vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors(
        "1920x1080+0+0,1280x1024+1920+0,1280x1024+3200+0,1280x1024+4480+0"));
    // Removes the account file and its companions, so accounts saved by an earlier test don't show
    // up in this one.
    for (const char* suffix : {"", ".sealed", ".key"}) std::remove((GetAccountFilePath() + suffix).c_str());
    folder_ = temp_.File("program/");
    std::filesystem::create_directories(folder_);
    // A copy, so its executable is the program folder's; its libraries stay
    // beside the original.
    std::filesystem::copy_file(SCREENLET_STUB_CLIENT, folder_ + "vexor");
    // Set before any client starts, because a child process takes its environment at its start.
    setenv("LD_LIBRARY_PATH", std::filesystem::path(SCREENLET_STUB_CLIENT).parent_path().c_str(), 1);
    stubLog_ = temp_.File("stub.log");
    setenv("SCREENLET_STUB_LOG", stubLog_.c_str(), 1);
    // Must follow SetMonitors, whose layout it reads.
    EnumerateMonitors(&monitors_, &primary_);
  }
  void TearDown() override {
    clock_->ReleaseSleepers();
    // The worker goes before the clients are killed, so it no longer reacts to their end.
    logic_.reset();
    for (const pid_t pid : started_) {
      // Ends stubs that are still running, also after a failed assertion, and waitpid collects
      // them so no zombies remain.
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    clock_->ReleaseSleepers();
  }
  // Created on first use and given the client folder at once, so no command can be posted before
  // the folder is set.
  CMainLogic& Logic() {
    if (!logic_) {
      logic_ = std::make_unique<CMainLogic>(monitors_, primary_);
      logic_->SetClientFolder(folder_);
    }
    return *logic_;
  }
  // Moves the launcher's clock along (its idle rounds and pauses) until `done`.
  template <typename Done>
  bool RunUntil(Done done) {
    // At most 3000 rounds of 50 ms, which is 150 seconds on the launcher's clock but only some 6
    // seconds of real pauses.
    for (int i = 0; i < 3000 && !done(); ++i) {
      MSG msg{};
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      clock_->AdvanceMs(50);
      // A real pause, since the stub is a separate process that the manual clock doesn't drive.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Asked once more, so a condition met in the last round still counts.
    return done();
  }
  std::vector<std::string> StubLines(const std::string& what) {
    std::vector<std::string> lines;
    std::ifstream in(stubLog_);
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find(' ');
      // Skips the line's first word and compares the second: "12 mode 1" matches "mode". The space
      // added to the end keeps "mode" from matching a longer word.
      if (line.compare(at + 1, what.size() + 1, what + " ") == 0) lines.push_back(line);
    }
    return lines;
  }
  // Returns what follows the keyword: "12 mode 1" with "mode" gives "1". The line must contain the
  // keyword, as those from StubLines do.
  static std::string After(const std::string& line, const std::string& what) {
    return line.substr(line.find(what + " ") + what.size() + 1);
  }
  int State(int index) { return Logic().Monitors()[static_cast<size_t>(index)].state; }

  vextest::TempDir temp_;
  vextest::ScopedManualClock clock_;
  std::string folder_;
  std::string stubLog_;
  std::vector<MonitorSlot> monitors_;
  MonitorSlot primary_;
  std::unique_ptr<CMainLogic> logic_;
  // Processes for TearDown to end; a test adds each one as soon as it knows the id.
  std::vector<pid_t> started_;
};

TEST_F(ScreenletLauncherTest, TheMonitorsBeyondThePrimaryFormTheTable) {
  // Four monitors less the primary leave three, so index 1 is the third display, from 3200 to
  // 4480.
  ASSERT_EQ(monitors_.size(), 3u);
  EXPECT_STREQ(monitors_[1].deviceName, "\\\\.\\DISPLAY3");
  EXPECT_EQ(monitors_[1].left, 3200);
  EXPECT_EQ(monitors_[1].right, 4480);
  EXPECT_EQ(primary_.left, 0);
  EXPECT_EQ(primary_.right, 1920);
}

TEST_F(ScreenletLauncherTest, AClientGetsItsLoginByArgumentAndPipeAndIsMovedFullScreenAndBack) {
  ASSERT_EQ(Logic().SetAccount(1, MakeScreenAccount("wall", "alice@shop,x", kWallPassword)), 0);
  EXPECT_EQ(State(1), kReady);
  Logic().PostCommand(3, 1, 1);
  ASSERT_TRUE(RunUntil([&] { return !StubLines("window").empty() && State(1) == kLaunched; }));
  const MonitorSlot launched = Logic().Monitors()[1];
  started_.push_back(launched.processId);
  ASSERT_EQ(StubLines("argv").size(), 1u);
  // Commas separate the parts of the argument, so one inside the account must be escaped: @
  // becomes %40, the comma %2C and each backslash of the device name %5C.
  EXPECT_EQ(After(StubLines("argv")[0], "argv"), "normalLoginFull:alice%40shop%2Cx,-,%5C%5C.%5CDISPLAY3");
  EXPECT_EQ(After(StubLines("stdin")[0], "stdin"), kWallPassword);
  EXPECT_EQ(After(StubLines("envhas")[0], "envhas"), "0");
  // A process's command line can be read through /proc, so the password must not be in it; the
  // account file is checked the same way below.
  const std::string commandLine = vextest::ReadFile("/proc/" + std::to_string(launched.processId) + "/cmdline");
  EXPECT_EQ(commandLine.find("p@ss"), std::string::npos);
  EXPECT_EQ(vextest::ReadFile(GetAccountFilePath()).find("p@ss"), std::string::npos);

  // A second login of a launched monitor starts nothing.
  Logic().PostCommand(3, 1, 1);
  // Posted right behind the repeated login, so by the time full screen is reached the login has
  // had its turn; the count of one argv line further down shows it started nothing.
  Logic().PostCommand(4, 0, 1);
  ASSERT_TRUE(RunUntil([&] { return State(1) == kFullScreen && !StubLines("mode").empty(); }));
  EXPECT_EQ(After(StubLines("mode")[0], "mode"), "1");
  const HWND window = VexHandleFromValue(std::stoull(After(StubLines("window")[0], "window")));
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_EQ(rect.left, 3200);
  EXPECT_EQ(rect.right, 4480);
  EXPECT_EQ(rect.bottom - rect.top, 1024);
  EXPECT_EQ(StubLines("argv").size(), 1u);

  Logic().PostCommand(5, 0, 1);
  // The earlier full-screen step has already written one mode line, so the wait is for a second.
  ASSERT_TRUE(RunUntil([&] { return State(1) == kLaunched && StubLines("mode").size() == 2; }));
  EXPECT_EQ(After(StubLines("mode")[1], "mode"), "0");
  ASSERT_TRUE(GetWindowRect(window, &rect));
  // Centred on its monitor: 3200 + (1280 - 1024) / 2 = 3328 from the left and (1024 - 768) / 2 =
  // 128 from the top.
  EXPECT_EQ(rect.left, 3200 + (1280 - 1024) / 2) << "back in normal size on its own monitor, not the primary";
  EXPECT_EQ(rect.top, (1024 - 768) / 2);
  EXPECT_EQ(rect.right - rect.left, 1024);
  EXPECT_EQ(rect.bottom - rect.top, 768);

  // A client of the program folder that no monitor holds is ended; ours stays.
  const std::string program = folder_ + "vexor";
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t foreign = 0;
  ASSERT_EQ(posix_spawn(&foreign, program.c_str(), nullptr, nullptr, argv, environ), 0);
  started_.push_back(foreign);
  // Waits until the second client has its window, so it is surely running when the command
  // arrives.
  ASSERT_TRUE(RunUntil([&] { return StubLines("window").size() == 2; }));
  Logic().PostCommand(1, 0, 0);
  // Reaped here or by the window layer's own reaper.
  ASSERT_TRUE(RunUntil([&] { return waitpid(foreign, nullptr, WNOHANG) != 0; }));
  // Signal 0 sends nothing and only asks whether the process exists.
  EXPECT_EQ(kill(launched.processId, 0), 0);

  // A client that ends brings its monitor back to ready.
  kill(launched.processId, SIGKILL);
  ASSERT_TRUE(RunUntil([&] { return State(1) == kReady; }));
}

// "Start" puts each client on its own monitor in normal size, never on the
// primary that holds the launcher's window.
TEST_F(ScreenletLauncherTest, StartedClientsOpenEachOnItsOwnMonitor) {
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Logic().SetAccount(i, MakeScreenAccount("wall", "user" + std::to_string(i), kWallPassword)), 0);
    // The three logins are queued without waiting in between, so the clients start while others
    // are still on their way.
    Logic().PostCommand(3, i, i);
  }
  ASSERT_TRUE(RunUntil([&] { return StubLines("window").size() == 3 && State(2) == kLaunched; }));
  for (int i = 0; i < 3; ++i) started_.push_back(Logic().Monitors()[static_cast<size_t>(i)].processId);
  std::vector<HWND> windows;
  for (const std::string& line : StubLines("window")) {
    windows.push_back(VexHandleFromValue(std::stoull(After(line, "window"))));
  }
  // A launched client need not have been placed yet, so the test waits for placedWnd on each
  // monitor before measuring.
  const auto placed = [&] {
    for (int i = 0; i < 3; ++i) {
      const MonitorSlot slot = Logic().Monitors()[static_cast<size_t>(i)];
      if (!slot.placedWnd) return false;
    }
    return true;
  };
  ASSERT_TRUE(RunUntil(placed));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const MonitorSlot slot = Logic().Monitors()[static_cast<size_t>(i)];
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(slot.placedWnd, &rect));
    EXPECT_NE(std::find(windows.begin(), windows.end(), slot.placedWnd), windows.end());
    // The offset is 128 on each monitor, so the windows start at 1920 + 128 = 2048, 3328 and 4608.
    EXPECT_EQ(rect.left, slot.left + (1280 - 1024) / 2);
    EXPECT_EQ(rect.top, slot.top + (1024 - 768) / 2);
    EXPECT_EQ(rect.right - rect.left, 1024);
    EXPECT_EQ(rect.bottom - rect.top, 768);
    EXPECT_GE(rect.left, primary_.right) << "not on the primary monitor";
  }
}

TEST_F(ScreenletLauncherTest, TheMainWindowShowsATilePerMonitorAndCastingWithoutAClientOnlyHints) {
  vexuidriver::UiDriver driver(&*clock_);
  ASSERT_EQ(Logic().SetAccount(0, MakeScreenAccount("first", "alice", "pw")), 0);
  auto* window = new CMainWnd(&Logic());
  ASSERT_NE(window->Create(nullptr, L"screenlet_new", WS_OVERLAPPEDWINDOW, 0), nullptr);
  window->ShowWindow(true);
  Logic().SetMainWindow(window->GetHWND());
  driver.Pump();
  auto* tiles = dynamic_cast<DirectUICore::CContainerUI*>(window->FindControl(L"WndLayout"));
  ASSERT_NE(tiles, nullptr);
  EXPECT_EQ(tiles->GetCount(), 3);
  EXPECT_EQ(driver.Text(L"LbState"), L"待启动");
  EXPECT_EQ(driver.Text(L"LbAccount"), L"first / alice");

  // The answer is set before the click, because the click returns only after the modal hint has
  // closed.
  driver.AnswerModal(2);
  ASSERT_TRUE(driver.Click(L"BtnPostAll"));
  EXPECT_EQ(driver.ModalCount(), 1) << "the hint";
  // The only account is ready but not launched, so casting must post nothing.
  EXPECT_EQ(Logic().QueueLength(), 0u);

  // Editing only the name keeps the stored password.
  driver.AnswerModal([&](DirectUICore::CWindowWnd&) {
    // Set inside the outer answer and before the save click, which opens the question on top of
    // the account dialog.
    driver.AnswerModal(1);  // the save question
    auto* nick = driver.Find(L"EditNick");
    nick->SetText(L"renamed");
    driver.Click(L"BtnSave");
  });
  window->RefreshTile(0);
  auto* edit = driver.Find(L"BtnEidtUser");
  ASSERT_NE(edit, nullptr);
  // The button normally appears when the mouse enters its symbol button; here it is shown directly
  // so it can be clicked.
  edit->SetVisible(true);
  ASSERT_TRUE(driver.Click(L"BtnEidtUser"));
  ScreenAccount stored{};
  ASSERT_EQ(Logic().GetAccount(0, &stored), 0);
  EXPECT_STREQ(stored.name, "renamed");
  // The password field was left alone, so the dialog saved the kept password and not the asterisks
  // of the mask.
  EXPECT_STREQ(stored.password, "pw");
  Logic().SetMainWindow(nullptr);
  DestroyWindow(window->GetHWND());
  driver.Pump();
}

TEST_F(ScreenletLauncherTest, AnEmptyFieldKeepsTheAccountDialogOpenWithItsTip) {
  vexuidriver::UiDriver driver(&*clock_);
  Logic();
  std::wstring tip;
  bool tipShown = false;
  // Fills in the name only, so the account is the first field found empty and its tip is expected.
  // The tip is copied before the dialog closes and its controls are gone.
  const auto saveWithoutAccount = [&](DirectUICore::CWindowWnd& dialog) {
    driver.Find(L"EditNick")->SetText(L"name");
    driver.Click(L"BtnSave");
    tip = driver.Text(L"LbUserTip");
    tipShown = driver.Visible(L"VtUserTip");
    dialog.Close(2);
  };
  driver.AnswerModal(saveWithoutAccount);
  ShowAccountDialog(&Logic(), 2, nullptr);
  EXPECT_EQ(tip, L"输入的账号不能为空");
  EXPECT_TRUE(tipShown);
  // In English when the client's language is.
  g_nInstallerLang = 2;
  driver.AnswerModal(saveWithoutAccount);
  ShowAccountDialog(&Logic(), 2, nullptr);
  // Set back before the checks, since the variable is global and would change the language for
  // later tests.
  g_nInstallerLang = 0;
  EXPECT_EQ(tip, L"The account cannot be empty");
  ScreenAccount stored{};
  ASSERT_EQ(Logic().GetAccount(2, &stored), 0);
  // Neither refused save may have stored anything for this monitor.
  EXPECT_TRUE(IsEmptyAccount(stored));
}

}  // namespace
