/*
 * Tests whether a closed polygon's edges stay clear of each other apart from the corners that
 * neighbours share. IsSimplePolygon pairs the edges, and PolygonEdgesCross judges each pair by
 * bounding boxes first and then by the signs of cross products.
 */
#include "devconfig/simple_polygon.h"

#include <algorithm>
#include <cstdint>

namespace {

// Twice the signed area of the triangle; its sign tells on which side of the line origin-a the
// point b lies.
int64_t PolygonCross(const SdkSettingPoint& origin, const SdkSettingPoint& a, const SdkSettingPoint& b) {
  return static_cast<int64_t>(a.pos_x - origin.pos_x) * (b.pos_y - origin.pos_y) -
         static_cast<int64_t>(a.pos_y - origin.pos_y) * (b.pos_x - origin.pos_x);
}

bool PolygonBoxesOverlap(const SdkSettingPoint& a0, const SdkSettingPoint& a1, const SdkSettingPoint& b0,
                         const SdkSettingPoint& b1) {
  return std::max(a0.pos_x, a1.pos_x) >= std::min(b0.pos_x, b1.pos_x) &&
         std::max(b0.pos_x, b1.pos_x) >= std::min(a0.pos_x, a1.pos_x) &&
         std::max(a0.pos_y, a1.pos_y) >= std::min(b0.pos_y, b1.pos_y) &&
         std::max(b0.pos_y, b1.pos_y) >= std::min(a0.pos_y, a1.pos_y);
}

// Each segment's ends lie on opposite sides of the other's line, or on it.
bool PolygonEdgesCross(const SdkSettingPoint& a0, const SdkSettingPoint& a1, const SdkSettingPoint& b0,
                       const SdkSettingPoint& b1) {
  // Needed for edges on one line: (0,0)-(1,0) and (2,0)-(3,0) give only zero products and would
  // otherwise count as crossing.
  if (!PolygonBoxesOverlap(a0, a1, b0, b1)) return false;
  // Multiplied as doubles because the product of two 64-bit values could overflow.
  const double first = static_cast<double>(PolygonCross(a0, a1, b1)) * static_cast<double>(PolygonCross(a0, a1, b0));
  const double second = static_cast<double>(PolygonCross(b0, b1, a1)) * static_cast<double>(PolygonCross(b0, b1, a0));
  return first <= 1e-9 && second <= 1e-9;
}

}  // namespace

// Touching counts as crossing. The corners (0,0), (2,2), (2,0), (0,2) fail, since the first and
// third edges meet at (1,1). A triangle has only neighbouring edges and always passes.
bool IsSimplePolygon(int count, const SdkSettingPoint* points) {
  if (count <= 0 || !points) return true;
  for (int i = 0; i < count; ++i) {
    const int iNext = (i + 1) % count;
    for (int j = i + 1; j < count; ++j) {
      const int jNext = (j + 1) % count;
      // Neighbouring edges share a point and are not compared.
      if (i == j || i == jNext || iNext == j || iNext == jNext) continue;
      if (PolygonEdgesCross(points[i], points[iNext], points[j], points[jNext])) return false;
    }
  }
  return true;
}
