/*
 * Holds a few answers for the main window in one process-wide state and logs the dialog requests.
 * The tour flag and the two window sets can be read from the idle monitor's thread, so the flag is
 * atomic and the sets share a mutex, while the tree flag and the store id are plain fields with no
 * lock.
 */
#include "standins/main_services.h"

#include <apigate/human_alarm_records.h>
#include <apigate/sdk_records.h>
#include <apigate/store_records.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include <atomic>
#include <mutex>
#include <set>

#include "standins/standin_log.h"

namespace {

struct MainServiceState {
  // True from the start, so the tree counts as ready until SetOrgTreeLoaded says otherwise.
  bool orgTreeLoaded = true;
  int inspectionStore = 0;
  std::atomic<bool> tourRunning{false};
  // Guards both `live` and `replay`; a function that touches either set must take it first.
  std::mutex playingLock;
  std::set<HWND> live;
  std::set<HWND> replay;
};

MainServiceState& ServiceState() {
  static MainServiceState state;
  return state;
}

}  // namespace

namespace standins {

void HideDeviceConfig() { Record("CDeviceConfigDlg.Hide"); }
bool OrgTreeLoaded() { return ServiceState().orgTreeLoaded; }
void SetOrgTreeLoaded(bool loaded) { ServiceState().orgTreeLoaded = loaded; }
bool TourRunning() { return ServiceState().tourRunning.load(); }
void SetTourRunning(bool running) { ServiceState().tourRunning = running; }

bool IsWndPlaying(HWND window) {
  std::lock_guard<std::mutex> lock(ServiceState().playingLock);
  return ServiceState().live.count(window) > 0;
}

bool IsReplayListed(HWND window) {
  std::lock_guard<std::mutex> lock(ServiceState().playingLock);
  return ServiceState().replay.count(window) > 0;
}

// Adds to one set and leaves the other alone, so a window set both ways is found by IsWndPlaying
// and by IsReplayListed.
void SetPlayingWindow(HWND window, bool replay) {
  std::lock_guard<std::mutex> lock(ServiceState().playingLock);
  (replay ? ServiceState().replay : ServiceState().live).insert(window);
}

void ClearPlayingWindows() {
  // One lock covers both clears, so no reader gets in between them.
  std::lock_guard<std::mutex> lock(ServiceState().playingLock);
  ServiceState().live.clear();
  ServiceState().replay.clear();
}

void CashOverlayShow(HWND, const char* tradeNumber) {
  // A null trade number is logged as empty text, since appending a null pointer to a std::string
  // is undefined.
  Record(std::string("CDlgCashInfo.ShowCashInfo ") + (tradeNumber ? tradeNumber : ""));
}


void CollectionDialogForCell(int storeId, int deviceAutoId, int channel) {
  Record("CCollectionDlg.SetChannel " + std::to_string(storeId) + " " + std::to_string(deviceAutoId) + " " +
         std::to_string(channel));
}

int InspectionStoreId() { return ServiceState().inspectionStore; }
void SetInspectionStoreId(int storeId) { ServiceState().inspectionStore = storeId; }




}  // namespace standins
