#pragma once
// The camera picker of the store-duty plan form: the cameras of one
// store, the chosen ones selected; saving hands the selection to the
// editor. Modal; it cannot be dragged.
#include <vexor/directui/app_window.h>

#include <cstdint>

namespace DirectUICore {
class CContainerUI;
class CLabelUI;
}  // namespace DirectUICore

class CStoreKeepSelectIpcDlg : public DirectUICore::CAppWindow {
 public:
  explicit CStoreKeepSelectIpcDlg(int32_t storeId);
  void FillCameras(int32_t storeId);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CStoreKeepSelectIpcDlg"; }
  void Init() override;
  void OnCloseClick(DirectUICore::TNotifyUI&) { Close(2); }
  void OnSaveClick(DirectUICore::TNotifyUI&);
  UI_DECLARE_EVENT_TABLE(CStoreKeepSelectIpcDlg)

 private:
  DirectUICore::CLabelUI* title_ = nullptr;
  DirectUICore::CContainerUI* tile_ = nullptr;
  int32_t storeId_ = 0;
};
