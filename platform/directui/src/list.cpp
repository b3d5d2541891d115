/*
 * Builds a list control from two children, a header and a scrolling body that holds the rows. Item
 * methods such as AddAt and GetCount work on the body's rows, while calls qualified with
 * CContainerUI work on the list's own two children; mixing them up puts controls in the wrong
 * place. The body passes most events back to the list, which handles the wheel and arrow keys.
 * Selection lives both in a flag on each row and in curSel_ and anchor_, so inserting and removing
 * rows must also renumber them and adjust those indexes.
 */
#include "vexor/directui/list.h"

#include <algorithm>

#include "attributes.h"
#include "vexor/directui/paint_manager.h"
#include "vexor/directui/scrollbar.h"

namespace DirectUICore {

using namespace detail;

namespace {

// Gives null for a null control, so results of GetItemAt can be passed in unchecked. The cast from
// void* is valid only because rows answer "ListItem" with a pointer already converted to
// IListItemUI.
IListItemUI* AsItem(CControlUI* control) {
  return control ? static_cast<IListItemUI*>(control->GetInterface(L"ListItem")) : nullptr;
}

}  // namespace

CListBodyUI::CListBodyUI(CListUI* owner) : owner_(owner) {}

LPCWSTR CListBodyUI::GetClass() const { return L"ListBodyUI"; }

void CListBodyUI::SetScrollPos(SIZE pos) { CVerticalLayoutUI::SetScrollPos(pos); }

void CListBodyUI::SetPos(RECT rc, bool needInvalidate) { CVerticalLayoutUI::SetPos(rc, needInvalidate); }

void CListBodyUI::DoEvent(TEventUI& event) {
  // Timer and focus events stay with the body; the others go to the list. The list finishes with
  // its own base class and does not call back into the body's DoEvent, so the forwarding cannot
  // loop.
  if (owner_ && event.type != UIEVENT_TIMER && event.type != UIEVENT_SETFOCUS && event.type != UIEVENT_KILLFOCUS) {
    owner_->DoEvent(event);
    return;
  }
  CVerticalLayoutUI::DoEvent(event);
}

CListUI::CListUI() {
  header_ = new CListHeaderUI;
  body_ = new CListBodyUI(this);
  body_->EnableScrollBar(true, false);
  // The qualified call is needed: the list's own AddAt would treat the header as a replacement and
  // would try to insert the body into itself.
  CContainerUI::AddAt(header_, 0);
  CContainerUI::AddAt(body_, 1);
}

LPCWSTR CListUI::GetClass() const { return L"ListUI"; }

void* CListUI::GetInterface(LPCWSTR name) {
  if (EqualsNoCase(name, L"List")) return this;
  // The conversion must happen before the pointer becomes void*, because
  // CListElementState::SetOwner casts it straight back to IListOwnerUI.
  if (EqualsNoCase(name, L"IListOwner")) return static_cast<IListOwnerUI*>(this);
  return CVerticalLayoutUI::GetInterface(name);
}

UINT CListUI::GetControlFlags() const { return UIFLAG_TABSTOP; }

void CListUI::SetListBody(CListBodyUI* body) {
  if (!body || body == body_) return;
  const int at = OwnIndex(body_);
  CContainerUI::RemoveAt(at);
  // The new body takes the old one's position among the list's children. Both selection indexes
  // are reset because they referred to rows of the old body.
  body_ = body;
  CContainerUI::AddAt(body_, at < 0 ? static_cast<int>(items_.size()) : at);
  curSel_ = anchor_ = -1;
}

CControlUI* CListUI::GetItemAt(int index) const { return body_->GetItemAt(index); }
int CListUI::GetItemIndex(CControlUI* control) const { return body_->GetItemIndex(control); }
int CListUI::GetCount() const { return body_->GetCount(); }

bool CListUI::SetItemIndex(CControlUI* control, int index) {
  const int from = body_->GetItemIndex(control);
  if (from < 0 || !body_->SetItemIndex(control, index)) return false;
  CControlUI* selected = curSel_ >= 0 ? body_->GetItemAt(curSel_ == from ? index : curSel_) : nullptr;
  // A move shifts the rows between the old and new positions in either direction, so numbering
  // restarts from 0.
  Renumber(0);
  if (curSel_ == from) {
    curSel_ = index;
  } else if (selected) {
    curSel_ = body_->GetItemIndex(selected);
  }
  return true;
}

bool CListUI::Add(CControlUI* control) {
  // Routes a header to the replacement branch of AddAt, where the index is not used.
  if (control && control->GetInterface(L"ListHeader")) return AddAt(control, 0);
  return AddAt(control, GetCount());
}

bool CListUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  // A list has one header, so adding another puts it in the old one's slot and not among the rows.
  if (auto* header = static_cast<CListHeaderUI*>(control->GetInterface(L"ListHeader"))) {
    const int at = OwnIndex(header_);
    CContainerUI::RemoveAt(at);
    header_ = header;
    return CContainerUI::AddAt(header_, at < 0 ? 0 : at);
  }
  if (!body_->AddAt(control, index)) return false;
  // A control that is not a list item is still accepted as a row, but gets no owner and no index.
  if (IListItemUI* item = AsItem(control)) item->SetOwner(this);
  Renumber(index);
  // Keeps the same row selected: with curSel_ 2, an insert at 1 makes it 3. With no selection, -1
  // stays below any valid index.
  if (curSel_ >= index) ++curSel_;
  return true;
}

bool CListUI::Remove(CControlUI* control) {
  const int index = body_->GetItemIndex(control);
  return index >= 0 && RemoveAt(index);
}

bool CListUI::RemoveAt(int index) {
  if (!body_->RemoveAt(index)) return false;
  Renumber(index);
  // Removing the selected row leaves nothing selected and sends no notification; a selection
  // further down moves up by one.
  if (curSel_ == index) {
    curSel_ = -1;
  } else if (curSel_ > index) {
    --curSel_;
  }
  anchor_ = -1;
  return true;
}

void CListUI::RemoveAll() {
  curSel_ = anchor_ = -1;
  body_->RemoveAll();
}

void CListUI::Renumber(int from) {
  // Rows report clicks with their stored index, so it must match their position after every insert
  // or removal.
  for (int i = std::max(0, from); i < body_->GetCount(); ++i) {
    if (IListItemUI* item = AsItem(body_->GetItemAt(i))) item->SetIndex(i);
  }
}

void CListUI::EnsureVisible(int index) {
  if (CControlUI* row = body_->GetItemAt(index)) {
    // Pending layout is finished first, since scrolling to a row relies on its current rectangle.
    if (manager_) manager_->UpdateLayout();
    body_->EnsureVisible(row);
  }
}

bool CListUI::SelectItem(int index, bool takeFocus, bool sendNotify) {
  // In multi-select mode a repeated selection continues, because other rows may still be selected
  // and have to be cleared.
  if (index == curSel_ && !multiSelect_) return true;
  const int old = curSel_;
  for (int i = 0; i < GetCount(); ++i) {
    IListItemUI* item = AsItem(GetItemAt(i));
    if (item && i != index && item->IsSelected()) item->Select(false);
  }
  // A negative index clears the selection. The result is false even though the clearing took
  // place, and the notification is skipped if nothing was selected.
  if (index < 0) {
    curSel_ = -1;
    if (sendNotify && old != -1) SendNotify(L"itemselect", static_cast<WPARAM>(-1), old);
    return false;
  }
  IListItemUI* item = AsItem(GetItemAt(index));
  if (!item) return false;
  CControlUI* row = GetItemAt(index);
  if (!row->IsVisible() || !row->IsEnabled()) return false;
  item->Select(true);
  curSel_ = anchor_ = index;
  // Focus goes to the list and not the row, so arrow keys arrive in CListUI::DoEvent.
  if (takeFocus && manager_) manager_->SetFocus(this);
  EnsureVisible(index);
  if (sendNotify && index != old) SendNotify(L"itemselect", static_cast<WPARAM>(curSel_), old);
  return true;
}

bool CListUI::ClickSelect(int index, WORD keyState) {
  if (!multiSelect_ || !(keyState & (MK_CONTROL | MK_SHIFT))) return SelectItem(index, true);
  IListItemUI* item = AsItem(GetItemAt(index));
  if (!item) return false;
  if (keyState & MK_SHIFT) {
    // Shift selects from the anchor to the clicked row in either direction and clears the rest.
    // The anchor stays put, so with anchor 2 a click on 5 selects 2 to 5, and a following one on 0
    // selects 0 to 2. Shift takes precedence when Ctrl is also held.
    const int from = anchor_ < 0 ? index : anchor_;
    for (int i = 0; i < GetCount(); ++i) {
      IListItemUI* each = AsItem(GetItemAt(i));
      if (each) each->Select(i >= std::min(from, index) && i <= std::max(from, index));
    }
    const int old = curSel_;
    curSel_ = index;
    SendNotify(L"itemselect", static_cast<WPARAM>(index), old);
    return true;
  }
  // Ctrl toggles the clicked row and leaves the others alone.
  return item->IsSelected() ? UnSelectItem(index) : SelectMultiItem(index);
}

void CListUI::SetMultiSelect(bool on) {
  multiSelect_ = on;
  if (!on) SelectItem(curSel_, false, false);
}

std::vector<int> CListUI::GetSelections() const {
  std::vector<int> out;
  for (int i = 0; i < GetCount(); ++i) {
    IListItemUI* item = AsItem(GetItemAt(i));
    if (item && item->IsSelected()) out.push_back(i);
  }
  return out;
}

bool CListUI::SelectMultiItem(int index, bool sendNotify) {
  if (!multiSelect_) return SelectItem(index, false, sendNotify);
  IListItemUI* item = AsItem(GetItemAt(index));
  // A row that is already selected counts as success, but moves neither index and sends nothing.
  if (!item || item->IsSelected()) return item != nullptr;
  item->Select(true);
  const int old = curSel_;
  curSel_ = anchor_ = index;
  if (sendNotify) SendNotify(L"itemselect", static_cast<WPARAM>(index), old);
  return true;
}

bool CListUI::UnSelectItem(int index, bool sendNotify) {
  IListItemUI* item = AsItem(GetItemAt(index));
  if (!item || !item->IsSelected()) return false;
  item->Select(false);
  const int old = curSel_;
  // GetSelections runs in ascending order, so the highest remaining row becomes current: with 1, 4
  // and 6 selected, clearing 6 gives 4.
  if (curSel_ == index) {
    const std::vector<int> rest = GetSelections();
    curSel_ = rest.empty() ? -1 : rest.back();
  }
  if (sendNotify) SendNotify(L"itemselect", static_cast<WPARAM>(curSel_), old);
  return true;
}

void CListUI::SelectAllItems() {
  if (!multiSelect_) return;
  for (int i = 0; i < GetCount(); ++i) {
    if (IListItemUI* item = AsItem(GetItemAt(i))) item->Select(true);
  }
}

void CListUI::UnSelectAllItems() {
  for (int i = 0; i < GetCount(); ++i) {
    if (IListItemUI* item = AsItem(GetItemAt(i))) item->Select(false);
  }
  curSel_ = anchor_ = -1;
}

SIZE CListUI::GetScrollPos() const { return body_->GetScrollPos(); }
SIZE CListUI::GetScrollRange() const { return body_->GetScrollRange(); }
void CListUI::SetScrollPos(SIZE pos) { body_->SetScrollPos(pos); }

void CListUI::DoEvent(TEventUI& event) {
  switch (event.type) {
    case UIEVENT_SCROLLWHEEL:
      // The high word holds a signed wheel delta. Without the cast to short, a downward step of
      // -120 would read as 65416 and scroll up.
      if (static_cast<short>(HIWORD(event.wParam)) > 0) {
        body_->LineUp();
      } else {
        body_->LineDown();
      }
      return;
    case UIEVENT_KEYDOWN:
      if (event.key == VK_UP && curSel_ > 0) {
        SelectItem(curSel_ - 1, true);
        return;
      }
      // With nothing selected, curSel_ is -1, so Down selects row 0. At either end the key falls
      // through to the base class.
      if (event.key == VK_DOWN && curSel_ + 1 < GetCount()) {
        SelectItem(curSel_ + 1, true);
        return;
      }
      break;
    default:
      break;
  }
  CVerticalLayoutUI::DoEvent(event);
}

void CListUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  const std::wstring n = ToLower(name);
  if (n == L"header") {
    header_->SetVisible(ToLower(value) != L"hidden" && ToLower(value) != L"false");
  } else if (n == L"multiselect") {
    SetMultiSelect(ParseBool(value));
  } else if (n == L"itemfont") {
    info_.font = ParseInt(value);
  } else if (n == L"itemtextcolor") {
    info_.textColor = ParseColor(value);
  } else if (n == L"itembkcolor") {
    info_.bkColor = ParseColor(value);
  } else if (n == L"itemhottextcolor") {
    info_.hotTextColor = ParseColor(value);
  } else if (n == L"itemhotbkcolor") {
    info_.hotBkColor = ParseColor(value);
  } else if (n == L"itemselectedtextcolor") {
    info_.selectedTextColor = ParseColor(value);
  } else if (n == L"itemselectedbkcolor") {
    info_.selectedBkColor = ParseColor(value);
  } else if (n == L"itemdisabledtextcolor") {
    info_.disabledTextColor = ParseColor(value);
  } else if (n == L"itemheight") {
    info_.itemHeight = Scale(ParseInt(value));
  } else if (n == L"vscrollbar" || n == L"hscrollbar") {
    // Bars and row spacing belong to the body because the rows live there; setting them on the
    // list would affect the header and body instead.
    body_->SetAttribute(name, value);
  } else if (n == L"childpadding") {
    body_->SetAttribute(name, value);
  } else {
    CVerticalLayoutUI::SetAttribute(name, value);
  }
}

CMultiSelListUI::CMultiSelListUI() { multiSelect_ = true; }

LPCWSTR CMultiSelListUI::GetClass() const { return L"MultiSelListUI"; }

void* CMultiSelListUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"MultiSelList") ? this : CListUI::GetInterface(name);
}

}  // namespace DirectUICore
