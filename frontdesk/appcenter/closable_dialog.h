#pragma once
// A modal information dialog that the user closes with the layout's
// `close` button or with Escape: both end its modal loop with 2, so the
// window under it takes input again.
#include <vexor/directui/app_window.h>
#include <vexor/directui/notify_impl.h>

class CClosableDialog : public DirectUICore::CAppWindow {
  UI_DECLARE_EVENT_TABLE(CClosableDialog)

 public:
  using DirectUICore::CAppWindow::CAppWindow;

 protected:
  void OnCloseButton(DirectUICore::TNotifyUI& msg);
  LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam, bool& handled);
};
