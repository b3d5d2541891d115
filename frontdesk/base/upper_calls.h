#pragma once
// Operations of higher areas that lower areas call. Each is declared here
// and defined by the area named beside it; the program and the tests link
// the whole client library, so a call reaches that definition. A lower area
// includes this header instead of the higher area's own header, so no
// include runs up the order of frontdesk/areas.txt. GUI thread only.
#include <vexor/win32/win_types.h>

#include <cstddef>

// shell/settings/settings_dlg.cpp: the settings dialog on the change-password tab
// (built when it was not open), centred and in front; its window.
HWND ShowPasswordSetting();

// shell/main_wnd/singleton_dialogs.cpp: hides the device configuration dialog when
// it is open.
void HideDeviceConfigDlg();

// shell/msg_recver.cpp: the relay window's PostLater (a delivery through the
// relay's own queue with copies of the parameters' first wBytes and lBytes
// bytes) and its count of deliveries not run yet.
void RelayPostLater(HWND target, UINT ui, WPARAM wParam, LPARAM lParam, size_t wBytes = 0, size_t lBytes = 0);
size_t RelayPendingDeliveries();

struct EventTempleItem;
struct SdkExamItem;
struct SdkExamPageInfo;
struct SdkStoreInfo;

// inspection/records/temple_sel_dlg.cpp: the event-type picker over `owner`
// (CTempleSelDlg::Pick; reportMode for the report-event dialog's list); 1
// when `record` was picked.
int PickEventTemplateItem(HWND owner, EventTempleItem* record, bool reportMode);
// inspection/records/dlg_temple_item_detail.cpp: a template item's detail over
// `owner` (DlgTempleItemDetail::Show).
int ShowTemplateItemDetail(const SdkExamItem& item, HWND owner);

// inspection/online_check/online_check_dlg.cpp: the online check dialog of the live
// page's inspection button. Its window (null before it was made);
// the window made if need be and fitted to the monitor of `opener` (null
// when it could not be made); the check begun on a store's task (assignee
// reset to the store, task and template lists filled, the check begun on
// its first page); its autosave started.
HWND OnlineCheckDialogWindow();
HWND EnsureOnlineCheckWindowFitted(HWND opener);
void BeginOnlineCheckTask(const SdkStoreInfo& store, const SdkExamPageInfo& task);
void StartOnlineCheckAutosave();

struct SdkDeviceFunctionInfo;
class CDeviceItem;

// devconfig/device_config_dlg.cpp: the device list's settings entry. The
// configuration dialog opened over `owner` for `item` (hidden until the
// device's capability is known); a capability answer shown in the dialog
// when it is of the channel the dialog waits for.
void OpenDeviceConfigFor(HWND owner, const CDeviceItem& item);
void ShowDeviceConfigFunctionAnswer(const SdkDeviceFunctionInfo* record);
