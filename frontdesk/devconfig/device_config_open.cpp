// How the rest of the client reaches the device configuration dialog: the
// device list's settings entry, the capability answer it hands on, and the
// hiding of the dialog.
#include <hublet/hublet.h>

#include <vexor/base/text.h>

#include "base/stores/device_item.h"
#include "devconfig/device_config_dlg.h"

namespace {

// The capability answer the device list hands on.
void ShowFunctionAnswerInDialog(const SdkDeviceFunctionInfo* record) {
  CDeviceConfigDlg* dialog = CDeviceConfigDlg::Instance();
  if (!record || !dialog) return;
  // The capability answer of the channel the dialog waits to show.
  const DeviceSettingView& bound = dialog->currentRequest();
  if (bound.dwDeviceAutoId != record->nDeviceAutoId || bound.dwChannelId != record->nChannelId) return;
  dialog->ShowLoading(true);
  // The answer names the device as the service knows it now; the carport
  // page asks for its parking names under that name.
  dialog->OnDeviceRenamed(record->nDeviceAutoId, record->nChannelId,
                          vexbase::FieldText(record->achDeviceId, sizeof(record->achDeviceId)));
  dialog->ShowWindow(true);
}

// The device list's settings entry.
void OpenConfigDialogForDevice(HWND owner, const CDeviceItem& item) {
  CDeviceConfigDlg::Show(owner);
  CDeviceConfigDlg* dialog = CDeviceConfigDlg::Instance();
  if (!dialog) return;
  dialog->ShowWindow(false);
  dialog->SetDevice(DeviceConfigChannelOf(item));
  // Without a known capability the dialog waits for its answer, hidden.
  HubletQzSdk* player = GetQzSdkPtr();
  if (player && player->GetDeviceFunctionUser(11, item.deviceId, item.channelId) != 0) {
    dialog->ShowLoading(true);
    dialog->ShowWindow(true);
  }
}

void HideConfigDialog() {
  CDeviceConfigDlg* dialog = CDeviceConfigDlg::Instance();
  const HWND window = dialog ? dialog->GetHWND() : nullptr;
  if (window && ::IsWindow(window)) ::ShowWindow(window, SW_HIDE);
}

}  // namespace

DeviceConfigEntry DeviceConfigDialogEntry() { return {&OpenConfigDialogForDevice, &ShowFunctionAnswerInDialog, &HideConfigDialog}; }
