/*
 * Both overrides compare the new rectangle with the state they hold and act only on a real change,
 * before the base class lays out the children.
 */
#include "cash/protect/cash_protect_sized_views.h"

#include <algorithm>

// The last tile needs no gap: 915 gives 930 / 310 = 3, 914 gives 2.
int CCashpTilesUI::ColumnsFor(int width) { return std::max(1, (width + kTileGap) / kTileWidth); }

void CCashpTilesUI::SetPos(RECT rc, bool needInvalidate) {
  // Setting the columns asks for a new layout: only a change may.
  if (active_ && active_()) {
    const int columns = ColumnsFor(rc.right - rc.left);
    if (columns != GetColumns()) SetColumns(columns);
  }
  CTileLayoutUI::SetPos(rc, needInvalidate);
}

void CCashpHouseViewUI::SetPos(RECT rc, bool needInvalidate) {
  const bool resized = (rc.right - rc.left) != (last_.right - last_.left) || (rc.bottom - rc.top) != (last_.bottom - last_.top);
  last_ = rc;
  if (resized && onResize_) onResize_();
  CVerticalLayoutUI::SetPos(rc, needInvalidate);
}
