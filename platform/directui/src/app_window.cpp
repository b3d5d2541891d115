/*
 * Builds a window from its layout while WM_CREATE runs and then passes its messages down a chain:
 * the notification table first, the paint manager next, the plain window last. The first of them
 * to handle a message ends the chain. WM_CREATE itself never enters it, since its result is that
 * of the build.
 */
#include "vexor/directui/app_window.h"

#include "vexor/directui/control.h"
#include "vexor/directui/dialog_builder.h"
#include "vexor/directui/tooltip.h"

namespace DirectUICore {

CAppWindow::CAppWindow(const UIString& layout, BYTE opacity, bool selfDelete)
    : layout_(layout), opacity_(opacity), selfDelete_(selfDelete) {}

CAppWindow::~CAppWindow() = default;

LPCWSTR CAppWindow::GetWindowClassName() const { return L"UIAppWindow"; }

CControlUI* CAppWindow::CreateControl(LPCWSTR) { return nullptr; }

bool CAppWindow::OnCreate() {
  pm_.Init(hwnd_);
  pm_.SetLayoutName(layout_);
  tooltips_ = std::make_unique<CToolTipFilter>(pm_);
  CDialogBuilder builder;
  CControlUI* root = builder.Create(layout_, this, &pm_);
  // The -1 this leads to makes Windows give up creating the window. built_ is still false then, so
  // OnFinalMessage leaves the object to its creator.
  if (!root) return false;
  pm_.AttachDialog(root);
  pm_.AddNotifier(this);
  if (opacity_ != 255) pm_.SetOpacity(opacity_);
  const SIZE init = pm_.GetInitSize();
  if (init.cx > 0 && init.cy > 0) ResizeClient(init.cx, init.cy);
  built_ = true;
  Init();
  return true;
}

void CAppWindow::OnClose(TNotifyUI&) { Close(2); }

// Leaving `handled` false lets the close go on through the chain; an override that sets it keeps
// the message from going further.
LRESULT CAppWindow::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT CAppWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      return OnCreate() ? 0 : -1;
    case WM_SHOWWINDOW:
      // Prepare runs once, at the first showing; hiding and showing again does not repeat it.
      if (wParam && !prepared_) {
        prepared_ = true;
        Prepare();
      }
      break;
    case WM_CLOSE: {
      bool handled = false;
      const LRESULT result = OnClose(msg, wParam, lParam, handled);
      if (handled) return result;
      break;
    }
    case UIMSG_LANGUAGE_CHANGED:
      pm_.ApplyLanguage();
      OnLanguageChange();
      break;
    default:
      break;
  }
  bool handled = false;
  const LRESULT tableResult = CNotifyUIImpl::MessageHandler(msg, wParam, lParam, handled);
  if (handled) return tableResult;
  LRESULT result = 0;
  if (pm_.MessageHandler(msg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(msg, wParam, lParam);
}

void CAppWindow::OnFinalMessage(HWND) {
  if (selfDelete_ && built_) delete this;
}

}  // namespace DirectUICore
