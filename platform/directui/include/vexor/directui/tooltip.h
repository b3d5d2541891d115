#pragma once
// Tooltips. Every toolkit window watches its mouse: when the pointer rests
// on a control with a tooltip for the hover delay, a tip window shows the
// text below the pointer, wrapped to the control's tooltip width; moving to
// another control, pressing a button, leaving the window or its end hides
// it. The delay runs on the window layer's clock.
#include <memory>

#include "vexor/directui/app_window.h"

namespace DirectUICore {

constexpr UINT kToolTipDelayMs = 500;

class DUI_API CToolTipWnd : public CAppWindow {
 public:
  CToolTipWnd();
  // Shows the text at a screen point, at most `maxWidth` wide.
  void ShowTip(const UIString& text, POINT screen, int maxWidth);
  UIString GetTipText() const;
};

// The watcher a window's paint manager runs as its first message filter.
class DUI_API CToolTipFilter : public IMessageFilterUI {
 public:
  explicit CToolTipFilter(CPaintManagerUI& pm);
  ~CToolTipFilter() override;
  LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  // The tip window shown now for this window, or null.
  CToolTipWnd* GetShownTip() const { return tip_; }
  // The tip shown by any window of the process, or null.
  static CToolTipWnd* GetCurrentTip();

 private:
  void Hide();
  void Show();

  CPaintManagerUI& pm_;
  CControlUI* hover_ = nullptr;  // compared only; looked up again before use
  CToolTipWnd* tip_ = nullptr;
};

}  // namespace DirectUICore
