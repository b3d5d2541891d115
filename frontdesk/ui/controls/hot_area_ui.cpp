/*
 * Paints a camera's named polygons over what the container has drawn, scaled from the heat
 * picture's size to the control's. Between paints the control keeps just the device key and the
 * selected index; areas and picture size are asked for again on each paint. The shapes are
 * collected on an off-screen layer, which is then combined with the target in one clipped blit.
 */
#include "ui/controls/hot_area_ui.h"

#include <hublet/hublet.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr vexgfx::Argb kHotAreaFill = 0xFF3C3C3C;
constexpr vexgfx::Argb kHotAreaSelected = 0xFF00FF00;
constexpr vexgfx::Argb kHotAreaName = 0xFFFFFFFF;

// Both picture sizes are divisors, so the caller must have checked that they are positive. The
// products are taken in 64 bits; x 960 of a 1920 wide picture lands on 320 in a control 640 wide.
std::vector<vexgfx::Point> ScaledHotPoints(const SdkHotAreaItem& area, const SdkHotBkInfo& picture, int32_t width,
                                           int32_t height) {
  const int32_t count = std::clamp<int32_t>(area.point_count, 0, kHotAreaMaxPoints);
  std::vector<vexgfx::Point> points;
  for (int32_t i = 0; i < count; ++i) {
    points.push_back(vexgfx::Point{static_cast<int32_t>(int64_t(area.points[i].x) * width / picture.back_img_width),
                                   static_cast<int32_t>(int64_t(area.points[i].y) * height / picture.back_img_height)});
  }
  return points;
}

// Needs at least one point, as the first one seeds the box.
vexgfx::Rect HotBoundingBox(const std::vector<vexgfx::Point>& points) {
  vexgfx::Rect box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const vexgfx::Point& p : points) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  return box;
}

}  // namespace

// The result is a CHotAreaUI passed as void*, so the caller has to cast it back to that type.
void* CHotAreaUI::GetInterface(LPCWSTR name) {
  if (name && std::wcscmp(name, L"HotArea") == 0) return this;
  return CContainerUI::GetInterface(name);
}

void CHotAreaUI::SetDeviceKey(const char* key) {
  deviceKey_ = key;
  Invalidate();
}

void CHotAreaUI::SetSelectedArea(int index) {
  selected_ = index;
  Invalidate();
}

void CHotAreaUI::SetPos(RECT rc, bool needInvalidate) {
  CContainerUI::SetPos(rc, needInvalidate);
  Invalidate();
}

void CHotAreaUI::DoPaint(vexgfx::DrawContext& dc, const RECT& paint) {
  RECT meet{};
  if (!IntersectRect(&meet, &paint, &rcItem_)) return;
  CContainerUI::DoPaint(dc, paint);
  dc.Save();
  // The layer is blitted at the control's full size, so the clip confines it to the part being
  // repainted.
  dc.IntersectClip(vexgfx::Rect{meet.left, meet.top, meet.right, meet.bottom});
  PaintAreas(dc);
  dc.Restore();
}

void CHotAreaUI::PaintAreas(vexgfx::DrawContext& dc) {
  HubletMain* main = GetMainPtr();
  if (!deviceKey_ || !main || !manager_) return;
  std::vector<SdkHotAreaItem> areas;
  main->GetHotAreaData(deviceKey_, &areas);
  SdkHotBkInfo picture{};
  main->GetHotPicData(deviceKey_, &picture);
  if (areas.empty() || picture.back_img_width <= 0 || picture.back_img_height <= 0) return;
  const int32_t width = GetWidth(), height = GetHeight();
  vexgfx::Surface layer(width, height);
  if (!layer.IsValid()) return;
  vexgfx::DrawContext layerDc(layer);
  const vexgfx::Font font = manager_->GetFont(0);
  for (size_t i = 0; i < areas.size(); ++i) {
    const SdkHotAreaItem& area = areas[i];
    // The length stops at the end of the field, so a name that fills it without a terminator is
    // still read within bounds.
    const size_t nameLength = strnlen(area.pointarea_name, sizeof(area.pointarea_name));
    if (area.point_count <= 2 || nameLength == 0) continue;
    const std::vector<vexgfx::Point> points = ScaledHotPoints(area, picture, width, height);
    if (points.size() <= 2) continue;
    layerDc.FillRegion(vexgfx::Region::FromPolygon(points, vexgfx::FillMode::Alternate), kHotAreaFill);
    // The index counts skipped areas too, so selected_ refers to the position in the business
    // layer's list.
    const bool selected = static_cast<int>(i) == selected_;
    if (selected) {
      layerDc.SetPen(vexgfx::Pen::Solid(kHotAreaSelected, 2));
      // Starting from the last point closes the outline: for A, B, C the lines run C-A, A-B, B-C.
      layerDc.MoveTo(points.back());
      for (const vexgfx::Point& p : points) layerDc.LineTo(p);
    }
    vexgfx::Rect box = HotBoundingBox(points);
    layerDc.DrawText(std::string(area.pointarea_name, nameLength), box,
                     vexgfx::DT_CENTER | vexgfx::DT_VCENTER | vexgfx::DT_SINGLELINE | vexgfx::DT_NOPREFIX, font,
                     selected ? kHotAreaSelected : kHotAreaName);
  }
  dc.BitBlt(vexgfx::Point{rcItem_.left, rcItem_.top}, width, height, layer, vexgfx::Point{0, 0},
            vexgfx::BlitOp::Paint);
}
