/*
 * Posts the notice before the base class handles WM_CLOSE, so it is already queued whatever that
 * handling does to the menu.
 */
#include "ui/post_close_menu.h"

#include <vexor/win32/windows.h>

#include "base/wm_ui_ids.h"

PostCloseMenuWnd::PostCloseMenuWnd(const DirectUICore::UIString& layout, DirectUICore::CPaintManagerUI* owner)
    : CMenuWnd(layout, owner) {}

LRESULT PostCloseMenuWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE && notifyWnd_) PostMessageW(notifyWnd_, WM_UI_MENU_CLOSED, 0, 0);
  return CMenuWnd::HandleMessage(msg, wParam, lParam);
}
