#pragma once
// A pop-up menu that tells a window when it closes: WM_UI_MENU_CLOSED
// (3046, both parameters 0) is posted to the notify window as the menu
// receives WM_CLOSE, however it closes (item click, Escape, focus loss).
#include <vexor/directui/menu.h>

class PostCloseMenuWnd : public DirectUICore::CMenuWnd {
 public:
  PostCloseMenuWnd(const DirectUICore::UIString& layout, DirectUICore::CPaintManagerUI* owner);
  void SetNotifyWnd(HWND window) { notifyWnd_ = window; }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  HWND notifyWnd_ = nullptr;
};
