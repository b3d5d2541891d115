// Which window a message wait paints: windows are found by the update
// regions given to them, not by walking every window of the process.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "gui_fixture.h"
#include "vexor/win32/headless.h"

using namespace win32test;
using vexwin32::headless::PumpUntilIdle;

namespace {

// The window of the next WM_PAINT, which is validated as its painting
// would; null when none is due.
HWND NextPainted() {
  MSG msg{};
  if (!PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) return nullptr;
  ValidateRect(msg.hwnd, nullptr);
  return msg.hwnd;
}

// Windows are invalidated as third, first, second, yet first must come out before third, so the
// order follows creation and not invalidation. Each later block changes one condition, either the
// update region, the visibility or the window's life, and asks again who is due.
TEST(Win32PaintQueue, WindowsArePaintedInCreationOrderWhileTheyStillHaveAnUpdateAndAreShown) {
  Recorder recorder;
  const HWND first = CreateRecorder(&recorder, WS_POPUP | WS_VISIBLE);
  const HWND second = CreateRecorder(&recorder, WS_POPUP | WS_VISIBLE);
  const HWND third = CreateRecorder(&recorder, WS_POPUP | WS_VISIBLE);
  const HWND hidden = CreateRecorder(&recorder, WS_POPUP);
  // The paints caused by creating the windows have to be drained first, or they would mix with
  // those the test asks for.
  PumpUntilIdle();
  ASSERT_EQ(NextPainted(), nullptr) << "every window painted once it appeared";
  InvalidateRect(third, nullptr, FALSE);
  InvalidateRect(first, nullptr, FALSE);
  InvalidateRect(second, nullptr, FALSE);
  InvalidateRect(hidden, nullptr, FALSE);
  ValidateRect(second, nullptr);
  EXPECT_EQ(NextPainted(), first);
  EXPECT_EQ(NextPainted(), third);
  EXPECT_EQ(NextPainted(), nullptr) << "a validated window and a hidden one wait for nothing";
  InvalidateRect(first, nullptr, FALSE);
  DestroyWindow(first);
  EXPECT_EQ(NextPainted(), nullptr) << "a destroyed window is not painted";
  ShowWindow(hidden, SW_SHOW);
  EXPECT_EQ(NextPainted(), hidden) << "a window shown with an update is painted";
  ShowWindow(hidden, SW_HIDE);
  // The update region is given while the window is hidden, so nothing is due yet. It has to be
  // kept until the style bit set below makes the window visible without ShowWindow.
  InvalidateRect(hidden, nullptr, FALSE);
  EXPECT_EQ(NextPainted(), nullptr);
  SetWindowLongW(hidden, GWL_STYLE, GetWindowLongW(hidden, GWL_STYLE) | WS_VISIBLE);
  EXPECT_EQ(NextPainted(), hidden) << "a window made visible by its style with an update is painted";
  InvalidateRect(third, nullptr, FALSE);
  EXPECT_EQ(NextPainted(), third) << "a window painted before is painted again";
  EXPECT_EQ(NextPainted(), nullptr);
  DestroyWindow(second);
  DestroyWindow(third);
  DestroyWindow(hidden);
}

// Both windows are invalidated from this thread, but each WM_PAINT has to reach the thread that
// created the window. NextPainted covers this thread's side, and the recorded thread ids cover the
// other's.
TEST(Win32PaintQueue, AnotherThreadsWindowIsPaintedOnItsOwnThreadOnly) {
  Recorder recorder;
  recorder.also = {WM_PAINT};
  GuiThread gui;
  HWND theirs = nullptr;
  // The handle is filled in on the other thread and used right after, so this relies on Run
  // finishing its job before it returns.
  gui.Run([&] { theirs = CreateRecorder(&recorder, WS_POPUP | WS_VISIBLE); });
  const HWND mine = CreateRecorder(&recorder, WS_POPUP | WS_VISIBLE);
  PumpUntilIdle();
  gui.Run([] {});
  recorder.Clear();
  InvalidateRect(theirs, nullptr, FALSE);
  InvalidateRect(mine, nullptr, FALSE);
  EXPECT_EQ(NextPainted(), mine);
  EXPECT_EQ(NextPainted(), nullptr) << "the other thread's window is not this thread's to paint";
  bool paintedThere = false;
  // The other thread paints in its own time, so this polls for up to 500 rounds of 10 ms, about
  // five seconds, and stops at the first paint seen there.
  for (int i = 0; i < 500 && !paintedThere; ++i) {
    for (const Seen& seen : recorder.Only(WM_PAINT)) paintedThere |= seen.threadId == gui.ThreadId();
    if (!paintedThere) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(paintedThere) << "its own thread paints it";
  // DestroyWindow works only on the thread that created the window, so the job goes back to that
  // thread.
  gui.Run([&] { DestroyWindow(theirs); });
  DestroyWindow(mine);
}

}  // namespace
