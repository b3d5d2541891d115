// Rows of lists and combos.
#include "attributes.h"
#include "vexor/directui/list.h"
#include "vexor/directui/paint_manager.h"

namespace DirectUICore {

using namespace detail;

// Asks for the interface by name, so an owner that does not provide it leaves owner_ null. The
// methods below test for that before using it.
void CListElementState::SetOwner(CControlUI* owner) {
  owner_ = owner ? static_cast<IListOwnerUI*>(owner->GetInterface(L"IListOwner")) : nullptr;
}

// Returns true when the event is finished, and the row classes call their base DoEvent only on
// false. The hover flag is passed by reference because it is kept in the row class, not here.
bool CListElementState::RowEvent(CControlUI& row, TEventUI& event, bool& hot) {
  const bool mouseEvent = event.type > UIEVENT__MOUSEBEGIN && event.type < UIEVENT__MOUSEEND;
  // A disabled row swallows mouse events: neither the owner nor the base class gets them.
  if (mouseEvent && !row.IsEnabled()) return true;
  switch (event.type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
      // Either button selects the row. index_ must be current here, which CListUI::Renumber takes
      // care of.
      if (owner_) owner_->ClickSelect(index_, event.keyState);
      return true;
    case UIEVENT_BUTTONUP:
      // Releasing the button outside the row cancels the click, though the event still counts as
      // handled.
      if (Contains(row.GetPos(), event.mouse) && row.GetManager()) {
        row.GetManager()->SendNotify(&row, L"itemclick", static_cast<WPARAM>(index_));
      }
      return true;
    case UIEVENT_DBLCLICK:
      row.Activate();
      return true;
    case UIEVENT_MOUSEENTER:
      hot = true;
      row.Invalidate();
      // Returns false so the base class also sees the pointer enter; leaving works the same way.
      return false;
    case UIEVENT_MOUSELEAVE:
      hot = false;
      row.Invalidate();
      return false;
    default:
      break;
  }
  // Everything else reaches the owner list as from the row.
  if (owner_ && event.type != UIEVENT_TIMER && event.type != UIEVENT_SETFOCUS && event.type != UIEVENT_KILLFOCUS) {
    owner_->DoEvent(event);
    return true;
  }
  return false;
}

// A color of 0 means not set and falls through to the next choice: selected, then hovered, then
// normal. Hover is ignored on a disabled row, but selection still shows. A final 0 makes
// PaintBkColor use the base class's background.
DWORD CListElementState::RowBkColor(bool hot, bool enabled) const {
  if (!owner_) return 0;
  const TListInfoUI* info = owner_->GetListInfo();
  if (selected_ && info->selectedBkColor) return info->selectedBkColor;
  if (hot && enabled && info->hotBkColor) return info->hotBkColor;
  return info->bkColor;
}

DWORD CListElementState::RowTextColor(bool hot, bool enabled) const {
  if (!owner_) return 0;
  const TListInfoUI* info = owner_->GetListInfo();
  // Disabled comes first here, unlike for the background, so a selected but disabled row keeps its
  // disabled text color.
  if (!enabled && info->disabledTextColor) return info->disabledTextColor;
  if (selected_ && info->selectedTextColor) return info->selectedTextColor;
  if (hot && info->hotTextColor) return info->hotTextColor;
  return info->textColor;
}

LPCWSTR CListLabelElementUI::GetClass() const { return L"ListLabelElementUI"; }

void* CListLabelElementUI::GetInterface(LPCWSTR name) {
  if (EqualsNoCase(name, L"ListItem")) return static_cast<IListItemUI*>(this);
  if (EqualsNoCase(name, L"ListLabelElement")) return this;
  return CLabelUI::GetInterface(name);
}

bool CListLabelElementUI::Select(bool select) {
  // Returning early avoids a needless repaint; the result is true either way.
  if (selected_ == select) return true;
  selected_ = select;
  Invalidate();
  return true;
}

bool CListLabelElementUI::Activate() {
  // The notification goes out only if the base class accepts the activation.
  if (!CControlUI::Activate()) return false;
  SendNotify(L"itemactivate", static_cast<WPARAM>(index_));
  return true;
}

SIZE CListLabelElementUI::EstimateSize(SIZE available) {
  SIZE sz = CLabelUI::EstimateSize(available);
  // The list's item height fills in for a row without its own. If the height stayed 0,
  // StackChildren would treat the row as stretching and give it a share of the free space.
  if (sz.cy == 0 && owner_) sz.cy = owner_->GetListInfo()->itemHeight;
  return sz;
}

void CListLabelElementUI::DoEvent(TEventUI& event) {
  if (!RowEvent(*this, event, hot_)) CLabelUI::DoEvent(event);
}

void CListLabelElementUI::PaintBkColor(vexgfx::DrawContext& dc) {
  const DWORD color = RowBkColor(hot_, IsEnabled());
  if (color) {
    dc.FillRect(ToGfx(rcItem_), color);
  } else {
    CLabelUI::PaintBkColor(dc);
  }
}

void CListLabelElementUI::PaintText(vexgfx::DrawContext& dc) {
  DWORD color = RowTextColor(hot_, IsEnabled());
  // When the list supplies no text color, the row's own color is tried, then the manager's
  // default.
  if (!color && manager_) color = textColor_ ? textColor_ : manager_->GetDefaultTextColor();
  const int own = font_;
  // The list's font is put into font_ just for the drawing call and taken out afterwards. Leaving
  // it there would make it look like the row's own font, and later changes to the list's font
  // would be missed.
  if (font_ < 0 && owner_) font_ = owner_->GetListInfo()->font;
  DrawLabelText(dc, text_, color);
  font_ = own;
}

LPCWSTR CListContainerElementUI::GetClass() const { return L"ListContainerElementUI"; }

void* CListContainerElementUI::GetInterface(LPCWSTR name) {
  if (EqualsNoCase(name, L"ListItem")) return static_cast<IListItemUI*>(this);
  if (EqualsNoCase(name, L"ListContainerElement")) return this;
  return CHorizontalLayoutUI::GetInterface(name);
}

bool CListContainerElementUI::Select(bool select) {
  if (selected_ == select) return true;
  selected_ = select;
  Invalidate();
  return true;
}

bool CListContainerElementUI::Activate() {
  if (!CControlUI::Activate()) return false;
  SendNotify(L"itemactivate", static_cast<WPARAM>(index_));
  return true;
}

SIZE CListContainerElementUI::EstimateSize(SIZE available) {
  SIZE sz = CHorizontalLayoutUI::EstimateSize(available);
  // As with label rows, a height of 0 would turn the row into a stretching child of the body.
  if (sz.cy == 0 && owner_) sz.cy = owner_->GetListInfo()->itemHeight;
  return sz;
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
  if (!RowEvent(*this, event, hot_)) CHorizontalLayoutUI::DoEvent(event);
}

void CListContainerElementUI::PaintBkColor(vexgfx::DrawContext& dc) {
  const DWORD color = RowBkColor(hot_, IsEnabled());
  if (color) {
    dc.FillRect(ToGfx(rcItem_), color);
  } else {
    CHorizontalLayoutUI::PaintBkColor(dc);
  }
}

CListHeaderItemUI::CListHeaderItemUI() { textStyle_ = 0x1 | 0x4 | 0x20; }

LPCWSTR CListHeaderItemUI::GetClass() const { return L"ListHeaderItemUI"; }

void* CListHeaderItemUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"ListHeaderItem") ? this : CLabelUI::GetInterface(name);
}

void CListHeaderItemUI::DoEvent(TEventUI& event) {
  // A header click needs the button to be released inside an enabled item.
  if (event.type == UIEVENT_BUTTONUP && IsEnabled() && Contains(rcItem_, event.mouse)) {
    SendNotify(L"headerclick");
    return;
  }
  if (event.type == UIEVENT_BUTTONDOWN) return;
  CLabelUI::DoEvent(event);
}

// A height other than 0 makes StackChildren treat the header as a fixed child of the list's
// vertical stack.
CListHeaderUI::CListHeaderUI() { fixed_.cy = 24; }

LPCWSTR CListHeaderUI::GetClass() const { return L"ListHeaderUI"; }

void* CListHeaderUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"ListHeader") ? this : CHorizontalLayoutUI::GetInterface(name);
}

// The width is the sum of the visible columns' estimates: 100 and 80 plus a hidden 50 give 180.
// Columns that estimate 0 add nothing, and a fixed width set on the header replaces the sum.
SIZE CListHeaderUI::EstimateSize(SIZE available) {
  SIZE sz{0, fixed_.cy};
  for (CControlUI* item : items_) {
    if (!item->IsVisible()) continue;
    const int width = item->EstimateSize(available).cx;
    sz.cx += width > 0 ? width : 0;
  }
  if (fixed_.cx > 0) sz.cx = fixed_.cx;
  return sz;
}

}  // namespace DirectUICore
