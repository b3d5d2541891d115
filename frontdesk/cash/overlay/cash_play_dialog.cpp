/*
 * Carries a playback dialog from binding its controls to giving up its shared records.
 * BindCellAndScale comes before TellAppContext(true), which stores the handle of the cell found
 * there. In between opening and closing, player notifications are matched to the cell by window
 * handle and turned into display states. StopAndForget ends the play once, whichever way the
 * dialog closes, and the destructor covers a window that never got a close.
 */
#include "cash/overlay/cash_play_dialog.h"

#include <apigate/cash_records.h>
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/ui_defs.h>
#include <vexor/win32/windows.h>

#include "base/app_context.h"
#include "base/helpers/text_convert.h"
#include "cash/overlay/cash_controls.h"
#include "cash/overlay/cash_wnd_ui.h"
#include "playback/scale_time_tip_dlg.h"
#include "ui/lang_text.h"
#include "ui/controls/cash_scale_ui.h"
#include "video/cells/video_wnd_imp.h"

std::string CashTimelineKey(const std::wstring& serial) {
  std::string key;
  CStringToAnsiString(serial, key);
  if (key.size() > kCashTimelineKeyBytes) key.resize(kCashTimelineKeyBytes);
  return key;
}

CCashPlayDialog::CCashPlayDialog(LPCWSTR layout, ForgetWindow forgetWindow)
    : CAppWindow(layout, 255, true), forgetWindow_(forgetWindow) {}

CCashPlayDialog::~CCashPlayDialog() {
  // Only the records are given up here, through the stored handle; the cell and the player are
  // left alone.
  if (!closed_) TellAppContext(false);
  DestroyTimeTip();
}

DirectUICore::CControlUI* CCashPlayDialog::CreateControl(LPCWSTR className) {
  // The first factory that knows the class name wins; the base class is asked last.
  if (DirectUICore::CControlUI* control = CreateCashPlaybackControl(className)) return control;
  if (DirectUICore::CControlUI* control = CreateCashControl(className)) return control;
  return CAppWindow::CreateControl(className);
}

void CCashPlayDialog::BindCellAndScale(int32_t negativeAdvance) {
  scale_ = dynamic_cast<CCashScaleUI*>(FindControl(L"scaleCash"));
  if (scale_) scale_->SetWindowNumber(1);
  SdkCashOverlaySetting setting{};
  // Set before the call so that the defaults stand when there is no main module or it fills in
  // nothing.
  setting.nAdvanceTime = kDefaultAdvanceSeconds;
  setting.nDisplayTime = kDefaultDisplaySeconds;
  if (HubletMain* main = GetMainPtr()) main->GetCashOverlaySetting(&setting);
  // An advance of 0 is valid and kept, while -5 gives way to the caller's value; a display time of
  // 0 or less becomes 20.
  advanceSeconds_ = setting.nAdvanceTime >= 0 ? setting.nAdvanceTime : negativeAdvance;
  displaySeconds_ = setting.nDisplayTime >= 1 ? setting.nDisplayTime : kDefaultDisplaySeconds;
  if (scale_) {
    scale_->advanceSeconds = advanceSeconds_;
    scale_->displaySeconds = displaySeconds_;
  }
  cell_ = dynamic_cast<CCashWndUI*>(FindControl(L"videoWnd"));
  if (cell_) {
    // The pointer may be null when the layout has no timeline.
    cell_->cashScale = scale_;
    cell_->receiptMode = 1;
  }
  timeTip_ = new CScaleTimeTipDlg();
  // On failure the pointer goes back to null, which DestroyTimeTip accepts.
  if (!timeTip_->Create(GetHWND(), L"", WS_POPUP, WS_EX_TOOLWINDOW)) {
    delete timeTip_;
    timeTip_ = nullptr;
  }
}

void CCashPlayDialog::DestroyTimeTip() {
  if (!timeTip_) return;
  if (timeTip_->GetHWND() && ::IsWindow(timeTip_->GetHWND())) ::DestroyWindow(timeTip_->GetHWND());
  delete timeTip_;
  timeTip_ = nullptr;
}

bool CCashPlayDialog::FollowTimeTip(DirectUICore::TNotifyUI& msg) {
  return FollowScaleTimeTip(msg, GetHWND(), timeTip_);
}

void CCashPlayDialog::ShowTitle(const std::wstring& storeAndCamera) {
  storeAndCamera_ = storeAndCamera;
  DirectUICore::CControlUI* label = FindControl(L"lbTitleName");
  if (!label) return;
  // An empty name clears the label, so no title starts with a bare dash.
  if (storeAndCamera_.empty()) {
    label->SetText(L"");
    return;
  }
  label->SetText(storeAndCamera_ + L" - " + LangText("STRING_CASH_OVERLAY_VIDEO"));
}

void CCashPlayDialog::OnLanguageChange() {
  DirectUICore::CAppWindow::OnLanguageChange();
  ShowTitle(storeAndCamera_);
}

// The application's record of the open cash playback and its cell: taken
// on opening, given up only by the dialog that holds it.
void CCashPlayDialog::TellAppContext(bool open) {
  AppContext* context = GetAppContext();
  if (open) {
    // Both handles are stored now because closing compares and reports the dialog's handle when
    // the window may already be gone.
    window_ = GetHWND();
    cellWindow_ = cell_ ? cell_->GetHWND() : nullptr;
    if (context) {
      context->hCashPlayDlg = window_;
      context->hCashPlayFore = cellWindow_;
    }
    return;
  }
  // Another dialog may have taken the record since; then its entries stay.
  if (context && window_ && context->hCashPlayDlg == window_) {
    context->hCashPlayDlg = nullptr;
    context->hCashPlayFore = nullptr;
  }
  // The slot is told even when the application's record belonged to another dialog.
  if (forgetWindow_) forgetWindow_(window_);
}

LRESULT CCashPlayDialog::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The receipt window is placed anew on each move of the dialog, and the message still goes on to
  // the base class.
  if (msg == WM_MOVE && cell_) cell_->PlaceReceiptWindow();
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

// --- the cell's play notifications

bool CCashPlayDialog::IsCellRecord(const PlayWndInfo& record) const {
  return cell_ && cell_->GetHWND() && VexHandleFromValue(record.hWnd) == cell_->GetHWND();
}

PlayWndInfo CCashPlayDialog::CellRecord() const {
  PlayWndInfo record{};
  HubletQzSdk* player = GetQzSdkPtr();
  if (player && cell_) player->GetHwndPlayState(cell_->GetHWND(), &record);
  return record;
}

bool CCashPlayDialog::ShowCellStarting(WPARAM wParam) {
  if (!wParam) return false;
  // wParam is the address of a record owned by the sender, so the work goes on with a copy.
  const PlayWndInfo record = *reinterpret_cast<const PlayWndInfo*>(wParam);
  if (!IsCellRecord(record)) return false;
  cell_->ShowPlayState(record, kCellReplayLoading);
  if (scale_) scale_->SetDeviceSn(vexbase::FieldText(record.achDeviceSn));
  return true;
}

void CCashPlayDialog::ShowCellPlaying(WPARAM window) {
  PlayWndInfo record{};
  HubletQzSdk* player = GetQzSdkPtr();
  // Here wParam is a window handle, so the record is fetched from the player; a result of 0 is
  // success.
  if (player && player->GetHwndPlayState(VexHandleFromValue(window), &record) == 0 && IsCellRecord(record))
    cell_->ShowPlayState(record, kCellStreamStarting);
}

bool CCashPlayDialog::ShowCellStopped(WPARAM window) {
  PlayWndInfo record{};
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player || player->GetHwndPlayState(VexHandleFromValue(window), &record) != 0 || !IsCellRecord(record))
    return false;
  cell_->ShowPlayState(record, kCellStreamShown);
  return true;
}

LRESULT CCashPlayDialog::OnNetworkDataFailed(WPARAM wParam, LPARAM, bool& handled) {
  // Marked handled even when the record belongs to another cell or is absent.
  handled = true;
  if (!wParam) return 0;
  const PlayWndInfo record = *reinterpret_cast<const PlayWndInfo*>(wParam);
  if (IsCellRecord(record)) cell_->ShowPlayState(record, kCellPlayInfo);
  return 0;
}

// --- closing

void CCashPlayDialog::StopAndForget() {
  if (closed_) return;
  // Set before anything is stopped, so a second close, or one arriving during this one, returns at
  // once and the destructor skips its own clean-up.
  closed_ = true;
  StopOwnTimers();
  if (HubletQzSdk* player = GetQzSdkPtr(); player && cell_) {
    player->StopPlayerWindow(cell_->GetHWND(), 0);
    player->ClearTrades(cell_->GetHWND());
  }
  TellAppContext(false);
}

void CCashPlayDialog::OnClose(DirectUICore::TNotifyUI&) {
  StopAndForget();
  Close(1);
}

LRESULT CCashPlayDialog::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  StopAndForget();
  // Left unhandled so that the close message goes on to the default handling.
  handled = false;
  return 0;
}
