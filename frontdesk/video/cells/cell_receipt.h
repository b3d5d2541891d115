#pragma once
// The point-of-sale receipt window over a live or playback cell: at the
// cell's left edge, a tenth of its height from the top, at most 450 x 236
// and 50 pixels smaller than a smaller cell.
#include <vexor/win32/win_types.h>

class CDlgCashInfo;

// Where the width keeps 50 pixels clear of the cell's right edge: on a
// live cell at every width, on a playback cell only below 450 pixels.
enum class ReceiptMargin { kBelowFullWidth, kAlways };

void PlaceReceiptOverCell(CDlgCashInfo& receipt, HWND cell, ReceiptMargin margin = ReceiptMargin::kBelowFullWidth);
