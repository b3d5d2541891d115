/*
 * Checks the window layer's Win32 behaviour without a screen: classes, window trees, geometry,
 * monitors, pixel buffers, injected input and painting. The usual path is that CreateRecorder ties
 * a window to a Recorder, the test clears the log, makes its calls, lets messages through where
 * they are queued, and compares what was logged. A window's user data points at its Recorder, so
 * the Recorder is declared first and must outlive the window. A window belongs to the thread that
 * created it and can be destroyed only there. The threaded tests order their steps with atomics
 * and join before the locals their lambdas capture go away.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "gui_fixture.h"
#include "vexor/testsupport/proc_stat.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/headless.h"

using namespace win32test;
using vexwin32::headless::PumpUntilIdle;

namespace {

TEST(Win32Classes, RegisteringANameTwiceFailsAndStaticIsBuiltIn) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"HideWnd";
  EXPECT_NE(RegisterClassExW(&wc), 0);
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  // The built-in class is called Static elsewhere in these tests; the different case here shows
  // that the clash is found whatever the case.
  wc.lpszClassName = L"STATIC";
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  // Unregistering under another case removes the one entry, so the second call finds nothing left.
  // It also leaves the name free for other tests in the process.
  EXPECT_TRUE(UnregisterClassW(L"hidewnd", nullptr));
  EXPECT_FALSE(UnregisterClassW(L"HideWnd", nullptr));
}

LRESULT g_lastSeen = 0;
// The procedure that Redirected passes messages on to. It is filled only when SetWindowLongPtrW
// returns, so no message may reach the window between the swap and that assignment.
WNDPROC g_previous = nullptr;
// Answers one private message itself, returning its wParam so that the sender can tell the
// replacement ran. The rest goes to the earlier procedure, without which the window's text would
// no longer be handled.
LRESULT Redirected(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER + 76) return g_lastSeen = static_cast<LRESULT>(wParam);
  return CallWindowProcW(g_previous, hwnd, msg, wParam, lParam);
}

TEST(Win32Windows, AStaticWindowCanBeRedirectedAndFoundByTitle) {
  HWND hwnd = CreateWindowExW(0, L"Static", L"MsgDriver", WS_DISABLED, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  const uint32_t value = VexHandleValue(hwnd);
  // The handle must fit in 32 bits with the top bit clear, so widening it as a signed or as an
  // unsigned number gives the same value.
  EXPECT_GE(value, 0x20000u);
  EXPECT_LT(value, 0x80000000u);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Redirected)));
  ASSERT_NE(g_previous, nullptr);
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 76, 2976, 0), 2976);
  EXPECT_TRUE(SetWindowTextW(hwnd, L"MsgDriver2"));  // through the previous procedure
  wchar_t text[32];
  // The returned length leaves out the terminating null: MsgDriver2 has 10 characters.
  EXPECT_EQ(GetWindowTextW(hwnd, text, 32), 10);
  EXPECT_STREQ(text, L"MsgDriver2");
  EXPECT_EQ(FindWindowW(nullptr, L"MsgDriver2"), hwnd);
  // A null title matches whatever the title is, and the class is compared without regard to case.
  // When both are given, both must match, so the next lookup fails although the class exists.
  EXPECT_EQ(FindWindowW(L"static", nullptr), hwnd);
  EXPECT_EQ(FindWindowW(L"Static", L"other"), nullptr);
  DestroyWindow(hwnd);
  EXPECT_EQ(FindWindowW(nullptr, L"MsgDriver2"), nullptr);
}

TEST(Win32Windows, CreateFailsWhenTheProcedureRejectsIt) {
  // Captures nothing, so it converts to a plain WNDPROC. Returning -1 from WM_CREATE vetoes the
  // window: CreateWindowExW must then return null and leave nothing behind for FindWindowW.
  static const auto reject = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    return m == WM_CREATE ? -1 : DefWindowProcW(h, m, w, l);
  };
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = reject;
  wc.lpszClassName = L"Rejecting";
  RegisterClassExW(&wc);
  EXPECT_EQ(CreateWindowExW(0, L"Rejecting", L"no", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(FindWindowW(L"Rejecting", nullptr), nullptr);
}

TEST(Win32Windows, ChildrenArePlacedInTheirParentAndDestroyedWithIt) {
  Recorder parentLog, childLog, grandLog;
  HWND parent = CreateRecorder(&parentLog, WS_POPUP | WS_VISIBLE, nullptr, 100, 50, 400, 300);
  HWND child = CreateRecorder(&childLog, WS_CHILD | WS_VISIBLE, parent, 10, 20, 50, 40);
  HWND grand = CreateRecorder(&grandLog, WS_CHILD | WS_VISIBLE, child, 1, 2, 3, 4);
  RECT rect;
  // Child positions add up through the parents: left is 100 + 10 + 1 = 111 and top is 50 + 20 + 2
  // = 72. The size 3 x 4 then gives right 114 and bottom 76.
  ASSERT_TRUE(GetWindowRect(grand, &rect));
  EXPECT_EQ(rect.left, 111);
  EXPECT_EQ(rect.top, 72);
  EXPECT_EQ(rect.right, 114);
  EXPECT_EQ(rect.bottom, 76);
  EXPECT_EQ(GetParent(grand), child);
  EXPECT_TRUE(IsChild(parent, grand));
  EXPECT_EQ(GetAncestor(grand, GA_ROOT), parent);
  std::vector<HWND> found;
  // The enumeration goes down through all levels, not just direct children, and names a parent
  // before its own children. The vector travels through the LPARAM because a callback with
  // captures could not be passed here.
  EnumChildWindows(parent, [](HWND h, LPARAM l) { reinterpret_cast<std::vector<HWND>*>(l)->push_back(h); return TRUE; },
                   reinterpret_cast<LPARAM>(&found));
  EXPECT_EQ(found, (std::vector<HWND>{child, grand}));
  ShowWindow(child, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(grand)) << "a window in a hidden parent is not visible";
  // Drops the messages from creation and hiding, so that the counts below cover the destruction
  // alone.
  parentLog.Clear();
  childLog.Clear();
  grandLog.Clear();
  // Only the owning thread may destroy a window. The last error is kept per thread, so it has to
  // be read inside this lambda, and the failed call must leave the whole tree alive for the real
  // one below.
  std::thread([&] {
    EXPECT_FALSE(DestroyWindow(parent));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }).join();
  ASSERT_TRUE(DestroyWindow(parent));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(grand));
  ASSERT_EQ(parentLog.All().size(), 2u);
  EXPECT_EQ(parentLog.All()[0].msg, static_cast<UINT>(WM_DESTROY));
  EXPECT_EQ(parentLog.All()[1].msg, static_cast<UINT>(WM_NCDESTROY));
  ASSERT_EQ(grandLog.All().size(), 2u);
}

TEST(Win32Windows, GeometryChangedFromAnotherThreadReachesTheOwnerLater) {
  GuiThread gui;
  Recorder recorder;
  HWND hwnd = nullptr;
  gui.Run([&] { hwnd = CreateRecorder(&recorder, WS_POPUP, nullptr, 0, 0, 100, 100); });
  recorder.Clear();
  std::mutex gate;
  // Locked before the blocker starts, so the owner thread is certain to stop at the gate once it
  // has set the inside flag. Until the unlock it can handle no message.
  gate.lock();
  std::atomic<bool> inside{false};
  std::thread blocker([&] {
    gui.Run([&] {
      inside = true;
      std::lock_guard wait(gate);
    });
  });
  while (!inside) std::this_thread::yield();
  EXPECT_TRUE(MoveWindow(hwnd, 1920, 0, 1280, 1024, TRUE));  // the owner is busy: must not wait
  // The result is the earlier visibility, not success: false means the window was hidden before.
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
  RECT rect;
  GetWindowRect(hwnd, &rect);
  // The new place can be read at once, 1920 + 1280 = 3200, although the owner has not yet been
  // told. The empty log next proves that no message was delivered on the calling thread.
  EXPECT_EQ(rect.left, 1920);
  EXPECT_EQ(rect.right, 3200);
  EXPECT_TRUE(recorder.All().empty());
  gate.unlock();
  blocker.join();
  // An empty task on the owner thread, run after the blocker is finished, gives the owner its turn
  // to take in the pending changes before the log is read.
  gui.Run([] {});
  auto seen = recorder.All();
  // One message for each change, in the order the calls were made: the move, the size, then the
  // show.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_MOVE));
  EXPECT_EQ(seen[0].lParam, MAKELPARAM(1920, 0));
  EXPECT_EQ(seen[1].msg, static_cast<UINT>(WM_SIZE));
  EXPECT_EQ(seen[1].lParam, MAKELPARAM(1280, 1024));
  EXPECT_EQ(seen[2].msg, static_cast<UINT>(WM_SHOWWINDOW));
  for (auto& s : seen) EXPECT_EQ(s.threadId, gui.ThreadId());
  gui.Run([&] { DestroyWindow(hwnd); });
}

TEST(Win32Windows, MaximisingFillsTheWorkAreaAndRestoringGoesBack) {
  vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors("1920x1080+0+0,1280x1024+1920+0"));
  Recorder recorder;
  HWND hwnd = CreateRecorder(&recorder, WS_OVERLAPPEDWINDOW, nullptr, 2000, 100, 300, 200);
  // The window at x = 2000 lies on the second monitor, which spans 1920 to 3200, so it must fill
  // that one and not the primary. Its work area reaches the full height of 1024.
  EXPECT_FALSE(ShowWindow(hwnd, SW_MAXIMIZE));
  EXPECT_TRUE(IsZoomed(hwnd));
  RECT rect;
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.left, 1920);
  EXPECT_EQ(rect.right, 3200);
  EXPECT_EQ(rect.bottom, 1024);
  EXPECT_EQ(recorder.Only(WM_SIZE).back().wParam, static_cast<WPARAM>(SIZE_MAXIMIZED));
  EXPECT_TRUE(ShowWindow(hwnd, SW_RESTORE));
  GetWindowRect(hwnd, &rect);
  // Restoring brings back the rectangle from before maximising: 2000 + 300 = 2300.
  EXPECT_EQ(rect.left, 2000);
  EXPECT_EQ(rect.right, 2300);
  DestroyWindow(hwnd);
  vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors(""));
}

TEST(Win32Windows, StylesAndUserDataAreKept) {
  Recorder recorder;
  HWND hwnd = CreateRecorder(&recorder, WS_POPUP | WS_CLIPSIBLINGS | WS_SYSMENU | WS_BORDER);
  // Clears one bit and must leave the others alone. WS_POPUP is the top bit, so the LONG read back
  // is negative, and both sides are compared as DWORD.
  SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) & ~WS_BORDER);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), static_cast<DWORD>(WS_POPUP | WS_CLIPSIBLINGS | WS_SYSMENU));
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&recorder));
  DWORD pid = 0;
  EXPECT_EQ(GetWindowThreadProcessId(hwnd, &pid), GetCurrentThreadId());
  EXPECT_EQ(pid, GetCurrentProcessId());
  // EnableWindow returns whether the window was disabled before the call: false on the first call,
  // true on the second.
  EXPECT_TRUE(EnableWindow(hwnd, FALSE) == FALSE);
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  EXPECT_TRUE(EnableWindow(hwnd, TRUE));
  DestroyWindow(hwnd);
}

TEST(Win32Monitors, ConfiguredMonitorsAreEnumeratedWithDeviceNames) {
  vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors("1920x1080+0+0,1280x1024+1920+0,800x600-800+0"));
  std::vector<HMONITOR> monitors;
  EnumDisplayMonitors(nullptr, nullptr, [](HMONITOR m, HDC, LPRECT, LPARAM l) {
    reinterpret_cast<std::vector<HMONITOR>*>(l)->push_back(m);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&monitors));
  ASSERT_EQ(monitors.size(), 3u);
  MONITORINFOEXW info{};
  // The size of the extended structure is what tells GetMonitorInfoW that there is room for
  // szDevice.
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetMonitorInfoW(monitors[1], &info));
  EXPECT_STREQ(info.szDevice, L"\\\\.\\DISPLAY2");
  EXPECT_EQ(info.rcWork.left, 1920);
  EXPECT_EQ(info.dwFlags, 0u);
  ASSERT_TRUE(GetMonitorInfoW(monitors[0], &info));
  EXPECT_EQ(info.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));
  // The primary monitor's work area is 40 pixels shorter than its 1080 rows.
  EXPECT_EQ(info.rcWork.bottom, 1040);
  EXPECT_EQ(MonitorFromWindow(GetDesktopWindow(), MONITOR_DEFAULTTONULL), monitors[0]);
  // The third monitor starts at x = -800 and is 800 wide, so it covers -800 to -1 and holds x =
  // -10.
  POINT left{-10, 10};
  EXPECT_EQ(MonitorFromPoint(left, MONITOR_DEFAULTTONULL), monitors[2]);
  POINT nowhere{-5000, 5000};
  EXPECT_EQ(MonitorFromPoint(nowhere, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 3);
  vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors(""));
}

TEST(Win32Headless, AWindowHasAPixelBufferOfItsSizeThatFollowsResizes) {
  Recorder recorder;
  HWND hwnd = CreateRecorder(&recorder, WS_POPUP, nullptr, 0, 0, 30, 20);
  VexPixelBuffer buffer;
  ASSERT_TRUE(VexGetWindowPixels(hwnd, &buffer));
  EXPECT_EQ(buffer.width, 30);
  EXPECT_EQ(buffer.height, 20);
  // Four bytes a pixel without padding: 30 * 4 = 120, and after the resize 64 * 4 = 256.
  EXPECT_EQ(buffer.strideBytes, 120);
  ASSERT_NE(buffer.pixels, nullptr);
  buffer.pixels[0] = 0xFF102030;
  buffer.pixels[1] = 0x80400000;  // half-transparent red, premultiplied
  vextest::TempDir temp;
  ASSERT_TRUE(vexwin32::headless::SaveWindowPng(hwnd, temp.File("w.png")));
  const std::string png = vextest::ReadFile(temp.File("w.png"));
  // 33 bytes are the 8-byte PNG signature and the 25-byte IHDR chunk, so the fixed offsets read
  // below exist. Width fills bytes 16 to 19 and height 20 to 23; both values are under 256, so the
  // last byte of each is enough.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(static_cast<uint8_t>(png[19]), 30);  // IHDR width, big-endian
  EXPECT_EQ(static_cast<uint8_t>(png[23]), 20);  // IHDR height
  SetWindowPos(hwnd, nullptr, 0, 0, 64, 48, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_TRUE(VexGetWindowPixels(hwnd, &buffer));
  EXPECT_EQ(buffer.width, 64);
  EXPECT_EQ(buffer.strideBytes, 256);
  DestroyWindow(hwnd);
  EXPECT_FALSE(VexGetWindowPixels(hwnd, &buffer));
}

// A video thread draws into the buffer while the window's own thread
// resizes and then destroys the window: each waits for the drawing to end.
TEST(Win32Headless, ABufferHeldByAnotherThreadOutlastsResizeAndDestruction) {
  Recorder recorder;
  HWND hwnd = CreateRecorder(&recorder, WS_POPUP, nullptr, 0, 0, 30, 20);
  // The resize goes first because the destruction ends the window that both rounds share.
  for (bool destroy : {false, true}) {
    std::atomic<bool> held{false}, ownerMoves{false}, drawn{false};
    std::thread drawer([&] {
      VexPixelBuffer buffer{};
      const bool locked = VexLockWindowPixels(hwnd, &buffer);
      EXPECT_TRUE(locked);
      held.store(true);
      // Fills at least once and goes on until the owner is about to act, so the drawing runs up
      // against the resize or the destruction.
      do {
        if (locked) std::fill_n(buffer.pixels, buffer.width * buffer.height, 0xFF00FF00u);
      } while (!ownerMoves.load());
      // Set before the unlock: if the owner's call returns only after the buffer is let go, it
      // must find this flag true.
      drawn.store(true);
      if (locked) VexUnlockWindowPixels(hwnd);
    });
    while (!held.load()) std::this_thread::yield();
    ownerMoves.store(true);
    if (destroy) {
      DestroyWindow(hwnd);
    } else {
      SetWindowPos(hwnd, nullptr, 0, 0, 64, 48, SWP_NOMOVE | SWP_NOZORDER);
    }
    EXPECT_TRUE(drawn.load()) << (destroy ? "destroyed" : "resized") << " while the buffer was held";
    drawer.join();
  }
  VexPixelBuffer buffer{};
  EXPECT_FALSE(VexLockWindowPixels(hwnd, &buffer));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// The window's own thread paints while another thread resizes the window
// (as the thread serving another process's SetWindowPos does): the buffer
// stays in place until EndPaint, and the resize comes after it.
TEST(Win32Headless, AResizeFromAnotherThreadWaitsForThePaintToEnd) {
  Recorder recorder;
  HWND hwnd = CreateRecorder(&recorder, WS_POPUP, nullptr, 0, 0, 30, 20);
  PAINTSTRUCT paint{};
  BeginPaint(hwnd, &paint);
  VexPixelBuffer buffer{};
  ASSERT_TRUE(VexGetWindowPixels(hwnd, &buffer));
  std::atomic<bool> resized{false};
  std::thread other([&] {
    SetWindowPos(hwnd, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
    resized.store(true);
  });
  // Long enough for the other thread's resize to be made, were it not held.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (!resized.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  const bool resizedWhilePainting = resized.load();
  // Written only if the buffer was not replaced; otherwise the pointer fetched before the resize
  // might no longer be valid.
  if (!resizedWhilePainting) std::fill_n(buffer.pixels, buffer.width * buffer.height, 0xFF00FF00u);
  // Must come before the join, because the other thread's resize waits for this paint to end and
  // the two would block each other.
  EndPaint(hwnd, &paint);
  other.join();
  EXPECT_FALSE(resizedWhilePainting) << "the buffer was replaced under the paint";
  VexPixelBuffer after{};
  ASSERT_TRUE(VexLockWindowPixels(hwnd, &after));
  EXPECT_EQ(after.width, 640);
  VexUnlockWindowPixels(hwnd);
  DestroyWindow(hwnd);
}

// True once the thread `tid` of this process sleeps (waits on a lock), within
// `seconds`.
bool ThreadSleepsWithin(pid_t tid, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  do {
    const std::optional<vextest::ProcStat> stat = vextest::ReadProcStat(vextest::ThreadFolder(tid));
    if (stat && stat->state == 'S') return true;
    std::this_thread::yield();
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

// Another thread resizes the window while its own thread paints; the
// window's thread resizes it again before its paint ends. The back end ends
// with the window's last size: the other thread's change, read before the
// later one was shown, is not shown after it (a host window left unmapped
// so: its show was told first, the hidden state read before it after).
TEST(Win32Headless, AChangeReadBeforeALaterOneWasShownIsNotShownAfterIt) {
  Recorder recorder;
  HWND hwnd = CreateRecorder(&recorder, WS_POPUP, nullptr, 0, 0, 30, 20);
  PAINTSTRUCT paint{};
  BeginPaint(hwnd, &paint);
  std::atomic<pid_t> otherThread{0};
  std::thread other([&] {
    // Stored before the resize, so the id is known by the time the window has been told of width
    // 640.
    otherThread.store(gettid());
    SetWindowPos(hwnd, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
  });
  const auto sizedTo = [&](int width) {
    for (const Seen& seen : recorder.All()) {
      if (seen.msg == WM_SIZE && LOWORD(seen.lParam) == width) return true;
    }
    return false;
  };
  // The size message is handled on this thread, so it has to pump while it waits; merely yielding
  // would never let the message in.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!sizedTo(640) && std::chrono::steady_clock::now() < until) PumpUntilIdle();
  const bool told = sizedTo(640);
  // The sleep is looked for only after the message arrived, since before that the id may still be
  // 0.
  const bool waits = told && ThreadSleepsWithin(otherThread.load(), 10);
  SetWindowPos(hwnd, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
  EndPaint(hwnd, &paint);
  other.join();
  // Checked only after the join: a failed ASSERT leaves the function, and destroying a thread that
  // is still joinable ends the program.
  ASSERT_TRUE(told) << "the other thread's resize never reached the window within 10 s";
  ASSERT_TRUE(waits) << "the other thread's resize did not wait for the paint within 10 s";
  VexPixelBuffer buffer{};
  ASSERT_TRUE(VexLockWindowPixels(hwnd, &buffer));
  EXPECT_EQ(buffer.width, 800);
  EXPECT_EQ(buffer.height, 600);
  VexUnlockWindowPixels(hwnd);
  DestroyWindow(hwnd);
}

TEST(Win32Headless, InjectedInputArrivesWithClientCoordinatesAndKeyStates) {
  Recorder recorder;
  // Adds these messages to what the Recorder logs, so that the count of three below is exactly the
  // injected input.
  recorder.also = {WM_LBUTTONDOWN, WM_KEYDOWN, WM_CHAR};
  HWND hwnd = CreateRecorder(&recorder, WS_POPUP | WS_VISIBLE, nullptr, 200, 100, 50, 50);
  ASSERT_TRUE(vexwin32::headless::InjectMouse(hwnd, WM_LBUTTONDOWN, 5, 6, MK_LBUTTON));
  ASSERT_TRUE(vexwin32::headless::InjectKey(hwnd, VK_SHIFT, true));
  ASSERT_TRUE(vexwin32::headless::InjectText(hwnd, L"a"));
  PumpUntilIdle();
  auto seen = recorder.All();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].lParam, MAKELPARAM(5, 6));
  EXPECT_EQ(seen[1].wParam, static_cast<WPARAM>(VK_SHIFT));
  EXPECT_EQ(seen[2].wParam, static_cast<WPARAM>(L'a'));
  POINT cursor;
  GetCursorPos(&cursor);
  // The injected point is in client coordinates, and a plain pop-up has no border: 200 + 5 = 205
  // and 100 + 6 = 106. The message itself keeps 5 and 6.
  EXPECT_EQ(cursor.x, 205);
  EXPECT_EQ(cursor.y, 106);
  EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
  EXPECT_TRUE(GetKeyState(VK_LBUTTON) & 0x8000);
  EXPECT_EQ(WindowFromPoint(cursor), hwnd);
  // Lets Shift go again so that its pressed state is not carried into what runs later.
  vexwin32::headless::InjectKey(hwnd, VK_SHIFT, false);
  DestroyWindow(hwnd);
}

// A popup over its owner's child window (a dialog over the video cells) is
// the window at the points it covers; elsewhere the child is.
TEST(Win32Headless, TheWindowAtAPointIsAnOwnedPopupAboveItsOwnersChild) {
  Recorder recorder;
  HWND owner = CreateRecorder(&recorder, WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 400, 300);
  HWND cell = CreateRecorder(&recorder, WS_CHILD | WS_VISIBLE, owner, 0, 0, 400, 300);
  // For a pop-up the handle passed is its owner, not its parent, so 100, 100 is a place on the
  // screen. The row inside it covers y 150 to 169, which is why y = 160 finds the row and y = 120
  // the pop-up.
  HWND popup = CreateRecorder(&recorder, WS_POPUP | WS_VISIBLE, owner, 100, 100, 150, 100);
  HWND row = CreateRecorder(&recorder, WS_CHILD | WS_VISIBLE, popup, 0, 50, 150, 20);
  EXPECT_EQ(WindowFromPoint(POINT{120, 120}), popup);
  EXPECT_EQ(WindowFromPoint(POINT{120, 160}), row);
  EXPECT_EQ(WindowFromPoint(POINT{20, 20}), cell);
  ShowWindow(popup, SW_HIDE);
  EXPECT_EQ(WindowFromPoint(POINT{120, 120}), cell) << "a hidden popup covers nothing";
  DestroyWindow(popup);
  DestroyWindow(owner);
}

TEST(Win32Painting, InvalidatedWindowsGetOnePaintAfterPostedMessages) {
  Recorder recorder;
  recorder.also = {WM_PAINT};
  HWND hwnd = CreateRecorder(&recorder, WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 100, 100);
  // Uses up the paint that showing the window causes, so the later count starts from a window with
  // nothing to redraw.
  PumpUntilIdle();
  ASSERT_EQ(recorder.Only(WM_PAINT).size(), 1u) << "a window that appears is painted";
  recorder.Clear();
  RECT a{0, 0, 10, 10}, b{50, 50, 60, 70};
  InvalidateRect(hwnd, &a, FALSE);
  InvalidateRect(hwnd, &b, FALSE);
  PostMessageW(hwnd, WM_USER + 1, 0, 0);
  RECT update;
  ASSERT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
  // The update area is the rectangle around both invalid parts, 0, 0 to 60, 70, and not a list of
  // them.
  EXPECT_EQ(update.right, 60);
  EXPECT_EQ(update.bottom, 70);
  PumpUntilIdle();
  auto seen = recorder.All();
  ASSERT_EQ(seen.size(), 2u);
  // The message was posted after the invalidations yet arrives first: a paint is made only when no
  // posted message is left, and the two invalidations share it.
  EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_USER + 1));
  EXPECT_EQ(seen[1].msg, static_cast<UINT>(WM_PAINT));
  EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
  // One present for the first appearance and one for the merged repaint.
  EXPECT_EQ(vexwin32::headless::PresentCount(hwnd), 2);
  SetWindowPos(hwnd, nullptr, 0, 0, 120, 100, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
  EXPECT_EQ(update.right, 120) << "a resized window is painted in full";
  DestroyWindow(hwnd);
}

}  // namespace
