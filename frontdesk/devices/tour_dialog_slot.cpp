#include "devices/tour_dialog_slot.h"

#include <vexor/win32/windows.h>

#include "shell/app_context.h"

namespace {

HWND* TourDialogField(TourDialogSlot slot) {
  AppContext* context = GetAppContext();
  if (!context) return nullptr;
  return slot == TourDialogSlot::kEditing ? &context->hPollConfigDlg : &context->hPollOrderDlg;
}

}  // namespace

void RegisterTourDialog(TourDialogSlot slot, HWND window) {
  if (HWND* field = TourDialogField(slot)) *field = window;
}

void ReleaseTourDialog(TourDialogSlot slot, HWND window) {
  HWND* field = TourDialogField(slot);
  if (field && *field == window) *field = nullptr;
  if (HWND owner = ::GetWindow(window, GW_OWNER)) ::EnableWindow(owner, TRUE);
}
