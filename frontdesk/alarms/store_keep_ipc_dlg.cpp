/*
 * Each camera of the store becomes an option button whose tag carries the camera's pointer, and
 * that pointer links this dialog with the editor behind CStoreKeepSetDlg::Instance(). Init finds
 * the tile and fills it, asking the editor which cameras it already holds. A save reads the
 * pointers back from the selected options and gives them to the editor in one call.
 */
#include "alarms/store_keep_ipc_dlg.h"

#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/win32/windows.h>

#include <vector>

#include "alarms/store_keep_set_dlg.h"
#include "base/stores/org_tree_cache.h"

namespace {

CGroup* StoreKeepPickerStore(int32_t storeId) {
  for (CGroup* store : OrgTreeCache::GetInstance()->Stores()) {
    if (store->id == storeId) return store;
  }
  return nullptr;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CStoreKeepSelectIpcDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnIpcClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnIpcSave", OnSaveClick)
UI_END_EVENT_TABLE()

CStoreKeepSelectIpcDlg::CStoreKeepSelectIpcDlg(int32_t storeId)
    : CAppWindow(L"STORE_KEEP_SELECT_IPC.xml", 255, false), storeId_(storeId) {}

void CStoreKeepSelectIpcDlg::Init() {
  title_ = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"selectipctitle"));
  tile_ = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"SelectIPClayout"));
  if (storeId_ != 0) FillCameras(storeId_);
}

void CStoreKeepSelectIpcDlg::FillCameras(int32_t storeId) {
  CGroup* store = StoreKeepPickerStore(storeId);
  if (!store || !tile_) return;
  CStoreKeepSetDlg* editor = CStoreKeepSetDlg::Instance();
  for (CDeviceItem* camera : store->devices) {
    auto* option = new DirectUICore::COptionUI();
    option->ApplyAttributeList(
        L"width=\"136\" height=\"27\" font=\"2\" bkcolor=\"#FF878787\" textcolor=\"#FF525252\" "
        L"selectedimage=\"file='EVENT_SELECT_BK.png'\"");
    option->SetText(camera->name);
    option->SetToolTip(camera->name);
    // IsCameraChosen compares this pointer, not a name or id, so the options must be built from
    // the same organisation tree objects the editor uses.
    option->SetTag(reinterpret_cast<uint64_t>(camera));
    option->Selected(editor && editor->IsCameraChosen(camera), false);
    tile_->Add(option);
  }
}

void CStoreKeepSelectIpcDlg::OnSaveClick(DirectUICore::TNotifyUI&) {
  std::vector<CDeviceItem*> cameras;
  for (int k = 0; tile_ && k < tile_->GetCount(); ++k) {
    auto* option = dynamic_cast<DirectUICore::COptionUI*>(tile_->GetItemAt(k));
    if (option && option->IsSelected()) cameras.push_back(reinterpret_cast<CDeviceItem*>(option->GetTag()));
  }
  // SetCameras replaces the editor's choice rather than adding to it, so saving with nothing
  // selected empties it.
  if (CStoreKeepSetDlg* editor = CStoreKeepSetDlg::Instance()) editor->SetCameras(cameras);
  Close(1);
}

LRESULT CStoreKeepSelectIpcDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // 1 is HTCLIENT: caption and borders count as client area, so Windows starts no move or resize
  // there.
  if (msg == WM_NCHITTEST) return 1;
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}
