// The event host shows its page inside the client's window: this test is
// the client, with its window on an X server of its own (Xvfb) through the
// window layer's X11 back end. The real evhost with WebKitGTK opens the
// simulator's portal page; the page is read back from the screen inside the
// host window, and the pointer, a key and a resize of the host reach the
// page (its script reports each to the simulator).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>
#include <vexor/win32x11/x11_backend.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "sim_start.h"

extern char** environ;

namespace {

constexpr uint32_t kScreenPageBlue = 0x1E90FF;
constexpr uint32_t kScreenPageGreen = 0x22AA44;

HWND g_screenAnnounced = nullptr;

LRESULT CALLBACK ScreenHostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == 7777 && wParam == 1) {
    g_screenAnnounced = VexHandleFromValue(static_cast<uint64_t>(lParam));
    return 1;
  }
  if (msg == WM_COPYDATA) return 1;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Each wait ends with what it waits for. The test's waits together end
// within this bound, well inside the test runner's 120 s, so a wait for
// something that never comes says what it waited for; a loaded machine can
// still take the web engine's start many times its usual second.
constexpr auto kScreenTestBound = std::chrono::seconds(100);

void ScreenCopy(HWND window, ULONG_PTR kind, const std::string& text) {
  std::u16string wide = vexbase::Utf8ToUtf16(text);
  COPYDATASTRUCT data{};
  data.dwData = kind;
  data.cbData = static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t));
  data.lpData = wide.data();
  SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

// Colours within a small distance count as the same (the page's colour
// after the server's conversions).
bool ScreenNear(uint32_t pixel, uint32_t colour) {
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((colour >> shift) & 0xFF);
    if (std::abs(a - b) > 8) return false;
  }
  return true;
}

// The test's own X connection: screen pixels and XTest input.
class ScreenUser {
 public:
  explicit ScreenUser(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
  ~ScreenUser() {
    if (display_) XCloseDisplay(display_);
  }
  bool Open() const { return display_ != nullptr; }
  // The share of pixels of the area that show `colour`.
  double Share(int left, int top, int width, int height, uint32_t colour) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), left, top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return 0;
    size_t matching = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) matching += ScreenNear(XGetPixel(image, x, y) & 0xFFFFFF, colour);
    }
    XDestroyImage(image);
    return static_cast<double>(matching) / (static_cast<double>(width) * height);
  }
  // Whether each window inside the X window `xid` is mapped, as "shown" or
  // "unmapped" words.
  std::string ChildrenMapped(unsigned long xid) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::string states;
    if (!XQueryTree(display_, xid, &root, &parent, &children, &count)) return "unknown";
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      XGetWindowAttributes(display_, children[i], &attributes);
      states += attributes.map_state == IsUnmapped ? " unmapped" : " shown";
    }
    if (children) XFree(children);
    return states.empty() ? " none" : states;
  }
  void Click(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
  }
  void Key(KeySym symbol) {
    const KeyCode code = XKeysymToKeycode(display_, symbol);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
  }

 private:
  Display* display_;
};

pid_t ScreenSpawn(const std::vector<std::string>& args, int* output = nullptr) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  if (output && pipe(pipeFds) == 0) {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  }
  pid_t pid = 0;
  const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (output) {
    close(pipeFds[1]);
    *output = pipeFds[0];
  }
  return started ? pid : -1;
}

class EvhostScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    deadline_ = std::chrono::steady_clock::now() + kScreenTestBound;
    // Xvfb picks a free display and names it on the descriptor.
    int output = -1;
    xvfb_ = ScreenSpawn({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"}, &output);
    ASSERT_GT(xvfb_, 0);
    std::string number;
    char ch = 0;
    while (read(output, &ch, 1) == 1 && ch != '\n') number += ch;
    close(output);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
    std::string error;
    sim_ = cloudsim::testing::StartSmallWorld(cloudsim::testing::WorldOptions("demo"), &error);
    ASSERT_TRUE(sim_) << error;
    std::ofstream(vexbase::DataFolder() + "evhost.ini", std::ios::trunc)
        << "[Portal]\nAddress=" << sim_->BaseUrl(cloudsim::kWebsiteService) << "/portal\nCaFile=" << sim_->CaFile() << "\n";
    ASSERT_TRUE(vexwin32x11::InstallX11Backend(display_));
    user_ = std::make_unique<ScreenUser>(display_);
    ASSERT_TRUE(user_->Open());
  }
  void TearDown() override {
    user_.reset();  // before its server goes
    for (const pid_t pid : {host_, xvfb_}) {
      if (pid <= 0) continue;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (sim_) sim_->Stop();
  }

  // The page's reports of that kind so far, as "name=value&..." texts.
  std::vector<std::string> Events(const std::string& kind) {
    std::vector<std::string> found;
    for (const cloudsim::JournalEntry& entry : sim_->JournalFor(cloudsim::kWebsiteService, "/portal/event")) {
      std::string text;
      bool ofKind = false;
      for (const auto& [name, value] : entry.request.query) {
        if (name == "kind") ofKind = value == kind;
        else text += (text.empty() ? "" : "&") + name + "=" + value;
      }
      if (ofKind) found.push_back(text);
    }
    return found;
  }
  // Pumps this test's messages until `done`, at the latest until the test's
  // bound; a failure names what was waited for, what the page reported and
  // what the host logged.
  template <typename Done>
  ::testing::AssertionResult PumpUntil(Done done, const std::string& what) {
    while (!done() && std::chrono::steady_clock::now() < deadline_) {
      MSG msg{};
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no " << what << " within the test's " << kScreenTestBound.count()
                                         << " s; " << WhatHappened();
  }
  std::string WhatHappened() {
    std::string story = "windows in the client's window:" + user_->ChildrenMapped(vexwin32x11::XWindowOf(client_)) +
                        "; pages seen: " +
                        std::to_string(sim_->JournalFor(cloudsim::kWebsiteService, "/portal/seen").size()) +
                        "; the page's reports:";
    for (const char* kind : {"size", "press", "key"}) {
      for (const std::string& event : Events(kind)) story += std::string(" ") + kind + "(" + event + ")";
    }
    return story + "; the host's log:\n" + HostLog();
  }
  // The host's log files in the data folder it shares with this test.
  static std::string HostLog() {
    std::string text;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(vexbase::DataFolder() + "log", error)) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::u16string units(bytes.size() / 2, u'\0');
      std::memcpy(units.data(), bytes.data(), units.size() * 2);
      text += vexbase::Utf16ToUtf8(units);
    }
    return text.empty() ? "(empty)" : text;
  }
  bool Reported(const std::string& kind, const std::string& text) {
    for (const std::string& event : Events(kind)) {
      if (event == text) return true;
    }
    return false;
  }

  std::string display_;
  pid_t xvfb_ = -1;
  pid_t host_ = -1;
  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
  std::chrono::steady_clock::time_point deadline_;
  std::unique_ptr<ScreenUser> user_;  // the test's own X connection
  HWND client_ = nullptr;
};

TEST_F(EvhostScreenTest, ThePageShowsInsideTheClientsWindowAndTakesPointerKeysAndSize) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = ScreenHostProc;
  wc.lpszClassName = L"EvhostScreenHost";
  RegisterClassExW(&wc);
  // The client's window at 100,80; the host window fills it, as the
  // client's control keeps it.
  const int left = 100, top = 80;
  const HWND client = client_ = CreateWindowExW(0, L"EvhostScreenHost", L"client", WS_POPUP | WS_VISIBLE, left, top, 640, 400,
                                nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(client, nullptr);
  ScreenUser& user = *user_;
  ASSERT_EQ(user.Share(left, top, 640, 400, kScreenPageBlue), 0) << "the client's window is not the page's colour";

  setenv("DISPLAY", display_.c_str(), 1);
  host_ = ScreenSpawn({std::string(EVHOST_TEST_PROGRAM_DIR) + "evhost", "-h", std::to_string(VexHandleValue(client))});
  ASSERT_GT(host_, 0);
  ASSERT_TRUE(PumpUntil([] { return g_screenAnnounced != nullptr; }, "announcement of the host's window"));
  MoveWindow(g_screenAnnounced, 0, 0, 640, 400, FALSE);
  ScreenCopy(g_screenAnnounced, 3, "alice@shop");
  ScreenCopy(g_screenAnnounced, 4, "token-1");
  SendMessageW(g_screenAnnounced, 7777, 5, 1);

  // The page fills the client's window on the screen.
  ASSERT_TRUE(PumpUntil([&] { return user.Share(left, top, 640, 400, kScreenPageBlue) > 0.95; },
                        "page filling the client's window"))
      << "share of the page's colour: " << user.Share(left, top, 640, 400, kScreenPageBlue);
  EXPECT_LT(user.Share(0, 0, left, 800, kScreenPageBlue), 0.01) << "nothing of the page outside the window";
  ASSERT_TRUE(PumpUntil([&] { return Reported("size", "width=640&height=400"); }, "page size of 640x400"));

  // A press in the window reaches the page, which turns green.
  user.Click(left + 300, top + 200);
  ASSERT_TRUE(PumpUntil([&] { return Reported("press", "x=300&y=200"); }, "press at 300,200 in the page"));
  EXPECT_TRUE(PumpUntil([&] { return user.Share(left, top, 640, 400, kScreenPageGreen) > 0.95; },
                        "green page after the press"));

  // Keys go to the page.
  user.Key(XK_a);
  EXPECT_TRUE(PumpUntil([&] { return Reported("key", "key=a"); }, "key a in the page"));

  // The client's window grows; the host follows and so does the page.
  MoveWindow(client, left, top, 900, 600, FALSE);
  MoveWindow(g_screenAnnounced, 0, 0, 900, 600, FALSE);
  EXPECT_TRUE(PumpUntil([&] { return Reported("size", "width=900&height=600"); }, "page size of 900x600"));
  EXPECT_TRUE(PumpUntil([&] { return user.Share(left, top, 900, 600, kScreenPageGreen) > 0.95; },
                        "green page filling the grown window"))
      << "share of the page's colour: " << user.Share(left, top, 900, 600, kScreenPageGreen);
  DestroyWindow(client);
}

}  // namespace
