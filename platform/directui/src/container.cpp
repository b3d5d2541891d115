/*
 * Keeps an ordered list of child controls and passes layout, visibility, enabling, painting,
 * searches and language changes down to them. SetPos places the children within InnerRect, the box
 * less its inset and the scroll bars in view. The two optional scroll bars belong to the container
 * but are not in items_, so code that must reach them handles them separately. Scrolling moves a
 * bar and then lays out again in the same rectangle. A removed child is deleted or merely
 * detached, depending on autoDestroy_.
 */
#include "vexor/directui/container.h"
#include "vexor/directui/text_cuts.h"

#include <algorithm>

#include "attributes.h"
#include "vexor/directui/dpi_manager.h"
#include "vexor/directui/paint_manager.h"
#include "vexor/directui/scrollbar.h"

namespace DirectUICore {

using namespace detail;

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
  // Must run before the bars are deleted, because RemoveAll still sets their positions.
  RemoveAll();
  delete verticalBar_;
  delete horizontalBar_;
}

LPCWSTR CContainerUI::GetClass() const { return L"ContainerUI"; }

void* CContainerUI::GetInterface(LPCWSTR name) {
  if (EqualsNoCase(name, L"Container") || EqualsNoCase(name, L"IContainer")) return this;
  return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const {
  return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index] : nullptr;
}

int CContainerUI::OwnIndex(CControlUI* control) const {
  auto it = std::find(items_.begin(), items_.end(), control);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int CContainerUI::GetItemIndex(CControlUI* control) const { return OwnIndex(control); }

// The index is the place after the move: in A B C D, moving A to 2 gives B C A D.
bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
  const int from = OwnIndex(control);
  if (from < 0 || index < 0 || index >= static_cast<int>(items_.size())) return false;
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + index, control);
  NeedUpdate();
  return true;
}

// The qualified call stays with this class's AddAt even when a derived class overrides it, as the
// combo does.
bool CContainerUI::Add(CControlUI* control) { return CContainerUI::AddAt(control, static_cast<int>(items_.size())); }

bool CContainerUI::AddAt(CControlUI* control, int index) {
  // An index equal to the size appends. A control already in the list is refused, and after any
  // refusal it still belongs to the caller.
  if (!control || index < 0 || index > static_cast<int>(items_.size()) || OwnIndex(control) >= 0) return false;
  if (manager_) {
    control->SetManager(manager_, this);
  } else {
    // Without a manager the child only learns its parent; SetManager below hands the manager on
    // once there is one.
    control->SetManager(nullptr, this, false);
  }
  control->SetInternVisible(IsVisible());
  items_.insert(items_.begin() + index, control);
  NeedUpdate();
  return true;
}

bool CContainerUI::Remove(CControlUI* control) {
  const int index = OwnIndex(control);
  return index >= 0 && CContainerUI::RemoveAt(index);
}

bool CContainerUI::RemoveAt(int index) {
  CControlUI* control = CContainerUI::GetItemAt(index);
  if (!control) return false;
  // The child leaves the list before it is deleted, so that nothing run by its destructor finds it
  // here.
  items_.erase(items_.begin() + index);
  // Told while the control still exists, so the manager never has to deal with a deleted one.
  if (manager_) manager_->ReapObjects(control);
  if (autoDestroy_) {
    delete control;
  } else {
    // With autoDestroy_ off the control lives on and is the caller's to delete, so its links to
    // manager and parent are cut.
    control->SetManager(nullptr, nullptr, false);
  }
  NeedUpdate();
  return true;
}

// Works from the back, so no erase has to shift the remaining children, and puts both bars back to
// their start.
void CContainerUI::RemoveAll() {
  while (!items_.empty()) CContainerUI::RemoveAt(static_cast<int>(items_.size()) - 1);
  if (verticalBar_) verticalBar_->SetScrollPos(0);
  if (horizontalBar_) horizontalBar_->SetScrollPos(0);
}

// Searches depth first: a child's own name, then everything below it, before the next sibling.
// With duplicate names the first in that order wins.
CControlUI* CContainerUI::FindSubControl(const UIString& name) {
  for (CControlUI* child : items_) {
    if (child->GetName() == name) return child;
    if (auto* container = static_cast<CContainerUI*>(child->GetInterface(L"Container"))) {
      if (CControlUI* found = container->FindSubControl(name)) return found;
    }
  }
  return nullptr;
}

void CContainerUI::SetInset(RECT inset) {
  inset_ = inset;
  NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding) {
  childPadding_ = padding;
  NeedUpdate();
}

SIZE CContainerUI::GetScrollPos() const {
  return SIZE{horizontalBar_ ? horizontalBar_->GetScrollPos() : 0, verticalBar_ ? verticalBar_->GetScrollPos() : 0};
}

SIZE CContainerUI::GetScrollRange() const {
  return SIZE{horizontalBar_ ? horizontalBar_->GetScrollRange() : 0,
              verticalBar_ ? verticalBar_->GetScrollRange() : 0};
}

void CContainerUI::SetScrollPos(SIZE pos) {
  const SIZE old = GetScrollPos();
  if (horizontalBar_) horizontalBar_->SetScrollPos(pos.cx);
  if (verticalBar_) verticalBar_->SetScrollPos(pos.cy);
  // Read back from the bars, because a bar may not take the position asked for. If neither has
  // moved, the layout is skipped.
  const SIZE now = GetScrollPos();
  if (now.cx == old.cx && now.cy == old.cy) return;
  SetPos(rcItem_);
}

int CContainerUI::ScrollLine() const { return verticalBar_ ? verticalBar_->GetLineSize() : 8; }

void CContainerUI::LineUp() { SetScrollPos(SIZE{GetScrollPos().cx, GetScrollPos().cy - ScrollLine()}); }
void CContainerUI::LineDown() { SetScrollPos(SIZE{GetScrollPos().cx, GetScrollPos().cy + ScrollLine()}); }

// A page is the height of InnerRect, so the inset and a visible horizontal bar do not count.
void CContainerUI::PageUp() {
  const RECT in = InnerRect();
  SetScrollPos(SIZE{GetScrollPos().cx, GetScrollPos().cy - (in.bottom - in.top)});
}

void CContainerUI::PageDown() {
  const RECT in = InnerRect();
  SetScrollPos(SIZE{GetScrollPos().cx, GetScrollPos().cy + (in.bottom - in.top)});
}

void CContainerUI::HomeUp() { SetScrollPos(SIZE{GetScrollPos().cx, 0}); }
void CContainerUI::EndDown() { SetScrollPos(SIZE{GetScrollPos().cx, GetScrollRange().cy}); }

// Sets both bars at once: false deletes an existing bar. A new one starts hidden until
// ProcessScrollBar finds that the content does not fit.
void CContainerUI::EnableScrollBar(bool vertical, bool horizontal) {
  if (vertical && !verticalBar_) {
    verticalBar_ = new CScrollBarUI;
    verticalBar_->SetOwner(this);
    verticalBar_->SetManager(manager_, this, false);
    verticalBar_->SetVisible(false);
  } else if (!vertical && verticalBar_) {
    delete verticalBar_;
    verticalBar_ = nullptr;
  }
  if (horizontal && !horizontalBar_) {
    horizontalBar_ = new CScrollBarUI;
    horizontalBar_->SetHorizontal(true);
    horizontalBar_->SetOwner(this);
    horizontalBar_->SetManager(manager_, this, false);
    horizontalBar_->SetVisible(false);
  } else if (!horizontal && horizontalBar_) {
    delete horizontalBar_;
    horizontalBar_ = nullptr;
  }
  NeedUpdate();
}

// Scrolls by just the amount that a direct child sticks out. With the view at 0 to 100 and the
// child at 120 to 140, a scroll position of 30 becomes 70.
void CContainerUI::EnsureVisible(CControlUI* control) {
  if (!verticalBar_ || OwnIndex(control) < 0) return;
  const RECT in = InnerRect();
  const RECT pos = control->GetPos();
  SIZE scroll = GetScrollPos();
  if (pos.top < in.top) {
    scroll.cy -= in.top - pos.top;
  } else if (pos.bottom > in.bottom) {
    scroll.cy += pos.bottom - in.bottom;
  } else {
    return;
  }
  SetScrollPos(scroll);
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  for (CControlUI* child : items_) child->SetManager(manager, this, init);
  if (verticalBar_) verticalBar_->SetManager(manager, this, false);
  if (horizontalBar_) horizontalBar_->SetManager(manager, this, false);
  CControlUI::SetManager(manager, parent, init);
}

void CContainerUI::SetVisible(bool visible) {
  if (visible_ == visible) return;
  CControlUI::SetVisible(visible);
  // Children receive the container's resulting state, not the argument, since a container that is
  // switched on may still lie in a hidden parent.
  for (CControlUI* child : items_) child->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  for (CControlUI* child : items_) child->SetInternVisible(IsVisible());
}

// Overwrites each child's own flag, so enabling the container also enables a child that was
// disabled separately.
void CContainerUI::SetEnabled(bool enabled) {
  CControlUI::SetEnabled(enabled);
  for (CControlUI* child : items_) child->SetEnabled(enabled);
}

// Depends on which bars are visible at the moment, so it has to be asked again after a bar appears
// or disappears.
RECT CContainerUI::InnerRect() const {
  RECT rc{rcItem_.left + inset_.left, rcItem_.top + inset_.top, rcItem_.right - inset_.right,
          rcItem_.bottom - inset_.bottom};
  if (verticalBar_ && verticalBar_->IsVisible()) rc.right -= verticalBar_->GetFixedWidth();
  if (horizontalBar_ && horizontalBar_->IsVisible()) rc.bottom -= horizontalBar_->GetFixedHeight();
  return rc;
}

// The float rectangle is measured from the container's outer corner, without inset or scrolling. A
// positive estimated size wins, and the rectangle supplies what is lacking: for {10, 10, 60, 40}
// with an estimate of 0 by 20 the child becomes 50 by 20.
void CContainerUI::SetFloatPos(CControlUI* child) {
  const RECT f = child->GetFloatPos();
  const SIZE sz = child->EstimateSize(SIZE{GetWidth(), GetHeight()});
  RECT rc{rcItem_.left + f.left, rcItem_.top + f.top, 0, 0};
  rc.right = rc.left + (sz.cx > 0 ? sz.cx : f.right - f.left);
  rc.bottom = rc.top + (sz.cy > 0 ? sz.cy : f.bottom - f.top);
  child->SetPos(rc, false);
}

void CContainerUI::SetPos(RECT rc, bool needInvalidate) {
  // Comes first because InnerRect is computed from the rcItem_ that it sets.
  CControlUI::SetPos(rc, needInvalidate);
  const RECT in = InnerRect();
  for (CControlUI* child : items_) {
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) {
      SetFloatPos(child);
    } else {
      child->SetPos(in, false);
    }
  }
}

// Finds how far right a vertical bar may go. When an ancestor scrolls sideways its content can be
// wider than its view, so the bar is pulled in to the narrowest such view and stays in sight.
int CContainerUI::VerticalBarRight(int right) {
  for (CControlUI* up = parent_; up; up = up->GetParent()) {
    auto* view = static_cast<CContainerUI*>(up->GetInterface(L"Container"));
    if (view && view->horizontalBar_ && view->horizontalBar_->IsVisible()) right = std::min(right, view->InnerRect().right);
  }
  return right;
}

// Shows each bar only if the content is larger than rc, and sets its range to the excess: 500
// needed in a view of 300 gives a range of 200. A bar no longer needed goes back to position 0, so
// that no old offset shifts content that now fits.
void CContainerUI::ProcessScrollBar(RECT rc, int cxRequired, int cyRequired) {
  if (verticalBar_) {
    const int view = rc.bottom - rc.top;
    const bool need = cyRequired > view;
    if (need) {
      verticalBar_->SetVisible(true);
      verticalBar_->SetScrollRange(cyRequired - view);
      const int right = VerticalBarRight(rc.right);
      verticalBar_->SetPos(RECT{right - verticalBar_->GetFixedWidth(), rc.top, right, rc.bottom}, false);
    } else {
      verticalBar_->SetVisible(false);
      verticalBar_->SetScrollRange(0);
      verticalBar_->SetScrollPos(0);
    }
  }
  if (horizontalBar_) {
    const int view = rc.right - rc.left;
    const bool need = cxRequired > view;
    if (need) {
      horizontalBar_->SetVisible(true);
      horizontalBar_->SetScrollRange(cxRequired - view);
      horizontalBar_->SetPos(RECT{rc.left, rc.bottom - horizontalBar_->GetFixedHeight(), rc.right, rc.bottom}, false);
    } else {
      horizontalBar_->SetVisible(false);
      horizontalBar_->SetScrollRange(0);
      horizontalBar_->SetScrollPos(0);
    }
  }
}

// Packs the state into bits, 1 for the vertical bar and 2 for the horizontal, so that one
// comparison shows whether either has changed.
int CContainerUI::ShownBars() const {
  return (verticalBar_ && verticalBar_->IsVisible() ? 1 : 0) | (horizontalBar_ && horizontalBar_->IsVisible() ? 2 : 0);
}

void CContainerUI::DoEvent(TEventUI& event) {
  // Without a visible vertical bar the wheel is left to the base class.
  if (event.type == UIEVENT_SCROLLWHEEL && verticalBar_ && verticalBar_->IsVisible()) {
    if (static_cast<short>(HIWORD(event.wParam)) > 0) {
      LineUp();
    } else {
      LineDown();
    }
    return;
  }
  CControlUI::DoEvent(event);
}

void CContainerUI::DoPaint(vexgfx::DrawContext& dc, const RECT& paint) {
  if (!Intersects(paint, rcItem_)) return;
  CControlUI::DoPaint(dc, paint);
  dc.Save();
  dc.IntersectClip(ToGfx(rcItem_));
  const RECT in = InnerRect();
  for (CControlUI* child : items_) {
    if (!child->IsVisible()) continue;
    // Comes before the test against the repainted area, so that a child is noted as out of sight
    // whichever part is being painted. Floating children are exempt, as they may lie over the
    // inset.
    if (!child->IsFloat() && !Intersects(in, child->GetPos())) {
      detail::TextCutWatch::NoteOutOfSight(*this, *child);
      continue;
    }
    if (!Intersects(paint, child->GetPos())) continue;
    detail::PaintingControlScope painting(child);
    // A floating child is clipped only to the container's box, the others to the inner area as
    // well, so scrolled content cannot run over the inset or the bars.
    if (child->IsFloat()) {
      child->DoPaint(dc, paint);
      continue;
    }
    dc.Save();
    dc.IntersectClip(ToGfx(in));
    child->DoPaint(dc, paint);
    dc.Restore();
  }
  // The bars come last, above the children and outside the inner clip.
  if (verticalBar_ && verticalBar_->IsVisible()) verticalBar_->DoPaint(dc, paint);
  if (horizontalBar_ && horizontalBar_->IsVisible()) horizontalBar_->DoPaint(dc, paint);
  dc.Restore();
}

void CContainerUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  const std::wstring n = ToLower(name);
  if (n == L"inset") {
    SetInset(DpiManager::GetInstance()->ScaleRect(ParseRect(value)));
  } else if (n == L"childpadding") {
    SetChildPadding(Scale(ParseInt(value)));
  } else if (n == L"mousechild") {
    SetMouseChildEnabled(ParseBool(value));
  } else if (n == L"vscrollbar") {
    // EnableScrollBar sets both bars, so the present state of the other one is passed along to
    // keep it.
    EnableScrollBar(ParseBool(value), horizontalBar_ != nullptr);
  } else if (n == L"hscrollbar") {
    EnableScrollBar(verticalBar_ != nullptr, ParseBool(value));
  } else if (n == L"autodestroy") {
    SetAutoDestroy(ParseBool(value));
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

CControlUI* CContainerUI::FindControl(FindControlProc proc, void* data, UINT flags) {
  if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  const bool hitTest = (flags & UIFIND_HITTEST) != 0;
  // Data is a point only in a hit test, so pt must not be read without that flag.
  const POINT* pt = static_cast<POINT*>(data);
  if (hitTest && !Contains(rcItem_, *pt)) return nullptr;
  // With the mouse closed to its children the container answers for the whole area, or nobody does
  // if it takes no mouse input itself.
  if (hitTest && !mouseChildEnabled_) return mouseEnabled_ ? proc(this, data) : nullptr;
  if (flags & UIFIND_ME_FIRST) {
    if (CControlUI* me = CControlUI::FindControl(proc, data, flags)) return me;
  }
  // The bars are painted above the children, so they are asked before them.
  for (CScrollBarUI* bar : {verticalBar_, horizontalBar_}) {
    if (!bar || !bar->IsVisible()) continue;
    if (CControlUI* found = bar->FindControl(proc, data, flags)) return found;
  }
  const RECT in = InnerRect();
  auto visit = [&](CControlUI* child) -> CControlUI* {
    // A part of a child scrolled out of the inner area is not painted and must not be hit either.
    if (hitTest && !child->IsFloat() && !Contains(in, *pt)) return nullptr;
    return child->FindControl(proc, data, flags);
  };
  // Later children are painted over earlier ones, so going backwards finds the topmost first.
  if (flags & UIFIND_TOP_FIRST) {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
      if (CControlUI* found = visit(*it)) return found;
    }
  } else {
    for (CControlUI* child : items_) {
      if (CControlUI* found = visit(child)) return found;
    }
  }
  // The container has already been asked above and did not match.
  if (flags & UIFIND_ME_FIRST) return nullptr;
  return CControlUI::FindControl(proc, data, flags);
}

void CContainerUI::ApplyLanguage() {
  CControlUI::ApplyLanguage();
  for (CControlUI* child : items_) child->ApplyLanguage();
}

}  // namespace DirectUICore
