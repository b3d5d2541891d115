/*
 * Draws lines, arcs, boxes, ellipses and polygons by building a cairo path and handing it to
 * StrokePath or FillPath. Those two choose between normal cairo painting and the NotXorPen raster
 * op, which renders a mask and changes the target's pixels directly. Either way the path is used
 * up, so the next shape starts empty. Outlines from whole-number coordinates are shifted or inset
 * to suit the pixel grid, while RectF and PointF coordinates are used as given. Without a cairo
 * context nothing is drawn.
 */
#include "context_impl.h"
#include <cmath>

namespace vexgfx {
namespace {

// Path of the ellipse inscribed in a box.
void EllipsePath(cairo_t* cr, double x, double y, double width, double height) {
  if (width <= 0 || height <= 0) return;
  // The unit circle is stretched into the box, and restoring the matrix afterwards keeps the pen
  // from being stretched with it.
  cairo_save(cr);
  cairo_translate(cr, x + width / 2, y + height / 2);
  cairo_scale(cr, width / 2, height / 2);
  // Without a new sub-path cairo would add a line from the current point to the arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void RoundRectPath(cairo_t* cr, double x, double y, double width, double height, double rx, double ry) {
  // Radii are capped at half the sides so that corners cannot overlap: a box 10 wide asked for rx
  // 8 gets 5. If either radius is not positive, the corners are square.
  rx = std::min(rx, width / 2);
  ry = std::min(ry, height / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, x, y, width, height);
    return;
  }
  auto corner = [&](double cx, double cy, double from) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
    cairo_restore(cr);
  };
  cairo_new_sub_path(cr);
  corner(x + width - rx, y + ry, -M_PI / 2);
  corner(x + width - rx, y + height - ry, 0);
  corner(x + rx, y + height - ry, M_PI / 2);
  corner(x + rx, y + ry, M_PI);
  cairo_close_path(cr);
}

// Inverts the xor of pen and screen colour and keeps the screen's alpha. Pen FF0000 over opaque
// 00FF00 gives 0000FF, and a second pass gives 00FF00 again, so drawing a shape twice removes it.
// The arithmetic needs straight colours, hence the conversions.
uint32_t CombineNotXor(uint32_t dst, Argb pen) {
  Argb screen = Unpremultiply(dst);
  uint32_t rgb = ~((pen ^ screen)) & 0x00FFFFFFu;
  return Premultiply((screen & 0xFF000000u) | rgb);
}

}  // namespace

// Loads the pen into cairo, or returns false when there is nothing to stroke. Positive widths
// below 1 are raised to 1.
bool DrawContext::Impl::ApplyPen() {
  const Pen& pen = state.pen;
  if (pen.style == PenStyle::Null || pen.width <= 0) return false;
  double width = std::max(pen.width, 1.0);
  cairo_set_line_width(cr, width);
  bool wide = width > 1.5;
  cairo_set_line_cap(cr, wide ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, wide ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
  std::vector<double> dashes = pen.dashes;
  // Explicit dashes win over the style's own pattern. A Dash pen of width 2 gets 6 on and 6 off, a
  // Dot pen 2 and 2.
  if (dashes.empty() && pen.style == PenStyle::Dash) dashes = {width * 3, width * 3};
  if (dashes.empty() && pen.style == PenStyle::Dot) dashes = {width, width};
  // Called even with no dashes, since a zero count turns off the dashing left by an earlier pen.
  cairo_set_dash(cr, dashes.data(), int(dashes.size()), 0);
  return true;
}

void DrawContext::Impl::StrokePath() {
  if (!ApplyPen()) {
    // The unused path must go, or its lines would join the next shape.
    cairo_new_path(cr);
    return;
  }
  if (state.rop == RasterOp::NotXorPen) {
    MaskedRasterOp(state.pen.color, true);
  } else {
    SetSourceColor(state.pen.color);
    cairo_stroke(cr);
  }
}

void DrawContext::Impl::FillPath(Argb color, FillMode mode) {
  // Set ahead of the branch because MaskedRasterOp copies the rule from cr.
  cairo_set_fill_rule(cr, mode == FillMode::Alternate ? CAIRO_FILL_RULE_EVEN_ODD
                                                      : CAIRO_FILL_RULE_WINDING);
  if (state.rop == RasterOp::NotXorPen) {
    MaskedRasterOp(color, false);
  } else {
    SetSourceColor(color);
    cairo_fill(cr);
  }
}

// Applies CombineNotXor to the pixels under the current path, taken as a stroke or a fill. The
// shape is rendered into a mask the size of its device box, then the target is changed wherever
// mask and clip agree. Line and fill settings must already be on cr.
void DrawContext::Impl::MaskedRasterOp(Argb color, bool stroke) {
  double x1, y1, x2, y2;
  if (stroke) {
    cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
  } else {
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
  }
  // Extents are in user space; take the device box of their corners.
  double xs[4] = {x1, x2, x1, x2}, ys[4] = {y1, y1, y2, y2};
  double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
  for (int i = 0; i < 4; ++i) {
    cairo_user_to_device(cr, &xs[i], &ys[i]);
    minX = std::min(minX, xs[i]);
    minY = std::min(minY, ys[i]);
    maxX = std::max(maxX, xs[i]);
    maxY = std::max(maxY, ys[i]);
  }
  // The extra pixel on each side leaves room for rounding at the edges. Intersecting with the
  // target keeps the row and column indexes below in range.
  Rect box = Rect{int32_t(std::floor(minX)) - 1, int32_t(std::floor(minY)) - 1,
                  int32_t(std::ceil(maxX)) + 1, int32_t(std::ceil(maxY)) + 1}
                 .Intersect(target->Bounds());
  if (box.IsEmpty()) {
    cairo_new_path(cr);
    return;
  }
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  cairo_new_path(cr);

  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, box.Width(), box.Height());
  cairo_t* m = cairo_create(mask);
  cairo_set_antialias(m, CAIRO_ANTIALIAS_NONE);
  // The copied path is in user space: rebuild it under the same transform.
  cairo_matrix_t offset = matrix;
  // Shifts device space so that the box's corner is mask pixel 0,0. With box.left at 8, device x
  // 10 lands in mask column 2.
  offset.x0 -= box.left;
  offset.y0 -= box.top;
  cairo_set_matrix(m, &offset);
  cairo_append_path(m, path);
  // A new context starts with cairo's defaults, so the settings that shape the stroke or fill are
  // carried over.
  cairo_set_line_width(m, cairo_get_line_width(cr));
  cairo_set_line_cap(m, cairo_get_line_cap(cr));
  cairo_set_line_join(m, cairo_get_line_join(cr));
  int dashCount = cairo_get_dash_count(cr);
  std::vector<double> dashes(size_t(dashCount > 0 ? dashCount : 0));
  double dashOffset = 0;
  if (dashCount > 0) cairo_get_dash(cr, dashes.data(), &dashOffset);
  cairo_set_dash(m, dashes.data(), dashCount, dashOffset);
  cairo_set_fill_rule(m, cairo_get_fill_rule(cr));
  if (stroke) {
    cairo_stroke(m);
  } else {
    cairo_fill(m);
  }
  cairo_destroy(m);
  cairo_path_destroy(path);
  cairo_surface_flush(mask);

  const unsigned char* data = cairo_image_surface_get_data(mask);
  int maskStride = cairo_image_surface_get_stride(mask);
  // Direct writes bypass cairo's clip, so it is applied here. The rectangles must not overlap,
  // because a pixel combined twice returns to its old colour.
  for (const Rect& clipRect : ClipRects()) {
    Rect area = clipRect.Intersect(box);
    for (int32_t y = area.top; y < area.bottom; ++y) {
      uint32_t* row = target->Row(y);
      const unsigned char* maskRow = data + size_t(y - box.top) * size_t(maskStride);
      for (int32_t x = area.left; x < area.right; ++x) {
        if (maskRow[x - box.left] >= 128) row[x] = CombineNotXor(row[x], color);
      }
    }
  }
  cairo_surface_destroy(mask);
}

void DrawContext::FillRect(const Rect& rect, Argb color) {
  if (!impl_->cr || rect.IsEmpty()) return;
  cairo_rectangle(impl_->cr, rect.left, rect.top, rect.Width(), rect.Height());
  impl_->FillPath(color, FillMode::Winding);
}

void DrawContext::FillRegion(const Region& region, Argb color) {
  if (!impl_->cr) return;
  cairo_t* cr = impl_->cr;
  cairo_save(cr);
  // Region rectangles are device pixels, so the current transform is set aside while they are
  // filled.
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  for (const Rect& r : region.Rectangles()) cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
  impl_->FillPath(color, FillMode::Winding);
  cairo_restore(cr);
}

void DrawContext::MoveTo(Point p) { impl_->state.current = p; }
Point DrawContext::CurrentPosition() const { return impl_->state.current; }

void DrawContext::LineTo(Point p) {
  if (impl_->cr) {
    double o = PixelOffset(impl_->state.pen.width);
    Point from = impl_->state.current;
    cairo_move_to(impl_->cr, from.x + o, from.y + o);
    cairo_line_to(impl_->cr, p.x + o, p.y + o);
    impl_->StrokePath();
  }
  // The position moves even when nothing was drawn, so a chain of LineTo calls keeps its place.
  impl_->state.current = p;
}

void DrawContext::Polyline(const std::vector<Point>& points) {
  if (!impl_->cr || points.size() < 2) return;
  double o = PixelOffset(impl_->state.pen.width);
  cairo_move_to(impl_->cr, points[0].x + o, points[0].y + o);
  for (size_t i = 1; i < points.size(); ++i) cairo_line_to(impl_->cr, points[i].x + o, points[i].y + o);
  impl_->StrokePath();
}

void DrawContext::Rectangle(const Rect& rect) {
  if (!impl_->cr || rect.IsEmpty()) return;
  cairo_t* cr = impl_->cr;
  if (!impl_->state.brush.hollow) FillRect(rect, impl_->state.brush.color);
  // The outline stays inside the rectangle, whatever the pen's width.
  double inset = std::max(impl_->state.pen.width, 1.0) / 2;
  // A pen 3 wide on a rectangle from 0 to 10 has its path from 1.5 to 8.5, so the stroke covers 0
  // to 3 and 7 to 10.
  cairo_rectangle(cr, rect.left + inset, rect.top + inset, rect.Width() - 2 * inset,
                  rect.Height() - 2 * inset);
  impl_->StrokePath();
}

void DrawContext::RoundRect(const Rect& rect, int32_t ellipseWidth, int32_t ellipseHeight) {
  if (!impl_->cr || rect.IsEmpty()) return;
  cairo_t* cr = impl_->cr;
  if (!impl_->state.brush.hollow) {
    RoundRectPath(cr, rect.left, rect.top, rect.Width(), rect.Height(), ellipseWidth / 2.0,
                  ellipseHeight / 2.0);
    impl_->FillPath(impl_->state.brush.color, FillMode::Winding);
  }
  // The fill spans the full box, while the outline runs half a pixel inside it, which keeps a pen
  // 1 wide within the edges.
  RoundRectPath(cr, rect.left + 0.5, rect.top + 0.5, rect.Width() - 1, rect.Height() - 1,
                ellipseWidth / 2.0, ellipseHeight / 2.0);
  impl_->StrokePath();
}

void DrawContext::Ellipse(const Rect& rect) {
  if (!impl_->cr || rect.IsEmpty()) return;
  cairo_t* cr = impl_->cr;
  if (!impl_->state.brush.hollow) {
    EllipsePath(cr, rect.left, rect.top, rect.Width(), rect.Height());
    impl_->FillPath(impl_->state.brush.color, FillMode::Winding);
  }
  EllipsePath(cr, rect.left + 0.5, rect.top + 0.5, rect.Width() - 1, rect.Height() - 1);
  impl_->StrokePath();
}

void DrawContext::Polygon(const std::vector<Point>& points, FillMode mode) {
  if (!impl_->cr || points.size() < 2) return;
  cairo_t* cr = impl_->cr;
  // Two points enclose no area, so they are stroked but not filled.
  if (!impl_->state.brush.hollow && points.size() >= 3) {
    cairo_move_to(cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    cairo_close_path(cr);
    impl_->FillPath(impl_->state.brush.color, mode);
  }
  double o = PixelOffset(impl_->state.pen.width);
  cairo_move_to(cr, points[0].x + o, points[0].y + o);
  for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x + o, points[i].y + o);
  cairo_close_path(cr);
  impl_->StrokePath();
}

// Draws a line from the current position to the arc's start, then the arc, and leaves the position
// at the arc's end. Angles grow counter-clockwise from the right, against cairo's direction, so
// they are negated. Centre 50,50 with radius 10, start 0 and sweep 90 ends at 50,40.
void DrawContext::AngleArc(Point centre, double radius, double startDegrees, double sweepDegrees) {
  if (!impl_->cr || radius < 0) return;
  cairo_t* cr = impl_->cr;
  double o = PixelOffset(impl_->state.pen.width);
  double start = startDegrees * M_PI / 180.0, end = (startDegrees + sweepDegrees) * M_PI / 180.0;
  double cx = centre.x + o, cy = centre.y + o;
  Point from = impl_->state.current;
  cairo_move_to(cr, from.x + o, from.y + o);
  // Counter-clockwise on screen is the negative direction of cairo's angles.
  if (sweepDegrees >= 0) {
    cairo_arc_negative(cr, cx, cy, radius, -start, -end);
  } else {
    cairo_arc(cr, cx, cy, radius, -start, -end);
  }
  impl_->StrokePath();
  impl_->state.current = Point{int32_t(std::lround(centre.x + radius * std::cos(end))),
                               int32_t(std::lround(centre.y - radius * std::sin(end)))};
}

void DrawContext::DrawLine(double x1, double y1, double x2, double y2) {
  if (!impl_->cr) return;
  cairo_move_to(impl_->cr, x1, y1);
  cairo_line_to(impl_->cr, x2, y2);
  impl_->StrokePath();
}

void DrawContext::DrawRectangle(const RectF& rect) {
  if (!impl_->cr) return;
  cairo_rectangle(impl_->cr, rect.x, rect.y, rect.width, rect.height);
  impl_->StrokePath();
}

void DrawContext::FillRectangle(const RectF& rect, Argb color) {
  if (!impl_->cr) return;
  cairo_rectangle(impl_->cr, rect.x, rect.y, rect.width, rect.height);
  impl_->FillPath(color, FillMode::Winding);
}

void DrawContext::DrawEllipse(const RectF& box) {
  if (!impl_->cr) return;
  EllipsePath(impl_->cr, box.x, box.y, box.width, box.height);
  impl_->StrokePath();
}

void DrawContext::FillEllipse(const RectF& box, Argb color) {
  if (!impl_->cr) return;
  EllipsePath(impl_->cr, box.x, box.y, box.width, box.height);
  impl_->FillPath(color, FillMode::Winding);
}

// Positive sweeps run clockwise, unlike in AngleArc, because the angles go to cairo without a
// change of sign: start 0 and sweep 90 lead from the right of the box to its bottom. Angles are
// taken on the unit circle before stretching, so in a box that is not square 45 degrees is not a
// true diagonal.
void DrawContext::DrawArc(const RectF& box, double startDegrees, double sweepDegrees) {
  if (!impl_->cr || box.width <= 0 || box.height <= 0) return;
  cairo_t* cr = impl_->cr;
  double start = startDegrees * M_PI / 180.0, end = (startDegrees + sweepDegrees) * M_PI / 180.0;
  cairo_save(cr);
  cairo_translate(cr, box.x + box.width / 2, box.y + box.height / 2);
  cairo_scale(cr, box.width / 2, box.height / 2);
  // Drops any current point, so that no line leads into the arc.
  cairo_new_path(cr);
  if (sweepDegrees >= 0) {
    cairo_arc(cr, 0, 0, 1, start, end);
  } else {
    cairo_arc_negative(cr, 0, 0, 1, start, end);
  }
  // Only the path should be scaled, so the matrix is restored before the pen is applied.
  cairo_restore(cr);
  impl_->StrokePath();
}

namespace {

// The caller must pass at least one point, as points[0] is read unchecked.
void PolyPath(cairo_t* cr, const std::vector<PointF>& points, bool close) {
  cairo_move_to(cr, points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
  if (close) cairo_close_path(cr);
}

}  // namespace

void DrawContext::DrawLines(const std::vector<PointF>& points) {
  if (!impl_->cr || points.size() < 2) return;
  PolyPath(impl_->cr, points, false);
  impl_->StrokePath();
}

void DrawContext::DrawPolygon(const std::vector<PointF>& points) {
  if (!impl_->cr || points.size() < 2) return;
  PolyPath(impl_->cr, points, true);
  impl_->StrokePath();
}

void DrawContext::FillPolygon(const std::vector<PointF>& points, Argb color, FillMode mode) {
  if (!impl_->cr || points.size() < 3) return;
  PolyPath(impl_->cr, points, true);
  impl_->FillPath(color, mode);
}

}  // namespace vexgfx
