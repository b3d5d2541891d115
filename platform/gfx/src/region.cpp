/*
 * Keeps sets of whole pixels as cairo regions and builds them from rectangles, polygons and
 * rounded rectangles. Slanted and curved outlines are first painted into a one-byte-per-pixel
 * mask, and the covered runs are then gathered into the region. Set operations work on a copy and
 * leave both operands as they were. A validity flag travels beside the region: a shape too large
 * to rasterise comes back invalid but still holds an empty cairo region, so it can be queried, and
 * an invalid operand makes the combined result invalid.
 */
#include "native.h"
#include <climits>
#include <cmath>

namespace vexgfx {
namespace {

cairo_rectangle_int_t ToCairo(const Rect& r) {
  return cairo_rectangle_int_t{r.left, r.top, r.Width(), r.Height()};
}

Region Invalid() {
  Region r;
  r.impl()->valid = false;
  return r;
}

// Rasterises a filled path (built in pixel coordinates by `buildPath`) over
// `extent` and collects the covered pixels, row by row, into `out`.
template <typename BuildPath>
void CollectCoveredPixels(const Rect& extent, BuildPath buildPath, cairo_region_t* out) {
  // The mask takes memory for the whole extent, so callers turn away empty and oversized boxes
  // first.
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, extent.Width(), extent.Height());
  cairo_t* cr = cairo_create(mask);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // Puts the extent's corner at mask pixel 0,0; the span below adds left and top back.
  cairo_translate(cr, -extent.left, -extent.top);
  buildPath(cr);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(mask);
  const unsigned char* data = cairo_image_surface_get_data(mask);
  int stride = cairo_image_surface_get_stride(mask);
  for (int32_t y = 0; y < extent.Height(); ++y) {
    const unsigned char* row = data + size_t(y) * size_t(stride);
    int32_t x = 0;
    // Each turn skips uncovered pixels, then measures one covered run. With extent.left at 10 and
    // pixels 2 to 4 covered, start is 2 and x stops at 5, giving a span at 12 that is 3 wide.
    while (x < extent.Width()) {
      while (x < extent.Width() && row[x] < 128) ++x;
      int32_t start = x;
      while (x < extent.Width() && row[x] >= 128) ++x;
      if (x > start) {
        cairo_rectangle_int_t span{extent.left + start, extent.top + y, x - start, 1};
        cairo_region_union_rectangle(out, &span);
      }
    }
  }
  cairo_surface_destroy(mask);
}

}  // namespace

Region::Region() : impl_(std::make_unique<Impl>()) { impl_->region = cairo_region_create(); }

Region::Region(const Rect& rect) : impl_(std::make_unique<Impl>()) {
  if (rect.IsEmpty()) {
    impl_->region = cairo_region_create();
  } else {
    cairo_rectangle_int_t r = ToCairo(rect);
    impl_->region = cairo_region_create_rectangle(&r);
  }
}

Region::Region(const Region& other) : impl_(std::make_unique<Impl>()) {
  impl_->region = cairo_region_copy(other.impl_->region);
  impl_->valid = other.impl_->valid;
}

Region& Region::operator=(const Region& other) {
  // The temporary selects the move assignment, so the copy is complete before this object changes.
  if (this != &other) *this = Region(other);
  return *this;
}

Region::Region(Region&& other) noexcept : impl_(std::move(other.impl_)) {
  // Methods use impl_ and its region without a null check, so the moved-from object gets a new
  // empty region.
  other.impl_ = std::make_unique<Impl>();
  other.impl_->region = cairo_region_create();
}

Region& Region::operator=(Region&& other) noexcept {
  std::swap(impl_, other.impl_);
  return *this;
}

Region::~Region() {
  if (impl_ && impl_->region) cairo_region_destroy(impl_->region);
}

Region Region::FromPolygon(const std::vector<Point>& points, FillMode mode) {
  Region result;
  if (points.size() < 3) return result;
  int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
  for (const Point& p : points) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  // Widened to 64 bits because the distance from a large negative to a large positive coordinate
  // overflows int32_t.
  if (int64_t(maxX) - minX > kMaxPolygonExtent || int64_t(maxY) - minY > kMaxPolygonExtent) {
    return Invalid();
  }
  // Points on one horizontal or vertical line enclose no area, and the mask would have a zero
  // side.
  if (maxX == minX || maxY == minY) return result;
  auto build = [&](cairo_t* cr) {
    cairo_set_fill_rule(cr, mode == FillMode::Alternate ? CAIRO_FILL_RULE_EVEN_ODD
                                                        : CAIRO_FILL_RULE_WINDING);
    cairo_move_to(cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    cairo_close_path(cr);
  };
  CollectCoveredPixels(Rect{minX, minY, maxX, maxY}, build, result.impl_->region);
  return result;
}

Region Region::FromRoundRect(const Rect& rect, int32_t ellipseWidth, int32_t ellipseHeight) {
  Region result;
  if (rect.IsEmpty()) return result;
  if (rect.Width() > kMaxPolygonExtent || rect.Height() > kMaxPolygonExtent) return Invalid();
  // The arguments are full ellipse diameters, capped at the rectangle's sides so that corners meet
  // at most in the middle. A width of 20 on a rectangle 10 wide gives rx 5.
  double rx = std::min(std::max(ellipseWidth, 0), rect.Width()) / 2.0;
  double ry = std::min(std::max(ellipseHeight, 0), rect.Height()) / 2.0;
  if (rx <= 0 || ry <= 0) return Region(rect);
  auto build = [&](cairo_t* cr) {
    // Adds a quarter of the unit circle, scaled to rx by ry. The four calls run clockwise from the
    // top right, and cairo_arc joins each to the last with a straight edge.
    auto corner = [&](double cx, double cy, double from) {
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_scale(cr, rx, ry);
      cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
      cairo_restore(cr);
    };
    corner(rect.right - rx, rect.top + ry, -M_PI / 2);
    corner(rect.right - rx, rect.bottom - ry, 0);
    corner(rect.left + rx, rect.bottom - ry, M_PI / 2);
    corner(rect.left + rx, rect.top + ry, M_PI);
    cairo_close_path(cr);
  };
  CollectCoveredPixels(rect, build, result.impl_->region);
  return result;
}

bool Region::IsValid() const { return impl_->valid; }
bool Region::IsEmpty() const { return cairo_region_is_empty(impl_->region); }
bool Region::Contains(Point p) const {
  return cairo_region_contains_point(impl_->region, p.x, p.y);
}

Rect Region::Bounds() const {
  cairo_rectangle_int_t r;
  cairo_region_get_extents(impl_->region, &r);
  return Rect::FromSize(r.x, r.y, r.width, r.height);
}

std::vector<Rect> Region::Rectangles() const {
  std::vector<Rect> result;
  int n = cairo_region_num_rectangles(impl_->region);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(impl_->region, i, &r);
    result.push_back(Rect::FromSize(r.x, r.y, r.width, r.height));
  }
  return result;
}

namespace {

template <typename Op>
Region Combine(const Region& a, const Region& b, Op op) {
  // The copy brings a's region and validity, and cairo then changes it in place. The order matters
  // for Subtract, which removes b from a.
  Region result(a);
  op(NativeRegion(result), NativeRegion(b));
  if (!b.IsValid()) result.impl()->valid = false;
  return result;
}

}  // namespace

Region Region::Intersect(const Region& other) const {
  return Combine(*this, other, cairo_region_intersect);
}
Region Region::Union(const Region& other) const {
  return Combine(*this, other, cairo_region_union);
}
Region Region::Subtract(const Region& other) const {
  return Combine(*this, other, cairo_region_subtract);
}
Region Region::Xor(const Region& other) const { return Combine(*this, other, cairo_region_xor); }

Region Region::Offset(int32_t dx, int32_t dy) const {
  Region result(*this);
  cairo_region_translate(result.impl_->region, dx, dy);
  return result;
}

}  // namespace vexgfx
