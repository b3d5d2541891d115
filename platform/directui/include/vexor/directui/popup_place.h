#pragma once
// Where a pop-up window (a menu, a sub-menu, a drop-down) goes. It opens
// from its anchor on the side asked for; where that side has no room in
// its bounds it opens on the other side, and where neither has room it is
// pulled inside them. Its bounds are the top-level window it opens from
// when the anchor lies inside that window (on each axis where the pop-up
// fits in it), else the work area of the anchor's monitor: a menu opened near the
// right edge of a window narrower than the screen opens leftwards instead
// of running past the window.
#include "vexor/directui/ui_defs.h"

namespace DirectUICore {

struct PopupAnchor {
  // Where the pop-up's top-left corner lies when it extends right and down.
  POINT forward{};
  // Where its bottom-right corner lies when it extends left and up.
  POINT backward{};
  bool leftFirst = false;  // extends left of `backward.x` unless that has no room
  bool upFirst = false;    // extends above `backward.y` unless that has no room

  // An anchor at one point.
  static PopupAnchor AtPoint(POINT point, bool leftFirst, bool upFirst) {
    return PopupAnchor{point, point, leftFirst, upFirst};
  }
};

// The screen point of the pop-up's top-left corner; `from` is a window
// (or a window of the top-level window) it opens from, or null.
DUI_API POINT PlacePopup(const PopupAnchor& anchor, SIZE size, HWND from);

}  // namespace DirectUICore
