#pragma once
// The point-of-sale receipt window over a live or playback cell: at the
// cell's left edge, a tenth of its height from the top, at most 450 x 236
// and 50 pixels smaller than a smaller cell.
#include <vexor/win32/win_types.h>

class CDlgCashInfo;

void PlaceReceiptOverCell(CDlgCashInfo& receipt, HWND cell);
