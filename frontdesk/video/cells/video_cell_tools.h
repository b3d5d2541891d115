#pragma once
// What the live and the playback cells share: the small tool windows they
// draw over the video, the main window they report to, the monitor list's
// entries they take and give back, the multi-screen sub-menu and the
// recording clock's text. GUI thread only.
#include <vexor/directui/control_wnd.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "base/live_inspection.h"

struct MonitorEntry;
struct PlayWndInfo;
struct CellMenuFacts;

// A tool window's name and the layout it is built from.
struct CellToolLayout {
  const wchar_t* window;
  const wchar_t* layout;
};

// A tool window of a cell (close button, badges, name label, ...): its name
// chooses its layout from the cell's table (ended by a null window name),
// and its controls' notifications are the cell's.
class CCellToolWndUI : public DirectUICore::CControlWndUI {
 public:
  CCellToolWndUI(DirectUICore::INotifyUI* cell, const CellToolLayout* layouts) : cell_(cell), layouts_(layouts) {}
  bool Notify(DirectUICore::TNotifyUI& msg) override { return cell_->Notify(msg); }
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;

 private:
  DirectUICore::INotifyUI* cell_;
  const CellToolLayout* layouts_;
};

HWND CellMainWindow();
bool CellHasRight(int right);
MonitorEntry* MonitorByNumber(int number);
// Frees the monitor entry that shows the window on its own (state 1).
void FreeMonitorOf(HWND window);
// The multi-screen sub-menu: one item per monitor other than the main one.
void FillMonitorSubMenu(DirectUICore::CControlUI* item, int itemHeight);
std::wstring CellClockText(int seconds);
// The menu items both cells handle alike (play/pause, sound, snapshot and
// rate, for a live window only); false for any other item.
bool RunCommonCellMenuItem(const std::wstring& name, HWND window, const PlayWndInfo& record);
POINT CellPointOf(LPARAM lParam);
// Whether a screen point lies on a shown window, or on the shown native
// window of a cell's tool (a control owning a native window).
bool PointOnShownWindow(HWND window, POINT screen);
bool PointOnCellTool(DirectUICore::CControlUI* tool, POINT screen);
// The monitor items: show the cell on monitor N ("menu_monitor", a free
// entry), replace the cell shown there ("menu_change_screen") or free it
// ("menu_close_screen"); `moveToMonitor` lifts the cell. False for any
// other item.
bool RunMonitorMenuItem(const std::wstring& name, int number, const std::function<void(int)>& moveToMonitor);
// The full-screen items: "menu_full" lifts the cell itself when it may
// (`liftItself`), else sets the page's cell-full-screen flag and asks the
// main window; "menu_exit_fullscreen" asks the main window to leave the
// page's full screen, or clears the flag and asks again. False for any
// other item.
struct CellFullScreenFlags {
  uint8_t* cellFullScreen;
  uint8_t pageFullScreen;
  WPARAM fullScreenWParam;
};
bool RunFullScreenMenuItem(const std::wstring& name, const CellFullScreenFlags& flags,
                           const std::function<void()>& liftItself);
// What the context menu of a cell depends on; the full-screen and zoom
// flags are the cell's page's.
CellMenuFacts CellMenuFactsOf(HWND window, const PlayWndInfo& record, bool fullScreen, bool windowScale);
// A control of a cell's window or of one of its tool windows.
DirectUICore::CControlUI* FindCellControl(const DirectUICore::CControlWndUI& cell,
                                          std::initializer_list<DirectUICore::CControlUI*> tools, const wchar_t* name);
