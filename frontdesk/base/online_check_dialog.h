#pragma once
// What the playback page asks of the online check dialog: create it, raise
// it, prepare it for a store and start the check, and hear when it closes.
// The process holds the online check dialog of the inspection area behind
// it, as that area hands it in at start-up (SetOnlineCheckDialogSource);
// tests of the pages may put a recording dialog in its place.
#include <vexor/win32/win_types.h>

#include <functional>
#include <memory>
#include <vector>

struct SdkExamNameItem;
struct SdkStoreInfo;

class OnlineCheckDialog {
 public:
  virtual ~OnlineCheckDialog() = default;
  // The dialog's window, created on first use (a pop-up without owner).
  virtual HWND GetInstance() = 0;
  // The window while it exists; null otherwise.
  virtual HWND Window() const = 0;
  virtual void BringToFront() = 0;
  virtual void ResetAssignee(int storeId) = 0;
  virtual void FillStoreList(const std::vector<SdkExamNameItem>& stores) = 0;
  virtual void BeginCheck(const SdkStoreInfo& store, int mode) = 0;
  virtual SIZE Size() const = 0;
  // Places the window at `topLeft` (screen) without resizing, activating
  // or reordering it, and shows it.
  virtual void ShowAt(POINT topLeft) = 0;
  // Runs once each time the dialog closes.
  virtual void SetClosedHandler(std::function<void()> handler) = 0;
  // Closes the dialog as its own close button does.
  virtual void Close() = 0;
};

// How the process's dialog is made and which store its check is on, as the
// inspection area hands them in. Until then the dialog has no window and
// does nothing, and no store is in progress.
struct OnlineCheckDialogSource {
  std::function<std::unique_ptr<OnlineCheckDialog>()> make;
  std::function<int()> storeInProgress;
};
void SetOnlineCheckDialogSource(OnlineCheckDialogSource source);

// The process's dialog: the one the source makes unless another was set.
OnlineCheckDialog& GetOnlineCheckDialog();
void SetOnlineCheckDialog(std::unique_ptr<OnlineCheckDialog> dialog);
// The store of the online inspection in progress: the online check
// dialog's store while its window exists, else 0. Live and playback cells
// of that store show their collection button.
int InspectionInProgressStoreId();
