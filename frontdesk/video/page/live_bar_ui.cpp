#include "video/page/live_bar_ui.h"

#include <algorithm>

namespace {

constexpr const wchar_t* kChooserName = L"ScreenContainer";
// The chooser's line: this far below the bar's top edge, then the bar's
// own row as its layout gives it.
constexpr int kChooserLineTop = 4;

}  // namespace

DirectUICore::CControlUI* CLiveBarUI::Chooser() const {
  for (int i = 0; i < GetCount(); ++i) {
    DirectUICore::CControlUI* child = GetItemAt(i);
    if (child && child->GetName() == kChooserName) return child;
  }
  return nullptr;
}

int CLiveBarUI::OneLineWidth() const {
  const RECT inset = GetInset();
  int width = inset.left + inset.right;
  int shown = 0;
  for (int i = 0; i < GetCount(); ++i) {
    const DirectUICore::CControlUI* child = GetItemAt(i);
    if (!child || !child->IsVisible() || (child->IsFloat() && child->GetName() != kChooserName)) continue;
    const RECT pad = child->GetPadding();
    width += child->GetFixedWidth() + pad.left + pad.right;
    ++shown;
  }
  return width + (shown > 1 ? (shown - 1) * GetChildPadding() : 0);
}

void CLiveBarUI::PlaceChooserInline(DirectUICore::CControlUI* chooser) {
  if (chooser && chooser->IsFloat()) chooser->SetFloat(false);
  if (GetFixedHeight() != rowHeight_) SetFixedHeight(rowHeight_);
}

// Floating at the bar's left inset on a line above the row; the row keeps
// its own height below that line.
void CLiveBarUI::PlaceChooserAbove(DirectUICore::CControlUI* chooser) {
  const int width = chooser->GetFixedWidth();
  const int height = chooser->GetFixedHeight();
  const RECT place{GetInset().left, kChooserLineTop, GetInset().left + width, kChooserLineTop + height};
  const RECT now = chooser->GetFloatPos();
  if (!chooser->IsFloat() || now.left != place.left || now.top != place.top || now.right != place.right ||
      now.bottom != place.bottom)
    chooser->SetFloatPos(place);
  const int grown = rowHeight_ + kChooserLineTop + height;
  if (GetFixedHeight() != grown) SetFixedHeight(grown);
}

void CLiveBarUI::SetPos(RECT rc, bool needInvalidate) {
  if (rowHeight_ == 0) rowHeight_ = GetFixedHeight() > 0 ? GetFixedHeight() : rc.bottom - rc.top;
  DirectUICore::CControlUI* chooser = Chooser();
  const bool ownLine = chooser && chooser->IsVisible() && OneLineWidth() > rc.right - rc.left;
  if (!ownLine) {
    PlaceChooserInline(chooser);
    CHorizontalLayoutUI::SetPos(rc, needInvalidate);
    return;
  }
  PlaceChooserAbove(chooser);
  // The row is laid out in the bar's lower part, as when the chooser is
  // closed; the bar itself covers the whole rectangle (its background).
  const RECT row{rc.left, std::max(rc.top, rc.bottom - rowHeight_), rc.right, rc.bottom};
  CHorizontalLayoutUI::SetPos(row, needInvalidate);
  CControlUI::SetPos(rc, needInvalidate);
  const RECT place = chooser->GetFloatPos();
  chooser->SetPos(RECT{rc.left + place.left, rc.top + place.top, rc.left + place.right, rc.top + place.bottom}, false);
}
