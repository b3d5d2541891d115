/*
 * Checks the greedy tour over camera positions, which starts from the origin and moves each time
 * to the nearest camera not yet visited, by truncated distance.
 */
#include "VisitOrder.h"

#include <gtest/gtest.h>

#include <vector>

#include "vexHotsFlowFuse.h"

namespace {

struct OrderCase {
  const char* name;
  std::vector<FishPoint> positions;
  // Indices into positions, in visiting order: for x = 900, 100, 500 the tour takes 100, then 500
  // (400 away) before 900 (800 away), so 1, 2, 0.
  std::vector<int32_t> order;
};

class NearestNeighbourOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(NearestNeighbourOrderTest, VisitsTheNearestUnvisitedCameraNext) {
  // Value-initialised, so all but the centre's real position stays zero; for the empty case data()
  // may be null, with count 0.
  std::vector<FishCamera> cameras(GetParam().positions.size());
  for (size_t i = 0; i < cameras.size(); ++i) cameras[i].cntrRealPos = GetParam().positions[i];
  EXPECT_EQ(vexfuse::NearestNeighbourOrder(cameras.data(), static_cast<int32_t>(cameras.size())), GetParam().order);
}

// In the last case the squared distances, about 4e18, need more than 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Tours, NearestNeighbourOrderTest,
    testing::Values(
        OrderCase{"empty", {}, {}},
        OrderCase{"from_origin_then_nearest", {{900, 0}, {100, 0}, {500, 0}}, {1, 2, 0}},
        // (3, 4) and (4, 3) are both 5 away from the origin: the lower index wins.
        OrderCase{"tie_won_by_lower_index", {{4, 3}, {3, 4}}, {0, 1}},
        OrderCase{"camera_on_the_origin_first", {{10, 0}, {20, 0}, {0, 0}}, {2, 0, 1}},
        // 5.9 and 5.1 both truncate to 5: a tie again, not a win for the nearer.
        OrderCase{"truncated_distances_tie", {{5, 3}, {5, 1}}, {0, 1}},
        OrderCase{"far_coordinates_do_not_overflow", {{2000000000, 0}, {-2000000000, 0}, {1, 1}}, {2, 0, 1}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

}  // namespace
