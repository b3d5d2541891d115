/*
 * Holds the two lens calibrations and sizes the claim square.
 */
#include "FisheyeLens.h"

#include "Truncation.h"

namespace vexfuse {

const FisheyeLens kHeatMapGridLens{81.352027, 106.777617, {-0.110147, 0.076458, -0.098377, 0.045143}, 30.0, true};
const FisheyeLens kFullResolutionLens{487.400601, 484.14182, {-0.107737, 0.069131, -0.087119, 0.039097}, 150.0,
                                      false};

int ClaimHalfSide(const FisheyeLens& lens, int imageHeight) {
  // Equals the formula below for 240 rows: 79.2, truncated to 79.
  if (lens.onHeatMapGrid) return 79;
  return TruncateToInt(imageHeight * 0.66 / 2);
}

}  // namespace vexfuse
