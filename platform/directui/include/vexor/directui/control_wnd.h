#pragma once
// A control that owns a native child window of its window (video cells:
// the player draws into that window and names the cell by its handle).
// The window has its own paint manager and is built from the control's own
// layout ("skinxml"); InitControl runs once it is built. The window follows
// the control's position and visibility. It can be detached to cover a
// whole monitor (a cell's full screen) and re-attached to the control.
//
// Messages of the window: HandleMessage (override and call this class's),
// then the class's event table (CNotifyUIImpl, as the window manager's
// first message filter), then the window manager, then the default
// procedure. Notifications of the window's controls go to Notify.
#include "vexor/directui/label.h"
#include "vexor/directui/notify_impl.h"
#include "vexor/directui/paint_manager.h"
#include "vexor/directui/window.h"

namespace DirectUICore {

class DUI_API CControlWndUI : public CLabelUI,
                              public CWindowWnd,
                              public CNotifyUIImpl,
                              public IDialogBuilderCallback {
 public:
  CControlWndUI();
  ~CControlWndUI() override;
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;

  UIString GetSkinXml() const { return skinXml_; }
  void SetSkinXml(const UIString& layout) { skinXml_ = layout; }
  CPaintManagerUI& GetWindowManager() { return wndPm_; }
  CControlUI* FindWindowControl(const UIString& name) const { return wndPm_.FindControl(name); }

  // Creates the window when the control joins a window.
  void DoInit() override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;
  CControlUI* CreateControl(LPCWSTR className) override;

  // Takes the window out of the control's window to cover a monitor;
  // false when there is no window or no such monitor.
  bool DetachToMonitor(HMONITOR monitor);
  // Puts a detached window back over the control.
  bool Reattach();
  bool IsDetached() const { return detached_; }

 protected:
  LPCWSTR GetWindowClassName() const override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // After the window's layout is built.
  virtual void InitControl() {}

 private:
  void BuildSkin();
  void FollowControl();
  void ShowAsControl();

  CPaintManagerUI wndPm_;
  UIString skinXml_;
  HWND host_ = nullptr;
  bool detached_ = false;
};

}  // namespace DirectUICore
