#pragma once
// Integer rectangles and points in the GDI sense: a rectangle covers the
// pixels from left to right - 1 and from top to bottom - 1.
#include <algorithm>
#include <cstdint>

namespace vexgfx {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  Rect Intersect(const Rect& o) const {
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
           std::min(bottom, o.bottom)};
    return r.IsEmpty() ? Rect{} : r;
  }
  static Rect FromSize(int32_t x, int32_t y, int32_t width, int32_t height) {
    return Rect{x, y, x + width, y + height};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct PointF {
  double x = 0;
  double y = 0;
};

// Floating-point rectangle (x, y, width, height) of the picture API, whose
// coordinates may be transformed and anti-aliased.
struct RectF {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

}  // namespace vexgfx
