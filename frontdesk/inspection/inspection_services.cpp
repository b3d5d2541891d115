/*
 * Binds the inspection dialogs to tables of callables, so that callers can open them without
 * knowing the dialog classes. The online check and collection entries fetch their dialog through
 * GetInstance when they are called, not while the table is filled. The online check entries work
 * on the same dialog object, so what one sets is there for the next.
 */
#include "inspection/inspection_services.h"

#include <apigate/inspection_records.h>
#include <apigate/sdk_records.h>
#include <vexor/directui/control_wnd.h>
#include <vexor/win32/windows.h>

#include "inspection/online_check/collection_dlg.h"
#include "inspection/online_check/online_check_dlg.h"
#include "inspection/records/dlg_temple_item_detail.h"
#include "inspection/records/temple_sel_dlg.h"

namespace inspection {
namespace {

HWND EnsureCheckWindowFittedTo(HWND opener) {
  CDlgOnlineCheck& dialog = CDlgOnlineCheck::GetInstance();
  const HWND window = dialog.EnsureWindow();
  if (window) dialog.FitToMonitorOf(opener);
  return window;
}

// The task's lists go in before BeginCheck, which is given the store but not the task.
void BeginCheckOnStoreTask(const SdkStoreInfo& store, const SdkExamPageInfo& task) {
  CDlgOnlineCheck& dialog = CDlgOnlineCheck::GetInstance();
  dialog.ResetAssignee(store.nStoreId);
  dialog.FillTaskList(task.vecTasks);
  dialog.SetTemplateList(task.vecTemplates);
  dialog.BeginCheck(store, 0);
}

// The channel is set even when `collectionWindow` is no CControlWndUI; the picker then stays where
// it is.
void OpenCollectionPickerAt(DirectUICore::CControlUI* collectionWindow, int32_t deviceAutoId, int32_t channel) {
  CCollectionDlg* picker = CCollectionDlg::GetInstance();
  if (!picker) return;
  picker->SetChannel(deviceAutoId, channel);
  auto* tool = dynamic_cast<DirectUICore::CControlWndUI*>(collectionWindow);
  if (!tool) return;
  RECT button{};
  GetWindowRect(tool->GetHWND(), &button);
  // Puts the picker's top left corner at the button's top right one; its size, stacking order and
  // activation stay unchanged.
  SetWindowPos(picker->GetHWND(), nullptr, button.right, button.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
}

}  // namespace

LiveInspection LiveInspectionServices() {
  LiveInspection services;
  services.checkWindow = [] { return CDlgOnlineCheck::GetInstance().GetHWND(); };
  services.ensureCheckWindowFitted = &EnsureCheckWindowFittedTo;
  services.beginCheckTask = &BeginCheckOnStoreTask;
  services.startCheckAutosave = [] { CDlgOnlineCheck::GetInstance().StartAutosave(); };
  services.openCollectionAt = &OpenCollectionPickerAt;
  return services;
}

EventTypeDialogs EventTypeDialogServices() {
  EventTypeDialogs dialogs;
  dialogs.pick = &CTempleSelDlg::Pick;
  dialogs.showItemDetail = [](const SdkExamItem& item, HWND owner) { return DlgTempleItemDetail::Show(item, owner); };
  return dialogs;
}

}  // namespace inspection
