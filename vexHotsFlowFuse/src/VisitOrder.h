#pragma once

#include <cstdint>
#include <vector>

struct FishCamera;

namespace vexfuse {

// The nearest-neighbour tour over the cameras' real positions, starting at
// (0, 0): each step takes the unvisited camera at the smallest truncated
// distance from the previous one, the lowest index winning a tie.
std::vector<int32_t> NearestNeighbourOrder(const FishCamera* cameras, int32_t count);

}  // namespace vexfuse
