/*
 * Shows a long data source through a limited set of row controls that are refilled as the list
 * scrolls. A scroll reaches the layout, which has the list work out the first data index from the
 * position, fill the rows from there and place them at that index's height in the content. The
 * list and its layout share topIndex_ for this, so it must be set before rows are arranged. A
 * changed rectangle or a refresh sets layoutDirty_, which forces a refill at the next SetPos.
 */
#include "ui/controls/virtual_list.h"

#include <vexor/directui/dpi_manager.h>
#include <vexor/directui/scrollbar.h>

#include <algorithm>
#include <cwchar>
#include <string_view>

VirtualLayout::VirtualLayout(CVirtualListUI* owner) : CListBodyUI(owner), virtualOwner_(owner) {}

void VirtualLayout::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  // Rows are arranged first because the scroll bar needs the content size this returns.
  const SIZE need = ArrangeRows(rcItem_);
  RECT full{rcItem_.left + inset_.left, rcItem_.top + inset_.top, rcItem_.right - inset_.right,
            rcItem_.bottom - inset_.bottom};
  ProcessScrollBar(full, need.cx, need.cy);
  const int now = GetScrollPos().cy;
  if (now < virtualOwner_->lastScrollPos_) {
    // The content shrank and the bar pulled the position back.
    virtualOwner_->RebindRows(true);
    virtualOwner_->lastScrollPos_ = now;
  }
}

void VirtualLayout::SetScrollPos(SIZE pos) {
  // The base stores the position first, since RebindRows reads it back to find the top index.
  CListBodyUI::SetScrollPos(pos);
  virtualOwner_->RebindRows(false);
}

SIZE VirtualLayout::ArrangeRows(RECT rect) {
  RECT in{rect.left + inset_.left, rect.top + inset_.top, rect.right - inset_.right, rect.bottom - inset_.bottom};
  DirectUICore::CScrollBarUI* vertical = GetVerticalScrollBar();
  DirectUICore::CScrollBarUI* horizontal = GetHorizontalScrollBar();
  const int bar = vertical && vertical->IsVisible() ? vertical->GetFixedWidth() : 0;
  // The wider of the two strips is kept free, not their sum: a bar of 12 and a covered strip of 40
  // take 40.
  in.right -= std::max(bar, virtualOwner_->coveredRight_);
  if (horizontal && horizontal->IsVisible()) in.bottom -= horizontal->GetFixedHeight();
  int availableWidth = in.right - in.left;
  const int availableHeight = in.bottom - in.top;
  if (horizontal && horizontal->IsVisible()) availableWidth += horizontal->GetScrollRange();
  const int step = virtualOwner_->itemHeight_ + virtualOwner_->itemSpacing_;
  // With a step of 32, top index 5 and scroll position 170, the first row starts at 160 - 170 =
  // -10, partly above the view.
  int y = in.top + virtualOwner_->topIndex_ * step;
  if (vertical && vertical->IsVisible()) y -= vertical->GetScrollPos();
  int widthNeeded = 0;
  DirectUICore::CListHeaderUI* header = owner_ ? owner_->GetHeader() : nullptr;
  if (header && header->GetCount() > 0) {
    widthNeeded = std::max(0, static_cast<int>(header->EstimateSize(SIZE{in.right - in.left, in.bottom - in.top}).cx));
  }
  for (CControlUI* row : items_) {
    SIZE size = row->EstimateSize(SIZE{availableWidth, availableHeight});
    int width = size.cx;
    if (row->GetMinWidth() > 0) width = std::max(width, row->GetMinWidth());
    // Applied after the minimum, so the maximum wins when they conflict; 0 or less sets no limit.
    if (row->GetMaxWidth() > 0) width = std::min(width, row->GetMaxWidth());
    widthNeeded = std::max(widthNeeded, width);
    const int rowWidth = std::max(widthNeeded, availableWidth);
    row->SetPos(RECT{in.left, y, in.left + rowWidth, y + virtualOwner_->itemHeight_}, false);
    y += step;
  }
  if (horizontal) {
    if (widthNeeded > in.right - in.left) {
      if (!horizontal->IsVisible()) {
        horizontal->SetVisible(true);
        horizontal->SetScrollPos(0);
      }
      // The range is the overflow: 500 needed in a view of 420 gives 80.
      horizontal->SetScrollRange(widthNeeded - (in.right - in.left));
    } else if (horizontal->IsVisible()) {
      horizontal->SetVisible(false);
      horizontal->SetScrollRange(0);
      horizontal->SetScrollPos(0);
    }
  }
  // The height counts the data items, not the row controls, so the bar spans the whole source.
  return SIZE{widthNeeded, virtualOwner_->ContentHeight()};
}

CVirtualListUI::CVirtualListUI() {
  header_->SetVisible(false);
  layout_ = new VirtualLayout(this);
  layout_->EnableScrollBar(true, false);
  SetListBody(layout_);
}

CVirtualListUI::~CVirtualListUI() { source_ = nullptr; }

void CVirtualListUI::SetItemHeight(int height) { itemHeight_ = DirectUICore::DpiManager::GetInstance()->ScaleInt(height); }

int CVirtualListUI::DataCount() const { return source_ ? source_->GetCount() : 0; }

int CVirtualListUI::ContentHeight() const {
  const int count = DataCount();
  // No spacing follows the last item: three of 30 with spacing 2 give 94.
  return count > 0 ? count * (itemHeight_ + itemSpacing_) - itemSpacing_ : 0;
}

void CVirtualListUI::SetItemCount(int count) {
  rowCount_ = count;
  std::vector<CControlUI*> rows;
  if (source_) {
    for (int i = 0; i < count; ++i) {
      CControlUI* row = source_->CreateElement();
      if (!row || !Add(row)) {
        // A row the list did not take is still owned here; deleting null does nothing.
        delete row;
        continue;
      }
      rows.push_back(row);
    }
  }
  // Rows that could not be made or added were skipped, so the count is read back from the list.
  rowCount_ = GetCount();
  if (source_) source_->FillElements(rows, 0);
}

bool CVirtualListUI::IsTopIndexChanged() const {
  const int rows = GetCount();
  if (rows < 1) return false;
  const int count = DataCount();
  if (count <= rows && topIndex_ == 0) return false;
  if (GetWidth() <= 0) return false;
  const int step = itemHeight_ + itemSpacing_;
  // Guards the division below.
  if (step <= 0) return false;
  const int index = body_->GetScrollPos().cy / step;
  return std::min(count - rows, index - 1) != topIndex_;
}

void CVirtualListUI::RebindRows(bool force) {
  if (!force && !IsTopIndexChanged()) return;
  int top = topIndex_;
  const int step = itemHeight_ + itemSpacing_;
  // Position 170 with a step of 32 gives item 5 as the first one bound.
  if (step > 0) top = body_->GetScrollPos().cy / step;
  std::vector<CControlUI*> rows;
  for (int i = 0; i < rowCount_ && i < GetCount(); ++i) rows.push_back(GetItemAt(i));
  if (source_) source_->FillElements(rows, top);
  topIndex_ = top;
  // Called directly because the layout's SetPos can itself call RebindRows.
  layout_->ArrangeRows(layout_->GetPos());
  Invalidate();
}

void CVirtualListUI::SetScrollPos(SIZE pos) {
  // Taken before the move, so the layout's SetPos can compare against the earlier position.
  lastScrollPos_ = body_->GetScrollPos().cy;
  CListUI::SetScrollPos(pos);
}

void CVirtualListUI::SetPos(RECT rc, bool needInvalidate) {
  const RECT& now = GetPos();
  // Compared before the base call replaces the stored rectangle.
  if (rc.left != now.left || rc.top != now.top || rc.right != now.right || rc.bottom != now.bottom) layoutDirty_ = true;
  CListUI::SetPos(rc, needInvalidate);
  if (layoutDirty_) {
    layoutDirty_ = false;
    RebindRows(true);
  }
}

void CVirtualListUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  if (std::wstring_view(name) == L"coveredright") {
    // Text that does not start with a number counts as 0.
    coveredRight_ = DirectUICore::DpiManager::GetInstance()->ScaleInt(static_cast<int>(std::wcstol(value, nullptr, 10)));
    layoutDirty_ = true;
    NeedUpdate();
    return;
  }
  CListUI::SetAttribute(name, value);
}

void CVirtualListUI::Refresh(bool toTop) {
  SIZE pos = body_->GetScrollPos();
  topIndex_ = 0;
  layoutDirty_ = true;
  if (toTop) pos.cy = 0;
  SetScrollPos(pos);
  // Forced, since the data may differ at an unchanged position. The top index is worked out again
  // from the scroll position, so without toTop the rows do not jump back to the first item.
  RebindRows(true);
  NeedUpdate();
}
