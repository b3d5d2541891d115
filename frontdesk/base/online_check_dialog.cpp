/*
 * Holds the process's one online check dialog and makes it on demand. GetOnlineCheckDialog fills
 * an empty slot from the installed source and falls back to a dialog that does nothing, so callers
 * need no null check.
 */
#include "base/online_check_dialog.h"

#include <utility>

namespace {

// The dialog before the inspection area handed in its own: no window, and
// its requests do nothing.
class NoOnlineCheckDialog : public OnlineCheckDialog {
 public:
  HWND GetInstance() override { return nullptr; }
  HWND Window() const override { return nullptr; }
  void BringToFront() override {}
  void ResetAssignee(int) override {}
  void FillStoreList(const std::vector<SdkExamNameItem>&) override {}
  void BeginCheck(const SdkStoreInfo&, int) override {}
  SIZE Size() const override { return SIZE{0, 0}; }
  void ShowAt(POINT) override {}
  void SetClosedHandler(std::function<void()>) override {}
  void Close() override {}
};

OnlineCheckDialogSource& SourceSlot() {
  static OnlineCheckDialogSource source;
  return source;
}

std::unique_ptr<OnlineCheckDialog>& DialogSlot() {
  static std::unique_ptr<OnlineCheckDialog> dialog;
  return dialog;
}

}  // namespace

// A dialog already in the slot stays; the new source matters for it only once the slot is empty.
void SetOnlineCheckDialogSource(OnlineCheckDialogSource source) { SourceSlot() = std::move(source); }

OnlineCheckDialog& GetOnlineCheckDialog() {
  std::unique_ptr<OnlineCheckDialog>& slot = DialogSlot();
  // When make returns null the slot stays empty, and the next call tries again.
  if (!slot && SourceSlot().make) slot = SourceSlot().make();
  if (!slot) {
    // Kept out of the slot, so a source installed later can still make the real dialog.
    static NoOnlineCheckDialog none;
    return none;
  }
  return *slot;
}

// Destroys the dialog held before, so a reference from GetOnlineCheckDialog must not be kept
// across this call.
void SetOnlineCheckDialog(std::unique_ptr<OnlineCheckDialog> dialog) { DialogSlot() = std::move(dialog); }

int InspectionInProgressStoreId() { return SourceSlot().storeInProgress ? SourceSlot().storeInProgress() : 0; }
