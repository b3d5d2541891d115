/*
 * Free functions open, feed and show the single snapshot dialog for the rest of the program. Those
 * that begin a use create the dialog if needed and clear one still on screen; the others act on a
 * live dialog or do nothing. For a capture, SnapshotDialogPrepare returns the picture path, and
 * SnapshotDialogRefresh shows the dialog once called with that same path. The alarm and
 * handed-over sources are set on an open dialog, which SnapshotDialogShowPicture then displays.
 */
#include "video/snapshots/snap_shot_dlg_openers.h"

#include <apigate/human_alarm_records.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include "base/app_context.h"
#include "video/snapshots/snap_shot_dlg.h"

namespace {

// Returns null if the window could not be created, so callers must test the result.
CSnapShotDlg* OpenedSnapshotDialog() {
  const AppContext* context = GetAppContext();
  CSnapShotDlg::Show(context ? context->hMainWnd : nullptr);
  CSnapShotDlg* dialog = CSnapShotDlg::Get();
  if (dialog && IsWindowVisible(dialog->GetHWND())) dialog->HideAndClear();
  return dialog;
}

void ShowSnapshotDialogCentred(CSnapShotDlg* dialog) {
  // A visible dialog stays where the user has moved it.
  if (!dialog || IsWindowVisible(dialog->GetHWND())) return;
  dialog->CenterWindow();
  dialog->ShowWindow(true, true);
}

}  // namespace

std::wstring SnapshotDialogPrepare(const PlayWndInfo& info, bool forEvent, const std::wstring&) {
  CSnapShotDlg* dialog = OpenedSnapshotDialog();
  if (!dialog) return std::wstring();
  dialog->SetPlayWindow(forEvent, info);
  // Needs the flags from SetPlayWindow and creates the path returned below.
  dialog->InitTitle();
  dialog->LoadPictures();
  return dialog->CurrentPath();
}

void SnapshotDialogRefresh(const std::wstring& path) {
  CSnapShotDlg* dialog = CSnapShotDlg::Get();
  // A late capture from an earlier use has a different path and is ignored.
  if (!dialog || dialog->CurrentPath() != path) return;
  dialog->TakeCapturedPicture();
  ShowSnapshotDialogCentred(dialog);
}

void SnapshotDialogsReloadUsers() {
  if (CSnapShotDlg* dialog = CSnapShotDlg::Get()) dialog->LoadPictures();
}

void SnapshotDialogOpenForPicture(int32_t storeId, int32_t deviceId, int32_t channel) {
  CSnapShotDlg* dialog = OpenedSnapshotDialog();
  if (!dialog) return;
  PlayWndInfo record{};
  record.nStoreId = storeId;
  record.nDeviceAutoId = deviceId;
  record.nChannelIndex = channel;
  dialog->SetPlayWindow(true, record);
}

void SnapshotDialogSetSnapshotEvent(const std::wstring& picture, int, const std::string& textId) {
  if (CSnapShotDlg* dialog = CSnapShotDlg::Get()) dialog->SetSnapshotEvent(vexbase::WideToUtf8(picture), textId);
}

void SnapshotDialogSetHumanAlarmEvent(const std::wstring& picture, const SdkHumanAlarmDeal& source) {
  if (CSnapShotDlg* dialog = CSnapShotDlg::Get()) dialog->SetHumanAlarmEvent(vexbase::WideToUtf8(picture), source);
}

void SnapshotDialogShowPicture(const std::wstring&, bool exists) {
  CSnapShotDlg* dialog = CSnapShotDlg::Get();
  if (!dialog) return;
  if (exists) dialog->RefreshPicture();
  dialog->LoadPictures();
  ShowSnapshotDialogCentred(dialog);
}

void SnapshotDialogForDevice(int storeId, int deviceId, int channelId) {
  CSnapShotDlg* dialog = OpenedSnapshotDialog();
  if (!dialog) return;
  dialog->SetDeviceSource(storeId, deviceId, channelId);
  dialog->LoadPictures();
  // Follows SetDeviceSource, whose no-picture flag selects the offline title.
  dialog->InitTitle();
  ShowSnapshotDialogCentred(dialog);
}
