/*
 * Stores the handles of open tour dialogs in the application context and reads tour groups from
 * the device module. Registering overwrites a slot, while releasing clears it only if it still
 * holds the caller's window. The group lookups all build on HubletPollGroups, which copes with an
 * absent module.
 */
#include "devices/tour_dialog_slot.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include "base/app_context.h"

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

const std::vector<PollGroupInfo>& HubletPollGroups() {
  // Static, because the function returns a reference that has to stay valid after the call.
  static const std::vector<PollGroupInfo> none;
  HubletDevice* module = GetDevicePtr();
  const std::vector<PollGroupInfo>* groups = module ? module->GetPollGroupList() : nullptr;
  return groups ? *groups : none;
}

const PollGroupInfo* HubletPollGroupById(int32_t id) {
  if (id == 0) return nullptr;
  for (const PollGroupInfo& info : HubletPollGroups()) {
    if (info.group_id == id) return &info;
  }
  return nullptr;
}

std::wstring HubletPollGroupName(const PollGroupInfo& info) {
  return vexbase::Utf8ToWide(vexbase::FieldText(info.group_name));
}
