// Dragging a top-level window by its sizing border (what the window's hit
// test answers), through the headless driver's input.
#include <gtest/gtest.h>

#include <vector>

#include "vexor/win32/headless.h"
#include "vexor/win32/hit_test.h"
#include "vexor/win32/windows.h"

namespace {

namespace hl = vexwin32::headless;

constexpr int kBorder = 4;

// Filled by every window of this class, parent and child alike, so tests clear it before the part
// they judge.
std::vector<UINT> g_sizingSeen;

// A sizable window: its four outer pixels are the sizing border.
LRESULT CALLBACK SizableProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The message carries screen coordinates, hence the conversion. The corner is tested before the
  // left edge, and the right and bottom edges away from the corner answer HTCLIENT. In a 200x120
  // window the corner begins at client (196, 116).
  if (msg == WM_NCHITTEST) {
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(hwnd, &pt);
    RECT rc{};
    GetClientRect(hwnd, &rc);
    if (pt.x >= rc.right - kBorder && pt.y >= rc.bottom - kBorder) return HTBOTTOMRIGHT;
    if (pt.x < kBorder) return HTLEFT;
    return HTCLIENT;
  }
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_MOUSEMOVE || msg == WM_ENTERSIZEMOVE ||
      msg == WM_EXITSIZEMOVE) {
    g_sizingSeen.push_back(msg);
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The class is registered once for the process, since a second registration under the same name
// would fail. The message list is emptied on each call, so a test starts without the previous
// one's messages.
HWND CreateSizable(int x, int y, int width, int height) {
  static const bool registered = [] {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof(cls);
    cls.lpfnWndProc = SizableProc;
    cls.lpszClassName = L"SizingDragTest";
    return RegisterClassExW(&cls) != 0;
  }();
  EXPECT_TRUE(registered);
  g_sizingSeen.clear();
  return CreateWindowExW(0, L"SizingDragTest", L"", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                         nullptr, nullptr);
}

// The pointer at a screen point, as the window sees it.
void InjectAtScreen(HWND hwnd, UINT msg, POINT screen, WPARAM keys) {
  // InjectMouse is given client coordinates. Converting at each step matters because dragging the
  // left border moves the client origin between two events.
  ScreenToClient(hwnd, &screen);
  hl::InjectMouse(hwnd, msg, screen.x, screen.y, keys);
  hl::PumpUntilIdle();
}

bool Saw(UINT msg) {
  for (UINT seen : g_sizingSeen) {
    if (seen == msg) return true;
  }
  return false;
}

RECT RectOf(HWND hwnd) {
  RECT rc{};
  GetWindowRect(hwnd, &rc);
  return rc;
}

// The press at (298, 168) is 2 pixels inside the corner at (300, 170), and that distance is kept
// during the drag. Moving to x 330 puts the right edge at 332, and ending at (358, 208) puts the
// corner at (360, 210), a size of 260x160.
TEST(Win32SizingDrag, TheBottomRightCornerFollowsThePointerAndTheProcedureSeesOnlyTheSizeLoop) {
  HWND hwnd = CreateSizable(100, 50, 200, 120);
  ASSERT_NE(hwnd, nullptr);
  InjectAtScreen(hwnd, WM_LBUTTONDOWN, POINT{298, 168}, MK_LBUTTON);
  InjectAtScreen(hwnd, WM_MOUSEMOVE, POINT{330, 190}, MK_LBUTTON);
  EXPECT_EQ(RectOf(hwnd).right, 332);
  InjectAtScreen(hwnd, WM_MOUSEMOVE, POINT{358, 208}, MK_LBUTTON);
  InjectAtScreen(hwnd, WM_LBUTTONUP, POINT{358, 208}, 0);
  const RECT rc = RectOf(hwnd);
  EXPECT_EQ(rc.left, 100);
  EXPECT_EQ(rc.top, 50);
  EXPECT_EQ(rc.right - rc.left, 260);
  EXPECT_EQ(rc.bottom - rc.top, 160);
  EXPECT_TRUE(Saw(WM_ENTERSIZEMOVE));
  EXPECT_TRUE(Saw(WM_EXITSIZEMOVE));
  EXPECT_FALSE(Saw(WM_LBUTTONDOWN) || Saw(WM_LBUTTONUP) || Saw(WM_MOUSEMOVE)) << "the drag's input is the loop's";

  // After the drag a press inside reaches the window again.
  g_sizingSeen.clear();
  // This point is client (100, 50), which the hit test answers with HTCLIENT, so no size loop
  // starts and the messages arrive as usual.
  InjectAtScreen(hwnd, WM_LBUTTONDOWN, POINT{200, 100}, MK_LBUTTON);
  InjectAtScreen(hwnd, WM_LBUTTONUP, POINT{200, 100}, 0);
  EXPECT_TRUE(Saw(WM_LBUTTONDOWN));
  EXPECT_TRUE(Saw(WM_LBUTTONUP));
  EXPECT_EQ(RectOf(hwnd).right - RectOf(hwnd).left, 260);
  DestroyWindow(hwnd);
}

// The press at x 101 is 1 pixel inside the left edge at 100. The pointer goes inwards to 141 and
// then out to 61, so the edge must end at 60 while the right one stays at 300. The detour shows
// that the result depends on the last position, not on the sum of the steps.
TEST(Win32SizingDrag, TheLeftBorderMovesWhileTheRightOneStays) {
  HWND hwnd = CreateSizable(100, 50, 200, 120);
  ASSERT_NE(hwnd, nullptr);
  InjectAtScreen(hwnd, WM_LBUTTONDOWN, POINT{101, 100}, MK_LBUTTON);
  InjectAtScreen(hwnd, WM_MOUSEMOVE, POINT{141, 100}, MK_LBUTTON);
  InjectAtScreen(hwnd, WM_MOUSEMOVE, POINT{61, 100}, MK_LBUTTON);
  InjectAtScreen(hwnd, WM_LBUTTONUP, POINT{61, 100}, 0);
  const RECT rc = RectOf(hwnd);
  EXPECT_EQ(rc.left, 60);
  EXPECT_EQ(rc.right, 300);
  EXPECT_EQ(rc.top, 50);
  EXPECT_EQ(rc.bottom, 170);
  DestroyWindow(hwnd);
}

// The child covers screen (110, 60) to (160, 100), so the press at (158, 98) is client (48, 38)
// and its procedure answers HTBOTTOMRIGHT. The size must stay 50x40 all the same, and the button
// message must reach the procedure.
TEST(Win32SizingDrag, AChildWindowIsNeverDraggedByItsBorder) {
  HWND parent = CreateSizable(100, 50, 200, 120);
  ASSERT_NE(parent, nullptr);
  HWND child = CreateWindowExW(0, L"SizingDragTest", L"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 40, parent, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  g_sizingSeen.clear();
  InjectAtScreen(child, WM_LBUTTONDOWN, POINT{158, 98}, MK_LBUTTON);
  InjectAtScreen(child, WM_MOUSEMOVE, POINT{180, 110}, MK_LBUTTON);
  InjectAtScreen(child, WM_LBUTTONUP, POINT{180, 110}, 0);
  const RECT rc = RectOf(child);
  EXPECT_EQ(rc.right - rc.left, 50);
  EXPECT_EQ(rc.bottom - rc.top, 40);
  EXPECT_TRUE(Saw(WM_LBUTTONDOWN));
  // Destroying the parent destroys the child with it.
  DestroyWindow(parent);
}

}  // namespace
