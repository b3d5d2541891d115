/*
 * Turns a trade into rows of a popup and pages through them on a timer. ShowCashInfo stops the
 * timer, resets the counters and has ComposeReceipt build rows through NewRow, which collects them
 * in rows_; OnTimer then pages by changing row visibility alone. ShowCashInfo uses the font class
 * and last row picked by MoveInfoWnd, so placing comes first. It leaves the timer stopped:
 * SetExpend(true), or PauseScroll(false) while expanded, starts it.
 */
#include "video/overlays/dlg_cash_info.h"

#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <algorithm>

#include "base/wm_ui_ids.h"

// The timer is set on receiptArea_, which Init finds as InfoExpend, so the name here and the one
// in Init have to stay the same.
UI_BEGIN_EVENT_TABLE(CDlgCashInfo, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"timer", L"InfoExpend", OnTimer)
UI_END_EVENT_TABLE()

namespace {

constexpr int kCollapsedWidth = 70;
constexpr int kCollapsedHeight = 54;

// Font class by the window's width, last row by its height; first match wins.
int CashFontClassFor(int width) {
  if (width < 300) return 0;
  if (width < 350) return 1;
  if (width < 380) return 2;
  if (width < 420) return 3;
  return 4;
}

// The result is an index, not a count: height 200 stops at i = 4 (200 < 206) and gives 7, so rows
// 0 to 7, eight rows, are shown.
int CashLastRowFor(int height) {
  constexpr int kLimits[] = {86, 116, 146, 176, 206};
  for (int i = 0; i < 5; ++i) {
    if (height < kLimits[i]) return 3 + i;
  }
  return 8;
}

}  // namespace

// The toolkit's arguments of this popup: opacity 150; the cell owns the
// object and deletes it after the window, so it never deletes itself.
CDlgCashInfo::CDlgCashInfo() : CAppWindow(L"DLG_CASH_INFO.xml", 150, false) {}

CDlgCashInfo::~CDlgCashInfo() {
  StopScrollTimer();
  // Windows destroys an owned popup along with its owner, so the handle may already be dead here.
  if (GetHWND() && ::IsWindow(GetHWND())) ::DestroyWindow(GetHWND());
}

HWND CDlgCashInfo::CreatePopup(HWND owner) {
  ownerCell_ = owner;
  return Create(owner, L"", WS_POPUP, 0);
}

void CDlgCashInfo::Init() {
  receiptArea_ = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"InfoExpend"));
  moneyLabel_ = FindControl(L"MoneyCol");
  collapsedArea_ = FindControl(L"InfoCollapse");
}

LRESULT CDlgCashInfo::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SIZE) OnSizeHook();
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

void CDlgCashInfo::StopScrollTimer() {
  if (receiptArea_) pm_.KillTimer(receiptArea_, kScrollTimer);
}

DirectUICore::CContainerUI* CDlgCashInfo::NewRow() {
  if (!receiptArea_) return nullptr;
  DirectUICore::CControlUI* built = nullptr;
  if (!rowLayoutRead_) {
    built = rowBuilder_.Create(kPopupRowLayout, this, &pm_, receiptArea_);
    // The layout is read once and reused by the other branch; after a failure the flag stays false
    // and the next row tries the reading again.
    rowLayoutRead_ = built != nullptr;
  } else {
    built = rowBuilder_.Create(this, &pm_, receiptArea_);
  }
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(built);
  if (row) rows_.push_back(row);
  return row;
}

void CDlgCashInfo::ShowCashInfo(TradeInfo& trade) {
  hasReceipt_ = true;
  StopScrollTimer();
  ticks_ = 0;
  firstRow_ = 0;
  // The list holds bare pointers, so it is emptied together with the area's children and names no
  // row that was taken out.
  rows_.clear();
  if (receiptArea_) receiptArea_->RemoveAll();
  const SdkCashOverlaySetting setting = CurrentCashSetting();
  displaySeconds_ = setting.nDisplayTime < 1 ? kDefaultDisplaySeconds : setting.nDisplayTime;
  RECT client{};
  ::GetClientRect(GetHWND(), &client);
  CashReceiptOptions options;
  options.paymentRows = mode == 0;
  options.receiptWidth = client.right - client.left;
  options.font = fontClass_;
  ComposeReceipt(trade, options, [this] { return NewRow(); });
  ShowRowsFrom(0, lastRow_);
}

void CDlgCashInfo::ShowRowsFrom(int first, int last) {
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) rows_[i]->SetVisible(i >= first && i <= last);
}

bool CDlgCashInfo::RowShown(int index) const {
  return index >= 0 && index < static_cast<int>(rows_.size()) && rows_[index]->IsVisible();
}

void CDlgCashInfo::ClearInfo() {
  rows_.clear();
  hasReceipt_ = false;
  StopScrollTimer();
}

void CDlgCashInfo::MoveInfoWnd(int x, int y, int width, int height) {
  ::SetWindowPos(GetHWND(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ResizeClient(width, height);
  fontClass_ = CashFontClassFor(width);
  lastRow_ = CashLastRowFor(height);
}

void CDlgCashInfo::SetExpend(bool expand) {
  expanded_ = expand;
  if (expand) {
    // ticks_ and firstRow_ are left alone, so expanding again carries on where the receipt stood.
    if (hasReceipt_ && receiptArea_ && !scrollPaused_) pm_.SetTimer(receiptArea_, kScrollTimer, kScrollPeriodMs);
    ResizeClient(kExpandedWidth, kExpandedHeight);
  } else {
    StopScrollTimer();
    ResizeClient(kCollapsedWidth, kCollapsedHeight);
  }
  if (receiptArea_) receiptArea_->SetVisible(expand);
  if (collapsedArea_) collapsedArea_->SetVisible(!expand);
}

void CDlgCashInfo::PauseScroll(bool paused) {
  scrollPaused_ = paused;
  if (paused) {
    StopScrollTimer();
  } else if (hasReceipt_ && expanded_ && receiptArea_) {
    pm_.SetTimer(receiptArea_, kScrollTimer, kScrollPeriodMs);
  }
}

void CDlgCashInfo::ShowNoActivate(bool show) {
  if (GetHWND()) ::ShowWindow(GetHWND(), show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

bool CDlgCashInfo::IsShown() const { return GetHWND() && ::IsWindowVisible(GetHWND()); }

RECT CDlgCashInfo::ScreenRect() const {
  RECT rect{};
  if (GetHWND()) ::GetWindowRect(GetHWND(), &rect);
  return rect;
}

void CDlgCashInfo::SetTopmost(bool on) {
  if (GetHWND())
    ::SetWindowPos(GetHWND(), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CDlgCashInfo::OnTimer(DirectUICore::TNotifyUI& msg) {
  if (msg.wParam != kScrollTimer) return;
  ++ticks_;
  if (ticks_ >= 2 * displaySeconds_) {
    // State is settled before the synchronous SendMessageW, because the cell may call back into
    // this window; a cleared hasReceipt_ keeps SetExpend and PauseScroll from restarting the
    // timer.
    hasReceipt_ = false;
    StopScrollTimer();
    if (ownerCell_) ::SendMessageW(ownerCell_, WM_UI_CELL_OVERLAY_MODE, 1, 0);
    return;
  }
  if (ticks_ % 2 == 1) return;
  const int count = static_cast<int>(rows_.size());
  // With 12 rows and lastRow_ 8, spare is 4: successive even ticks show rows 0-8, 1-9, 2-10 and
  // 3-11, and later ticks leave that last page standing. A receipt that fits has spare below 1 and
  // stays whole.
  const int spare = count - lastRow_;
  if (firstRow_ < spare) {
    for (DirectUICore::CContainerUI* row : rows_) row->SetVisible(false);
  }
  if (firstRow_ <= spare) {
    for (int i = firstRow_; i <= firstRow_ + lastRow_ && i < count; ++i) rows_[i]->SetVisible(true);
  } else {
    for (int i = std::max(spare + 1, 0); i < count; ++i) rows_[i]->SetVisible(true);
  }
  if (firstRow_ < spare - 1) {
    // Longer receipts move faster: with lastRow_ 8, over 18 rows step by 2, over 33 by 3 and over
    // 53 by 4. The cap at spare - 1 keeps the last page full.
    int step = 1;
    if (count > lastRow_ + 45) {
      step = 4;
    } else if (count > lastRow_ + 25) {
      step = 3;
    } else if (count > lastRow_ + 10) {
      step = 2;
    }
    firstRow_ = std::min(firstRow_ + step, spare - 1);
  } else {
    ++firstRow_;
  }
}
