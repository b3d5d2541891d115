#pragma once
// The user's mouse on a play cell, which is a window of its own inside its
// page: a click or a double click on its picture, a drag onto another cell, and a right
// click whose menu item is then clicked (the item of a sub-menu after its parent item
// opened it).
#include <vexor/directui/menu.h>
#include <vexor/uidriver/ui_driver.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include "testkit/real_time_pump.h"

namespace celltest {

constexpr int kMenuWaitMs = 10000;

// A press and its release at (x, y) of the cell's window.
inline void ClickCell(HWND cell, int x = 20, int y = 20) {
  vexwin32::headless::InjectMouse(cell, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
  vexwin32::headless::InjectMouse(cell, WM_LBUTTONUP, x, y);
  vexwin32::headless::PumpUntilIdle();
}

// A press, a release, the second press the system reports as a double
// click, and its release, at (x, y) of the cell's window.
inline void DoubleClickCell(HWND cell, int x = 20, int y = 20) {
  for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
    vexwin32::headless::InjectMouse(cell, msg, x, y, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON);
  }
  vexwin32::headless::PumpUntilIdle();
}

// Presses on one cell, moves in steps onto the middle of another and
// releases there, as a hand drags a cell's picture onto another cell. The
// moves after the press go to the pressed cell (its drag loop reads them
// from the queue), in its own coordinates.
inline void DragCellOnto(HWND from, HWND to, int steps = 4) {
  RECT source{};
  RECT target{};
  GetWindowRect(from, &source);
  GetWindowRect(to, &target);
  const POINT start{20, 20};
  const POINT end{(target.left + target.right) / 2 - source.left, (target.top + target.bottom) / 2 - source.top};
  vexwin32::headless::InjectMouse(from, WM_MOUSEMOVE, start.x, start.y);
  vexwin32::headless::InjectMouse(from, WM_LBUTTONDOWN, start.x, start.y, MK_LBUTTON);
  vexwin32::headless::PumpUntilIdle();
  for (int i = 1; i <= steps; ++i) {
    vexwin32::headless::InjectMouse(from, WM_MOUSEMOVE, start.x + (end.x - start.x) * i / steps,
                                    start.y + (end.y - start.y) * i / steps, MK_LBUTTON);
  }
  vexwin32::headless::InjectMouse(from, WM_LBUTTONUP, end.x, end.y);
  vexwin32::headless::PumpUntilIdle();
}

// Right-clicks the cell and waits for its menu; false when none opened.
inline bool OpenCellMenu(HWND cell, int x = 60, int y = 60) {
  vexwin32::headless::InjectMouse(cell, WM_RBUTTONDOWN, x, y, MK_RBUTTON);
  vexwin32::headless::InjectMouse(cell, WM_RBUTTONUP, x, y);
  return PumpUntilRealTime([] { return DirectUICore::CMenuWnd::GetCurrent() != nullptr; }, kMenuWaitMs);
}

// Opens the cell's menu and clicks `item`; false when no menu or no such
// item showed.
inline bool PickCellMenuItem(vexuidriver::UiDriver& ui, HWND cell, const wchar_t* item) {
  return OpenCellMenu(cell) && ui.Click(item);
}

}  // namespace celltest
