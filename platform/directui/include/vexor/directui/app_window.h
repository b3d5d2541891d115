#pragma once
// The dialog base of the client's windows: a window built from an XML
// layout, with its paint manager, its own notifier and message filter
// (through its event table) and the builder callback for custom controls.
//
// Creation builds the layout, attaches it, registers the window as its
// paint manager's first notifier and runs Init; Prepare runs when the
// window is first shown. A message goes to HandleMessage (override it and
// call this class's), which runs the window's own handling (WM_CLOSE goes
// to OnClose), then the event table, then the paint manager (message
// filters in registration order, then control input and painting), then
// the default procedure. A language change re-reads the layout's keyed
// texts, then calls OnLanguageChange. With self-delete, the object deletes
// itself after its window is gone (not when creation failed: the caller
// still holds the object then).
#include <memory>

#include "vexor/directui/notify_impl.h"
#include "vexor/directui/paint_manager.h"
#include "vexor/directui/window.h"

namespace DirectUICore {

class CToolTipFilter;

class DUI_API CAppWindow : public CWindowWnd, public CNotifyUIImpl, public IDialogBuilderCallback {
 public:
  explicit CAppWindow(const UIString& layout, BYTE opacity = 255, bool selfDelete = true);
  ~CAppWindow() override;

  CPaintManagerUI& GetPaintManager() { return pm_; }
  CControlUI* FindControl(const UIString& name) const { return pm_.FindControl(name); }
  UIString GetLayout() const { return layout_; }

  CControlUI* CreateControl(LPCWSTR className) override;

 protected:
  LPCWSTR GetWindowClassName() const override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hwnd) override;

  virtual void Init() {}
  virtual void Prepare() {}
  // The close button's notification: closes with 2.
  virtual void OnClose(TNotifyUI& msg);
  // WM_CLOSE: leaving `handled` false lets the window close.
  virtual LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual void OnLanguageChange() {}
  // Builds the layout into the paint manager; false when it cannot.
  virtual bool OnCreate();

  CPaintManagerUI pm_;

 private:
  UIString layout_;
  BYTE opacity_;
  bool selfDelete_;
  bool prepared_ = false;
  bool built_ = false;  // the layout was built; a failed creation never deletes
  std::unique_ptr<CToolTipFilter> tooltips_;  // the window's first message filter
};

}  // namespace DirectUICore
