/*
 * Draws ellipse, arrow, curve and text marks and makes copies of them in another coordinate
 * system. Draw does nothing for an invalid context or a hidden shape. Mapped leaves the original
 * alone and returns a new shape with the same visibility, whose points went through the mapping;
 * sizes that are not points, the arrow head and the font, are multiplied by the mapping's scale
 * instead.
 */
#include "ui/controls/marking_shapes.h"

#include <vexor/base/text.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/text_format.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr vexgfx::Argb kMarkRed = 0xFFFF0000;

// A mark dragged up and to the left has its corners swapped: (50, 40, 10, 20) becomes (10, 20, 50,
// 40).
vexgfx::Rect OrderedShapeRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  return vexgfx::Rect{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

}  // namespace

void CEllipse::Draw(vexgfx::DrawContext& dc) {
  if (!dc.IsValid() || !visible) return;
  const vexgfx::Brush previous = dc.brush();
  // The hollow brush keeps the picture visible inside the outline; the former brush is put back
  // for whatever is drawn next.
  dc.SetBrush(vexgfx::Brush::Hollow());
  dc.Ellipse(OrderedShapeRect(left, top, right, bottom));
  dc.SetBrush(previous);
}

std::unique_ptr<CShape> CEllipse::Mapped(const ShapeMapping& mapping) const {
  auto copy = std::make_unique<CEllipse>(mapping.X(left), mapping.Y(top), mapping.X(right), mapping.Y(bottom));
  copy->visible = visible;
  return copy;
}

CLine::CLine(int32_t tailX, int32_t tailY, int32_t tipX, int32_t tipY, double headScale) : headScale_(headScale) {
  SetRect(tailX, tailY, tipX, tipY);
}

std::vector<vexgfx::Point> CLine::HeadCorners() const {
  // The angle points from the tip back to the tail. The base of the head lies one length along it,
  // and its corners half a width to either side: tail (100, 50) and tip (0, 50) at scale 1 give
  // (10, 55) and (10, 45). When tail and tip coincide the angle is 0, so a head is still drawn.
  const double angle = std::atan2(static_cast<double>(top - bottom), static_cast<double>(left - right));
  const double c = std::cos(angle), s = std::sin(angle);
  const double length = 10 * headScale_, half = 5 * headScale_;
  auto offset = [](double value) { return static_cast<int32_t>(std::trunc(value)); };
  return {vexgfx::Point{right, bottom},
          vexgfx::Point{right + offset(length * c - half * s), bottom + offset(length * s + half * c)},
          vexgfx::Point{right + offset(length * c + half * s), bottom + offset(length * s - half * c)}};
}

void CLine::Draw(vexgfx::DrawContext& dc) {
  if (!dc.IsValid() || !visible) return;
  dc.MoveTo(vexgfx::Point{left, top});
  dc.LineTo(vexgfx::Point{right, bottom});
  const std::vector<vexgfx::Point> head = HeadCorners();
  dc.Polygon(head);
  // Polygon outlines the head with the context's pen; this fill makes the inside red whatever
  // brush is selected.
  dc.FillRegion(vexgfx::Region::FromPolygon(head, vexgfx::FillMode::Alternate), kMarkRed);
}

std::unique_ptr<CShape> CLine::Mapped(const ShapeMapping& mapping) const {
  auto copy = std::make_unique<CLine>(mapping.X(left), mapping.Y(top), mapping.X(right), mapping.Y(bottom),
                                      headScale_ * mapping.Scale());
  copy->visible = visible;
  return copy;
}

void CCurve::Draw(vexgfx::DrawContext& dc) {
  // front() below needs at least one point.
  if (!dc.IsValid() || !visible || points_.empty()) return;
  dc.MoveTo(points_.front());
  for (const vexgfx::Point& point : points_) dc.LineTo(point);
}

std::unique_ptr<CShape> CCurve::Mapped(const ShapeMapping& mapping) const {
  std::vector<vexgfx::Point> mapped;
  mapped.reserve(points_.size());
  for (const vexgfx::Point& point : points_) mapped.push_back(vexgfx::Point{mapping.X(point.x), mapping.Y(point.y)});
  auto copy = std::make_unique<CCurve>(std::move(mapped));
  copy->visible = visible;
  return copy;
}

// The manager is kept as a plain pointer and handed on to mapped copies, so it has to outlive them
// all.
CEditText::CEditText(int32_t l, int32_t t, int32_t r, int32_t b, std::wstring text,
                     DirectUICore::CPaintManagerUI* manager, double fontScale)
    : text_(std::move(text)), manager_(manager), fontScale_(fontScale) {
  SetRect(l, t, r, b);
}

void CEditText::Draw(vexgfx::DrawContext& dc) {
  if (!dc.IsValid() || !visible || !manager_) return;
  vexgfx::Font font = manager_->GetFont(0);
  // The scale is applied to the size in the local font object just before drawing.
  font.sizePixels *= fontScale_;
  vexgfx::Rect box = OrderedShapeRect(left, top, right, bottom);
  dc.Save();
  // Broken text can need more lines than the box has room for; the clip cuts them off, and Restore
  // ends it.
  dc.IntersectClip(box);
  dc.DrawText(vexbase::WideToUtf8(text_), box, vexgfx::DT_WORDBREAK | vexgfx::DT_NOPREFIX, font, kMarkRed);
  dc.Restore();
}

std::unique_ptr<CShape> CEditText::Mapped(const ShapeMapping& mapping) const {
  auto copy = std::make_unique<CEditText>(mapping.X(left), mapping.Y(top), mapping.X(right), mapping.Y(bottom), text_,
                                          manager_, fontScale_ * mapping.Scale());
  copy->visible = visible;
  return copy;
}
