/*
 * Converts a camera's marked positions into the pixel systems the projection works in. FactorsFor
 * derives the divisors from the image and floor sizes, and ConvertCamera applies them to the
 * centre and the three anchors.
 */
#include "CameraConversion.h"

#include "Truncation.h"

namespace vexfuse {
namespace {

FishPoint ToView(FishPoint image, const ScaleFactors& factors) {
  return {TruncateToInt(image.x / factors.imageX), TruncateToInt(image.y / factors.imageY)};
}

// Shifts by the reference origin, then flips y. With an origin of 0, a real height of 10000 and a
// factor of 12.5, real y 2500 becomes 7500 / 12.5 = row 600. Adding as doubles keeps large
// coordinates from overflowing 32 bits.
FishPoint ToFloor(FishPoint real, const FishCadInfo& info, const ScaleFactors& factors) {
  const double x = static_cast<double>(info.refOrgnPts.x) + real.x;
  const double y = static_cast<double>(info.realMapSize.height) - (static_cast<double>(info.refOrgnPts.y) + real.y);
  return {TruncateToInt(x / factors.floorX), TruncateToInt(y / factors.floorY)};
}

}  // namespace

ScaleFactors FactorsFor(const FishCadInfo& info, int floorWidth, int floorHeight, int imageWidth, int imageHeight,
                        bool onHeatMapGrid) {
  // Image factors of 1 leave image positions at full resolution, which is what a view off the
  // heat-map grid uses.
  ScaleFactors factors{1.0, 1.0, static_cast<double>(info.realMapSize.width) / floorWidth,
                       static_cast<double>(info.realMapSize.height) / floorHeight};
  if (onHeatMapGrid) {
    factors.imageX = static_cast<double>(imageWidth) / kFishGridWidth;
    factors.imageY = static_cast<double>(imageHeight) / kFishGridHeight;
  }
  return factors;
}

FishCamera ConvertCamera(const FishCamera& camera, const FishCadInfo& info, const ScaleFactors& factors) {
  // Starting from a copy carries the id and path over unchanged.
  FishCamera converted = camera;
  converted.cntrImgPos = ToView(camera.cntrImgPos, factors);
  converted.cntrRealPos = ToFloor(camera.cntrRealPos, info, factors);
  for (int i = 0; i < 3; ++i) {
    converted.anchrImgPos[i] = ToView(camera.anchrImgPos[i], factors);
    converted.anchrRealPos[i] = ToFloor(camera.anchrRealPos[i], info, factors);
  }
  return converted;
}

}  // namespace vexfuse
