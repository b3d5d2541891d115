#pragma once
// What a part of the playback page uses of the page: the controls of its
// layout, the main window, the selected cell with its play record, the
// cells by number or window, and whether the grid is in sight. The page is
// the one implementation; a part holds it by reference.
#include <vexor/win32/win_types.h>

class CReplayWndUI;
struct PlayWndInfo;
namespace DirectUICore {
class CControlUI;
}

// The page's layout, which the main window's layout includes in its
// container "VideoReplayPage".
inline constexpr const wchar_t* kVideoReplayLayout = L"VideoReplay_Page.xml";

class ReplayPageCells {
 public:
  static constexpr int kCells = 25;

  virtual ~ReplayPageCells() = default;

  virtual DirectUICore::CControlUI* FindControl(const wchar_t* name) const = 0;
  virtual HWND MainWindow() const = 0;
  virtual CReplayWndUI* CurrentCell() const = 0;
  // The player's record of the selected cell (no play: em_NoPlay).
  virtual PlayWndInfo CurrentRecord() const = 0;
  // Cell by number, 1 to 25; null for any other number.
  virtual CReplayWndUI* Cell(int number) const = 0;
  virtual CReplayWndUI* CellOfWindow(HWND window) const = 0;
  virtual bool GridShown() const = 0;
};
