#pragma once

#include "vexHotsFlowFuse.h"

namespace vexfuse {

// How many camera-image pixels make one pixel of the view a lens works on,
// and how many real units make one floor-plan pixel. Kept as real quotients:
// whole-number quotients would shrink a 1080-line image onto a 270-line grid
// (factor 4 instead of 4.5) and a 10,000-unit floor onto 833 pixels of an
// 800-pixel plan (12 instead of 12.5). Every factor is above 0 because the
// images are not empty and the real sizes were checked to be above 0.
struct ScaleFactors {
  double imageX;
  double imageY;
  double floorX;
  double floorY;
};

ScaleFactors FactorsFor(const FishCadInfo& info, int floorWidth, int floorHeight, int imageWidth, int imageHeight,
                        bool onHeatMapGrid);

// The camera with its image positions in view pixels and its real positions
// in floor-plan pixels (real y points up, the plan's y down). Each converted
// coordinate is truncated, so whole-number factors give the results they
// always gave.
FishCamera ConvertCamera(const FishCamera& camera, const FishCadInfo& info, const ScaleFactors& factors);

}  // namespace vexfuse
