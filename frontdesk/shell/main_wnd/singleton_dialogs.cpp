/*
 * Looks up the window handles of the client's shared dialogs, directly or by name, with nullptr
 * meaning that there is no window. Where a dialog object or a stored handle supplies the value,
 * LiveWindow filters it; the two distance dialogs answer through their own ExistingWindow.
 * Creation on request is offered for device configuration and the online check.
 */
#include "shell/main_wnd/singleton_dialogs.h"

#include <vexor/win32/windows.h>

#include <cstring>

#include "devconfig/device_config_dlg.h"
#include "inspection/export/exam_export_worker.h"
#include "inspection/online_check/online_check_dlg.h"
#include "recognition/faces/eye_distance_set_dlg.h"
#include "recognition/faces/face_shop_dlg.h"
#include "recognition/faces/factory_distance_set_dlg.h"
#include "base/app_context.h"
#include "video/snapshots/report_event_dlg.h"
#include "video/snapshots/snap_shot_dlg.h"

namespace {

// A stored handle can outlast its window, so it is checked with IsWindow before a caller gets it.
HWND LiveWindow(HWND window) { return window && ::IsWindow(window) ? window : nullptr; }

}  // namespace

HWND DeviceConfigWindow(bool create) {
  if (create && !CDeviceConfigDlg::Instance()) {
    AppContext* context = GetAppContext();
    CDeviceConfigDlg::Show(context ? context->hMainWnd : nullptr);
  }
  // The instance is fetched again because Show may just have created it; if there is still none,
  // the result is nullptr.
  CDeviceConfigDlg* dialog = CDeviceConfigDlg::Instance();
  return dialog ? LiveWindow(dialog->GetHWND()) : nullptr;
}

void HideDeviceConfigDlg() {
  if (HWND window = DeviceConfigWindow()) ::ShowWindow(window, SW_HIDE);
}

HWND OnlineCheckWindow(bool create) {
  inspection::CDlgOnlineCheck& dialog = inspection::CDlgOnlineCheck::GetInstance();
  if (create) return dialog.EnsureWindow();
  return LiveWindow(dialog.GetHWND());
}

HWND SnapshotWindow() {
  CSnapShotDlg* dialog = CSnapShotDlg::Get();
  return dialog ? LiveWindow(dialog->GetHWND()) : nullptr;
}

HWND ReportEventWindow() {
  ReportEventDlg* dialog = ReportEventDlg::Get();
  return dialog ? LiveWindow(dialog->GetHWND()) : nullptr;
}

HWND BatchExportWindow() { return LiveWindow(inspection::BatchExportDlgWindow().load()); }

HWND FaceShopWindow() {
  CFaceShopDlg* dialog = CFaceShopDlg::GetInstance();
  return dialog ? LiveWindow(dialog->GetHWND()) : nullptr;
}

HWND EyeDistanceWindow() { return CEyeDistanceSetDlg::ExistingWindow(); }

HWND FactoryDistanceWindow() { return CFactoryDistanceSetDlg::ExistingWindow(); }

// Names must match exactly, including case. The create flag reaches only "DeviceConfig" and
// "OnlineCheck" and is ignored for the others; a null or unknown name yields nullptr.
HWND SingletonDialogWindow(const char* name, bool create) {
  if (!name) return nullptr;
  const auto is = [name](const char* wanted) { return std::strcmp(name, wanted) == 0; };
  if (is("DeviceConfig")) return DeviceConfigWindow(create);
  if (is("OnlineCheck")) return OnlineCheckWindow(create);
  if (is("Snapshot")) return SnapshotWindow();
  if (is("ReportEvent")) return ReportEventWindow();
  if (is("BatchExport")) return BatchExportWindow();
  if (is("FaceShop")) return FaceShopWindow();
  if (is("EyeDistanceSet")) return EyeDistanceWindow();
  if (is("FactoryDistanceSet")) return FactoryDistanceWindow();
  return nullptr;
}
