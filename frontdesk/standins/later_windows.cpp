/*
 * Offers a relayed notification to the play-window handler and then to the in-place handler, and
 * logs what neither takes. It also keeps a table of dialog windows by name and a flag for open
 * video, both held in function statics and set from outside. Requests to save, show or open
 * something end as log lines.
 */
#include "standins/later_windows.h"

#include <apigate/sdk_records.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <map>

#include "devices/device_view.h"
#include "shell/inplace_notices.h"
#include "standins/standin_log.h"
#include "video/play_window_notices.h"

namespace standins {
namespace {

std::map<std::string, HWND>& Dialogs() {
  static std::map<std::string, HWND> windows;
  return windows;
}

}  // namespace

void CreateStartupSingletons() {
  // One refresher for the process, from the first start-up on; it lives
  // until the process ends.
  static CDeviceView* refresher = new CDeviceView();
  (void)refresher;
  // Logged on each call, though the refresher is created on the first one only.
  Record("Startup.Singletons");
}

void RelayLater(unsigned hubId, WPARAM wParam, LPARAM lParam) {
  // The in-place handler sees a notification only when this one returned false, and a handled one
  // leaves no line here.
  if (HandlePlayWindowNotice(hubId, wParam, lParam)) return;
  if (HandleInPlaceNotice(hubId, wParam, lParam)) return;
  Record("Relay.Later " + std::to_string(hubId));
}

HWND DialogWindow(const char* name, bool create) {
  auto found = Dialogs().find(name);
  // A stored handle can outlive its window, so it counts only while IsWindow accepts it; a stale
  // entry stays until SetDialogWindow replaces or erases it.
  if (found != Dialogs().end() && IsWindow(found->second)) return found->second;
  // With `create` the request is logged and the result is still null, so a caller must cope with
  // having no window.
  if (create) Record(std::string("Dialog.Create ") + name);
  return nullptr;
}

void SetDialogWindow(const char* name, HWND window) {
  if (window) {
    Dialogs()[name] = window;
  } else {
    Dialogs().erase(name);
  }
}

void ShowRecordSaved(int kind, const std::wstring& path) {
  Record("RecordSaved " + std::to_string(kind) + " " + vexbase::WideToUtf8(path));
}

}  // namespace standins

namespace standins {
namespace {

bool& VideoOpenFlag() {
  static bool open = false;
  return open;
}

}  // namespace

void SavePlayWindows() { Record("HubletQzSdk.SavePlayWndList"); }
bool AnyVideoStillOpen() { return VideoOpenFlag(); }
void SetVideoStillOpen(bool open) { VideoOpenFlag() = open; }

}  // namespace standins

namespace standins {

SIZE OnlineCheckDialogSize() { return SIZE{760, 600}; }

void OnlineCheckShowForTask(const SdkExamPageInfo& task, const SdkStoreInfo& store, POINT topLeft) {
  // Two tasks and one template for store 7 at (10, 20) end the line with "2 1 7 10,20".
  Record("CDlgOnlineCheck.ShowForTask " + std::to_string(task.vecTasks.size()) + " " +
         std::to_string(task.vecTemplates.size()) + " " + std::to_string(store.nStoreId) + " " +
         std::to_string(topLeft.x) + "," + std::to_string(topLeft.y));
}

}  // namespace standins
