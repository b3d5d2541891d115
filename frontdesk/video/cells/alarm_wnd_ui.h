#pragma once
// One cell of the video alarm pop-up: a video cell on the shared base with
// its selected, enlarged and full-screen flags. A press asks the pop-up to
// select it, a double click to enlarge it, to go back to the grid or to
// leave full screen; Escape asks the main window to leave its full screen.
// Its close button (shown while the mouse is over a playing cell) stops the
// alarm player in it; the context menu pauses and mutes a playback cell and
// lists the other screens. GUI thread only.
#include <vexor/win32/windows.h>

#include "video/cells/video_wnd_imp.h"

namespace DirectUICore {
class CMenuWnd;
}

class CAlarmWndUI : public CVideoWndImp {
 public:
  CAlarmWndUI();
  LPCWSTR GetClass() const override { return L"AlarmWndUI"; }
  void InitWindow() override;
  void ShowPlayState(const PlayWndInfo& record, int code) override;
  LRESULT OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  LRESULT OnLButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  LRESULT OnRButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  LRESULT OnRButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

  // The border turns orange while selected, grey otherwise.
  void SetSelected(bool on);
  void ShowToolbar(bool show);
  bool ToolbarShown() const;
  // Lifts the cell onto a monitor of its own, remembering where it was.
  void EnterFullScreen(HMONITOR monitor);
  // Brings a cell back from its own full screen.
  void ExitFullScreen();
  static int GetMonitorCount();
  // Opens the context menu at `click`, the screen point the user
  // right-clicked, when the cell may have one.
  void ShowContextMenu(POINT click);
  bool HasPressPoint() const { return pressed_; }

  bool selected = false;
  bool expanded = false;
  bool fullScreen = false;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;

 private:
  void OnMouseMove();
  void OnMouseLeave();
  void OnDoubleClick();
  bool CursorInside() const;
  void SendToDialog(LPCWSTR type);
  void OnMenuItem(const std::wstring& name);

  DirectUICore::CControlUI* closeWnd_ = nullptr;
  bool tracking_ = false;
  bool pressed_ = false;
  POINT pressPoint_{};
  RECT savedRect_{};
};
