#include "inspection/online_check_dialog.h"

#include <apigate/sdk_records.h>
#include <apigate/store_records.h>
#include <vexor/win32/windows.h>

#include <string>

#include "standins/standin_log.h"

namespace {

constexpr SIZE kOnlineCheckStandInSize{760, 600};

// Records every request; its window is a plain hidden pop-up.
class RecordingOnlineCheckDialog : public OnlineCheckDialog {
 public:
  ~RecordingOnlineCheckDialog() override {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
  }
  HWND GetInstance() override {
    if (!window_ || !IsWindow(window_)) {
      window_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, kOnlineCheckStandInSize.cx,
                                kOnlineCheckStandInSize.cy, nullptr, nullptr, nullptr, nullptr);
      standins::Record("CDlgOnlineCheck.GetInstance");
    }
    return window_;
  }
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
    window_ = nullptr;
    standins::Record("CDlgOnlineCheck.Close");
    if (closed_) closed_();
  }

 private:
  HWND window_ = nullptr;
  std::function<void()> closed_;
};

std::unique_ptr<OnlineCheckDialog>& OnlineCheckDialogSlot() {
  static std::unique_ptr<OnlineCheckDialog> dialog;
  return dialog;
}

}  // namespace

OnlineCheckDialog& GetOnlineCheckDialog() {
  std::unique_ptr<OnlineCheckDialog>& slot = OnlineCheckDialogSlot();
  if (!slot) slot = std::make_unique<RecordingOnlineCheckDialog>();
  return *slot;
}

void SetOnlineCheckDialog(std::unique_ptr<OnlineCheckDialog> dialog) { OnlineCheckDialogSlot() = std::move(dialog); }
