#pragma once
// What a part of the playback page uses of the page: the controls of its
// layout, its paint manager and side panel, the main window, the selected
// cell with its play record, the cells by number or window, whether the
// grid is in sight, and the day, play time and waiting trade it shows. The
// page is the one implementation; a part holds it by reference.
#include <vexor/win32/win_types.h>

#include <cstdint>

class CReplayWndUI;
struct PlayWndInfo;
struct TradeInfo;
namespace DirectUICore {
class CContainerUI;
class CControlUI;
class CPaintManagerUI;
}

// The page's layout, which the main window's layout includes in its
// container "VideoReplayPage".
inline constexpr const wchar_t* kVideoReplayLayout = L"VideoReplay_Page.xml";

class ReplayPageHost {
 public:
  static constexpr int kCells = 25;

  virtual ~ReplayPageHost() = default;

  virtual DirectUICore::CControlUI* FindControl(const wchar_t* name) const = 0;
  virtual HWND MainWindow() const = 0;
  virtual CReplayWndUI* CurrentCell() const = 0;
  // The player's record of the selected cell (no play: em_NoPlay).
  virtual PlayWndInfo CurrentRecord() const = 0;
  // Cell by number, 1 to 25; null for any other number.
  virtual CReplayWndUI* Cell(int number) const = 0;
  virtual CReplayWndUI* CellOfWindow(HWND window) const = 0;
  virtual bool GridShown() const = 0;
  // The container of the side panel's regions, and the page's paint manager.
  virtual DirectUICore::CContainerUI* SidePanel() const = 0;
  virtual DirectUICore::CPaintManagerUI* PaintManager() const = 0;
  // The day strip and play time follow the selected cell (0: its timeline's centre).
  virtual void ShowCellDay(uint32_t t) = 0;
  virtual void ShowPlayTime(uint32_t t) = 0;
  // The trade whose video starts in `window` at `t`.
  virtual void SetCurrentTrade(const TradeInfo& trade, HWND window, int64_t t) = 0;
};
