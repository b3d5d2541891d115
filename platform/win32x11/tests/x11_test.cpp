// The X11 back end on a private Xvfb server that each test starts on a
// display number the server picks itself, and stops at the end.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "ui_driver.h"
#include "vexor/directui/control_wnd.h"
#include "vexor/testsupport/private_x_server.h"
#include "vexor/testsupport/proc_stat.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/uidriver/ui_driver.h"
#include "vexor/win32/display_backend.h"
#include "vexor/win32x11/x11_backend.h"

// Last: the X headers define macros (None, Bool, Status) that other
// headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace directui_test {
namespace {

using vextest::PrivateXServer;

class VideoPage : public RecordingWindow {
 public:
  VideoPage() : RecordingWindow(L"video_page.xml") {}
  CControlUI* CreateControl(LPCWSTR className) override {
    return std::wstring(className) == L"VideoCell" ? new CControlWndUI : nullptr;
  }
};

// A window whose menu button turns green when clicked or when another
// thread posts kRecolour to it.
class RecolouringWindow : public RecordingWindow {
 public:
  static constexpr UINT kRecolour = WM_APP + 40;
  RecolouringWindow() : RecordingWindow(L"driver_main.xml") {}
  bool Notify(TNotifyUI& msg) override {
    if (msg.type == L"click" && msg.sender && msg.sender->GetName() == L"BtnMenu") Recolour();
    return RecordingWindow::Notify(msg);
  }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == kRecolour) {
      Recolour();
      return 0;
    }
    return RecordingWindow::HandleMessage(msg, wParam, lParam);
  }

 private:
  void Recolour() { FindControl(L"BtnMenu")->SetBkColor(0xFF00FF00); }
};

class X11Test : public UiTest {
 protected:
  void SetUp() override {
    server_ = std::make_unique<PrivateXServer>();
    if (server_->display.empty()) GTEST_SKIP() << "Xvfb cannot start here";
    ASSERT_TRUE(vexwin32x11::InstallX11Backend(server_->display));
    UiTest::SetUp();
    peer_ = XOpenDisplay(server_->display.c_str());
    ASSERT_NE(peer_, nullptr);
  }
  void TearDown() override {
    if (!server_->display.empty()) {
      for (HWND hwnd : windows_) {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
      }
      UiTest::TearDown();
      if (peer_) XCloseDisplay(peer_);
      vexwin32::SetDisplayBackend(nullptr);
    }
    server_.reset();
  }
  template <typename W>
  W* Show(W* window, int x, int y, int cx, int cy) {
    EXPECT_NE(window->Create(nullptr, L"x11", WS_POPUP, 0, x, y, cx, cy), nullptr);
    window->ShowWindow(true);
    windows_.push_back(window->GetHWND());
    Pump();
    return window;
  }
  // The X children of a window as the server has them now.
  std::vector<Window> ChildrenOf(Window xid) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> out;
    if (XQueryTree(peer_, xid, &root, &parent, &children, &count)) out.assign(children, children + count);
    if (children) XFree(children);
    return out;
  }
  // Runs what the server sent until the condition holds.
  template <typename Condition>
  bool Serve(Condition condition) {
    return vextest::WaitUntil([&] {
      vexwin32::Display().DispatchNativeEvents();
      Pump();
      return condition();
    });
  }
  // A press or release at x, y of the X window (at rootX, rootY of the
  // screen).
  void SendButton(Window xid, int x, int y, unsigned button, bool down, int rootX = 0, int rootY = 0) {
    XEvent e{};
    e.xbutton.type = down ? ButtonPress : ButtonRelease;
    e.xbutton.window = xid;
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.x_root = rootX;
    e.xbutton.y_root = rootY;
    e.xbutton.button = button;
    e.xbutton.same_screen = True;
    e.xbutton.state = down ? 0 : Button1Mask;
    e.xbutton.time = (serverTime_ += 1000);
    XSendEvent(peer_, xid, False, down ? ButtonPressMask : ButtonReleaseMask, &e);
    XSync(peer_, False);
  }
  void SendKey(Window xid, KeySym symbol) {
    for (const bool down : {true, false}) {
      XEvent e{};
      e.xkey.type = down ? KeyPress : KeyRelease;
      e.xkey.window = xid;
      e.xkey.keycode = XKeysymToKeycode(peer_, symbol);
      e.xkey.same_screen = True;
      XSendEvent(peer_, xid, False, down ? KeyPressMask : KeyReleaseMask, &e);
    }
    XSync(peer_, False);
  }

  // The colour the server shows at a point of an X window (0xRRGGBB).
  unsigned long ServerPixel(Window xid, int x, int y) {
    XImage* shot = XGetImage(peer_, xid, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!shot) return ~0ul;
    const unsigned long pixel = XGetPixel(shot, 0, 0) & 0xFFFFFF;
    XDestroyImage(shot);
    return pixel;
  }
  // Runs the program's own message loop (GetMessage, nothing else: no input,
  // no explicit dispatch of the server's events) until `shown` holds for the
  // server, judged on another thread through the peer connection, or the
  // judge gives up; then the judge ends the loop with a thread message.
  bool LoopUntilTheServerShows(const std::function<bool()>& shown) {
    const DWORD loopThread = GetCurrentThreadId();
    constexpr UINT kJudged = WM_APP + 41;
    std::atomic<bool> seen{false};
    std::thread judge([&] {
      seen = vextest::WaitUntil(shown);
      PostThreadMessageW(loopThread, kJudged, 0, 0);
    });
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (!msg.hwnd && msg.message == kJudged) break;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    judge.join();
    return seen;
  }
  // A round trip on the back end's own connection: the reply comes after
  // every event the server had for it, so those now wait inside the
  // connection and its descriptor has nothing more to read.
  void ReadEventsAlongWithAReply() { (void)vexwin32::Display().Monitors(); }

  std::unique_ptr<PrivateXServer> server_;
  ::Display* peer_ = nullptr;
  Time serverTime_ = 0;
  std::vector<HWND> windows_;
  vexuidriver::UiDriver driver_{&clock_};
};

TEST_F(X11Test, TheWindowShownOnTheServerMatchesItsRender) {
  auto* window = Show(new RecordingWindow(L"driver_main.xml"), 20, 30, 300, 300);
  const HWND hwnd = window->GetHWND();
  ASSERT_EQ(driver_.Pixel(hwnd, 5, 5), 0xFF0000FFu) << "painted and presented";
  const Window xid = vexwin32x11::XWindowOf(hwnd);
  ASSERT_NE(xid, 0u);
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(peer_, xid, DefaultRootWindow(peer_), 0, 0, &x, &y, &child);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 30);
  XImage* shot = XGetImage(peer_, xid, 0, 0, 300, 300, AllPlanes, ZPixmap);
  ASSERT_NE(shot, nullptr);
  VexPixelBuffer render{};
  ASSERT_TRUE(VexGetWindowPixels(hwnd, &render));
  int differing = 0;
  for (int row = 0; row < 300; ++row) {
    for (int col = 0; col < 300; ++col) {
      const uint32_t drawn = render.pixels[row * (render.strideBytes / 4) + col] & 0xFFFFFF;
      if ((XGetPixel(shot, col, row) & 0xFFFFFF) != drawn) ++differing;
    }
  }
  XDestroyImage(shot);
  EXPECT_EQ(differing, 0) << "the server shows exactly the window's pixels";
  vextest::TempDir dir;
  EXPECT_TRUE(driver_.SavePng(hwnd, dir.File("/shot.png")));
}

// Widths that are no whole number of cache lines of pixels: the rows still
// start on lines, and the server shows exactly the window's pixels.
TEST_F(X11Test, AWindowOfAnyWidthHasRowsOnWholeCacheLinesAndShowsItsRender) {
  for (const int width : {301, 317, 322}) {
    // Its layout gives the window a size of its own: the width is set after.
    const HWND hwnd = Show(new RecordingWindow(L"driver_main.xml"), 10, 10, width, 200)->GetHWND();
    SetWindowPos(hwnd, nullptr, 10, 10, width, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    ASSERT_EQ(driver_.Pixel(hwnd, 5, 5), 0xFF0000FFu) << "painted and presented";
    VexPixelBuffer render{};
    ASSERT_TRUE(VexGetWindowPixels(hwnd, &render));
    ASSERT_EQ(render.width, width);
    EXPECT_EQ(render.strideBytes % 64, 0) << width;
    EXPECT_GE(render.strideBytes, width * 4);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(render.pixels) % 64, 0u) << width;
    XImage* shot = XGetImage(peer_, vexwin32x11::XWindowOf(hwnd), 0, 0, static_cast<unsigned>(width), 200, AllPlanes,
                             ZPixmap);
    ASSERT_NE(shot, nullptr);
    int differing = 0;
    for (int row = 0; row < 200; ++row) {
      for (int col = 0; col < width; ++col) {
        const uint32_t drawn = render.pixels[row * (render.strideBytes / 4) + col] & 0xFFFFFF;
        if ((XGetPixel(shot, col, row) & 0xFFFFFF) != drawn) ++differing;
      }
    }
    XDestroyImage(shot);
    EXPECT_EQ(differing, 0) << width;
    DestroyWindow(hwnd);
    Pump();
  }
}

TEST_F(X11Test, PointerAndKeysOnTheServerBecomeWindowMessages) {
  auto* window = Show(new RecordingWindow(L"driver_main.xml"), 0, 0, 300, 300);
  window->GetPaintManager().UpdateLayout();
  const Window xid = vexwin32x11::XWindowOf(window->GetHWND());
  const RECT button = window->FindControl(L"BtnMenu")->GetPos();
  SendButton(xid, (button.left + button.right) / 2, (button.top + button.bottom) / 2, Button1, true);
  SendButton(xid, (button.left + button.right) / 2, (button.top + button.bottom) / 2, Button1, false);
  const auto saw = [&](const char* what) {
    return std::find(window->seen.begin(), window->seen.end(), what) != window->seen.end();
  };
  EXPECT_TRUE(Serve([&] { return saw("click:BtnMenu"); }));
  const RECT edit = window->FindControl(L"EditName")->GetPos();
  SendButton(xid, edit.left + 5, edit.top + 5, Button1, true);
  SendButton(xid, edit.left + 5, edit.top + 5, Button1, false);
  ASSERT_TRUE(Serve([&] { return saw("setfocus:EditName"); }));
  SendKey(xid, XK_q);
  SendKey(xid, XK_7);
  EXPECT_TRUE(Serve([&] { return window->FindControl(L"EditName")->GetText() == L"q7"; }));
  SendKey(xid, XK_BackSpace);
  EXPECT_TRUE(Serve([&] { return window->FindControl(L"EditName")->GetText() == L"q"; }));
}

// Clicks and keys go to the window under the pointer. The server sent a
// click and a key to an owned window (a drop-down list lying over the box
// the user clicked into and typed in) that the program closed before it
// read them: the owner takes the click at its place on the screen, and
// the key goes to the control the click focused, not to nobody.
TEST_F(X11Test, AClickAndAKeyTheServerSentToAnOwnedWindowThatIsGoneGoToItsOwner) {
  auto* window = Show(new RecordingWindow(L"driver_main.xml"), 0, 0, 300, 300);
  window->GetPaintManager().UpdateLayout();
  const RECT edit = window->FindControl(L"EditName")->GetPos();
  RecordingWindow list(L"driver_main.xml");
  ASSERT_NE(list.Create(window->GetHWND(), L"list", WS_POPUP, WS_EX_TOOLWINDOW, 0, edit.top - 10, 200, 100), nullptr);
  list.ShowWindow(true);
  Pump();
  // Over the edit box, which the list covers; the events wait in the
  // connection, unread, while the list goes.
  const Window listXid = vexwin32x11::XWindowOf(list.GetHWND());
  const POINT at{edit.left + 5, edit.top + 5};
  for (const bool down : {true, false}) SendButton(listXid, at.x, at.y - (edit.top - 10), Button1, down, at.x, at.y);
  SendKey(listXid, XK_q);
  DestroyWindow(list.GetHWND());
  EXPECT_TRUE(Serve([&] {
    return std::find(window->seen.begin(), window->seen.end(), "setfocus:EditName") != window->seen.end();
  })) << "the click reached the box below";
  EXPECT_TRUE(Serve([&] { return window->FindControl(L"EditName")->GetText() == L"q"; }));
}

// Keys the user types as the server routes them (XTest), without a window
// manager. A pop-up shown for typing (the playback page's time box) takes
// them at once with the pointer still over the window that opened it; a
// click gives its window the keyboard; a pop-up that goes gives it back to
// its owner, wherever the pointer is.
TEST_F(X11Test, APopupShownForTypingTakesTheKeysWhereverThePointerIsAndAClickOrItsClosingGivesThemBack) {
  auto* window = Show(new RecordingWindow(L"driver_main.xml"), 0, 0, 300, 300);
  window->GetPaintManager().UpdateLayout();
  CControlUI* ownerEdit = window->FindControl(L"EditName");
  ownerEdit->SetFocus();
  RecordingWindow popup(L"driver_main.xml");
  ASSERT_NE(popup.Create(window->GetHWND(), L"popup", WS_POPUP, WS_EX_TOOLWINDOW, 400, 0, 300, 300), nullptr);
  popup.FindControl(L"EditName")->SetFocus();
  popup.ShowWindow(true);
  Pump();
  ReadEventsAlongWithAReply();  // the server has taken the focus change
  const auto typeKey = [&](KeySym symbol) {
    const KeyCode code = XKeysymToKeycode(peer_, symbol);
    XTestFakeKeyEvent(peer_, code, True, CurrentTime);
    XTestFakeKeyEvent(peer_, code, False, CurrentTime);
    XSync(peer_, False);
  };
  const auto pointAt = [&](int x, int y) {
    XTestFakeMotionEvent(peer_, -1, x, y, CurrentTime);
    XSync(peer_, False);
  };
  const RECT edit = ownerEdit->GetPos();
  pointAt(edit.left + 5, edit.top + 5);
  typeKey(XK_q);
  EXPECT_TRUE(Serve([&] { return popup.FindControl(L"EditName")->GetText() == L"q"; })) << "the pop-up took the key";
  EXPECT_EQ(ownerEdit->GetText(), L"") << "the window under the pointer took the pop-up's key";

  // A click into the owner's box: the keys are the owner's, even with the
  // pointer over the pop-up.
  XTestFakeButtonEvent(peer_, Button1, True, CurrentTime);
  XTestFakeButtonEvent(peer_, Button1, False, CurrentTime);
  pointAt(500, 100);
  typeKey(XK_w);
  EXPECT_TRUE(Serve([&] { return ownerEdit->GetText() == L"w"; })) << "the clicked window took the key";
  popup.ShowWindow(true);
  Pump();
  ReadEventsAlongWithAReply();
  typeKey(XK_e);
  EXPECT_TRUE(Serve([&] { return popup.FindControl(L"EditName")->GetText() == L"qe"; })) << "shown again, it takes them";

  // The pop-up goes with the pointer where it was: its owner types on.
  DestroyWindow(popup.GetHWND());
  Pump();
  ReadEventsAlongWithAReply();
  typeKey(XK_r);
  EXPECT_TRUE(Serve([&] { return ownerEdit->GetText() == L"wr"; })) << "the owner took the keyboard back";
}

// The keys a child window (a video cell) was sent, and its presses.
std::vector<WPARAM> g_childKeys;
int g_childPresses = 0;

LRESULT CALLBACK KeyChildProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN) g_childKeys.push_back(wParam);
  if (msg == WM_LBUTTONDOWN) ++g_childPresses;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND KeyChild(HWND parent, int x, int y, int cx, int cy) {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = KeyChildProcedure;
    wc.lpszClassName = L"X11KeyChild";
    return RegisterClassExW(&wc) != 0;
  }();
  return registered ? CreateWindowExW(0, L"X11KeyChild", L"", WS_CHILD | WS_VISIBLE, x, y, cx, cy, parent, nullptr,
                                      nullptr, nullptr)
                    : nullptr;
}

// The server sends a focused window's keys to its child window under the
// pointer (a video cell). A box clicked keeps its keys while the pointer
// rests over the child; the child clicked takes them wherever the pointer
// is; hidden, it leaves them to its window's focused control again.
TEST_F(X11Test, KeysGoToTheWindowClickedLastNotToTheChildWindowUnderThePointer) {
  g_childKeys.clear();
  g_childPresses = 0;
  auto* window = Show(new RecordingWindow(L"driver_main.xml"), 0, 0, 300, 300);
  window->GetPaintManager().UpdateLayout();
  const HWND cell = KeyChild(window->GetHWND(), 0, 200, 300, 100);
  ASSERT_NE(cell, nullptr);
  Pump();
  const auto pointAt = [&](int x, int y) {
    XTestFakeMotionEvent(peer_, -1, x, y, CurrentTime);
    XSync(peer_, False);
  };
  const auto click = [&] {
    XTestFakeButtonEvent(peer_, Button1, True, CurrentTime);
    XTestFakeButtonEvent(peer_, Button1, False, CurrentTime);
    XSync(peer_, False);
  };
  const auto typeKey = [&](KeySym symbol) {
    const KeyCode code = XKeysymToKeycode(peer_, symbol);
    XTestFakeKeyEvent(peer_, code, True, CurrentTime);
    XTestFakeKeyEvent(peer_, code, False, CurrentTime);
    XSync(peer_, False);
  };
  CControlUI* edit = window->FindControl(L"EditName");
  const RECT box = edit->GetPos();
  pointAt(box.left + 5, box.top + 5);
  click();
  ASSERT_TRUE(Serve([&] {
    return std::find(window->seen.begin(), window->seen.end(), "setfocus:EditName") != window->seen.end();
  }));
  pointAt(150, 250);
  typeKey(XK_q);
  typeKey(XK_w);
  EXPECT_TRUE(Serve([&] { return edit->GetText() == L"qw"; })) << "the box clicked took the keys";
  EXPECT_TRUE(g_childKeys.empty()) << "the child under the pointer took the box's keys";

  click();
  ASSERT_TRUE(Serve([&] { return g_childPresses == 1; }));
  pointAt(box.left + 5, box.top + 5);
  typeKey(XK_Escape);
  typeKey(XK_space);
  EXPECT_TRUE(Serve([&] { return g_childKeys.size() == 2; })) << "the child clicked took the keys";
  EXPECT_EQ(g_childKeys, (std::vector<WPARAM>{VK_ESCAPE, VK_SPACE}));
  EXPECT_EQ(edit->GetText(), L"qw");

  ShowWindow(cell, SW_HIDE);
  Pump();
  typeKey(XK_e);
  EXPECT_TRUE(Serve([&] { return edit->GetText() == L"qwe"; })) << "a hidden child leaves the keys to its window";
  EXPECT_EQ(g_childKeys.size(), 2u);
}

constexpr unsigned long kBlue = 0x0000FF;
constexpr unsigned long kGreen = 0x00FF00;

TEST_F(X11Test, AClickTheConnectionAlreadyReadIsServedWithoutFurtherInput) {
  auto* window = Show(new RecolouringWindow, 0, 0, 300, 300);
  window->GetPaintManager().UpdateLayout();
  const Window xid = vexwin32x11::XWindowOf(window->GetHWND());
  ASSERT_TRUE(vextest::WaitUntil([&] { return ServerPixel(xid, 5, 5) == kBlue; }));
  const RECT button = window->FindControl(L"BtnMenu")->GetPos();
  SendButton(xid, (button.left + button.right) / 2, (button.top + button.bottom) / 2, Button1, true);
  SendButton(xid, (button.left + button.right) / 2, (button.top + button.bottom) / 2, Button1, false);
  ReadEventsAlongWithAReply();
  EXPECT_TRUE(LoopUntilTheServerShows([&] { return ServerPixel(xid, 5, 5) == kGreen; }))
      << "the click is handled and its repaint presented while the mouse stays still";
  const auto saw = std::find(window->seen.begin(), window->seen.end(), "click:BtnMenu") != window->seen.end();
  EXPECT_TRUE(saw);
}

TEST_F(X11Test, AnExposureTheConnectionAlreadyReadIsRepaintedWithoutInput) {
  // Another client draws over the window and has the server expose it, as
  // when a covering window goes or the window is mapped again.
  auto* window = Show(new RecolouringWindow, 0, 0, 300, 300);
  const Window xid = vexwin32x11::XWindowOf(window->GetHWND());
  ASSERT_TRUE(vextest::WaitUntil([&] { return ServerPixel(xid, 5, 5) == kBlue; }));
  XGCValues values{};
  values.foreground = BlackPixel(peer_, DefaultScreen(peer_));
  GC gc = XCreateGC(peer_, xid, GCForeground, &values);
  XFillRectangle(peer_, xid, gc, 0, 0, 300, 300);
  XFreeGC(peer_, gc);
  XClearArea(peer_, xid, 0, 0, 0, 0, True);
  XSync(peer_, False);
  ASSERT_EQ(ServerPixel(xid, 5, 5), 0ul);
  ReadEventsAlongWithAReply();
  EXPECT_TRUE(LoopUntilTheServerShows([&] { return ServerPixel(xid, 5, 5) == kBlue; }))
      << "the exposed window is painted again while nothing else happens";
}

TEST_F(X11Test, AChangePostedFromAnotherThreadIsPresentedWhenTheLoopIsIdle) {
  auto* window = Show(new RecolouringWindow, 0, 0, 300, 300);
  const HWND hwnd = window->GetHWND();
  const Window xid = vexwin32x11::XWindowOf(hwnd);
  ASSERT_TRUE(vextest::WaitUntil([&] { return ServerPixel(xid, 5, 5) == kBlue; }));
  std::thread worker([hwnd] { PostMessageW(hwnd, RecolouringWindow::kRecolour, 0, 0); });
  worker.join();
  EXPECT_TRUE(LoopUntilTheServerShows([&] { return ServerPixel(xid, 5, 5) == kGreen; }));
}

// The voluntary sleeps so far of a thread of this process.
long SleepsOfThread(pid_t thread) {
  const std::optional<vextest::ContextSwitches> switches = vextest::ReadContextSwitches(vextest::ThreadFolder(thread));
  return switches ? switches->voluntary : -1;
}

TEST_F(X11Test, PicturesAnotherThreadPresentsLeaveTheWaitingMessageLoopAsleep) {
  auto* window = Show(new RecolouringWindow, 0, 0, 300, 300);
  const HWND hwnd = window->GetHWND();
  const Window xid = vexwin32x11::XWindowOf(hwnd);
  ASSERT_TRUE(vextest::WaitUntil([&] { return ServerPixel(xid, 5, 5) == kBlue; }));
  constexpr int kPictures = 50;
  const pid_t loopThread = static_cast<pid_t>(syscall(SYS_gettid));
  const DWORD loopThreadId = GetCurrentThreadId();
  constexpr UINT kPresented = WM_APP + 42;
  long sleepsBefore = -1, sleepsAfter = -1;
  std::thread video([&] {
    // Once the loop below waits for its next message.
    vextest::WaitUntil([&] { return SleepsOfThread(loopThread) > 0; });
    sleepsBefore = SleepsOfThread(loopThread);
    for (int picture = 0; picture < kPictures; ++picture) {
      VexPixelBuffer pixels{};
      if (!vexwin32::Display().Pixels(hwnd, &pixels) || !pixels.pixels) break;
      const uint32_t colour = picture % 2 == 0 ? 0xFF0000u : 0x00FF00u;
      std::fill_n(pixels.pixels, static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height), colour);
      vexwin32::Display().Present(hwnd, nullptr);
    }
    sleepsAfter = SleepsOfThread(loopThread);
    PostThreadMessageW(loopThreadId, kPresented, 0, 0);
  });
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!msg.hwnd && msg.message == kPresented) break;
    DispatchMessageW(&msg);
  }
  video.join();
  ASSERT_GE(sleepsBefore, 0);
  // The last picture (green) reaches the server: a put does not wait for
  // it there.
  EXPECT_TRUE(vextest::WaitUntil([&] { return ServerPixel(xid, 5, 5) == kGreen; }));
  // Without a connection of their own the loop woke about once a picture.
  EXPECT_LT(sleepsAfter - sleepsBefore, kPictures / 5) << "the loop woke for pictures it had nothing to do with";
}

// The state letter of a thread of this process ('S' while it sleeps).
char StateOfThread(pid_t thread) {
  const std::optional<vextest::ProcStat> stat = vextest::ReadProcStat(vextest::ThreadFolder(thread));
  return stat ? stat->state : '?';
}

TEST_F(X11Test, TheLoopGoesOnWhileAnotherThreadWaitsForTheServerToTakeItsPicture) {
  auto* window = Show(new RecolouringWindow, 0, 0, 300, 300);
  const HWND hwnd = window->GetHWND();
  const Window xid = vexwin32x11::XWindowOf(hwnd);
  ASSERT_TRUE(vextest::WaitUntil([&] { return ServerPixel(xid, 5, 5) == kBlue; }));
  // One picture first: the window connection's requests are then done, and
  // a picture waits for the server only on its own connection.
  vexwin32::Display().Present(hwnd, nullptr);
  // The server serves the peer alone until it lets go: a picture's reply
  // waits as it does on a busy server.
  XGrabServer(peer_);
  XSync(peer_, False);
  std::atomic<pid_t> videoThread{0};
  std::atomic<bool> presented{false};
  std::thread video([&] {
    videoThread.store(static_cast<pid_t>(syscall(SYS_gettid)));
    vexwin32::Display().Present(hwnd, nullptr);
    // The next picture's drawing waits until the server has read this one.
    VexPixelBuffer pixels{};
    vexwin32::Display().Pixels(hwnd, &pixels);
    presented.store(true);
  });
  // Checked once both threads are joined: a test that returned with them
  // running would end its process, and the server held, at once.
  const bool waiting = vextest::WaitUntil(
      [&] { return videoThread.load() != 0 && StateOfThread(videoThread.load()) == 'S'; }, 60000);
  // Let go once the loop has looked, or after a long while for a loop that
  // waits.
  std::atomic<bool> looked{false}, letGo{false};
  std::thread release([&] {
    vextest::WaitUntil([&] { return looked.load(); }, 10000);
    letGo.store(true);
    XUngrabServer(peer_);
    XSync(peer_, False);
  });
  // A look at the queue takes in the window connection's events first.
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  const bool answeredDuringTheWait = !letGo.load();
  looked.store(true);
  release.join();
  video.join();
  EXPECT_TRUE(waiting) << "the picture's thread never waited for the held server";
  EXPECT_TRUE(presented.load());
  EXPECT_TRUE(answeredDuringTheWait) << "the loop waited for another thread's picture";
}

// Fills the whole of a window's pixels with one colour and presents them.
void PresentColour(HWND hwnd, uint32_t colour) {
  VexPixelBuffer pixels{};
  ASSERT_TRUE(vexwin32::Display().Pixels(hwnd, &pixels));
  ASSERT_NE(pixels.pixels, nullptr);
  for (int row = 0; row < pixels.height; ++row) {
    std::fill_n(pixels.pixels + static_cast<size_t>(row) * static_cast<size_t>(pixels.strideBytes / 4),
                pixels.width, colour);
  }
  vexwin32::Display().Present(hwnd, nullptr);
}

TEST_F(X11Test, APictureIsPutWithoutARoundTripAndTheNextDrawingWaitsUntilTheServerHasReadIt) {
  auto* window = Show(new RecolouringWindow, 0, 0, 300, 300);
  const HWND hwnd = window->GetHWND();
  const Window xid = vexwin32x11::XWindowOf(hwnd);
  ASSERT_TRUE(vextest::WaitUntil([&] { return ServerPixel(xid, 5, 5) == kBlue; }));
  // One picture first, shown: the window connection's requests are then
  // done, and so is this picture's put.
  PresentColour(hwnd, 0xFF0000u);
  ASSERT_TRUE(vextest::WaitUntil([&] { return ServerPixel(xid, 5, 5) == 0xFF0000u; }));
  // The server serves the peer alone until it lets go, as a busy server
  // keeps a picture waiting.
  XGrabServer(peer_);
  XSync(peer_, False);
  enum Stage { kStarted, kPut, kMayDrawAgain };
  std::atomic<int> stage{kStarted};
  std::atomic<pid_t> videoThread{0};
  std::atomic<bool> drawLast{false};
  std::thread video([&] {
    videoThread.store(static_cast<pid_t>(syscall(SYS_gettid)));
    PresentColour(hwnd, kGreen);
    stage.store(kPut);
    VexPixelBuffer pixels{};
    vexwin32::Display().Pixels(hwnd, &pixels);
    stage.store(kMayDrawAgain);
    vextest::WaitUntil([&] { return drawLast.load(); }, 60000);
    PresentColour(hwnd, kBlue);
  });
  // The thread sleeps where it waits for the server, or has gone past.
  const bool settled = vextest::WaitUntil(
      [&] { return stage.load() == kMayDrawAgain || (videoThread.load() && StateOfThread(videoThread.load()) == 'S'); },
      60000);
  const int stageWhileHeld = stage.load();
  XUngrabServer(peer_);
  XSync(peer_, False);
  // The picture put while the server was held is the one it shows, whole.
  const bool shown = vextest::WaitUntil([&] { return stage.load() == kMayDrawAgain; }, 60000) &&
                     vextest::WaitUntil([&] { return ServerPixel(xid, 5, 5) == kGreen; });
  int differing = -1;
  if (shown) {
    // No check returns here: the drawing thread still runs.
    if (XImage* shot = XGetImage(peer_, xid, 0, 0, 300, 300, AllPlanes, ZPixmap)) {
      differing = 0;
      for (int row = 0; row < 300; ++row) {
        for (int col = 0; col < 300; ++col) differing += (XGetPixel(shot, col, row) & 0xFFFFFF) != kGreen;
      }
      XDestroyImage(shot);
    }
  }
  drawLast.store(true);
  video.join();
  ASSERT_TRUE(settled);
  EXPECT_NE(stageWhileHeld, kStarted)
      << "drawing after a picture the server had read, or presenting the next, waited for the server";
  EXPECT_NE(stageWhileHeld, kMayDrawAgain) << "the pixels were given out for drawing before the server read them";
  EXPECT_TRUE(shown);
  EXPECT_EQ(differing, 0) << "the server shows the picture put while it was held, whole";
  EXPECT_TRUE(vextest::WaitUntil([&] { return ServerPixel(xid, 5, 5) == kBlue; })) << "the next picture follows";
}

TEST_F(X11Test, MonitorsComeFromTheServer) {
  const std::vector<vexwin32::MonitorDesc> monitors = vexwin32::Display().Monitors();
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_TRUE(monitors[0].primary);
  EXPECT_EQ(monitors[0].area.right - monitors[0].area.left, 1280);
  EXPECT_EQ(monitors[0].area.bottom - monitors[0].area.top, 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
}

TEST_F(X11Test, ChildWindowsAreXChildrenAndADetachedOneMovesToTheRoot) {
  auto* page = Show(new VideoPage, 100, 100, 400, 300);
  page->GetPaintManager().UpdateLayout();
  auto* cell = static_cast<CControlWndUI*>(page->FindControl(L"VideoWnd0"));
  ASSERT_NE(cell, nullptr);
  const auto parentOf = [&](Window xid) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(peer_, xid, &root, &parent, &children, &count);
    if (children) XFree(children);
    return parent;
  };
  const Window cellX = vexwin32x11::XWindowOf(cell->GetHWND());
  ASSERT_NE(cellX, 0u);
  const Window pageX = vexwin32x11::XWindowOf(page->GetHWND());
  // The back end's connection only flushes its changes; this one sees them
  // once the server has served them.
  EXPECT_TRUE(vextest::WaitUntil([&] { return parentOf(cellX) == pageX; }));
  ASSERT_TRUE(cell->DetachToMonitor(MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONEAREST)));
  XWindowAttributes attributes{};
  EXPECT_TRUE(vextest::WaitUntil([&] {
    XGetWindowAttributes(peer_, cellX, &attributes);
    return parentOf(cellX) == DefaultRootWindow(peer_) && attributes.width == 1280;
  }));
  EXPECT_EQ(attributes.height, 1024);
  ASSERT_TRUE(cell->Reattach());
  EXPECT_TRUE(vextest::WaitUntil([&] { return parentOf(cellX) == pageX; }));
}

TEST_F(X11Test, AWindowOfAnotherConnectionIsFoundByItsHandleAndReparented) {
  // A second connection stands for the event host: its window names a
  // parent it does not own, found on the server by the handle property.
  auto* page = Show(new RecordingWindow(L"driver_main.xml"), 50, 60, 300, 300);
  std::unique_ptr<vexwin32::IDisplayBackend> other = vexwin32x11::MakeX11Backend(server_->display);
  ASSERT_NE(other, nullptr);
  const HWND foreign = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0001));
  vexwin32::WindowState state;
  state.screenRect = RECT{60, 80, 160, 130};
  state.clientWidth = 100;
  state.clientHeight = 50;
  state.visible = true;
  other->WindowCreated(foreign, state);
  state.parent = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(page->GetHWND()));
  state.style = WS_CHILD;
  other->WindowChanged(foreign, state);
  const Window pageX = vexwin32x11::XWindowOf(page->GetHWND());
  // The other connection's requests were only flushed: the server may serve
  // this connection first, so wait until it shows them.
  std::vector<Window> children;
  ASSERT_TRUE(vextest::WaitUntil([&] { return (children = ChildrenOf(pageX)).size() == 1; }))
      << "the other connection's window is now the page's X child";
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(peer_, children[0], DefaultRootWindow(peer_), 0, 0, &x, &y, &child);
  EXPECT_EQ(x, 60);
  EXPECT_EQ(y, 80);
  other->WindowDestroyed(foreign);
  other.reset();
  EXPECT_TRUE(vextest::WaitUntil([&] { return ChildrenOf(pageX).empty(); }));
}

}  // namespace
TEST_F(X11Test, AColourKeyedLayeredWindowShowsTheWindowBelowThroughItsKeyPixels) {
  auto* below = Show(new RecordingWindow(L"driver_main.xml"), 20, 30, 300, 300);
  auto* overlay = new RecordingWindow(L"layered_overlay.xml");
  ASSERT_NE(overlay->Create(nullptr, L"overlay", WS_POPUP, WS_EX_LAYERED, 60, 100, 120, 120), nullptr);
  overlay->ShowWindow(true);
  windows_.push_back(overlay->GetHWND());
  Pump();
  const Window root = DefaultRootWindow(peer_);
  // (65, 105) is black in the overlay; (120, 160) the middle of its red mark.
  const unsigned long belowThere = driver_.Pixel(below->GetHWND(), 45, 75) & 0xFFFFFF;
  ASSERT_NE(belowThere, 0u) << "the window below is not black there";
  ASSERT_TRUE(Serve([&] { return ServerPixel(root, 65, 105) == 0; })) << "without a key the black shows";

  ASSERT_TRUE(SetLayeredWindowAttributes(overlay->GetHWND(), RGB(0, 0, 0), 1, LWA_COLORKEY));
  COLORREF key = 1;
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(overlay->GetHWND(), &key, &alpha, &flags));
  EXPECT_EQ(key, 0u);
  EXPECT_EQ(alpha, 1);
  EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));
  EXPECT_TRUE(Serve([&] { return ServerPixel(root, 65, 105) == belowThere; }))
      << "the key's pixels let the window below show: " << std::hex << ServerPixel(root, 65, 105);
  EXPECT_EQ(ServerPixel(root, 120, 160), 0xFF0000u) << "the overlay's own drawing stays";

  ASSERT_TRUE(SetLayeredWindowAttributes(overlay->GetHWND(), 0, 255, 0));
  EXPECT_TRUE(Serve([&] { return ServerPixel(root, 65, 105) == 0; })) << "without the key the black shows again";
  EXPECT_FALSE(SetLayeredWindowAttributes(below->GetHWND(), 0, 1, LWA_COLORKEY)) << "not a layered window";
}

TEST_F(X11Test, ADisabledWindowAndItsChildrenTakeNoPointerInput) {
  auto* window = Show(new RecordingWindow(L"driver_main.xml"), 0, 0, 300, 300);
  window->GetPaintManager().UpdateLayout();
  const Window xid = vexwin32x11::XWindowOf(window->GetHWND());
  const RECT button = window->FindControl(L"BtnMenu")->GetPos();
  const int x = (button.left + button.right) / 2, y = (button.top + button.bottom) / 2;
  const auto clicks = [&] { return std::count(window->seen.begin(), window->seen.end(), "click:BtnMenu"); };
  EnableWindow(window->GetHWND(), FALSE);
  SendButton(xid, x, y, Button1, true);
  SendButton(xid, x, y, Button1, false);
  ReadEventsAlongWithAReply();
  vexwin32::Display().DispatchNativeEvents();
  Pump();
  EXPECT_EQ(clicks(), 0) << "the disabled window ignores the click";
  EnableWindow(window->GetHWND(), TRUE);
  SendButton(xid, x, y, Button1, true);
  SendButton(xid, x, y, Button1, false);
  EXPECT_TRUE(Serve([&] { return clicks() == 1; })) << "enabled again, it takes the click";

  // A child window inside the disabled one is cut off as well.
  const HWND child = CreateWindowExW(0, L"Static", L"child", WS_CHILD | WS_VISIBLE, 10, 200, 50, 50,
                                     window->GetHWND(), nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  windows_.push_back(child);
  Pump();
  const Window childXid = vexwin32x11::XWindowOf(child);
  ASSERT_NE(childXid, 0u);
  static std::atomic<int> childPresses{0};
  childPresses = 0;
  static WNDPROC previous = nullptr;
  previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(
      +[](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg == WM_LBUTTONDOWN) ++childPresses;
        return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
      })));
  EnableWindow(window->GetHWND(), FALSE);
  SendButton(childXid, 5, 5, Button1, true);
  SendButton(childXid, 5, 5, Button1, false);
  ReadEventsAlongWithAReply();
  vexwin32::Display().DispatchNativeEvents();
  Pump();
  EXPECT_EQ(childPresses.load(), 0) << "its parent is disabled";
  EnableWindow(window->GetHWND(), TRUE);
  SendButton(childXid, 5, 5, Button1, true);
  SendButton(childXid, 5, 5, Button1, false);
  EXPECT_TRUE(Serve([&] { return childPresses.load() == 1; }));
}

TEST_F(X11Test, ATopLevelWindowIsNamedAndTakesTheGeometryAnotherClientGivesIt) {
  auto* window = Show(new RecordingWindow(L"driver_main.xml"), 20, 30, 300, 200);
  const HWND hwnd = window->GetHWND();
  const Window xid = vexwin32x11::XWindowOf(hwnd);
  ASSERT_NE(xid, 0u);
  const auto netName = [&] {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(peer_, xid, XInternAtom(peer_, "_NET_WM_NAME", False), 0, 256, False,
                           XInternAtom(peer_, "UTF8_STRING", False), &type, &format, &items, &after, &data) == 0 &&
        data) {
      text.assign(reinterpret_cast<const char*>(data), items);
    }
    if (data) XFree(data);
    return text;
  };
  XTextProperty name{};
  ASSERT_TRUE(XGetWMName(peer_, xid, &name));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.value), name.nitems), "x11") << "the window's text";
  XFree(name.value);
  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(peer_, xid, &hint));
  const std::string program = program_invocation_short_name;
  EXPECT_EQ(hint.res_name, program);
  EXPECT_EQ(std::string(hint.res_class).substr(1), program.substr(1));
  EXPECT_TRUE(std::isupper(static_cast<unsigned char>(hint.res_class[0])));
  XFree(hint.res_name);
  XFree(hint.res_class);
  SetWindowTextW(hwnd, L"Caf\u00e9");
  EXPECT_TRUE(vextest::WaitUntil([&] { return netName() == "Caf\xc3\xa9"; })) << "a new text, in UTF-8";

  // A window manager's or xdotool's resize and move, from another client.
  XMoveResizeWindow(peer_, xid, 60, 70, 420, 260);
  XSync(peer_, False);
  ASSERT_TRUE(Serve([&] {
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    return rc.left == 60 && rc.top == 70 && rc.right - rc.left == 420 && rc.bottom - rc.top == 260;
  }));
  VexPixelBuffer render{};
  ASSERT_TRUE(VexGetWindowPixels(hwnd, &render));
  EXPECT_EQ(render.width, 420) << "the window drew itself at its new size";
  EXPECT_EQ(render.height, 260);
  EXPECT_TRUE(Serve([&] { return ServerPixel(xid, 410, 250) != 0; })) << "its new corner is drawn on the server";
}

// A program whose X server goes away ends, and soon: it must not hang in
// its exit (the windows it still has are dropped at exit through the back
// end). Run in a child of its own, since the program ends.
TEST(X11LostServer, AProgramWhoseServerGoesAwayEnds) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    auto server = std::make_unique<PrivateXServer>();
    if (server->display.empty() || !vexwin32x11::InstallX11Backend(server->display)) std::_Exit(77);
    const HWND window = CreateWindowExW(0, L"Static", L"lost", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, nullptr,
                                        nullptr, nullptr, nullptr);
    if (!window) std::_Exit(78);
    server.reset();
    for (;;) {
      vexwin32::Display().DispatchNativeEvents();
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      usleep(10000);
    }
  }
  int status = 0;
  const bool ended = vextest::WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, 30000);
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(ended) << "the program still runs 30 s after its X server went";
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "Xvfb cannot start here";
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace directui_test
