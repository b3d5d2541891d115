/*
 * Holds the one OnlineCheckDialog of the process, which callers reach through
 * GetOnlineCheckDialog. By default that is an adapter forwarding to the CDlgOnlineCheck singleton;
 * SetOnlineCheckDialog can put another in its place, such as the recording one, which logs
 * requests and shows a bare window. In both classes GetInstance creates the window and ShowAt does
 * nothing without one, so GetInstance has to be called first. Both keep the closed handler
 * themselves and run it when the dialog closes.
 */
#include "inspection/online_check_dialog.h"

#include <apigate/sdk_records.h>
#include <apigate/store_records.h>
#include <vexor/win32/windows.h>

#include <string>

#include "inspection/online_check_dlg.h"
#include "shell/app_context.h"
#include "standins/standin_log.h"

namespace {

constexpr SIZE kOnlineCheckStandInSize{760, 600};

// Records every request; its window is a plain hidden pop-up.
class RecordingOnlineCheckDialog : public OnlineCheckDialog {
 public:
  // The window can have been destroyed from outside, so the handle is tested first. The closed
  // handler is not run on this path.
  ~RecordingOnlineCheckDialog() override {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
  }
  HWND GetInstance() override {
    // A live window is reused and only a creation is recorded, so repeated calls add one log
    // entry. Without WS_VISIBLE the window stays hidden until ShowAt.
    if (!window_ || !IsWindow(window_)) {
      window_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, kOnlineCheckStandInSize.cx,
                                kOnlineCheckStandInSize.cy, nullptr, nullptr, nullptr, nullptr);
      standins::Record("CDlgOnlineCheck.GetInstance");
    }
    return window_;
  }
  // A hidden window counts here as long as it exists, which lets ShowAt use this test before the
  // first showing.
  HWND Window() const override { return window_ && IsWindow(window_) ? window_ : nullptr; }
  void BringToFront() override {
    if (!Window()) return;
    standins::Record("CDlgOnlineCheck.BringToFront");
    SetForegroundWindow(window_);
  }
  void ResetAssignee(int storeId) override { standins::Record("CDlgOnlineCheck.ResetAssignee " + std::to_string(storeId)); }
  void FillStoreList(const std::vector<SdkExamNameItem>& stores) override {
    standins::Record("CDlgOnlineCheck.FillStoreList " + std::to_string(stores.size()));
  }
  void BeginCheck(const SdkStoreInfo& store, int mode) override {
    standins::Record("CDlgOnlineCheck.BeginCheck " + std::to_string(store.nStoreId) + " " + std::to_string(mode));
  }
  SIZE Size() const override { return kOnlineCheckStandInSize; }
  void ShowAt(POINT topLeft) override {
    if (!Window()) return;
    SetWindowPos(window_, nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    standins::Record("CDlgOnlineCheck.ShowAt " + std::to_string(topLeft.x) + "," + std::to_string(topLeft.y));
  }
  void SetClosedHandler(std::function<void()> handler) override { closed_ = std::move(handler); }
  void Close() override {
    if (!Window()) return;
    DestroyWindow(window_);
    // Cleared before the handler runs, so a handler that asks for Window gets null and a second
    // Close returns without calling it again.
    window_ = nullptr;
    standins::Record("CDlgOnlineCheck.Close");
    if (closed_) closed_();
  }

 private:
  HWND window_ = nullptr;
  std::function<void()> closed_;
};

// The process's online check dialog behind the playback page's requests.
class OpenedOnlineCheckDialog : public OnlineCheckDialog {
 public:
  HWND GetInstance() override {
    inspection::CDlgOnlineCheck& dialog = inspection::CDlgOnlineCheck::GetInstance();
    const HWND window = dialog.EnsureWindow();
    AppContext* context = GetAppContext();
    dialog.FitToMonitorOf(context ? context->hMainWnd : nullptr);
    // Set again on every call. The lambda reads closed_ only when the dialog closes, so a handler
    // given later through SetClosedHandler is the one that runs.
    dialog.SetClosedHandler([this] {
      if (closed_) closed_();
    });
    return window;
  }
  // Unlike the recording dialog, this one reports a window only while it is visible; for a hidden
  // dialog BringToFront and Close therefore do nothing.
  HWND Window() const override {
    const HWND window = inspection::CDlgOnlineCheck::GetInstance().GetHWND();
    return window && IsWindow(window) && IsWindowVisible(window) ? window : nullptr;
  }
  void BringToFront() override {
    if (const HWND window = Window()) SetForegroundWindow(window);
  }
  void ResetAssignee(int storeId) override { inspection::CDlgOnlineCheck::GetInstance().ResetAssignee(storeId); }
  // The list that the interface calls stores is the dialog's task list.
  void FillStoreList(const std::vector<SdkExamNameItem>& tasks) override {
    inspection::CDlgOnlineCheck::GetInstance().FillTaskList(tasks);
  }
  void BeginCheck(const SdkStoreInfo& store, int mode) override {
    inspection::CDlgOnlineCheck::GetInstance().BeginCheck(store, mode);
  }
  SIZE Size() const override {
    RECT rect{};
    const HWND window = inspection::CDlgOnlineCheck::GetInstance().GetHWND();
    // Before the window exists the fixed width is still reported, with height 0, so a caller can
    // already work out a horizontal position.
    if (!window || !GetWindowRect(window, &rect)) return SIZE{inspection::CDlgOnlineCheck::kWidth, 0};
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
  }
  // Shown without activation; the autosave starts with the check.
  void ShowAt(POINT topLeft) override {
    inspection::CDlgOnlineCheck& dialog = inspection::CDlgOnlineCheck::GetInstance();
    // Taken from GetHWND and not from Window, which would give null here because the dialog is
    // still hidden before its first showing.
    const HWND window = dialog.GetHWND();
    if (!window) return;
    SetWindowPos(window, nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    dialog.StartAutosave();
  }
  void SetClosedHandler(std::function<void()> handler) override { closed_ = std::move(handler); }
  void Close() override {
    // SendMessageW returns only after the window has handled WM_CLOSE. The closed handler is not
    // called here; it comes through the lambda set in GetInstance.
    if (const HWND window = Window()) SendMessageW(window, WM_CLOSE, 0, 0);
  }

 private:
  std::function<void()> closed_;
};

// A function-local static is built on first use, so callers do not depend on the order in which
// globals are initialised.
std::unique_ptr<OnlineCheckDialog>& OnlineCheckDialogSlot() {
  static std::unique_ptr<OnlineCheckDialog> dialog;
  return dialog;
}

}  // namespace

// The reference holds until SetOnlineCheckDialog replaces the object. Setting null destroys the
// current one, and the next call here makes a new default.
OnlineCheckDialog& GetOnlineCheckDialog() {
  std::unique_ptr<OnlineCheckDialog>& slot = OnlineCheckDialogSlot();
  if (!slot) slot = std::make_unique<OpenedOnlineCheckDialog>();
  return *slot;
}

void SetOnlineCheckDialog(std::unique_ptr<OnlineCheckDialog> dialog) { OnlineCheckDialogSlot() = std::move(dialog); }

std::unique_ptr<OnlineCheckDialog> MakeRecordingOnlineCheckDialog() {
  return std::make_unique<RecordingOnlineCheckDialog>();
}
