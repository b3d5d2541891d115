#pragma once
// The link between the device configuration dialog, the device video cell
// and the detection-area overlay: which overlay window is drawn on, which
// drawing tool the dialog chose, and the dialog's window that hears of each
// finished stroke. Created empty on first use, lives for the process. GUI
// thread only.
#include <vexor/win32/win_types.h>

#include <cstdint>

class CCellWnd;

// Drawing tools chosen by the configuration dialog.
enum AreaDrawTool : int {
  kAreaToolNone = 0,
  kAreaToolRect = 1,        // drag a rectangle
  kAreaToolPolyline = 2,    // add polyline points
  kAreaToolFourCorner = 3,  // drag a four-corner rectangle into the point list
  kAreaToolLine1 = 4,       // counting line 1
  kAreaToolLine2 = 5,       // counting line 2
};

// What the overlay draws (and how the device cell reads the mouse).
enum AreaDrawMode : int {
  kAreaModeClear = -1,
  kAreaModeNone = 0,
  kAreaModeGrid = 1,
  kAreaModeFlow = 2,
  kAreaModeRect = 3,
  kAreaModePolyline = 4,
  kAreaModeDoorSketch = 5,
};

// One point of the 0..1000 area space.
struct AreaPoint {
  uint16_t x = 0;
  uint16_t y = 0;
};

class AreaDrawState {
 public:
  static AreaDrawState* GetInstance();

  CCellWnd* cell = nullptr;
  int tool = kAreaToolNone;
  // The configuration dialog's window (WM_UI_DEVICE_CELL_STATE goes there).
  HWND dialogWindow = nullptr;
};

// The overlay operations the cell and the dialog call.
struct DrawArea {
  // -1 clears everything and draws nothing; a change between two drawing
  // modes clears the rectangle and the points (the lines stay). Repaints.
  static void SetMode(int mode, CCellWnd* cell);
  // Loads points: 0 appends one (ends an entry), 1 starts or goes on with an
  // entry, 2 or more replace the list.
  static void SetPoints(CCellWnd* cell, int count, const AreaPoint* points);
};
