#pragma once
// What the live and the playback cells share: the small tool windows they
// draw over the video, the main window they report to, the monitor list's
// entries they take and give back, the multi-screen sub-menu and the
// recording clock's text. GUI thread only.
#include <vexor/directui/control_wnd.h>
#include <vexor/directui/label.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/live_inspection.h"

struct MonitorEntry;
struct PlayWndInfo;
struct CellMenuFacts;
struct CellMenuItem;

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
// The menu items both cells handle alike (play/pause, sound and rate for a
// live window only; snapshot and create event for a live or recorded one);
// false for any other item.
bool RunCommonCellMenuItem(const std::wstring& name, HWND window, const PlayWndInfo& record);
// "menu_video_record": the cell's own recording stops, or the page is asked
// to start one (`startRecording`) when none runs. False for any other item.
bool RunRecordMenuItem(const std::wstring& name, HWND window, const std::function<void()>& startRecording);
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
// A tool window shown or hidden (only when that changes it).
void ShowCellTool(DirectUICore::CControlUI* tool, bool show);
// The caption window sized to its name: the name's width measured in the
// label's font and 16 for the margin, but no wider than the cell
// (`cellWidth`), where a longer name is shortened in its middle (its
// tooltip shows it whole). Only a change re-lays the window out.
void FitCellCaption(DirectUICore::CControlUI& window, DirectUICore::CLabelUI& name, int cellWidth);
// The strip a cell says what it waits for in (`strip`, a tool window of
// its own holding `label`): the player draws the cell's last picture over
// the cell's own controls on every paint, so a notice there would not be
// seen while a picture stands. Sized to the text (16 for the margin), no
// wider than the cell within its borders, and shown.
void ShowCellWaitStrip(HWND cell, DirectUICore::CControlUI* strip, DirectUICore::CLabelUI* label,
                       const std::wstring& text);
// Whether a screen point lies on the cell's window.
bool CellCursorInside(HWND cell, POINT screen);
// The wheel over a zoomed cell zooms at the cursor: true when it did (the
// message is then the cell's alone).
bool ZoomCellOnWheel(HWND cell, bool zoomMode, WPARAM wParam, LPARAM lParam);
// Escape leaves the cell's full screen; space closes a playing cell (the
// main window's `closedMessage`).
void ForwardCellKey(WPARAM key, bool playing, UINT closedMessage);
// The screen point of a mouse message's client coordinates in `window`.
POINT ScreenPointOf(HWND window, LPARAM lParam);
// The cell's context menu with `items` at `click`, the screen point the
// user right-clicked (`itemHeight` px a row, `alignment` where the menu
// stands), or nothing when it cannot be made. The pointer may have moved
// on by the time the click is handled.
void ShowCellMenu(HWND cell, DirectUICore::CPaintManagerUI& manager, const std::vector<CellMenuItem>& items,
                  int itemHeight, DWORD alignment, POINT click);
