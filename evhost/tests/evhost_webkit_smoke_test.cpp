// The event host with its WebKitGTK engine on an X server of its own
// (Xvfb): started with " -h <window> " by this test as its client, it
// announces its window, takes the account and the token, and opens the
// simulator's portal page, whose script reports the query it was opened
// with to the simulator.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "sim_start.h"

// The test process plays the client over window messages. The fixture first starts the X server
// and the simulator and writes the portal settings, and the test then creates its window and
// spawns the host with that window's value. The host's handle arrives through the window procedure
// into a global, and only then can the account, the token and the open command be sent. The result
// is read from the simulator's journal, not from the screen.
extern char** environ;

namespace {

HWND g_smokeAnnounced = nullptr;

LRESULT CALLBACK SmokeHostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == 7777 && wParam == 1) {
    g_smokeAnnounced = VexHandleFromValue(static_cast<uint64_t>(lParam));
    return 1;
  }
  if (msg == WM_COPYDATA) return 1;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The argv entries point into `args`, so those strings must outlive the spawn call. No file
// actions are given, so the child inherits the open pipe descriptors. Returns -1 when the start
// fails.
pid_t SmokeSpawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// `done` is tested before the first pump and once more after the deadline, so a condition met
// during the last sleep still counts.
template <typename Done>
bool SmokePumpUntil(Done done, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done() && std::chrono::steady_clock::now() < end) {
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

void SmokeCopy(HWND window, ULONG_PTR kind, const std::string& text) {
  std::u16string wide = vexbase::Utf8ToUtf16(text);
  COPYDATASTRUCT data{};
  data.dwData = kind;
  // The size is in bytes and includes the terminating zero: "alice@shop" is 10 units, so 22 bytes.
  data.cbData = static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t));
  data.lpData = wide.data();
  SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

class EvhostWebkitSmokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Xvfb picks a free display and names it on the pipe: a number chosen
    // here could be another test's server's.
    int named[2];
    ASSERT_EQ(pipe(named), 0);
    xvfb_ = SmokeSpawn({"Xvfb", "-displayfd", std::to_string(named[1]), "-nolisten", "tcp", "-screen", "0",
                        "1280x800x24"});
    // This process must drop its write end, or the read below would never see end of file if Xvfb
    // exits without naming a display.
    close(named[1]);
    std::string number;
    char ch = 0;
    while (xvfb_ > 0 && read(named[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(named[0]);
    ASSERT_GT(xvfb_, 0);
    ASSERT_FALSE(number.empty()) << "Xvfb named no display";
    display_ = ":" + number;
    std::string error;
    sim_ = cloudsim::testing::StartSmallWorld(cloudsim::testing::WorldOptions("demo"), &error);
    ASSERT_TRUE(sim_) << error;
    std::ofstream(vexbase::DataFolder() + "evhost.ini", std::ios::trunc)
        << "[Portal]\nAddress=" << sim_->BaseUrl(cloudsim::kWebsiteService) << "/portal\nCaFile=" << sim_->CaFile() << "\n";
  }
  void TearDown() override {
    for (const pid_t pid : {host_, xvfb_}) {
      // An id of -1 means never started; passed to kill it would signal every process this user
      // may signal.
      if (pid <= 0) continue;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (sim_) sim_->Stop();
  }

  std::string display_;
  pid_t xvfb_ = -1;
  pid_t host_ = -1;
  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
};

TEST_F(EvhostWebkitSmokeTest, TheHostOpensThePortalPageWithTheEncodedAccountAndToken) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = SmokeHostProc;
  wc.lpszClassName = L"EvhostSmokeHost";
  RegisterClassExW(&wc);
  HWND host = CreateWindowExW(0, L"EvhostSmokeHost", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  // The child takes its copy of the environment at the spawn, so DISPLAY can be removed again
  // right after it.
  setenv("DISPLAY", display_.c_str(), 1);
  host_ = SmokeSpawn({std::string(EVHOST_TEST_PROGRAM_DIR) + "evhost", "-h", std::to_string(VexHandleValue(host))});
  unsetenv("DISPLAY");
  ASSERT_GT(host_, 0);
  ASSERT_TRUE(SmokePumpUntil([] { return g_smokeAnnounced != nullptr; }, 20));

  SmokeCopy(g_smokeAnnounced, 3, "alice@shop");
  // The space and the ampersand would break or split the query if the token were not encoded.
  SmokeCopy(g_smokeAnnounced, 4, "tok en&1");
  SendMessageW(g_smokeAnnounced, 7777, 5, 1);
  auto seen = [&] { return !sim_->JournalFor(cloudsim::kWebsiteService, "/portal/seen").empty(); };
  ASSERT_TRUE(SmokePumpUntil(seen, 20)) << "the page's report never came; pages asked for: "
                                        << sim_->JournalFor(cloudsim::kWebsiteService, "/portal/").size();
  const cloudsim::Request report = sim_->JournalFor(cloudsim::kWebsiteService, "/portal/seen").front().request;
  // The journal's query holds decoded values, so the token is expected back as it was sent.
  const cloudsim::Pairs expected = {
      {"route", "/EventCenter/Event"}, {"token", "tok en&1"}, {"username", "alice@shop"}, {"platform", "pc"}};
  EXPECT_EQ(report.query, expected) << report.target;
  DestroyWindow(host);
}

}  // namespace
