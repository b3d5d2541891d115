// Painting of the counting areas: picture, areas (plain, then the
// selected one, then the one being drawn) and the tip layer, composed on
// a surface of the control's size and copied onto the window.
#include <vexor/base/text.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/surface.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devconfig/control_layer_paint.h"
#include "devconfig/keliu_draw_area_ui.h"
#include "ui/lang_text.h"

namespace {

// DoPaint hands a callback to PaintControlLayer, and that callback draws the picture and then
// either the areas or, when tipText_ is set, the tip in their place. PaintAreas turns selected_
// and drawing_ into a paint order and two flags, so later areas lie over earlier ones. PaintArea
// maps one tag's points to pixels, then fills, outlines and labels them using the helpers above
// it.
constexpr vexgfx::Argb kKeliuOutsideFill = 0x96C8C8C8;
constexpr vexgfx::Argb kKeliuEnteringFill = 0x96B4B4B4;
constexpr vexgfx::Argb kKeliuHighlight = 0xFFFF8F0D;
constexpr vexgfx::Argb kKeliuEnteringPen = 0xFFFF0000;
constexpr vexgfx::Argb kKeliuLabel = 0xFFFFFFFF;
constexpr vexgfx::Argb kKeliuTipLayer = 0xB4464646;
constexpr vexgfx::Argb kKeliuTipText = 0xFFFF8F0D;

const vexgfx::Font& KeliuLabelFont() {
  static const vexgfx::Font font{"宋体", 12};
  return font;
}

// Higher tags get a darker grey at the same alpha: tag 1 gives 140, so 0x968C8C8C, and tag 2 gives
// 130. Tags must stay at 15 or below, since a negative grey would wrap and spill into the other
// channels.
vexgfx::Argb NondetectFill(int tag) {
  const uint32_t grey = static_cast<uint32_t>(150 - 10 * tag);
  return 0x96000000u | (grey << 16) | (grey << 8) | grey;
}

// Points are converted anew on each paint, so the areas follow the control's current size.
std::vector<vexgfx::PointF> KeliuPixelPoints(const CKeliuDrawAreaUI& area, int tag, int count, int width,
                                             int height) {
  std::vector<vexgfx::PointF> points;
  for (int i = 0; i < count; ++i) {
    const POINT p = CKeliuDrawAreaUI::ToSurfacePoint(area.PointOf(tag, i), width, height);
    points.push_back(vexgfx::PointF{static_cast<double>(p.x), static_cast<double>(p.y)});
  }
  return points;
}

// The starting values assume coordinates within 0 to 10000. Points (10,20), (110,20), (60,90) give
// 10, 20, 110, 90; an empty list would give an inverted box.
vexgfx::Rect KeliuAreaBounds(const std::vector<vexgfx::PointF>& points) {
  double minX = 10000, minY = 10000, maxX = 0, maxY = 0;
  for (const vexgfx::PointF& p : points) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  return vexgfx::Rect{static_cast<int32_t>(minX), static_cast<int32_t>(minY), static_cast<int32_t>(maxX),
                      static_cast<int32_t>(maxY)};
}

std::wstring KeliuAreaLabel(int tag) {
  if (tag == CKeliuDrawAreaUI::kOutsideTag) return LangText("STRING_KELIU_AREA_OUTSIDE");
  if (tag == CKeliuDrawAreaUI::kEnteringTag) return LangText("STRING_KELIU_AREA_ENTERING");
  return LangFormat("STRING_KELIU_AREA_NONDETECT", tag);
}

// Needs at least two points, which PaintArea ensures. Two points make a single line with no
// closing edge; a dashed closing edge marks an area still being drawn.
void KeliuOutline(vexgfx::DrawContext& dc, const std::vector<vexgfx::PointF>& points, vexgfx::Argb colour,
                  bool dashedClosing, bool closingFirst) {
  const vexgfx::Pen solid = vexgfx::Pen::Solid(colour, 2);
  dc.SetPen(solid);
  if (points.size() < 3) {
    dc.DrawLine(points[0].x, points[0].y, points[1].x, points[1].y);
    return;
  }
  const auto closing = [&] {
    dc.SetPen(dashedClosing ? vexgfx::Pen::Dashed(colour, 2, {3, 4}) : solid);
    dc.DrawLine(points.back().x, points.back().y, points[0].x, points[0].y);
    // Restores the solid pen, or the edges drawn after a dashed closing edge would be dashed too.
    dc.SetPen(solid);
  };
  if (closingFirst) closing();
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    dc.DrawLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
  }
  if (!closingFirst) closing();
}

}  // namespace

void CKeliuDrawAreaUI::DoPaint(vexgfx::DrawContext& dc, const RECT& paint) {
  RECT meet{};
  if (!IntersectRect(&meet, &paint, &rcItem_)) return;
  CContainerUI::DoPaint(dc, paint);
  if (!manager_) return;
  // A bkColor_ of 0 counts as unset and becomes opaque black.
  PaintControlLayer(dc, rcItem_, meet, bkColor_ ? bkColor_ : 0xFF000000, [this](vexgfx::DrawContext& layerDc) {
    PaintPicture(layerDc);
    if (tipText_.empty()) {
      PaintAreas(layerDc);
    } else {
      PaintTipText(layerDc);
    }
  });
}

void CKeliuDrawAreaUI::PaintPicture(vexgfx::DrawContext& dc) {
  if (picturePath_.empty()) return;
  if (!picture_ && !pictureTried_) {
    // Set before loading, so a missing or broken file is not read again on every paint. Another
    // path loads only once picture_ is empty and this flag is false again.
    pictureTried_ = true;
    picture_ = vexgfx::Picture::FromFile(vexbase::WideToUtf8(picturePath_));
    if (picture_ && !picture_->IsValid()) picture_.reset();
  }
  if (!picture_) return;
  const vexgfx::Surface& source = picture_->surface();
  dc.DrawSurface(source, vexgfx::RectF{0, 0, static_cast<double>(GetWidth()), static_cast<double>(GetHeight())});
}

void CKeliuDrawAreaUI::PaintAreas(vexgfx::DrawContext& dc) {
  const auto plain = [&](int tag) { return tag != selected_ && tag != drawing_; };
  if (plain(kOutsideTag)) PaintArea(dc, kOutsideTag, false, false);
  if (plain(kEnteringTag) && PointCount(kEnteringTag) > 2) PaintArea(dc, kEnteringTag, false, false);
  for (int tag = 1; tag <= kNondetectAreas; ++tag) {
    if (plain(tag)) PaintArea(dc, tag, false, false);
  }
  const auto enteringShown = [&](int tag) { return tag != kEnteringTag || PointCount(kEnteringTag) > 2; };
  // An area both selected and being drawn is left to the next step, which paints it once with both
  // flags. A value of 0 means no area.
  if (selected_ != 0 && selected_ != drawing_ && enteringShown(selected_)) PaintArea(dc, selected_, true, false);
  if (drawing_ != 0 && enteringShown(drawing_)) PaintArea(dc, drawing_, drawing_ == selected_, true);
}

void CKeliuDrawAreaUI::PaintArea(vexgfx::DrawContext& dc, int tag, bool highlighted, bool beingDrawn) {
  const int count = PointCount(tag);
  const bool entering = tag == kEnteringTag;
  if (entering ? count > 9 : (count < 2 || count > 9)) return;
  if (count < 2) return;
  const std::vector<vexgfx::PointF> points = KeliuPixelPoints(*this, tag, count, GetWidth(), GetHeight());
  if (entering) {
    dc.FillPolygon(points, kKeliuEnteringFill);
    // The entering area keeps its own closed outline even when selected or being drawn; selection
    // changes just its label colour.
    KeliuOutline(dc, points, kKeliuEnteringPen, false, true);
  } else {
    if (count > 2) dc.FillPolygon(points, tag == kOutsideTag ? kKeliuOutsideFill : NondetectFill(tag));
    // Without either flag an area has a fill but no outline, so one with two points stays
    // invisible.
    if (highlighted || beingDrawn) KeliuOutline(dc, points, kKeliuHighlight, beingDrawn, false);
  }
  // An entering area of three points is filled and outlined but gets no label; the others are
  // labelled from three points.
  if (count < (entering ? 4 : 3)) return;
  // The label is centred in the bounding box, which for a concave area can put it outside the
  // shape.
  vexgfx::Rect box = KeliuAreaBounds(points);
  dc.DrawText(vexbase::WideToUtf8(KeliuAreaLabel(tag)), box,
              vexgfx::DT_CENTER | vexgfx::DT_VCENTER | vexgfx::DT_SINGLELINE | vexgfx::DT_NOPREFIX,
              KeliuLabelFont(), highlighted ? kKeliuHighlight : kKeliuLabel);
}

void CKeliuDrawAreaUI::PaintTipText(vexgfx::DrawContext& dc) {
  vexgfx::Rect all{0, 0, GetWidth(), GetHeight()};
  // The layer's colour is translucent, so the picture still shows through behind the tip.
  dc.FillRect(all, kKeliuTipLayer);
  dc.DrawText(vexbase::WideToUtf8(tipText_), all,
              vexgfx::DT_CENTER | vexgfx::DT_VCENTER | vexgfx::DT_SINGLELINE | vexgfx::DT_NOPREFIX, KeliuLabelFont(),
              kKeliuTipText);
}
