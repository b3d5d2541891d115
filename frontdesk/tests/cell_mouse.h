#pragma once
// The user's mouse on a play cell, which is a window of its own inside its
// page: a click or a double click on its picture, and a right click whose menu item is
// then clicked (the item of a sub-menu after its parent item opened it).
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
