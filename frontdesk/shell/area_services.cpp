/*
 * Fills the hooks declared in the base headers with implementations from the shell, device
 * configuration and inspection areas, so that code in base can open these dialogs through the
 * hooks without including the higher areas.
 */
#include "shell/area_services.h"

#include "base/device_config_entry.h"
#include "base/event_type_dialogs.h"
#include "base/live_inspection.h"
#include "base/notify_boxes.h"
#include "base/online_check_dialog.h"
#include "base/password_settings.h"
#include "devconfig/device_config_dlg.h"
#include "inspection/inspection_services.h"
#include "shell/settings/settings_dlg.h"

void RegisterAreaServices() {
  SetNotifyBoxes(NotifyBoxServices());
  SetPasswordSettingsOpener([] { ShowPasswordSetting(); });
  SetDeviceConfigEntry(DeviceConfigDialogEntry());
  SetLiveInspection(inspection::LiveInspectionServices());
  SetEventTypeDialogs(inspection::EventTypeDialogServices());
  SetOnlineCheckDialogSource(inspection::OnlineCheckDialogServices());
}
