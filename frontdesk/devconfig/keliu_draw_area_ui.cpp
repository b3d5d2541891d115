/*
 * Lets the user draw up to seven tagged areas over a picture with the mouse, keeps their points in
 * one layout record and checks that record before handing it out. CountSlot and PointSlots turn a
 * tag into its storage, and a count of 0 means the area is absent, whatever its slots still hold.
 * SetDrawingArea opens a drawing, DoEvent then routes events to the polygon or rectangle handler,
 * and EndDrawing closes it and notifies the owner. GetAreaParam works on the stored counts and
 * points, so it belongs after the drawing has ended.
 */
#include "devconfig/keliu_draw_area_ui.h"

#include <vexor/directui/ui_defs.h>

#include <algorithm>
#include <cstring>

#include "ui/lang_text.h"

namespace {

constexpr int kKeliuPolygonCorners = 7;
constexpr wchar_t kKeliuEscapeKey = 27;

bool IsKeliuTag(int tag) { return tag >= 1 && tag <= CKeliuDrawAreaUI::kEnteringTag; }

}  // namespace

void* CKeliuDrawAreaUI::GetInterface(LPCWSTR name) {
  if (name && std::wcscmp(name, L"KeliuDrawArea") == 0) return this;
  return CContainerUI::GetInterface(name);
}

// A press gives the control the keyboard focus, so Escape reaches it.
UINT CKeliuDrawAreaUI::GetControlFlags() const { return DirectUICore::UIFLAG_TABSTOP; }

// Points into areas_, so a write through the result changes the record itself. Null marks a tag
// that has no area, which ClearArea takes as a request to clear them all.
int32_t* CKeliuDrawAreaUI::CountSlot(int tag) {
  if (tag >= 1 && tag <= kNondetectAreas) return &areas_.anRegionCount[tag - 1];
  if (tag == kOutsideTag) return &areas_.nPointCount;
  if (tag == kEnteringTag) return &areas_.nPointCount2;
  return nullptr;
}

SdkSettingPoint* CKeliuDrawAreaUI::PointSlots(int tag) {
  if (tag >= 1 && tag <= kNondetectAreas) return areas_.non_check_point[tag - 1];
  if (tag == kOutsideTag) return areas_.point_list;
  if (tag == kEnteringTag) return areas_.point_list2;
  return nullptr;
}

int CKeliuDrawAreaUI::PointCount(int tag) const {
  const int32_t* count = const_cast<CKeliuDrawAreaUI*>(this)->CountSlot(tag);
  return count ? *count : 0;
}

SdkSettingPoint CKeliuDrawAreaUI::PointOf(int tag, int index) const {
  const SdkSettingPoint* points = const_cast<CKeliuDrawAreaUI*>(this)->PointSlots(tag);
  // The limit is the slot capacity, not the area's count: an index past PointCount still returns
  // whatever the slot holds.
  if (!points || index < 0 || index >= kRulePoints) return SdkSettingPoint{};
  return points[index];
}

void CKeliuDrawAreaUI::SetSelectedArea(int tag) {
  if (tag == selected_) return;
  selected_ = tag;
  Redraw();
}

void CKeliuDrawAreaUI::SetDrawingArea(int tag) {
  if (tag == drawing_) return;
  drawing_ = tag;
  // A press left over from the previous drawing must not add a corner to this one.
  pointPending_ = false;
  if (tag == 0) {
    Redraw();
  } else if (IsKeliuTag(tag)) {
    // With the count back at 0, the next press becomes the first point. Passing tag 0 instead
    // stops the drawing and keeps its points.
    ClearArea(tag);
  }
}

void CKeliuDrawAreaUI::ClearArea(int tag) {
  if (int32_t* count = CountSlot(tag)) {
    *count = 0;
  } else {
    selected_ = 0;
    areas_.nPointCount = 0;
    areas_.nPointCount2 = 0;
    std::fill(std::begin(areas_.anRegionCount), std::end(areas_.anRegionCount), 0);
  }
  Redraw();
}

bool CKeliuDrawAreaUI::HasAreaPoints(int tag) const { return PointCount(tag) > 0; }

void CKeliuDrawAreaUI::StorePoints(int32_t* count, SdkSettingPoint* slots, const SdkSettingPoint* points, int given) {
  *count = std::clamp(given, 0, kRulePoints);
  // The clamped count bounds the copy: -1 is stored as 0, and anything above kRulePoints is cut to
  // the size of the slot array.
  if (points && *count > 0) std::memcpy(slots, points, sizeof(SdkSettingPoint) * static_cast<size_t>(*count));
  Redraw();
}

void CKeliuDrawAreaUI::SetOutsidePoints(const SdkSettingPoint* points, int count) {
  StorePoints(&areas_.nPointCount, areas_.point_list, points, count);
}

void CKeliuDrawAreaUI::SetInsidePoints(const SdkSettingPoint* points, int count) {
  StorePoints(&areas_.nPointCount2, areas_.point_list2, points, count);
}

void CKeliuDrawAreaUI::SetNondetectPoints(int index, const SdkSettingPoint* points, int count) {
  if (index < 0 || index >= kNondetectAreas) return;
  StorePoints(&areas_.anRegionCount[index], areas_.non_check_point[index], points, count);
}

void CKeliuDrawAreaUI::SetImageFile(const std::wstring& path) {
  // The picture and its tried flag belong to the old path, so they are dropped together with it.
  picture_.reset();
  pictureTried_ = false;
  picturePath_ = path;
  Redraw();
}

void CKeliuDrawAreaUI::SetTipText(const std::wstring& text) {
  tipText_ = text;
  Redraw();
}

SdkSettingPoint CKeliuDrawAreaUI::ToAreaPoint(POINT mouse) const {
  // At least 1, so a control without a size causes no division by zero. In a 500 x 400 control, a
  // mouse 125 pixels from the left and 100 below the top gives x = 250 and y = 300 * 1000 / 400 =
  // 750.
  const double width = std::max<LONG>(1, rcItem_.right - rcItem_.left);
  const double height = std::max<LONG>(1, rcItem_.bottom - rcItem_.top);
  const double x = (mouse.x - rcItem_.left) * 1000.0 / width;
  const double y = (rcItem_.bottom - mouse.y) * 1000.0 / height;
  return SdkSettingPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

POINT CKeliuDrawAreaUI::ToSurfacePoint(SdkSettingPoint point, int width, int height) {
  // The products are taken in 64 bits so that large surfaces cannot overflow. The point (250, 750)
  // on a 500 x 400 surface comes back as pixel (125, 100); fractions are cut off.
  const int64_t px = int64_t{point.pos_x} * width;
  const int64_t py = int64_t{1000 - point.pos_y} * height;
  return POINT{static_cast<LONG>(static_cast<double>(px) / 1000.0),
               static_cast<LONG>(static_cast<double>(py) / 1000.0)};
}

void CKeliuDrawAreaUI::DoEvent(DirectUICore::TEventUI& event) {
  // While an area is being drawn, its handler takes the events and the base class does not see
  // them.
  if (!IsMouseEnabled() || !IsKeliuTag(drawing_)) {
    CContainerUI::DoEvent(event);
    return;
  }
  const SdkSettingPoint at = ToAreaPoint(event.mouse);
  if (drawing_ == kEnteringTag) {
    RectangleEvent(event, at);
  } else {
    PolygonEvent(event, at);
  }
}

void CKeliuDrawAreaUI::PolygonEvent(const DirectUICore::TEventUI& event, SdkSettingPoint at) {
  // The dereference relies on DoEvent having let through only tags that own an area.
  int32_t& count = *CountSlot(drawing_);
  SdkSettingPoint* points = PointSlots(drawing_);
  switch (event.type) {
    case DirectUICore::UIEVENT_BUTTONDOWN:
      pointPending_ = true;
      // The pressed point goes one past the counted ones and is not counted yet. The next move
      // overwrites it and raises the count, so presses without a move between them add one corner
      // at most.
      if (count < kRulePoints) points[count] = at;
      if (count == 0) count = 1;
      if (count >= kKeliuPolygonCorners) {
        EndDrawing();
      } else if (count > 1) {
        Redraw();
      }
      return;
    case DirectUICore::UIEVENT_MOUSEMOVE:
      if (count <= 0) return;
      if (pointPending_) {
        // The first move after a press adds the floating corner, and later moves drag it. Press,
        // move, press, move gives counts 1, 2, 2, 3.
        points[count] = at;
        ++count;
        pointPending_ = false;
      } else {
        points[count - 1] = at;
      }
      Redraw();
      return;
    case DirectUICore::UIEVENT_RBUTTONDOWN:
      if (count <= 2) return;
      pointPending_ = false;
      EndDrawing();
      return;
    case DirectUICore::UIEVENT_KEYDOWN:
      if (event.key != kKeliuEscapeKey) return;
      pointPending_ = false;
      // Escape still ends with the notify, so the owner recognises a cancelled drawing by its area
      // having no points.
      count = 0;
      EndDrawing();
      return;
    default:
      return;
  }
}

void CKeliuDrawAreaUI::SpanRectangle(SdkSettingPoint corner) {
  SdkSettingPoint* points = areas_.point_list2;
  areas_.nPointCount2 = 4;
  // Slot 0 stays the pressed corner and the others follow the outline in order. From (100, 800) to
  // (400, 300) the slots hold (100, 800), (400, 800), (400, 300), (100, 300).
  points[2] = corner;
  points[1] = SdkSettingPoint{corner.pos_x, points[0].pos_y};
  points[3] = SdkSettingPoint{points[0].pos_x, corner.pos_y};
}

void CKeliuDrawAreaUI::RectangleEvent(const DirectUICore::TEventUI& event, SdkSettingPoint at) {
  switch (event.type) {
    case DirectUICore::UIEVENT_BUTTONDOWN:
      areas_.nPointCount2 = 1;
      areas_.point_list2[0] = at;
      return;
    case DirectUICore::UIEVENT_MOUSEMOVE:
      if (areas_.nPointCount2 <= 0) return;
      SpanRectangle(at);
      Redraw();
      return;
    case DirectUICore::UIEVENT_BUTTONUP:
      if (areas_.nPointCount2 <= 0) return;
      SpanRectangle(at);
      EndDrawing();
      return;
    default:
      return;
  }
}

void CKeliuDrawAreaUI::EndDrawing() {
  const int tag = drawing_;
  // Cleared before the notify, so a handler that starts the next drawing from inside it does not
  // have its tag overwritten here.
  drawing_ = 0;
  SendNotify(L"KeliuAreaDraw", static_cast<WPARAM>(tag), 0);
  Redraw();
}

std::wstring CKeliuDrawAreaUI::GetAreaParam(SdkDeviceSettingParam* param) {
  if (areas_.nPointCount <= 2) return LangText("STRING_KELIU_OUTSIDE_UNFINISHED");
  // An optional entering area that is incomplete is dropped and its overlap check skipped. A
  // complete one must still meet the outside area, optional or not.
  if (entryOptional_ && areas_.nPointCount2 < 4) {
    areas_.nPointCount2 = 0;
    Redraw();
  } else {
    if (areas_.nPointCount2 < 4) return LangText("STRING_KELIU_ENTERING_UNFINISHED");
    if (!AreasIntersect(areas_.point_list, areas_.nPointCount, areas_.point_list2, areas_.nPointCount2)) {
      return LangText("STRING_KELIU_AREAS_MUST_MEET");
    }
  }
  for (int m = 0; m < kNondetectAreas; ++m) {
    // Starting at m + 1 compares each pair once. Areas with fewer than three points enclose
    // nothing and are passed over.
    for (int n = m + 1; n < kNondetectAreas; ++n) {
      if (areas_.anRegionCount[m] < 3 || areas_.anRegionCount[n] < 3) continue;
      if (AreasIntersect(areas_.non_check_point[m], areas_.anRegionCount[m], areas_.non_check_point[n],
                         areas_.anRegionCount[n])) {
        return LangText("STRING_KELIU_NONDETECT_CROSS");
      }
    }
  }
  if (param) param->keliuArea = areas_;
  return std::wstring();
}
