#pragma once
// A window of the window layer driven by a C++ object: the object's
// HandleMessage runs as the window procedure, OnFinalMessage after the last
// message. Close(n) asks the window to close with the result n that
// ShowModal returns (1 confirm, 2 cancel; a window closed any other way
// gives 2). A modal loop disables the owner until the window is gone, and
// serves messages other threads send meanwhile.
#include <functional>
#include <string>

#include "vexor/directui/ui_defs.h"

namespace DirectUICore {

class DUI_API CWindowWnd {
 public:
  CWindowWnd();
  virtual ~CWindowWnd();
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  HWND GetHWND() const { return hwnd_; }
  operator HWND() const { return hwnd_; }

  HWND Create(HWND parent, LPCWSTR name, DWORD style, DWORD exStyle, const RECT& rc);
  HWND Create(HWND parent, LPCWSTR name, DWORD style, DWORD exStyle, int x = CW_USEDEFAULT,
              int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT);
  void ShowWindow(bool show = true, bool takeFocus = true);
  UINT ShowModal();
  void Close(UINT result = 2);
  void CenterWindow();
  void ResizeClient(int cx = -1, int cy = -1);
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

  // Called in every modal loop once the window shows (tests answer modal
  // windows with it). Process-wide; an empty function removes it.
  static void SetModalHook(std::function<void(CWindowWnd&)> hook);
  // The monitor (its device name) a window without a shown owner is
  // centred on: the one a program was placed on (a video wall's); empty,
  // or a name no monitor has, means the primary. Process-wide.
  static void SetHomeMonitor(const std::wstring& device);

 protected:
  virtual LPCWSTR GetWindowClassName() const;
  virtual UINT GetClassStyle() const { return CS_DBLCLKS; }
  virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // After WM_NCDESTROY; the handle is already gone.
  virtual void OnFinalMessage(HWND hwnd);

  HWND hwnd_ = nullptr;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool RegisterWindowClass();

  UINT* modalResult_ = nullptr;
  bool closePending_ = false;
  UINT pendingResult_ = 2;
};

}  // namespace DirectUICore
