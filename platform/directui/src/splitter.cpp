/*
 * Lets the user resize the item just before the bar in its container by dragging. A press records
 * the pointer and that item's size, each move sets a new fixed size from those two, and the
 * release sends one notification. The neighbour is looked up anew for each event, so no pointer to
 * it is kept during a drag.
 */
#include "vexor/directui/splitter.h"

#include <algorithm>

#include "attributes.h"
#include "vexor/directui/container.h"

namespace DirectUICore {

using namespace detail;

CSplitterUI::CSplitterUI() {
  cursor_ = UICursor::SizeWE;
  fixed_.cx = 4;
}

LPCWSTR CSplitterUI::GetClass() const { return L"SplitterUI"; }

void* CSplitterUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"Splitter") ? this : CControlUI::GetInterface(name);
}

void CSplitterUI::SetVertical(bool on) {
  // On means the bar is dragged up and down and changes heights; off means left and right, and
  // widths.
  vertical_ = on;
  cursor_ = on ? UICursor::SizeNS : UICursor::SizeWE;
  fixed_ = on ? SIZE{0, 4} : SIZE{4, 0};
}

CControlUI* CSplitterUI::Previous() const {
  auto* container = parent_ ? static_cast<CContainerUI*>(parent_->GetInterface(L"Container")) : nullptr;
  if (!container) return nullptr;
  const int index = container->GetItemIndex(const_cast<CSplitterUI*>(this));
  // A bar that comes first has nothing before it to resize.
  return index > 0 ? container->GetItemAt(index - 1) : nullptr;
}

void CSplitterUI::DoEvent(TEventUI& event) {
  CControlUI* previous = Previous();
  switch (event.type) {
    case UIEVENT_BUTTONDOWN:
      if (!previous || !IsEnabled()) return;
      dragging_ = true;
      start_ = event.mouse;
      startSize_ = vertical_ ? previous->GetHeight() : previous->GetWidth();
      return;
    case UIEVENT_MOUSEMOVE:
      if (dragging_ && previous) {
        const int moved = vertical_ ? event.mouse.y - start_.y : event.mouse.x - start_.x;
        if (vertical_) {
          // Start size 200 and a move of 30 give 230, held within the item's own limits.
          // std::clamp requires the minimum not to exceed the maximum.
          previous->SetFixedHeight(std::clamp(startSize_ + moved, previous->GetMinHeight(), previous->GetMaxHeight()));
        } else {
          previous->SetFixedWidth(std::clamp(startSize_ + moved, previous->GetMinWidth(), previous->GetMaxWidth()));
        }
      }
      return;
    case UIEVENT_BUTTONUP:
      if (dragging_) {
        dragging_ = false;
        SendNotify(L"splitterchanged");
      }
      return;
    default:
      CControlUI::DoEvent(event);
  }
}

void CSplitterUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  if (EqualsNoCase(name, L"vertical")) {
    SetVertical(ParseBool(value));
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

}  // namespace DirectUICore
