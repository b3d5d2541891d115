/*
 * Lets the user place a centre mark and several anchors on a map and click them again later.
 * Positions are kept in per mille of the map, so they hold when it is resized: PlaceAt turns a
 * click into per mille, and PaintMarks turns it back into pixels. Painting also records where each
 * mark landed in hits_, which PointAt searches, so a mark can be clicked only once it has been
 * painted. The owner learns of clicks and moves through the "ShowMarkOp" notification.
 */
#include "alarms/mark_map_ui.h"

#include <vexor/base/text.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/font.h>
#include <vexor/gfx/text_format.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr int kMarkCentreSize = 20;
constexpr int kMarkAnchorWidth = 13;
constexpr int kMarkAnchorHeight = 20;
constexpr int kMarkLabelWidth = 80;
constexpr int kMarkLabelHeight = 16;
constexpr vexgfx::Argb kMarkLabelColour = 0xFF00FF00;
constexpr int kMarkLabelFont = 2;

// Right and bottom edges lie outside, so an all-zero rectangle contains no point and a cleared hit
// never matches.
bool MarkRectContains(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// The map's rectangle shrunk into the box it sits in, its shape kept. The
// box cuts off whatever runs past it, and points are placed in per mille of
// the map, so a map taller than its box (a window lower than the page) had
// its lowest part, and the anchors placed there, drawn where nobody sees
// them.
RECT FittedInto(const RECT& map, const RECT& box) {
  const int width = map.right - map.left;
  const int height = map.bottom - map.top;
  const int roomWidth = std::min(width, static_cast<int>(box.right - map.left));
  const int roomHeight = std::min(height, static_cast<int>(box.bottom - map.top));
  // An empty map or no room returns the map unchanged, which also keeps zero out of the divisions
  // below.
  if (width <= 0 || height <= 0 || roomWidth <= 0 || roomHeight <= 0) return map;
  if (roomWidth == width && roomHeight == height) return map;
  // Picks the tighter side by cross-multiplying in 64 bits. A 1000 by 800 map with room for 1000
  // by 600 compares 800000 with 600000, so height decides and the result is 750 by 600. The top
  // left corner stays put.
  if (static_cast<int64_t>(roomWidth) * height <= static_cast<int64_t>(roomHeight) * width) {
    return RECT{map.left, map.top, map.left + roomWidth, map.top + roomWidth * height / width};
  }
  return RECT{map.left, map.top, map.left + roomHeight * width / height, map.top + roomHeight};
}

}  // namespace

void* CMarkMapUI::GetInterface(LPCWSTR name) {
  if (name && std::wcscmp(name, L"MarkMap") == 0) return this;
  return CContainerUI::GetInterface(name);
}

void CMarkMapUI::SetPoints(const std::array<MuliHotMarkPoint, kPoints>& marks) {
  points = marks;
  Invalidate();
}

// Changes only the numbers in the point's label; where the mark sits depends on img_x and img_y.
void CMarkMapUI::SetRealPosition(int index, int cadX, int cadY) {
  if (index < 0 || index >= kPoints) return;
  points[static_cast<size_t>(index)].cad_x = cadX;
  points[static_cast<size_t>(index)].cad_y = cadY;
  Invalidate();
}

void CMarkMapUI::ClearPoint(int index) {
  if (index < 0 || index >= kPoints) return;
  points[static_cast<size_t>(index)] = MuliHotMarkPoint{};
  // Cleared along with the point, so a click arriving before the next paint does not find the
  // removed mark.
  hits_[static_cast<size_t>(index)] = RECT{};
  Invalidate();
}

void CMarkMapUI::ClearPoints() {
  points = {};
  hits_ = {};
  Invalidate();
}

// show is 1 with the index of the clicked point, or 0 with an index that carries no meaning.
// Without a manager nothing is sent.
void CMarkMapUI::Notify(WPARAM show, LPARAM index) {
  if (!GetManager()) return;
  DirectUICore::TNotifyUI msg;
  msg.type = L"ShowMarkOp";
  msg.sender = this;
  msg.wParam = show;
  msg.lParam = index;
  GetManager()->SendNotify(msg);
}

void CMarkMapUI::SetPos(RECT rc, bool needInvalidate) {
  // Fitted before the comparison below, so a layout pass that ends at the same rectangle sends no
  // notification.
  if (DirectUICore::CControlUI* box = GetParent()) rc = FittedInto(rc, box->GetPos());
  Invalidate();
  const RECT old = GetPos();
  if (old.left != rc.left || old.top != rc.top || old.right != rc.right || old.bottom != rc.bottom) Notify(0, 0);
  CContainerUI::SetPos(rc, needInvalidate);
}

void CMarkMapUI::DoPaint(vexgfx::DrawContext& dc, const RECT& paint) {
  const RECT& place = GetPos();
  RECT meet{};
  if (!IntersectRect(&meet, &paint, &place)) return;
  CContainerUI::DoPaint(dc, paint);
  PaintMarks(dc);
}

void CMarkMapUI::PaintMarks(vexgfx::DrawContext& dc) {
  hits_ = {};
  if (points[0].img_x == 0 && points[1].img_x == 0) return;
  const RECT& place = GetPos();
  const int width = place.right - place.left;
  const int height = place.bottom - place.top;
  const vexgfx::Font font = GetManager() ? GetManager()->GetFont(kMarkLabelFont) : vexgfx::Font();
  for (int i = 0; i < kPoints; ++i) {
    const MuliHotMarkPoint& point = points[static_cast<size_t>(i)];
    if (!Placed(point)) continue;
    // On a map 800 wide, 250 per mille lands at pixel 200.
    const int px = width * point.img_x / 1000;
    const int py = point.img_y * height / 1000;
    const bool centre = i == 0;
    // The centre image surrounds its point, while an anchor stands on it with its bottom edge: at
    // (200,100) the boxes are 190,90,210,110 and 193,80,206,100.
    RECT mark = centre ? RECT{px - kMarkCentreSize / 2, py - kMarkCentreSize / 2, px + kMarkCentreSize / 2,
                              py + kMarkCentreSize / 2}
                       : RECT{px - 7, py - kMarkAnchorHeight, px - 7 + kMarkAnchorWidth, py};
    wchar_t descriptor[128];
    std::swprintf(descriptor, 128, L"file='%ls' dest='%d,%d,%d,%d'", centre ? L"HotArea/center.png" : L"HotArea/point.png",
                  mark.left, mark.top, mark.right, mark.bottom);
    DrawImage(dc, descriptor);
    // The image's box is relative to the map, but the hit box adds the map's own position because
    // the cursor is compared with it directly.
    hits_[static_cast<size_t>(i)] = RECT{place.left + mark.left, place.top + mark.top, place.left + mark.right,
                                         place.top + mark.bottom};
    char label[32];
    std::snprintf(label, sizeof(label), "(%d,%d)", point.cad_x, point.cad_y);
    // One pixel below the image: the centre reaches 10 below its point, an anchor ends at it.
    const int labelTop = place.top + py + (centre ? 11 : 1);
    vexgfx::Rect box{place.left + px - kMarkLabelWidth / 2, labelTop, place.left + px + kMarkLabelWidth / 2,
                     labelTop + kMarkLabelHeight};
    dc.DrawText(label, box, vexgfx::DT_CENTER | vexgfx::DT_VCENTER | vexgfx::DT_SINGLELINE | vexgfx::DT_NOPREFIX, font,
                kMarkLabelColour);
  }
}

// Where marks overlap, the lowest index wins, so the centre comes before the anchors.
int CMarkMapUI::PointAt(POINT cursor) const {
  for (int i = 0; i < kPoints; ++i) {
    if (MarkRectContains(hits_[static_cast<size_t>(i)], cursor)) return i;
  }
  return -1;
}

void CMarkMapUI::PlaceAt(POINT cursor) {
  const RECT& place = GetPos();
  const int width = place.right - place.left;
  const int height = place.bottom - place.top;
  if (width <= 0 || height <= 0) return;
  // The inverse of the painting step, rounded down: 200 pixels into a width of 800 gives 250,
  // while 1 pixel gives 1 and is painted at 0.
  const int x = (cursor.x - place.left) * 1000 / width;
  const int y = (cursor.y - place.top) * 1000 / height;
  MuliHotMarkPoint* target = nullptr;
  if (mode == kPlaceCentre && !Placed(points[0])) target = &points[0];
  if (mode == kPlaceAnchors) {
    // Fills the first free anchor. Points already placed are not moved, so once all are taken a
    // click changes nothing.
    for (int i = 1; i < kPoints && !target; ++i) {
      if (!Placed(points[static_cast<size_t>(i)])) target = &points[static_cast<size_t>(i)];
    }
  }
  if (!target) return;
  target->img_x = x;
  target->img_y = y;
  target->type = target == &points[0] ? 0 : 1;
  Invalidate();
}

void CMarkMapUI::DoEvent(DirectUICore::TEventUI& event) {
  const bool mouse = event.type > DirectUICore::UIEVENT__MOUSEBEGIN && event.type < DirectUICore::UIEVENT__MOUSEEND;
  // With the mouse disabled the event passes to the parent, as if the map were not there.
  if (mouse && !IsMouseEnabled()) {
    if (GetParent()) {
      GetParent()->DoEvent(event);
    } else {
      CControlUI::DoEvent(event);
    }
    return;
  }
  if (event.type != DirectUICore::UIEVENT_MOUSEMOVE && event.type != DirectUICore::UIEVENT_BUTTONUP) {
    CContainerUI::DoEvent(event);
    return;
  }
  const int index = PointAt(event.mouse);
  SetCursor(index >= 0 ? DirectUICore::UICursor::Hand : DirectUICore::UICursor::Arrow);
  if (event.type != DirectUICore::UIEVENT_BUTTONUP) return;
  if (index >= 0) {
    Notify(1, index);
    return;
  }
  // The notification goes out even if PlaceAt found nothing to place, since the click still fell
  // outside the marks.
  PlaceAt(event.mouse);
  Notify(0, 0);
}
