// The launcher on a real X server with two monitors: one 2560 x 800 screen
// split by RandR into a primary monitor (left) and a secondary one (right).
// The launched client opens on the secondary monitor in normal size, never
// on the primary that holds the launcher's window; full screen fills the
// secondary and Back returns it there. Positions are read from the X
// server, as the user sees them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <vexor/testsupport/private_x_server.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/testsupport/two_monitors.h>
#include <vexor/win32x11/x11_backend.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "main_logic.h"

namespace {

struct XPlace {
  int x = -1, y = -1, width = 0, height = 0;
};

// Where the X server shows the top-level X window of the window `hwnd`
// (the window layer marks each X window with its handle, _VEXOR_HWND).
XPlace PlaceOnServer(const std::string& display, uint64_t hwnd) {
  XPlace place;
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return place;
  const Atom mark = XInternAtom(x, "_VEXOR_HWND", False);
  Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(x, root, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      const bool marked = XGetWindowProperty(x, children[i], mark, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                             &after, &data) == Success &&
                          data && format == 32 && items == 1 && *reinterpret_cast<unsigned long*>(data) == hwnd;
      if (data) XFree(data);
      XWindowAttributes attributes{};
      if (!marked || !XGetWindowAttributes(x, children[i], &attributes) || attributes.map_state != IsViewable) continue;
      Window child = 0;
      XTranslateCoordinates(x, children[i], root, 0, 0, &place.x, &place.y, &child);
      place.width = attributes.width;
      place.height = attributes.height;
    }
    XFree(children);
  }
  XCloseDisplay(x);
  return place;
}

// The window handle the stub client logged for its main window; 0 before.
uint64_t StubWindow(const std::string& log) {
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(" window ");
    if (at != std::string::npos) return std::stoull(line.substr(at + 8));
  }
  return 0;
}

class ScreenletTwoScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<vextest::PrivateXServer>("2560x800x24");
    if (server_->display.empty()) GTEST_SKIP() << "Xvfb cannot start here";
    monitors_ = std::make_unique<vextest::TwoMonitors>(server_->display, 2560, 800);
    ASSERT_TRUE(monitors_->ok());
    setenv("SCREENLET_STUB_DISPLAY", server_->display.c_str(), 1);
    ASSERT_TRUE(vexwin32x11::InstallX11Backend(server_->display));
    for (const char* suffix : {"", ".sealed", ".key"}) std::remove((GetAccountFilePath() + suffix).c_str());
    folder_ = temp_.File("program/");
    std::filesystem::create_directories(folder_);
    std::filesystem::copy_file(SCREENLET_STUB_CLIENT, folder_ + "vexor");
    setenv("LD_LIBRARY_PATH", std::filesystem::path(SCREENLET_STUB_CLIENT).parent_path().c_str(), 1);
    setenv("SCREENLET_STUB_LOG", temp_.File("stub.log").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SCREENLET_STUB_DISPLAY");
    logic_.reset();
    if (client_ > 0) {
      kill(client_, SIGKILL);
      waitpid(client_, nullptr, 0);
    }
    monitors_.reset();
  }
  // Waits in real time (the launcher's worker runs on it) until `done`.
  template <typename Done>
  bool WaitFor(Done done) {
    // A minute: the worker's idle passes and the X server share a loaded
    // machine with other tests.
    for (int i = 0; i < 2400 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return done();
  }
  static bool At(const XPlace& place, int x, int y, int width, int height) {
    return place.x == x && place.y == y && place.width == width && place.height == height;
  }

  std::unique_ptr<vextest::PrivateXServer> server_;
  std::unique_ptr<vextest::TwoMonitors> monitors_;
  vextest::TempDir temp_;
  std::string folder_;
  std::unique_ptr<CMainLogic> logic_;
  pid_t client_ = 0;
};

TEST_F(ScreenletTwoScreenTest, TheClientOpensOnTheSecondaryMonitorAndComesBackThere) {
  std::vector<MonitorSlot> monitors;
  MonitorSlot primary;
  EnumerateMonitors(&monitors, &primary);
  ASSERT_EQ(monitors.size(), 1u) << "the primary holds the launcher";
  EXPECT_EQ(primary.left, 0);
  EXPECT_EQ(monitors[0].left, 1280);
  logic_ = std::make_unique<CMainLogic>(monitors, primary);
  logic_->SetClientFolder(folder_);
  ASSERT_EQ(logic_->SetAccount(0, MakeScreenAccount("wall", "alice", "secret")), 0);

  logic_->PostCommand(3, 0, 0);  // "Start"
  ASSERT_TRUE(WaitFor([&] { return logic_->Monitors()[0].state == kLaunched; }));
  client_ = logic_->Monitors()[0].processId;
  ASSERT_TRUE(WaitFor([&] { return StubWindow(temp_.File("stub.log")) != 0; }));
  const uint64_t window = StubWindow(temp_.File("stub.log"));
  const auto shown = [&] { return PlaceOnServer(server_->display, window); };
  // Normal size, centred on the secondary monitor.
  const int left = 1280 + (1280 - 1024) / 2, top = (800 - 768) / 2;
  ASSERT_TRUE(WaitFor([&] { return At(shown(), left, top, 1024, 768); })) << "x " << shown().x << " y " << shown().y;

  logic_->PostCommand(4, 0, 0);  // cast: full screen on its monitor
  ASSERT_TRUE(WaitFor([&] { return At(shown(), 1280, 0, 1280, 800); })) << "x " << shown().x;
  logic_->PostCommand(5, 0, 0);  // "Back"
  EXPECT_TRUE(WaitFor([&] { return At(shown(), left, top, 1024, 768); }))
      << "back on its own monitor, not the primary: x " << shown().x;
}

}  // namespace
