#include "vexor/directui/popup_place.h"

#include <algorithm>

namespace DirectUICore {
namespace {

// One axis of a rectangle: [low, high).
struct Span {
  LONG low = 0;
  LONG high = 0;
  bool Holds(LONG at) const { return at >= low && at < high; }
  LONG Length() const { return high - low; }
};

RECT WorkAreaAt(POINT at) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &info)) return info.rcWork;
  return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The window's span where the anchor lies in the window and the pop-up
// fits in the part of it on the work area; else the work area's.
Span BoundsOnAxis(Span work, Span window, bool anchorInWindow, LONG size) {
  const Span shown{std::max(work.low, window.low), std::min(work.high, window.high)};
  return anchorInWindow && size <= shown.Length() ? shown : work;
}

// The start of the pop-up on one axis: extending forward from `forward`
// or backward from `backward`, the side asked for first, the other where
// only that has room, else pulled inside the bounds.
LONG PlaceOnAxis(LONG forward, LONG backward, bool backwardFirst, LONG size, Span bounds) {
  const auto fits = [&](LONG start) { return start >= bounds.low && start + size <= bounds.high; };
  const LONG first = backwardFirst ? backward - size : forward;
  const LONG second = backwardFirst ? forward : backward - size;
  if (fits(first)) return first;
  if (fits(second)) return second;
  return std::max(bounds.low, std::min(first, bounds.high - size));
}

}  // namespace

POINT PlacePopup(const PopupAnchor& anchor, SIZE size, HWND from) {
  const RECT work = WorkAreaAt(anchor.forward);
  RECT window{};
  const HWND top = from ? GetAncestor(from, GA_ROOT) : nullptr;
  if (!top || !GetWindowRect(top, &window)) window = RECT{};
  const Span windowX{window.left, window.right}, windowY{window.top, window.bottom};
  const bool inWindow = windowX.Holds(anchor.forward.x) && windowY.Holds(anchor.forward.y);
  const Span boundsX = BoundsOnAxis({work.left, work.right}, windowX, inWindow, size.cx);
  const Span boundsY = BoundsOnAxis({work.top, work.bottom}, windowY, inWindow, size.cy);
  return POINT{PlaceOnAxis(anchor.forward.x, anchor.backward.x, anchor.leftFirst, size.cx, boundsX),
               PlaceOnAxis(anchor.forward.y, anchor.backward.y, anchor.upFirst, size.cy, boundsY)};
}

}  // namespace DirectUICore
