/*
 * Shows popup menus as a chain of toolkit windows, one window for each open level. An item finds
 * the window it lies in through a process-wide map keyed by handle, and passes it hovers and
 * clicks. The window then opens a further level filled with clones of the item's nested entries,
 * or hides the chain and sends the choice to the owner's notifiers. Levels are linked both up and
 * down, and a window clears the links and map entry that name it when its final message arrives.
 * Show does nothing until CreateMenu has made a window, and it measures the items, so they are
 * added before it.
 */
#include "vexor/directui/menu.h"

#include <algorithm>
#include <map>

#include "attributes.h"
#include "vexor/directui/container.h"
#include "vexor/gfx/draw_context.h"

namespace DirectUICore {

using detail::Contains;
using detail::ToGfx;

namespace {

// Used twice: as the height a new item starts with, and in MenuSize for an entry without a fixed
// height.
constexpr int kDefaultItemHeight = 30;
constexpr int kDefaultMenuWidth = 160;

// Menu windows by handle, so an item finds the menu it lies in.
std::map<HWND, CMenuWnd*>& MenuWindows() {
  // CreateMenu adds an entry and OnFinalMessage erases it, so a pointer found here belongs to a
  // menu whose window has not yet ended.
  static std::map<HWND, CMenuWnd*> windows;
  return windows;
}

// Returned by reference so callers can assign through it. Show stores root menus here and skips
// sub-menus.
CMenuWnd*& CurrentMenu() {
  static CMenuWnd* current = nullptr;
  return current;
}

// Null for a handle that is not in the map, which is how the focus handling tells a menu window
// from another one.
CMenuWnd* MenuOf(HWND hwnd) {
  const auto it = MenuWindows().find(hwnd);
  return it == MenuWindows().end() ? nullptr : it->second;
}

}  // namespace

// ---- CMenuElementUI ----

CMenuElementUI::CMenuElementUI() {
  // The left 24 pixels leave room for the check mark, drawn 8 to 17 pixels in; the right 16 leave
  // room for the sub-menu arrow.
  textPadding_ = RECT{24, 0, 16, 0};
  SetFixedHeight(kDefaultItemHeight);
}

CMenuElementUI::~CMenuElementUI() = default;

LPCWSTR CMenuElementUI::GetClass() const { return L"MenuElementUI"; }

void* CMenuElementUI::GetInterface(LPCWSTR name) {
  if (detail::EqualsNoCase(name, L"MenuElement")) return this;
  return CLabelUI::GetInterface(name);
}

UINT CMenuElementUI::GetControlFlags() const { return 0; }

void CMenuElementUI::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  Invalidate();
}

// The parent item owns the new one and the returned pointer is borrowed. A height of zero or less
// keeps the default from the constructor. The nested item is not put into a window here;
// OpenSubMenu shows a clone of it.
CMenuElementUI* CMenuElementUI::AddSubItem(const UIString& name, const UIString& text, int height, uint64_t tag) {
  auto item = std::make_unique<CMenuElementUI>();
  item->SetName(name);
  item->SetText(text);
  if (height > 0) item->SetFixedHeight(height);
  item->SetTag(tag);
  subItems_.push_back(std::move(item));
  return subItems_.back().get();
}

CMenuElementUI* CMenuElementUI::GetSubItemAt(int index) const {
  if (index < 0 || index >= GetSubItemCount()) return nullptr;
  return subItems_[static_cast<size_t>(index)].get();
}

// Makes a deep copy that the caller owns. A sub-menu window gets clones so that the originals
// outlive it and can be shown again. The sender of a click in a sub-menu is therefore the clone,
// known by its copied name, tags and user data. A new property of the item has to be copied here
// to show up in sub-menus.
CMenuElementUI* CMenuElementUI::Clone() const {
  auto* copy = new CMenuElementUI();
  copy->SetName(GetName());
  copy->SetText(GetText());
  copy->SetFixedHeight(GetFixedHeight());
  for (int i = 0; i < 4; ++i) copy->SetTagAt(i, GetTagAt(i));
  copy->SetUserData(GetUserData());
  copy->checked_ = checked_;
  copy->hotColor_ = hotColor_;
  copy->textColor_ = textColor_;
  copy->SetBkColor(GetBkColor());
  for (const auto& sub : subItems_) copy->subItems_.emplace_back(sub->Clone());
  return copy;
}

// Looked up afresh on each call, as the item keeps no pointer to its menu. Null while the item has
// no manager or its window is not in the map.
CMenuWnd* CMenuElementUI::Menu() const {
  return GetManager() ? MenuOf(GetManager()->GetPaintWindow()) : nullptr;
}

void CMenuElementUI::DoEvent(TEventUI& event) {
  const bool mouseEvent = event.type > UIEVENT__MOUSEBEGIN && event.type < UIEVENT__MOUSEEND;
  // A disabled item drops mouse events here, so it neither lights up, opens a level nor can be
  // chosen.
  if (mouseEvent && !IsEnabled()) return;
  CMenuWnd* menu = Menu();
  switch (event.type) {
    case UIEVENT_MOUSEENTER:
      hot_ = true;
      Invalidate();
      if (menu && !subItems_.empty()) menu->OpenSubMenu(this);
      // Entering an item without nested entries closes the level a sibling had opened.
      if (menu && subItems_.empty()) menu->CloseSubMenu();
      return;
    case UIEVENT_MOUSELEAVE:
      hot_ = false;
      Invalidate();
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      // The press is swallowed, since the choice is made on release.
      return;
    case UIEVENT_BUTTONUP:
      // A release outside the item's rectangle does not count as a click.
      if (!menu || !Contains(rcItem_, event.mouse)) return;
      if (subItems_.empty()) {
        // The call can end with the menu closed, so the item is not touched after it.
        menu->OnItemClick(this);
      } else {
        menu->OpenSubMenu(this);
      }
      return;
    default:
      CLabelUI::DoEvent(event);
  }
}

void CMenuElementUI::PaintBkColor(vexgfx::DrawContext& dc) {
  if (hot_ && IsEnabled()) {
    dc.FillRect(ToGfx(rcItem_), hotColor_);
    return;
  }
  CLabelUI::PaintBkColor(dc);
}

void CMenuElementUI::PaintText(vexgfx::DrawContext& dc) {
  const int midY = (rcItem_.top + rcItem_.bottom) / 2;
  // A text colour of zero counts as unset and gives way to a fixed colour for both marks.
  const DWORD mark = textColor_ ? textColor_ : 0xFF333333;
  if (checked_) {
    // For an item 30 high at 0,0 the middle is 15, and the tick runs through 8,15, then 11,19,
    // then 17,11 and back by 11,16.
    const float x = static_cast<float>(rcItem_.left + 8), y = static_cast<float>(midY);
    dc.FillPolygon({{x, y}, {x + 3, y + 4}, {x + 9, y - 4}, {x + 3, y + 1}}, mark);
  }
  if (!subItems_.empty()) {
    // With a right edge of 160 the arrow spans x 148 to 153, inside the right text padding.
    const float x = static_cast<float>(rcItem_.right - 12), y = static_cast<float>(midY);
    dc.FillPolygon({{x, y - 4}, {x + 5, y}, {x, y + 4}}, mark);
  }
  CLabelUI::PaintText(dc);
}

void CMenuElementUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  const std::wstring n = detail::ToLower(name);
  if (n == L"checked") {
    SetChecked(detail::ParseBool(value));
  } else if (n == L"hotbkcolor") {
    hotColor_ = detail::ParseColor(value);
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

// ---- CMenuWnd ----

CMenuWnd::CMenuWnd(const UIString& layout, CPaintManagerUI* owner) : CAppWindow(layout, 255, true), owner_(owner) {}

CMenuWnd::~CMenuWnd() = default;

HWND CMenuWnd::CreateMenu(HWND parent) {
  parent_ = parent;
  // Created with no size, because Show measures the items and sets the real one.
  HWND hwnd = Create(parent, L"menu", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, 0, 0, 0, 0);
  if (hwnd) MenuWindows()[hwnd] = this;
  return hwnd;
}

CControlUI* CMenuWnd::CreateControl(LPCWSTR className) {
  if (detail::EqualsNoCase(className, L"MenuElement")) return new CMenuElementUI();
  return nullptr;
}

// Null when the layout has no root or the root is not a container; the callers check for that.
CContainerUI* CMenuWnd::GetItemList() const {
  CControlUI* root = pm_.GetRoot();
  return root ? static_cast<CContainerUI*>(root->GetInterface(L"Container")) : nullptr;
}

CMenuElementUI* CMenuWnd::AddItem(const UIString& name, const UIString& text, int height, uint64_t tag,
                                  bool checked) {
  CContainerUI* list = GetItemList();
  if (!list) return nullptr;
  auto* item = new CMenuElementUI();
  item->SetName(name);
  item->SetText(text);
  if (height > 0) item->SetFixedHeight(height);
  item->SetTag(tag);
  item->SetChecked(checked);
  // The list takes the item over when Add succeeds. A refused item still belongs to this method
  // and is deleted.
  if (!list->Add(item)) {
    delete item;
    return nullptr;
  }
  return item;
}

CControlUI* CMenuWnd::AddSeparator(int height, DWORD color) {
  CContainerUI* list = GetItemList();
  if (!list) return nullptr;
  auto* separator = new CControlUI();
  // Separators share this name, so it does not single one out.
  separator->SetName(L"Separator");
  separator->SetFixedHeight(height);
  separator->SetBkColor(color);
  separator->SetMouseEnabled(false);
  if (!list->Add(separator)) {
    delete separator;
    return nullptr;
  }
  return separator;
}

bool CMenuWnd::RemoveItem(const UIString& name) {
  CContainerUI* list = GetItemList();
  CControlUI* item = pm_.FindControl(name);
  return list && item && list->Remove(item);
}

// The width comes from the layout's initial size, else the list's fixed width, else the default.
// The height adds up insets, visible items and the gaps between them: three items of 30 with
// insets of 4 and 4 and a padding of 2 give 8 + 90 + 4 = 102. A maximum of 80 would cut that to 80
// and turn the scroll bar on.
SIZE CMenuWnd::MenuSize() {
  CContainerUI* list = GetItemList();
  SIZE size{pm_.GetInitSize().cx, 0};
  if (!list) return size;
  if (size.cx <= 0) size.cx = list->GetFixedWidth() > 0 ? list->GetFixedWidth() : kDefaultMenuWidth;
  const RECT inset = list->GetInset();
  int height = inset.top + inset.bottom;
  int shown = 0;
  for (int i = 0; i < list->GetCount(); ++i) {
    CControlUI* item = list->GetItemAt(i);
    if (!item->IsVisible()) continue;
    height += item->GetFixedHeight() > 0 ? item->GetFixedHeight() : kDefaultItemHeight;
    ++shown;
  }
  // Gaps lie between shown items, so there is one fewer than items, and hidden ones add none.
  if (shown > 1) height += list->GetChildPadding() * (shown - 1);
  size.cy = maxHeight_ > 0 ? std::min(height, maxHeight_) : height;
  if (maxHeight_ > 0 && height > maxHeight_) list->EnableScrollBar(true, false);
  return size;
}

void CMenuWnd::ShowAt(POINT anchor, DWORD alignment) {
  Show(PopupAnchor::AtPoint(anchor, (alignment & MENU_ALIGN_LEFT) != 0, (alignment & MENU_ALIGN_TOP) != 0));
}

void CMenuWnd::Show(const PopupAnchor& anchor) {
  if (!hwnd_) return;
  const SIZE size = MenuSize();
  // The placement is given the root's parent window, even for a sub-menu, whose own parent is
  // another menu.
  const POINT at = PlacePopup(anchor, size, Root()->parent_);
  SetWindowPos(hwnd_, nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER);
  // Recording the root alone lets CloseCurrent start at the top of the chain.
  if (!parentMenu_) CurrentMenu() = this;
  ShowWindow(true, true);
  // Showing does not activate in the window layer; the menu needs the
  // focus to learn when the user leaves it.
  ::SetFocus(hwnd_);
}

CMenuWnd* CMenuWnd::Root() {
  CMenuWnd* menu = this;
  while (menu->parentMenu_) menu = menu->parentMenu_;
  return menu;
}

// Starts at the root and goes down, so the answer is the same whichever level asks.
bool CMenuWnd::IsMenuOfChain(HWND hwnd) {
  for (CMenuWnd* menu = Root(); menu; menu = menu->subMenu_) {
    if (menu->hwnd_ == hwnd) return true;
  }
  return false;
}

// Closes with 1 after a choice, while the dismissals in this code close with 2.
void CMenuWnd::OnItemClick(CMenuElementUI* item) {
  CMenuWnd* root = Root();
  // The handle is copied because the root object may be gone after the notification; the handle
  // can still be tested then.
  const HWND rootWindow = root->hwnd_;
  // The choice closes the menu before the owner hears of it: a question
  // the owner asks about it (a modal box) shows without the menu over
  // it. The windows stay until the owner is done with the item.
  root->HideChain();
  // The owner may have gone while the menu was open (a menu without a
  // parent window outlives it); then only the menu's own notifiers hear.
  const bool ownerLive = owner_ && CPaintManagerUI::IsLive(owner_);
  CPaintManagerUI* target = ownerLive ? owner_ : &pm_;
  target->SendNotify(item, L"itemclick", 0, 0);
  // The owner's handler may have closed every menu meanwhile.
  if (::IsWindow(rootWindow)) root->Close(1);
}

void CMenuWnd::HideChain() {
  for (CMenuWnd* menu = this; menu; menu = menu->subMenu_) {
    // Set before the window is hidden, because hiding can take the focus away and HandleMessage
    // would otherwise close the menu before the owner has heard.
    menu->chosen_ = true;
    ::ShowWindow(menu->hwnd_, SW_HIDE);
  }
}

void CMenuWnd::OpenSubMenu(CMenuElementUI* item) {
  // Hovering or clicking the item whose level is already open leaves that level as it is.
  if (subMenu_ && subMenuItem_ == item) return;
  CloseSubMenu();
  auto* sub = new CMenuWnd(GetLayout(), owner_);
  sub->parentMenu_ = this;
  sub->maxHeight_ = maxHeight_;
  if (!sub->CreateMenu(hwnd_)) {
    delete sub;
    return;
  }
  // The link has to be in place before Show gives the sub-menu the focus. The focus loss here then
  // finds the new window in the chain; without the link the whole menu would close.
  subMenu_ = sub;
  subMenuItem_ = item;
  if (CContainerUI* list = sub->GetItemList()) {
    // Entries that came with the layout are dropped, as the sub-menu shares the parent's layout
    // but not its items.
    list->RemoveAll();
    for (int i = 0; i < item->GetSubItemCount(); ++i) list->Add(item->GetSubItemAt(i)->Clone());
  }
  // Beside the item: right of it, else left of it; its top at the item's
  // top, else its bottom at the item's bottom.
  const RECT rc = item->GetPos();
  // An item at 0,30 to 160,60 gives the corners 160,30 and 0,60, in client coordinates until the
  // next two calls.
  POINT topRight{rc.right, rc.top}, bottomLeft{rc.left, rc.bottom};
  ClientToScreen(hwnd_, &topRight);
  ClientToScreen(hwnd_, &bottomLeft);
  sub->Show(PopupAnchor{topRight, bottomLeft, false, false});
}

void CMenuWnd::CloseSubMenu() {
  if (!subMenu_) return;
  // Take the focus back first, so the sub-menu's focus loss does not look
  // like the user leaving the menu.
  ::SetFocus(hwnd_);
  // Tested again because moving the focus can make the sub-menu close itself, and its final
  // message clears this pointer.
  if (subMenu_) DestroyWindow(subMenu_->GetHWND());
  subMenu_ = nullptr;
  subMenuItem_ = nullptr;
}

LRESULT CMenuWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A menu hidden after a choice closes once the owner has taken it, not
  // when the focus leaves it.
  if (msg == WM_KILLFOCUS && !chosen_) {
    // For this message wParam is the window that gets the focus, null if there is none. Null is
    // not in the chain, so the whole menu closes.
    HWND next = reinterpret_cast<HWND>(wParam);
    if (!IsMenuOfChain(next)) {
      Root()->Close(2);
    } else if (parentMenu_ && MenuOf(next) && MenuOf(next) != this) {
      // The focus went back up the chain: only the menus below it close.
      for (CMenuWnd* up = parentMenu_; up; up = up->parentMenu_) {
        // When the focus goes down into a sub-menu, no level above matches and this one stays
        // open.
        if (up->hwnd_ == next) {
          Close(2);
          break;
        }
      }
    }
  } else if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) {
    // Escape closes the level that has the focus, not the root.
    Close(2);
    return 0;
  }
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

void CMenuWnd::OnFinalMessage(HWND hwnd) {
  MenuWindows().erase(hwnd);
  if (CurrentMenu() == this) CurrentMenu() = nullptr;
  // The parent may have dropped the link already or opened another level, so it is cleared if it
  // still names this menu.
  if (parentMenu_ && parentMenu_->subMenu_ == this) {
    parentMenu_->subMenu_ = nullptr;
    parentMenu_->subMenuItem_ = nullptr;
  }
  CAppWindow::OnFinalMessage(hwnd);
}

CMenuWnd* CMenuWnd::GetCurrent() { return CurrentMenu(); }

void CMenuWnd::CloseCurrent() {
  if (CMenuWnd* current = CurrentMenu()) current->Close(2);
}

}  // namespace DirectUICore
