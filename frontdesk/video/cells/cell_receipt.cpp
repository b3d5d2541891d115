/*
 * Places the receipt once from the cell's present screen rectangle and keeps no tie to it, so it
 * must be called again after the cell moves or changes size.
 */
#include "video/cells/cell_receipt.h"

#include <vexor/win32/windows.h>

#include <algorithm>

#include "video/overlays/dlg_cash_info.h"

namespace {

constexpr int kReceiptWidth = 450;
constexpr int kReceiptHeight = 236;
constexpr int kReceiptMargin = 50;

}  // namespace

void PlaceReceiptOverCell(CDlgCashInfo& receipt, HWND cell, ReceiptMargin margin) {
  RECT rect{};
  GetWindowRect(cell, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  receipt.SetExpend(true);
  // A 480-wide cell gives 430 with kAlways and 450 otherwise; a 400-wide cell gives 350 either
  // way.
  const int receiptWidth = margin == ReceiptMargin::kAlways ? std::min(kReceiptWidth, width - kReceiptMargin)
                           : width < kReceiptWidth           ? width - kReceiptMargin
                                                             : kReceiptWidth;
  const int receiptHeight = height < kReceiptHeight ? height - kReceiptMargin : kReceiptHeight;
  receipt.MoveInfoWnd(rect.left, rect.top + height / 10, receiptWidth, receiptHeight);
}
