/*
 * Shows one trade as a modal receipt and, on request, hands over to the main window for the video.
 * OpenCashOverlayInfoDlg copies the trade in and runs the dialog, Init adds the title and lets
 * ComposeReceipt ask NewRow for the rows below it. The trade must be set before the window is
 * created, because Init reads it.
 */
#include "cash/overlay/dlg_cash_overlay_info.h"

#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/win32/windows.h>

#include <memory>

#include "base/app_context.h"
#include "base/wm_ui_ids.h"

namespace {
bool cashOverlayInfoOpen = false;
}  // namespace

UI_BEGIN_EVENT_TABLE(CDlgCashOverlayInfo, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnCashVideo", OnLookVideo)
UI_ON_NOTIFY(L"click", L"BtnTitleClose", OnClose)
UI_END_EVENT_TABLE()

CDlgCashOverlayInfo::CDlgCashOverlayInfo() : CAppWindow(kLayout, 255, false) {}

CashContainerInfoImp::Row* CDlgCashOverlayInfo::NewRow() {
  // The first row reads the layout by name and later ones reuse what the builder holds. The flag
  // is set only once a row was built, so a failed first try names the layout again. A control that
  // is not a Row comes back as null.
  if (!receipt_) return nullptr;
  DirectUICore::CControlUI* built = rowLayoutRead_ ? rowBuilder_.Create(this, &pm_, receipt_)
                                                   : rowBuilder_.Create(kDialogRowLayout, this, &pm_, receipt_);
  rowLayoutRead_ = rowLayoutRead_ || built != nullptr;
  return dynamic_cast<Row*>(built);
}

// The title (store, "-", till) is a plain label above the receipt rows.
void CDlgCashOverlayInfo::Init() {
  receipt_ = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"CashInfoExpend"));
  if (!receipt_) return;
  std::wstring label, title;
  GetReceiptField(kCashFieldTitle, trade, label, title);
  auto* heading = new DirectUICore::CLabelUI();
  heading->SetName(L"LbCashTitle");
  heading->SetFixedHeight(28);
  heading->SetAttribute(L"textcolor", L"#FFFF8600");
  heading->SetAttribute(L"align", L"center");
  heading->SetAttribute(L"font", L"1");
  heading->SetText(title);
  heading->SetToolTip(title);
  receipt_->Add(heading);
  auto* gap = new DirectUICore::CControlUI();
  gap->SetFixedHeight(28);
  receipt_->Add(gap);
  CashReceiptOptions options;
  // The heading added above already carries the title, so the composed receipt leaves its own out.
  options.titleLine = false;
  options.separators = true;
  options.paymentRows = false;
  options.welcomeLine = false;
  options.receiptWidth = 460;
  options.font = 0;
  ComposeReceipt(trade, options, [this] { return NewRow(); });
}

void CDlgCashOverlayInfo::OnClose(DirectUICore::TNotifyUI&) { Close(1); }

void CDlgCashOverlayInfo::OnLookVideo(DirectUICore::TNotifyUI&) {
  Close(1);
  AppContext* context = GetAppContext();
  // The message carries no order, so its receiver must already know which one to play.
  if (context && context->hMainWnd) ::PostMessageW(context->hMainWnd, WM_UI_CASH_OVERLAY_INFO, 0, 0);
}

int OpenCashOverlayInfoDlg(HWND owner, const TradeInfo& trade) {
  if (cashOverlayInfoOpen) return 0;
  cashOverlayInfoOpen = true;
  auto dialog = std::make_unique<CDlgCashOverlayInfo>();
  dialog->trade = trade;
  int result = 0;
  if (dialog->Create(owner, L"", WS_POPUP, 0)) {
    dialog->CenterWindow();
    result = static_cast<int>(dialog->ShowModal());
  }
  // Reset after a failed creation too, or no later receipt could open.
  cashOverlayInfoOpen = false;
  return result;
}
