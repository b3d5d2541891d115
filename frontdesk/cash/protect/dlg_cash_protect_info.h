#pragma once
// The "cash view" of one loss-prevention trade: its receipt on the left,
// its picture on the right (with the AI mark for kind 6), and "playback",
// which asks for the cameras bound to the trade's till and then plays the
// one camera, or lets the user choose among several. Modal, one at a time.
#include <apigate/cash_records.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/dialog_builder.h>

#include <memory>

#include "video/overlays/cash_container_info_imp.h"

class CDlgCashProtectInfo : public DirectUICore::CAppWindow, public CashContainerInfoImp {
  UI_DECLARE_EVENT_TABLE(CDlgCashProtectInfo)

 public:
  static constexpr const wchar_t* kLayout = L"Cash_Protect/Dlg_CashProtect_Info.xml";
  static constexpr int kPlaybackRight = 15;
  static constexpr int kNoPictureWidth = 500;
  static constexpr int kNoPictureHeight = 640;
  static constexpr int kReceiptWidth = 415;

  CDlgCashProtectInfo(const TradeInfo& trade, const SdkCashUnusualInfo& head, HWND owner);
  ~CDlgCashProtectInfo() override;

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;
  const SdkCashUnusualInfo& Head() const { return head_; }
  // Builds the receipt into its area; called by Init.
  void ShowCashInfo();

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CDlgCashProtectInfo"; }
  void Init() override;
  void OnClose(DirectUICore::TNotifyUI& msg) override;
  virtual void OnBtnVideo(DirectUICore::TNotifyUI& msg);
  virtual LRESULT OnPosBind(WPARAM wParam, LPARAM lParam, bool& handled);

 private:
  Row* NewRow();

  std::unique_ptr<TradeInfo> trade_;  // 46 KB: kept on the heap
  SdkCashUnusualInfo head_{};
  HWND owner_ = nullptr;
  DirectUICore::CDialogBuilder rowBuilder_;
  bool rowLayoutRead_ = false;
  DirectUICore::CContainerUI* receipt_ = nullptr;
  DirectUICore::CControlUI* picture_ = nullptr;
  DirectUICore::CControlUI* aiMark_ = nullptr;
};

// Runs the cash view of `trade` (the receipt answer) and its `head` over
// `owner`; returns at once (0) while another one is open, else the modal
// result.
int ShowCashProtectInfoDlg(const TradeInfo& trade, HWND owner, const SdkCashUnusualInfo& head);
// Whether a cash view is open now.
bool CashProtectInfoDlgOpen();
