#pragma once
// The element of the web-application pages ("EventDlg" in their layouts):
// a control whose plain child window hosts the event host's web view. It
// answers the host's 7777 commands (a window of the host this client
// started attaches; the account and the token go to it), keeps the hosted
// window sized to itself. Under the web view its own window says that the
// page loads, or that the host cannot be kept running; a page with a
// "BlogErrorInfo" of its own shows that instead of the control then. GUI
// thread only.
#include <vexor/directui/control_wnd.h>

inline constexpr UINT kEventDlgShowHostTimer = 1276;
inline constexpr UINT kEventDlgShowHostMs = 200;

class CEventDlg : public DirectUICore::CControlWndUI {
 public:
  ~CEventDlg() override;
  LPCWSTR GetClass() const override { return L"EventDlgUI"; }
  void DoInit() override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  // Sizes the host's window to this control (shown again a moment later).
  void FitHostWindow();

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnHostCommand(WPARAM command, LPARAM value);
  void PaintState();
};
