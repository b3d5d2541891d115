#pragma once
// A set of whole pixels, as GDI regions are: built from rectangles or from a
// polygon (a pixel belongs to a polygon when its centre lies inside it, under
// the alternate or the winding rule), combined, tested and used as a clip.
#include "vexor/gfx/export.h"
#include "vexor/gfx/geometry.h"
#include <memory>
#include <vector>

namespace vexgfx {

enum class FillMode { Alternate, Winding };

class VEXGFX_API Region {
 public:
  Region();  // empty
  explicit Region(const Rect& rect);
  Region(const Region&);
  Region& operator=(const Region&);
  Region(Region&&) noexcept;
  Region& operator=(Region&&) noexcept;
  ~Region();

  // Polygon region. Fewer than 3 points gives an empty region. A polygon
  // whose extent exceeds kMaxPolygonExtent pixels in either direction cannot
  // be built: the result is invalid (IsValid false), so that callers can
  // treat the failure as they must (for example as an overlap).
  static constexpr int32_t kMaxPolygonExtent = 16384;
  static Region FromPolygon(const std::vector<Point>& points, FillMode mode);
  // Rounded rectangle with corner ellipses of the given width and height.
  static Region FromRoundRect(const Rect& rect, int32_t ellipseWidth, int32_t ellipseHeight);

  bool IsValid() const;
  bool IsEmpty() const;
  bool Contains(Point p) const;
  Rect Bounds() const;
  std::vector<Rect> Rectangles() const;

  Region Intersect(const Region& other) const;
  Region Union(const Region& other) const;
  Region Subtract(const Region& other) const;
  Region Xor(const Region& other) const;
  Region Offset(int32_t dx, int32_t dy) const;

  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vexgfx
