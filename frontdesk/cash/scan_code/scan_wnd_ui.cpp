/*
 * A playback cell that shows its scans as timed tips. SetTipRecords stores the list and starts a
 * timer; each firing runs NextTip, which presents one record and sets the timer for the next by
 * the distance between the two scans. UpdateTip alone makes the tip visible, and only if tips are
 * enabled, a record is being presented and the cell has a play window. Messages about records and
 * positions update the scale, and some are passed on to the playback dialog.
 */
#include "cash/scan_code/scan_wnd_ui.h"

#include <hublet/hublet.h>
#include <vexor/win32/windows.h>

#include <algorithm>

#include "cash/scan_code/scan_scale_ui.h"
#include "cash/scan_code/scan_tip_dlg.h"
#include "base/helpers/local_date.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "base/helpers/formats.h"
#include "ui/lang_text.h"

namespace {

constexpr const wchar_t* kScanCellGreyBorder = L"bordersize=\"2\" bordercolor=\"#FFD7D7D7\"";
constexpr const wchar_t* kScanCellOrangeBorder = L"bordersize=\"2\" bordercolor=\"#FFF9911B\"";

// Sets the local clock fields to 00:00:00 and converts back, so the result is the start of the
// local day rather than the UTC one.
uint32_t ScanTodayMidnight() {
  LocalSystemTime local;
  UnixTimeToLocalTime(static_cast<int64_t>(std::time(nullptr)), &local);
  local.wHour = local.wMinute = local.wSecond = 0;
  return static_cast<uint32_t>(LocalTimeToUnixTime(local));
}

}  // namespace

CScanWndUI::CScanWndUI() { SetSkinXml(L"ScanCode_Overlay/Video_Wnd_Scan.xml"); }

CScanWndUI::~CScanWndUI() {
  // Windows destroys an owned popup together with its owner, so the handle may already be gone.
  if (tip_ && IsWindow(tip_->GetHWND())) DestroyWindow(tip_->GetHWND());
}

void CScanWndUI::InitWindow() {
  CReplayWndImp::InitWindow();
  ApplyAttributeList(L"bordersize=\"1\" bordercolor=\"#FFD7D7D7\"");
}

std::string CScanWndUI::GetScaleDeviceSn() const { return scale ? scale->GetDeviceSn() : std::string(); }

void CScanWndUI::SetScaleDeviceSn(const std::string& serial) {
  if (scale) scale->SetDeviceSn(serial);
}

void CScanWndUI::OnRecordList(WPARAM found, int kind) {
  // Answers of another kind leave the scale's state alone.
  if (!scale || kind != 3) return;
  scale->SetDeviceState(found ? 1 : -2);
  scale->Invalidate();
}

void CScanWndUI::SetSelected(bool on) {
  if (selected == on) return;
  selected = on;
  ApplyAttributeList(on ? kScanCellOrangeBorder : kScanCellGreyBorder);
}

void CScanWndUI::SetTipsEnabled(bool on) {
  tipsEnabled_ = on;
  UpdateTip(true, false);
}

bool CScanWndUI::TipVisible() const { return tip_ && IsWindowVisible(tip_->GetHWND()); }

void CScanWndUI::HideTip() {
  if (tip_) tip_->ShowWindow(false, false);
}

void CScanWndUI::SetTipRecords(const std::vector<ScanCodeRecord>& records) {
  // Stops the timer of the old list first, or it would step through the new one too early. An
  // empty list ends here with no timer running.
  KillTimer(GetHWND(), kScanNextTipTimer);
  records_ = records;
  next_ = 0;
  if (records_.empty()) return;
  current_ = records_.front();
  SetTimer(GetHWND(), kScanNextTipTimer, kScanFirstTipMs, nullptr);
}

void CScanWndUI::UpdateTip(bool showAllowed, bool hideFirst) {
  HWND window = GetHWND();
  if (!window) return;
  if (!tip_) {
    // Created on first use, when the cell has a window to own it. It must not delete itself,
    // because tip_ owns the object.
    tip_ = std::make_unique<CDlgScanCodeOverlayTip>(80, false);
    tip_->Create(window, L"scan tip", WS_POPUP, WS_EX_TOOLWINDOW);
  }
  tip_->Fill(current_);
  RECT client{}, screen{};
  GetClientRect(window, &client);
  GetWindowRect(window, &screen);
  const int clientWidth = client.right - client.left, clientHeight = client.bottom - client.top;
  // A cell 400 wide gets a tip of 350 and one 600 wide gets 450. A cell 180 high gets 130, one 300
  // high gets 200. Very small cells would give zero or less, hence the minimum of 1 below.
  const int width = clientWidth - 50 < 450 ? clientWidth - 50 : 450;
  const int height = clientHeight < 200 ? clientHeight - 50 : 200;
  // A popup is placed in screen coordinates, so the window rectangle is used here: left edge of
  // the cell, a tenth of its height down.
  tip_->Place(screen.top + (screen.bottom - screen.top) / 10, screen.left, std::max(1, width), std::max(1, height));
  // An empty store id means there is no record to show yet.
  if (current_.store_id.empty()) {
    HideTip();
    return;
  }
  if (PlayRecord().hWnd == 0) {
    HideTip();
    return;
  }
  if (hideFirst) HideTip();
  if (showAllowed && tipsEnabled_ && showing_) tip_->ShowWindow(true, false);
  else HideTip();
}

// Hides the old tip, then presents record next_. The index moves on only when a record is
// presented; once it reaches the end, the call only hides and sets no timer.
void CScanWndUI::NextTip() {
  HWND window = GetHWND();
  KillTimer(window, kScanNextTipTimer);
  HideTip();
  showing_ = false;
  const size_t n = records_.size();
  if (next_ >= n) return;
  const size_t k = next_;
  auto present = [this, k] {
    current_ = records_[k];
    showing_ = true;
    UpdateTip(true, false);
    ++next_;
  };
  // The last record has no successor to measure against, so it stays for the hold time; the next
  // firing then finds the list finished and hides it.
  if (k + 1 == n) {
    present();
    SetTimer(window, kScanNextTipTimer, kScanTipHoldMs, nullptr);
    return;
  }
  const int64_t gap = scancode::ScanCreateSeconds(records_[k + 1]) - scancode::ScanCreateSeconds(records_[k]);
  // Records out of time order end the presentation.
  if (gap < 0) return;
  present();
  // With a gap shorter than the hold time no hide timer is needed, as the next step hides the tip
  // itself.
  if (gap >= kScanTipHoldMs / 1000) SetTimer(window, kScanHideTipTimer, kScanTipHoldMs, nullptr);
  // Scans at seconds 100 and 130 give 30000 ms. Two scans in the same second give 0, raised to 1
  // ms so that the next tip still follows.
  SetTimer(window, kScanNextTipTimer, static_cast<UINT>(std::max<int64_t>(1, gap * 1000)), nullptr);
}

LRESULT CScanWndUI::OnTimer(UINT msg, WPARAM timerId, LPARAM lParam, bool& handled) {
  if (timerId == kScanNextTipTimer) {
    NextTip();
    return 1;
  }
  if (timerId == kScanHideTipTimer) {
    showing_ = false;
    KillTimer(GetHWND(), kScanHideTipTimer);
    HideTip();
    return 1;
  }
  return CReplayWndImp::OnTimer(msg, timerId, lParam, handled);
}

void CScanWndUI::ShowPlayState(const PlayWndInfo& record, int code) {
  CReplayWndImp::ShowPlayState(record, code);
  // These states let the presentation run on; any other one stops the step timer and hides the
  // tip.
  if (code == kCellLoading || code == kCellReplayLoading || code == kCellStreamStarting || code == kCellStreamShown ||
      code == kCellPlayInfo)
    return;
  KillTimer(GetHWND(), kScanNextTipTimer);
  showing_ = false;
  UpdateTip(false, true);
}

LRESULT CScanWndUI::OnLButtonDown(UINT, WPARAM, LPARAM, bool& handled) {
  handled = true;
  // A left click on the selected cell sends nothing, while a right click always notifies.
  if (!selected && GetManager()) GetManager()->SendNotify(this, L"VideoSelect", 1);
  return 0;
}

LRESULT CScanWndUI::OnRButtonDown(UINT, WPARAM, LPARAM, bool& handled) {
  handled = true;
  if (GetManager()) GetManager()->SendNotify(this, L"VideoSelect", 1);
  return 0;
}

void CScanWndUI::PostPlayRequest(WPARAM wParam) {
  AppContext* context = GetAppContext();
  // Posted, not sent, so the cell does not wait for the dialog; without a dialog the request is
  // dropped.
  if (context && context->hScanCodePlayDlg) PostMessageW(context->hScanCodePlayDlg, WM_UI_PLAY_REQUEST, wParam, 0);
}

LRESULT CScanWndUI::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  switch (msg) {
    case WM_UI_RECORD_LIST:
      // A record list the handler leaves unhandled goes on to the base class.
      OnRecordListMsg(msg, wParam, lParam, handled);
      if (handled) return 0;
      break;
    case WM_UI_POS_QUERY_FAILED:
      ShowNotifyMsg(LangText("STRING_QUERY_FAIL_VEP"), GetHWND());
      PostPlayRequest(0);
      return 0;
    case WM_UI_POS_DATA:
      if (scale) scale->Invalidate();
      PostPlayRequest(1);
      return 0;
    case WM_UI_SCAN_WND_REFRESH:
      if (scale) scale->SetCentreTime(ScanTodayMidnight());
      return 0;
    default: break;
  }
  return CReplayWndImp::HandleMessage(msg, wParam, lParam);
}
