/*
 * Adapts the process's single CDlgOnlineCheck to the OnlineCheckDialog interface and supplies a
 * source that makes such adapters. The adapter fetches the dialog again whenever it needs it and
 * keeps only the closed handler itself. Its GetInstance has to run before ShowAt, because it
 * creates and sizes the window and connects the handler.
 */
#include "inspection/inspection_services.h"

#include <apigate/sdk_records.h>
#include <apigate/store_records.h>
#include <vexor/win32/windows.h>

#include <memory>
#include <string>

#include "inspection/online_check/online_check_dlg.h"
#include "base/app_context.h"

namespace {

// The process's online check dialog behind the playback page's requests.
class OpenedOnlineCheckDialog : public OnlineCheckDialog {
 public:
  HWND GetInstance() override {
    inspection::CDlgOnlineCheck& dialog = inspection::CDlgOnlineCheck::GetInstance();
    const HWND window = dialog.EnsureWindow();
    AppContext* context = GetAppContext();
    dialog.FitToMonitorOf(context ? context->hMainWnd : nullptr);
    // closed_ is read when the window closes, so a handler set after this call still runs.
    dialog.SetClosedHandler([this] {
      if (closed_) closed_();
    });
    return window;
  }
  HWND Window() const override {
    const HWND window = inspection::CDlgOnlineCheck::GetInstance().GetHWND();
    // A closed dialog is only hidden, so visibility counts too; BringToFront and Close then leave
    // a hidden window alone.
    return window && IsWindow(window) && IsWindowVisible(window) ? window : nullptr;
  }
  void BringToFront() override {
    if (const HWND window = Window()) SetForegroundWindow(window);
  }
  void ResetAssignee(int storeId) override { inspection::CDlgOnlineCheck::GetInstance().ResetAssignee(storeId); }
  void FillStoreList(const std::vector<SdkExamNameItem>& tasks) override {
    inspection::CDlgOnlineCheck::GetInstance().FillTaskList(tasks);
  }
  void BeginCheck(const SdkStoreInfo& store, int mode) override {
    inspection::CDlgOnlineCheck::GetInstance().BeginCheck(store, mode);
  }
  SIZE Size() const override {
    RECT rect{};
    const HWND window = inspection::CDlgOnlineCheck::GetInstance().GetHWND();
    // Without a window the caller still gets the fixed width, with height 0.
    if (!window || !GetWindowRect(window, &rect)) return SIZE{inspection::CDlgOnlineCheck::kWidth, 0};
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
  }
  // Shown without activation; the autosave starts with the check.
  void ShowAt(POINT topLeft) override {
    inspection::CDlgOnlineCheck& dialog = inspection::CDlgOnlineCheck::GetInstance();
    const HWND window = dialog.GetHWND();
    if (!window) return;
    // SWP_NOSIZE makes the two zeros ignored, so the size set by FitToMonitorOf stays.
    SetWindowPos(window, nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    dialog.StartAutosave();
  }
  void SetClosedHandler(std::function<void()> handler) override { closed_ = std::move(handler); }
  void Close() override {
    // SendMessageW returns only after the dialog has handled the close.
    if (const HWND window = Window()) SendMessageW(window, WM_CLOSE, 0, 0);
  }

 private:
  std::function<void()> closed_;
};

}  // namespace

namespace inspection {

OnlineCheckDialogSource OnlineCheckDialogServices() {
  OnlineCheckDialogSource source;
  source.make = []() -> std::unique_ptr<OnlineCheckDialog> { return std::make_unique<OpenedOnlineCheckDialog>(); };
  source.storeInProgress = [] {
    const CDlgOnlineCheck& dialog = CDlgOnlineCheck::GetInstance();
    const HWND window = dialog.GetHWND();
    // 0 means that no check is in progress: either there is no window, or closing has reset the
    // store id.
    return window && IsWindow(window) ? dialog.StoreId() : 0;
  };
  return source;
}

}  // namespace inspection
