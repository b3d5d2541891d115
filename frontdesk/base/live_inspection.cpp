/*
 * Forwards the online check requests of live pages and cells to callbacks held in one process-wide
 * LiveInspection. Each forwarder tests its own callback before calling it, so a partly filled set
 * works too.
 */
#include "base/live_inspection.h"

#include <utility>

namespace {

// Built on first use, so a call made during static initialisation already finds a valid, empty
// set.
LiveInspection& LiveInspectionSlot() {
  static LiveInspection inspection;
  return inspection;
}

}  // namespace

// Replaces the whole set: an entry left empty in the new one switches the old one off.
void SetLiveInspection(LiveInspection inspection) { LiveInspectionSlot() = std::move(inspection); }

HWND OnlineCheckDialogWindow() { return LiveInspectionSlot().checkWindow ? LiveInspectionSlot().checkWindow() : nullptr; }

HWND EnsureOnlineCheckWindowFitted(HWND opener) {
  return LiveInspectionSlot().ensureCheckWindowFitted ? LiveInspectionSlot().ensureCheckWindowFitted(opener) : nullptr;
}

void BeginOnlineCheckTask(const SdkStoreInfo& store, const SdkExamPageInfo& task) {
  if (LiveInspectionSlot().beginCheckTask) LiveInspectionSlot().beginCheckTask(store, task);
}

void StartOnlineCheckAutosave() {
  if (LiveInspectionSlot().startCheckAutosave) LiveInspectionSlot().startCheckAutosave();
}

void OpenCollectionDialogAt(DirectUICore::CControlUI* collectionWindow, int32_t deviceAutoId, int32_t channel) {
  if (LiveInspectionSlot().openCollectionAt) LiveInspectionSlot().openCollectionAt(collectionWindow, deviceAutoId, channel);
}
