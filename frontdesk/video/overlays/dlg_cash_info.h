#pragma once
// The small receipt window a cell lays over its video when a point-of-sale
// trade arrives for the channel it shows. The cell creates it as a popup it
// owns, hands it each trade (ShowCashInfo), places it (MoveInfoWnd) and
// shows it; the window scrolls a receipt longer than itself once a second
// (timer 5306 on InfoExpend, 500 ms) and, after the service's display time,
// asks its cell to hide it (5053, wParam 1). GUI thread only.
#include <vexor/directui/app_window.h>
#include <vexor/directui/dialog_builder.h>

#include <cstdint>
#include <vector>

#include "video/overlays/cash_container_info_imp.h"

namespace DirectUICore {
class CContainerUI;
}

class CDlgCashInfo : public DirectUICore::CAppWindow, public CashContainerInfoImp {
 public:
  static constexpr UINT kScrollTimer = 5306;
  static constexpr UINT kScrollPeriodMs = 500;
  static constexpr int kExpandedWidth = 450;
  static constexpr int kExpandedHeight = 236;
  static constexpr int kDefaultDisplaySeconds = 5;

  CDlgCashInfo();
  ~CDlgCashInfo() override;

  // Creates the popup owned by `owner` (the cell's window), hidden.
  HWND CreatePopup(HWND owner);

  // Replaces the receipt with the trade's (the store name may be copied
  // into the trade).
  void ShowCashInfo(TradeInfo& trade);
  // Takes the receipt down: the rows list is emptied, the timer stops.
  void ClearInfo();
  // Moves the window to screen x, y (no activation), sizes its client
  // area, and picks the font class and the last row for the next receipt.
  void MoveInfoWnd(int x, int y, int width, int height);
  void SetExpend(bool expand);
  // While the video stands still the receipt neither scrolls nor counts
  // down its display time; playing again carries on from the same tick.
  void PauseScroll(bool paused);
  bool ScrollPaused() const { return scrollPaused_; }
  // Shows the window without activating it, or hides it; whether it shows,
  // and where (screen); kept above other windows or not.
  void ShowNoActivate(bool show);
  bool IsShown() const;
  RECT ScreenRect() const;
  void SetTopmost(bool on);

  // 1 leaves out the original ticket number, pay type and pay card.
  int32_t mode = 0;

  bool HasReceipt() const { return hasReceipt_; }
  int FirstRow() const { return firstRow_; }
  int LastRow() const { return lastRow_; }
  int FontClass() const { return fontClass_; }
  int DisplaySeconds() const { return displaySeconds_; }
  int Ticks() const { return ticks_; }
  const std::vector<DirectUICore::CContainerUI*>& Rows() const { return rows_; }
  // Whether the row at `index` is shown.
  bool RowShown(int index) const;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CDlgCashInfo"; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Init() override;
  void OnTimer(DirectUICore::TNotifyUI& msg);
  // Called on WM_SIZE before the toolkit sees it.
  virtual void OnSizeHook() {}
  UI_DECLARE_EVENT_TABLE(CDlgCashInfo)

 private:
  DirectUICore::CContainerUI* NewRow();
  void ShowRowsFrom(int first, int last);
  void StopScrollTimer();

  DirectUICore::CContainerUI* receiptArea_ = nullptr;
  DirectUICore::CControlUI* moneyLabel_ = nullptr;
  DirectUICore::CControlUI* collapsedArea_ = nullptr;
  HWND ownerCell_ = nullptr;
  int firstRow_ = 0;
  std::vector<DirectUICore::CContainerUI*> rows_;
  int ticks_ = 0;
  int displaySeconds_ = kDefaultDisplaySeconds;
  bool hasReceipt_ = false;
  bool expanded_ = false;
  bool scrollPaused_ = false;
  int fontClass_ = 4;
  int lastRow_ = 8;
  DirectUICore::CDialogBuilder rowBuilder_;
  bool rowLayoutRead_ = false;
};
