/*
 * Builds a greedy visiting order by scanning all unvisited cameras at each step, so the work grows
 * with the square of the count.
 */
#include "VisitOrder.h"

#include <cmath>
#include <limits>

#include "vexHotsFlowFuse.h"

namespace vexfuse {
namespace {

// 64-bit squares: real coordinates far apart cannot overflow.
int64_t TruncatedDistance(FishPoint from, FishPoint to) {
  const double dx = static_cast<double>(to.x) - from.x;
  const double dy = static_cast<double>(to.y) - from.y;
  // Truncation widens ties: distances 5.2 and 5.9 both become 5, and the lower index wins.
  return static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
}

}  // namespace

std::vector<int32_t> NearestNeighbourOrder(const FishCamera* cameras, int32_t count) {
  std::vector<int32_t> order;
  std::vector<bool> visited(static_cast<size_t>(count), false);
  order.reserve(static_cast<size_t>(count));
  FishPoint previous{0, 0};
  for (int32_t step = 0; step < count; ++step) {
    int32_t nearest = -1;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (int32_t i = 0; i < count; ++i) {
      if (visited[static_cast<size_t>(i)]) continue;
      const int64_t distance = TruncatedDistance(previous, cameras[i].cntrRealPos);
      // The first unvisited camera is taken unconditionally, so nearest is a valid index after the
      // scan; the strict comparison keeps the earlier camera on a tie.
      if (nearest < 0 || distance < best) {
        nearest = i;
        best = distance;
      }
    }
    visited[static_cast<size_t>(nearest)] = true;
    order.push_back(nearest);
    previous = cameras[nearest].cntrRealPos;
  }
  return order;
}

}  // namespace vexfuse
