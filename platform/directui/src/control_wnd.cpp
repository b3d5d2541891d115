/*
 * Hosts a real child window inside a control, with its own paint manager and its own skin. DoInit
 * creates the window once the outer manager has one, and WM_CREATE then builds the skin into it.
 * While attached, the window copies the control's place and visibility; DetachToMonitor turns it
 * into a topmost popup that ignores them, and Reattach reverses that.
 */
#include "vexor/directui/control_wnd.h"

#include "attributes.h"
#include "vexor/directui/dialog_builder.h"

namespace DirectUICore {

CControlWndUI::CControlWndUI() = default;

CControlWndUI::~CControlWndUI() {
  // The host may already have destroyed its child windows, so the handle is checked first. The
  // user data is cleared before DestroyWindow because that call sends further messages, and a
  // window procedure reading the slot should not find a dying object.
  if (hwnd_ && IsWindow(hwnd_)) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  hwnd_ = nullptr;
}

LPCWSTR CControlWndUI::GetClass() const { return L"ControlWndUI"; }

void* CControlWndUI::GetInterface(LPCWSTR name) {
  if (detail::EqualsNoCase(name, L"ControlWnd")) return this;
  return CLabelUI::GetInterface(name);
}

LPCWSTR CControlWndUI::GetWindowClassName() const { return L"UIControlWnd"; }

// Null makes the dialog builder fall back to the toolkit's own classes.
CControlUI* CControlWndUI::CreateControl(LPCWSTR) { return nullptr; }

void CControlWndUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  if (detail::EqualsNoCase(name, L"skinxml")) {
    SetSkinXml(value);
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

void CControlWndUI::DoInit() {
  CLabelUI::DoInit();
  // A repeated init keeps the existing window. Without a paint window there is no parent to create
  // it under.
  if (hwnd_ || !GetManager() || !GetManager()->GetPaintWindow()) return;
  host_ = GetManager()->GetPaintWindow();
  const RECT rc = GetPos();
  Create(host_, L"controlwnd", WS_CHILD | WS_CLIPSIBLINGS, 0, rc.left, rc.top, rc.right - rc.left,
         rc.bottom - rc.top);
  ShowAsControl();
}

void CControlWndUI::BuildSkin() {
  // The manager needs its window before the builder hands it to the controls. With no skin the
  // method stops after this setup, leaving a window without a root.
  wndPm_.Init(hwnd_);
  wndPm_.AddMessageFilter(this);
  if (skinXml_.empty()) return;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(skinXml_, this, &wndPm_);
  if (!root) return;
  wndPm_.AttachDialog(root);
  wndPm_.AddNotifier(this);
  InitControl();
}

LRESULT CControlWndUI::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The skin is built before the message is passed on. Windows sends some messages ahead of
  // WM_CREATE, when wndPm_ has no window yet, and the check below sends those to the base class.
  if (msg == WM_CREATE) BuildSkin();
  LRESULT result = 0;
  if (wndPm_.GetPaintWindow() && wndPm_.MessageHandler(msg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(msg, wParam, lParam);
}

void CControlWndUI::FollowControl() {
  if (!hwnd_ || detached_) return;
  const RECT rc = GetPos();
  SetWindowPos(hwnd_, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void CControlWndUI::ShowAsControl() {
  if (!hwnd_ || detached_) return;
  ::ShowWindow(hwnd_, IsVisible() ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void CControlWndUI::SetPos(RECT rc, bool needInvalidate) {
  CLabelUI::SetPos(rc, needInvalidate);
  FollowControl();
}

void CControlWndUI::SetVisible(bool visible) {
  CLabelUI::SetVisible(visible);
  ShowAsControl();
}

void CControlWndUI::SetInternVisible(bool visible) {
  CLabelUI::SetInternVisible(visible);
  ShowAsControl();
}

bool CControlWndUI::DetachToMonitor(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!hwnd_ || !GetMonitorInfoW(monitor, &info)) return false;
  const RECT& area = info.rcMonitor;
  const LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
  // Windows expects WS_CHILD to be exchanged for WS_POPUP after the parent is removed, and the
  // reverse exchange before a parent is set, hence the opposite order in Reattach.
  SetParent(hwnd_, nullptr);
  SetWindowLongW(hwnd_, GWL_STYLE, (style & ~static_cast<LONG>(WS_CHILD)) | static_cast<LONG>(WS_POPUP));
  // Set before the move, so that from here on FollowControl and ShowAsControl leave the window
  // alone.
  detached_ = true;
  SetWindowPos(hwnd_, HWND_TOPMOST, area.left, area.top, area.right - area.left, area.bottom - area.top, 0);
  ::ShowWindow(hwnd_, SW_SHOWNORMAL);
  return true;
}

bool CControlWndUI::Reattach() {
  if (!hwnd_ || !detached_ || !IsWindow(host_)) return false;
  const LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
  SetWindowLongW(hwnd_, GWL_STYLE, (style & ~static_cast<LONG>(WS_POPUP)) | static_cast<LONG>(WS_CHILD));
  SetParent(hwnd_, host_);
  SetWindowPos(hwnd_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Must be cleared before the next two calls, which return at once while the window is detached.
  // They restore the place and visibility the control has now, including changes made meanwhile.
  detached_ = false;
  FollowControl();
  ShowAsControl();
  return true;
}

}  // namespace DirectUICore
