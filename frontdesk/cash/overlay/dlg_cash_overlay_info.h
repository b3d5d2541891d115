#pragma once
// The receipt of one order of the cash-overlay page, with "look video",
// which closes the dialog and then asks the page (through the main window)
// to play the order it remembered. One at a time.
#include <apigate/cash_records.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/dialog_builder.h>

#include "video/overlays/cash_container_info_imp.h"

class CDlgCashOverlayInfo : public DirectUICore::CAppWindow, public CashContainerInfoImp {
  UI_DECLARE_EVENT_TABLE(CDlgCashOverlayInfo)

 public:
  static constexpr const wchar_t* kLayout = L"Cash_Overlay/Dlg_CashOverlay_Info.xml";
  CDlgCashOverlayInfo();
  // Copied before the window is created.
  TradeInfo trade{};

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CDlgCashOverlayInfo"; }
  void Init() override;
  void OnClose(DirectUICore::TNotifyUI& msg) override;
  virtual void OnLookVideo(DirectUICore::TNotifyUI& msg);

 private:
  Row* NewRow();

  DirectUICore::CDialogBuilder rowBuilder_;
  bool rowLayoutRead_ = false;
  DirectUICore::CContainerUI* receipt_ = nullptr;
};

// Runs the receipt of `trade` modally over `owner`; returns at once while
// another one is open. The result of the modal run (0 when none ran).
int OpenCashOverlayInfoDlg(HWND owner, const TradeInfo& trade);
