/*
 * Works out child rectangles for the stacking, tile and tab containers. A SetPos call first hands
 * the container's own rectangle to CControlUI::SetPos, then places children inside InnerRect. The
 * vertical and horizontal stacks share StackChildren, which also reports the content size; that
 * size goes to ProcessScrollBar, and a change in the shown bars causes a second placement. The
 * tile grid measures its height while placing, and the tab container lays out just the page at
 * curSel_, so its methods must keep that index and the pages' visibility in step.
 */
#include <algorithm>
#include <functional>

#include "attributes.h"
#include "vexor/directui/container.h"
#include "vexor/directui/dpi_manager.h"
#include "vexor/directui/scrollbar.h"

namespace DirectUICore {

using namespace detail;

namespace {

// The lower bound wins when the limits conflict: Clamp(5, 10, 3) first gives 3, then 10.
int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

// One axis of a stacking layout: the main direction (heights for a
// vertical layout) and the cross direction.
struct Axis {
  bool vertical;
  int Main(SIZE s) const { return vertical ? s.cy : s.cx; }
  int Cross(SIZE s) const { return vertical ? s.cx : s.cy; }
  int MainMin(const CControlUI* c) const { return vertical ? c->GetMinHeight() : c->GetMinWidth(); }
  int MainMax(const CControlUI* c) const { return vertical ? c->GetMaxHeight() : c->GetMaxWidth(); }
  int CrossMin(const CControlUI* c) const { return vertical ? c->GetMinWidth() : c->GetMinHeight(); }
  int CrossMax(const CControlUI* c) const { return vertical ? c->GetMaxWidth() : c->GetMaxHeight(); }
  int PadBefore(const RECT& p) const { return vertical ? p.top : p.left; }
  int PadAfter(const RECT& p) const { return vertical ? p.bottom : p.right; }
  int CrossPadBefore(const RECT& p) const { return vertical ? p.left : p.top; }
  int CrossPadAfter(const RECT& p) const { return vertical ? p.right : p.bottom; }
};

}  // namespace

// Shared by the vertical and horizontal layouts: fixed children keep their
// size, the others share the rest; returns the content size required.
static SIZE StackChildren(const Axis& axis, const std::vector<CControlUI*>& items, RECT in, int childPadding,
                          SIZE scroll, const std::function<void(CControlUI*)>& placeFloat) {
  const int mainAvail = axis.vertical ? in.bottom - in.top : in.right - in.left;
  const int crossAvail = axis.vertical ? in.right - in.left : in.bottom - in.top;
  // Both passes must estimate with this same size; otherwise the total gathered in the first pass
  // would not match the sizes used in the second.
  const SIZE avail{in.right - in.left, in.bottom - in.top};
  int fixedTotal = 0, adjustables = 0, visibleCount = 0;
  for (CControlUI* c : items) {
    // Hidden and floating children take no room in the stack, so neither their padding nor a gap
    // is counted.
    if (!c->IsVisible() || c->IsFloat()) continue;
    ++visibleCount;
    const RECT pad = c->GetPadding();
    const int main = axis.Main(c->EstimateSize(avail));
    // An estimate of 0 along the main direction means the child has no size of its own and shares
    // the leftover space. Its padding is still reserved below.
    if (main == 0) {
      ++adjustables;
    } else {
      fixedTotal += Clamp(main, axis.MainMin(c), axis.MainMax(c));
    }
    fixedTotal += axis.PadBefore(pad) + axis.PadAfter(pad);
  }
  if (visibleCount > 1) fixedTotal += (visibleCount - 1) * childPadding;
  // With 300 available, one child of 100, two stretching children and gaps of 10, fixedTotal is
  // 120 and each stretching child gets (300 - 120) / 2 = 90. The division drops any remainder, and
  // an overfull stack gives 0 instead of a negative size.
  const int expand = adjustables > 0 ? std::max(0, (mainAvail - fixedTotal) / adjustables) : 0;
  // Scrolling works by shifting the start: a larger scroll offset moves the children up or left.
  int pos = (axis.vertical ? in.top - scroll.cy : in.left - scroll.cx);
  int crossRequired = 0;
  for (CControlUI* c : items) {
    if (!c->IsVisible()) continue;
    // Floating children are placed by the callback and leave pos untouched, so their neighbours
    // close up as if they were absent.
    if (c->IsFloat()) {
      placeFloat(c);
      continue;
    }
    const RECT pad = c->GetPadding();
    const SIZE est = c->EstimateSize(avail);
    int main = axis.Main(est);
    if (main == 0) main = expand;
    // Limits apply after the share is assigned. Space a child gives up at its maximum is not
    // handed to the others, and a minimum above the share makes the content longer.
    main = Clamp(main, axis.MainMin(c), axis.MainMax(c));
    int cross = axis.Cross(est);
    // A cross estimate of 0 fills the container's cross direction, less the child's own padding.
    if (cross == 0) cross = crossAvail - axis.CrossPadBefore(pad) - axis.CrossPadAfter(pad);
    cross = Clamp(cross, axis.CrossMin(c), axis.CrossMax(c));
    crossRequired = std::max(crossRequired, cross + axis.CrossPadBefore(pad) + axis.CrossPadAfter(pad));
    pos += axis.PadBefore(pad);
    RECT rc;
    if (axis.vertical) {
      const int x = in.left - scroll.cx + pad.left;
      rc = RECT{x, pos, x + cross, pos + main};
    } else {
      const int y = in.top - scroll.cy + pad.top;
      rc = RECT{pos, y, pos + main, y + cross};
    }
    c->SetPos(rc, false);
    pos += main + axis.PadAfter(pad) + childPadding;
  }
  // Takes off the gap added after the last child and the scrolled start, so the result does not
  // depend on the scroll offset. Starting at 10 with scroll 50, two children of 100 and a gap of 5
  // end at pos 170; 170 - 5 + 40 = 205. An empty stack would give a negative gap, hence the max
  // with 0 below.
  const int mainRequired = pos - childPadding - (axis.vertical ? in.top - scroll.cy : in.left - scroll.cx);
  return axis.vertical ? SIZE{crossRequired, std::max(0, mainRequired)} : SIZE{std::max(0, mainRequired), crossRequired};
}

LPCWSTR CVerticalLayoutUI::GetClass() const { return L"VerticalLayoutUI"; }

void* CVerticalLayoutUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"VerticalLayout") ? this : CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  // Must come first, because the bar area below is computed from rcItem_. Naming CControlUI skips
  // the container's own SetPos, since this method places the children itself.
  CControlUI::SetPos(rc, needInvalidate);
  RECT in = InnerRect();
  // Uses items_ and OwnScrollPos because CListUI, built on this class, redirects GetCount and
  // GetScrollPos to its body. Going through those here would lay out the list's header and body
  // with the rows' data.
  const SIZE need = StackChildren(Axis{true}, items_, in, childPadding_, OwnScrollPos(),
                                  [this](CControlUI* c) { SetFloatPos(c); });
  const int barsBefore = ShownBars();
  // The area inside the insets, computed directly from rcItem_ instead of taken from InnerRect,
  // for ProcessScrollBar to work with.
  RECT full{rcItem_.left + inset_.left, rcItem_.top + inset_.top, rcItem_.right - inset_.right,
            rcItem_.bottom - inset_.bottom};
  ProcessScrollBar(full, need.cx, need.cy);
  // A bar that appears or disappears changes the room for children, so they are placed again with
  // a fresh InnerRect. The size from this second pass is ignored, which limits the work to two
  // passes and keeps a bar from switching on and off without end.
  if (ShownBars() != barsBefore) {
    StackChildren(Axis{true}, items_, InnerRect(), childPadding_, OwnScrollPos(),
                  [this](CControlUI* c) { SetFloatPos(c); });
  }
}

LPCWSTR CHorizontalLayoutUI::GetClass() const { return L"HorizontalLayoutUI"; }

void* CHorizontalLayoutUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"HorizontalLayout") ? this : CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  const SIZE need = StackChildren(Axis{false}, items_, InnerRect(), childPadding_, OwnScrollPos(),
                                  [this](CControlUI* c) { SetFloatPos(c); });
  const int barsBefore = ShownBars();
  RECT full{rcItem_.left + inset_.left, rcItem_.top + inset_.top, rcItem_.right - inset_.right,
            rcItem_.bottom - inset_.bottom};
  ProcessScrollBar(full, need.cx, need.cy);
  // Same single repeat as in the vertical layout: the new bar state alters InnerRect, and the
  // second result is not fed back to the bars.
  if (ShownBars() != barsBefore) {
    StackChildren(Axis{false}, items_, InnerRect(), childPadding_, OwnScrollPos(),
                  [this](CControlUI* c) { SetFloatPos(c); });
  }
}

LPCWSTR CTileLayoutUI::GetClass() const { return L"TileLayoutUI"; }

void* CTileLayoutUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"TileLayout") ? this : CContainerUI::GetInterface(name);
}

void CTileLayoutUI::SetColumns(int columns) {
  // Zero and negative counts leave the old value in place, since SetPos divides by the column
  // count when no item width is set.
  if (columns <= 0) return;
  columns_ = columns;
  NeedUpdate();
}

void CTileLayoutUI::SetItemSize(SIZE size) {
  itemSize_ = size;
  NeedUpdate();
}

void CTileLayoutUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  const std::wstring n = ToLower(name);
  if (n == L"columns") {
    SetColumns(ParseInt(value));
  } else if (n == L"itemsize") {
    // Scaling for DPI happens here, so direct callers of SetItemSize must pass a size that is
    // already scaled.
    SetItemSize(DpiManager::GetInstance()->ScaleSize(ParseSize(value)));
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

void CTileLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  const RECT in = InnerRect();
  const int width = in.right - in.left;
  int columns = columns_;
  // A set item width overrides columns_. A row of n tiles has n - 1 gaps, so one gap is added to
  // the width before dividing: width 320, tiles of 100 and gaps of 10 give 330 / 110 = 3. A
  // container narrower than one tile still gets one column.
  if (itemSize_.cx > 0) columns = std::max(1, (width + childPadding_) / (itemSize_.cx + childPadding_));
  // Without an item width the columns split what the gaps leave: width 320, 3 columns and gaps of
  // 10 give (320 - 20) / 3 = 100.
  const int cellWidth = itemSize_.cx > 0 ? itemSize_.cx : (width - (columns - 1) * childPadding_) / columns;
  const SIZE scroll = GetScrollPos();
  int column = 0, rowTop = in.top - scroll.cy, rowHeight = 0;
  for (CControlUI* c : items_) {
    if (!c->IsVisible()) continue;
    if (c->IsFloat()) {
      SetFloatPos(c);
      continue;
    }
    const SIZE est = c->EstimateSize(SIZE{cellWidth, in.bottom - in.top});
    // The set item height wins, then the child's own estimate; with neither, the cell is square.
    const int cellHeight = itemSize_.cy > 0 ? itemSize_.cy : (est.cy > 0 ? est.cy : cellWidth);
    const int x = in.left + column * (cellWidth + childPadding_);
    const RECT pad = c->GetPadding();
    // Padding shrinks the child within its cell, so it does not affect the grid spacing.
    c->SetPos(RECT{x + pad.left, rowTop + pad.top, x + cellWidth - pad.right, rowTop + cellHeight - pad.bottom}, false);
    rowHeight = std::max(rowHeight, cellHeight);
    // A full row moves rowTop down by its tallest cell, so rows may differ in height when no item
    // height is set.
    if (++column == columns) {
      column = 0;
      rowTop += rowHeight + childPadding_;
      rowHeight = 0;
    }
  }
  // rowHeight adds a last row that was not filled; subtracting the scrolled start makes the height
  // independent of the scroll offset.
  const int contentHeight = rowTop + rowHeight - (in.top - scroll.cy);
  RECT full{rcItem_.left + inset_.left, rcItem_.top + inset_.top, rcItem_.right - inset_.right,
            rcItem_.bottom - inset_.bottom};
  ProcessScrollBar(full, 0, contentHeight);
}

LPCWSTR CTabLayoutUI::GetClass() const { return L"TabLayoutUI"; }

void* CTabLayoutUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"TabLayout") ? this : CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
  if (!CContainerUI::AddAt(control, index)) return false;
  // The first page added becomes the selected one. Inserting at or before the selection shifts the
  // index so the same page stays selected: with curSel_ 1, an insert at 0 makes it 2.
  if (curSel_ < 0) {
    curSel_ = index;
  } else if (index <= curSel_) {
    ++curSel_;
  }
  for (int i = 0; i < GetCount(); ++i) items_[i]->SetVisible(i == curSel_);
  return true;
}

bool CTabLayoutUI::Remove(CControlUI* control) {
  // The index must be read before removal, because the steps below compare it with curSel_.
  const int index = GetItemIndex(control);
  if (index < 0) return false;
  const bool wasSelected = index == curSel_;
  if (!CContainerUI::RemoveAt(index)) return false;
  if (GetCount() == 0) {
    curSel_ = -1;
  } else if (wasSelected) {
    // The page that moves into the freed slot takes over, or the new last page if the end was
    // removed: taking index 2 out of 3 pages gives min(2, 1) = 1. No tabselect is sent for this
    // change.
    curSel_ = std::min(index, GetCount() - 1);
    items_[curSel_]->SetVisible(true);
  } else if (index < curSel_) {
    --curSel_;
  }
  return true;
}

void CTabLayoutUI::RemoveAll() {
  CContainerUI::RemoveAll();
  curSel_ = -1;
}

bool CTabLayoutUI::SelectItem(int index) {
  if (index < 0 || index >= GetCount()) return false;
  // Selecting the current page again succeeds without a layout request or a notification.
  if (index == curSel_) return true;
  const int old = curSel_;
  curSel_ = index;
  for (int i = 0; i < GetCount(); ++i) items_[i]->SetVisible(i == curSel_);
  NeedUpdate();
  // Sent after curSel_ and the visibility are updated, so a handler already sees the new page. It
  // carries the new index and then the previous one.
  SendNotify(L"tabselect", static_cast<WPARAM>(curSel_), old);
  return true;
}

// A control that is not a page gives a negative index, which the other overload rejects.
bool CTabLayoutUI::SelectItem(CControlUI* control) { return SelectItem(GetItemIndex(control)); }

void CTabLayoutUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  if (EqualsNoCase(name, L"selectedid")) {
    const int index = ParseInt(value);
    SelectItem(index);
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

void CTabLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  const RECT in = InnerRect();
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* c = items_[i];
    // Pages that are not selected keep their old rectangles; the NeedUpdate in SelectItem gets a
    // newly chosen page laid out.
    if (i != curSel_) continue;
    const RECT pad = c->GetPadding();
    c->SetPos(RECT{in.left + pad.left, in.top + pad.top, in.right - pad.right, in.bottom - pad.bottom}, false);
  }
}

}  // namespace DirectUICore
