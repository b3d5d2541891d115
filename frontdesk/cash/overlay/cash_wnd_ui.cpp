/*
 * Turns window messages into changes on the scale, posts to the play dialog and a receipt window
 * made on first use. HandleMessage is the entry point, and its handlers tell the dialog 0 for a
 * failed query, 1 for trade data and 2 for record presence. A received trade goes through
 * ShowTrade, which creates, fills, places and shows the receipt in that order. receiptWanted_
 * remembers that a trade was put up, so a cell hidden and shown again can bring its receipt back.
 */
#include "cash/overlay/cash_wnd_ui.h"

#include <apigate/cash_records.h>
#include <vexor/win32/windows.h>

#include "ui/controls/cash_scale_ui.h"
#include "video/overlays/dlg_cash_info.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"

DirectUICore::CControlUI* CreateCashPlaybackControl(LPCWSTR className) {
  const std::wstring name = className ? className : L"";
  if (name == L"CashScale") return new CCashScaleUI();
  if (name == L"CashVideoWnd") return new CCashWndUI();
  return nullptr;
}

CCashWndUI::CCashWndUI() { SetSkinXml(L"Cash_Overlay/Video_Wnd_Cash.xml"); }

CCashWndUI::~CCashWndUI() = default;

// The pointer leaves as void*, so a caller must cast it back to CCashWndUI and not to a base
// class. Other names, and null, go to the base.
void* CCashWndUI::GetInterface(LPCWSTR name) {
  if (name && std::wstring(name) == L"CashWnd") return this;
  return CReplayWndImp::GetInterface(name);
}

std::string CCashWndUI::GetScaleDeviceSn() const {
  return cashScale ? cashScale->GetDeviceSn() : std::string();
}

void CCashWndUI::PostToPlayDialog(WPARAM wParam) {
  AppContext* context = GetAppContext();
  if (context && context->hCashPlayDlg) ::PostMessageW(context->hCashPlayDlg, WM_UI_PLAY_REQUEST, wParam, 0);
}

void CCashWndUI::OnRecordList(WPARAM wParam, int kind) { OnRecordPresence(wParam, kind); }

void CCashWndUI::OnRecordPresence(WPARAM flag, int kind) {
  // Without a scale nothing is posted either. With one, a kind other than 2 or 3 changes no state
  // but still posts 2 and repaints.
  if (!cashScale) return;
  const int state = flag != 0 ? 1 : -2;
  if (kind == 2) cashScale->SetCloudState(state);
  if (kind == 3) cashScale->SetDeviceState(state);
  PostToPlayDialog(2);
  cashScale->Invalidate();
}

void CCashWndUI::OnQueryFailed() {
  ShowNotifyMsg(LangText("STRING_QUERY_FAIL_VEP"), GetHWND(), 0, 0);
  PostToPlayDialog(0);
}

void CCashWndUI::OnTradeData() {
  if (cashScale) {
    cashScale->tradeWindow = GetHWND();
    cashScale->Invalidate();
  }
  PostToPlayDialog(1);
}

// The record lives only while it is sent: the cell keeps its own copy.
void CCashWndUI::OnPosTrade(const TradeInfo* trade) {
  if (!trade) return;
  if (cashScale) {
    cashScale->tradeWindow = GetHWND();
    cashScale->Invalidate();
  }
  auto copy = std::make_unique<TradeInfo>(*trade);
  ShowTrade(*copy);
}

void CCashWndUI::EnsureReceiptWindow() {
  if (receiptWnd_) return;
  receiptWnd_ = std::make_unique<CDlgCashInfo>();
  receiptWnd_->CreatePopup(GetHWND());
  // Copied this once: a later change of receiptMode does not reach a window that already exists.
  receiptWnd_->mode = receiptMode;
}

void CCashWndUI::ShowTrade(TradeInfo& trade) {
  EnsureReceiptWindow();
  receiptWanted_ = true;
  receiptWnd_->ShowCashInfo(trade);
  PlaceReceiptWindow();
  receiptWnd_->ShowNoActivate(receiptWnd_->HasReceipt());
}

void CCashWndUI::PlaceReceiptWindow() {
  if (!receiptWnd_) return;
  receiptWnd_->SetExpend(true);
  RECT client{};
  ::GetClientRect(GetHWND(), &client);
  const int clientWidth = client.right - client.left;
  const int clientHeight = client.bottom - client.top;
  // A cell smaller than the receipt gives its own size less the margin: a client area of 400 by
  // 200 makes 350 by 150, one of 800 by 600 the full 450 by 236.
  const int height = clientHeight < kReceiptHeight ? clientHeight - kReceiptMargin : kReceiptHeight;
  const int width = clientWidth < kReceiptWidth ? clientWidth - kReceiptMargin : kReceiptWidth;
  RECT cell{};
  ::GetWindowRect(GetHWND(), &cell);
  // The position is in screen coordinates, a tenth of the cell's height below its top: a cell from
  // 100 to 500 puts the receipt at 140.
  receiptWnd_->MoveInfoWnd(cell.left, cell.top + (cell.bottom - cell.top) / 10, width, height);
}

void CCashWndUI::SyncReceiptVisibility(bool visible) {
  if (receiptWnd_) receiptWnd_->ShowNoActivate(visible && receiptWnd_->HasReceipt());
}

void CCashWndUI::ShowPlayState(const PlayWndInfo& record, int code) {
  CReplayWndImp::ShowPlayState(record, code);
  // The listed codes leave the receipt as it is. Another code ends it: with the flag dropped,
  // OnShowWindow will not bring it back.
  switch (code) {
    case kCellLoading:
    case kCellReplayLoading:
    case kCellStreamStarting:
    case kCellStreamShown:
    case kCellPlayInfo:
      return;
    default:
      receiptWanted_ = false;
      if (receiptWnd_) {
        receiptWnd_->ClearInfo();
        receiptWnd_->ShowNoActivate(false);
      }
  }
}

LRESULT CCashWndUI::OnSize(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  const LRESULT result = CReplayWndImp::OnSize(msg, wParam, lParam, handled);
  SyncReceiptVisibility(::IsWindowVisible(GetHWND()));
  return result;
}

// The window layer tells a leave without being asked, so asking for it
// only sets the flag.
void CCashWndUI::OnMouseMove() {
  if (!tracking_) tracking_ = 1;
}

void CCashWndUI::OnMouseLeave() { tracking_ = 0; }

void CCashWndUI::OnMove() { SyncReceiptVisibility(::IsWindowVisible(GetHWND())); }

void CCashWndUI::OnShowWindow(bool showing) {
  if (!receiptWnd_) return;
  receiptWnd_->ShowNoActivate(receiptWanted_ && showing && receiptWnd_->HasReceipt());
}

LRESULT CCashWndUI::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Cases that break still reach the base at the end; those that return keep the message from it.
  switch (msg) {
    case WM_MOUSEMOVE: OnMouseMove(); return 0;
    case WM_MOUSELEAVE: OnMouseLeave(); break;
    case WM_MOVE: OnMove(); break;
    case WM_SHOWWINDOW: OnShowWindow(wParam != 0); break;
    case WM_UI_RECORD_LIST: {
      bool handled = false;
      const LRESULT result = RecordListFor(wParam, lParam, 3, handled);
      if (handled) return result;
      return 0;
    }
    case WM_UI_POS_QUERY_FAILED: OnQueryFailed(); return 0;
    case WM_UI_POS_DATA: OnTradeData(); return 0;
    // wParam is a raw pointer, so the record must stay valid until this call returns.
    case WM_UI_CELL_POS_DATA: OnPosTrade(reinterpret_cast<const TradeInfo*>(wParam)); return 0;
    case WM_UI_CELL_OVERLAY_MODE:
      // Hides the receipt but keeps its content, unlike ShowPlayState, which also clears it.
      receiptWanted_ = false;
      if (receiptWnd_) receiptWnd_->ShowNoActivate(false);
      return 0;
    default: break;
  }
  return CReplayWndImp::HandleMessage(msg, wParam, lParam);
}
