// The overlap test of two counting areas, exact in integers: points are
// doubled so that edge midpoints stay integral.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "devconfig/keliu_draw_area_ui.h"

namespace {

struct OverlapPoint {
  int64_t x;
  int64_t y;
};

using OverlapPolygon = std::vector<OverlapPoint>;

OverlapPolygon DoubledPolygon(const SdkSettingPoint* points, int count) {
  OverlapPolygon polygon;
  for (int i = 0; i < std::min(count, kRulePoints); ++i) {
    polygon.push_back(OverlapPoint{2 * int64_t{points[i].pos_x}, 2 * int64_t{points[i].pos_y}});
  }
  return polygon;
}

int64_t OverlapCross(OverlapPoint o, OverlapPoint a, OverlapPoint b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

int OverlapSign(int64_t v) { return (v > 0) - (v < 0); }

// The two segments cross at one point inside both.
bool SegmentsCrossProperly(OverlapPoint a, OverlapPoint b, OverlapPoint c, OverlapPoint d) {
  const int d1 = OverlapSign(OverlapCross(a, b, c)), d2 = OverlapSign(OverlapCross(a, b, d));
  const int d3 = OverlapSign(OverlapCross(c, d, a)), d4 = OverlapSign(OverlapCross(c, d, b));
  return d1 * d2 < 0 && d3 * d4 < 0;
}

bool OnSegment(OverlapPoint p, OverlapPoint a, OverlapPoint b) {
  return OverlapCross(a, b, p) == 0 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) &&
         p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y);
}

bool OnBoundary(OverlapPoint p, const OverlapPolygon& polygon) {
  for (size_t i = 0; i < polygon.size(); ++i) {
    if (OnSegment(p, polygon[i], polygon[(i + 1) % polygon.size()])) return true;
  }
  return false;
}

// Even-odd rule, as the areas are filled; points on the boundary are not
// inside.
bool StrictlyInside(OverlapPoint p, const OverlapPolygon& polygon) {
  if (OnBoundary(p, polygon)) return false;
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const OverlapPoint a = polygon[j], b = polygon[i];
    if ((a.y > p.y) == (b.y > p.y)) continue;
    const int64_t side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
    if (b.y > a.y ? side > 0 : side < 0) inside = !inside;
  }
  return inside;
}

// A corner or an edge midpoint of `a` strictly inside `b`.
bool PartLiesInside(const OverlapPolygon& a, const OverlapPolygon& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    const OverlapPoint p = a[i], q = a[(i + 1) % a.size()];
    if (StrictlyInside(p, b)) return true;
    if (StrictlyInside(OverlapPoint{(p.x + q.x) / 2, (p.y + q.y) / 2}, b)) return true;
  }
  return false;
}

bool AllOnBoundary(const OverlapPolygon& a, const OverlapPolygon& b) {
  return std::all_of(a.begin(), a.end(), [&](OverlapPoint p) { return OnBoundary(p, b); });
}

int64_t TwiceArea(const OverlapPolygon& polygon) {
  int64_t sum = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const OverlapPoint p = polygon[i], q = polygon[(i + 1) % polygon.size()];
    sum += p.x * q.y - q.x * p.y;
  }
  return sum;
}

}  // namespace

bool CKeliuDrawAreaUI::AreasIntersect(const SdkSettingPoint* a, int countA, const SdkSettingPoint* b, int countB) {
  if (!a || !b) return true;
  const OverlapPolygon first = DoubledPolygon(a, countA), second = DoubledPolygon(b, countB);
  if (first.size() < 3 || second.size() < 3) return false;
  for (size_t i = 0; i < first.size(); ++i) {
    for (size_t j = 0; j < second.size(); ++j) {
      if (SegmentsCrossProperly(first[i], first[(i + 1) % first.size()], second[j],
                                second[(j + 1) % second.size()])) {
        return true;
      }
    }
  }
  if (PartLiesInside(first, second) || PartLiesInside(second, first)) return true;
  // The same outline given twice: neither lies inside the other by the
  // tests above, yet they cover the same ground.
  return AllOnBoundary(first, second) && AllOnBoundary(second, first) && TwiceArea(first) != 0;
}
