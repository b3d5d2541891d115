/*
 * Runs the steps the exports share: check the arguments, reset the projection tables, then visit
 * the cameras in nearest-neighbour order. For each usable camera a view is built from its
 * converted coordinates, and its claimed rectangle is filled through a ClaimMask and a
 * TourVisitor. One mask serves the whole tour. A camera that fails is skipped and the tour goes
 * on.
 */
#include "CameraTour.h"

#include <cstring>
#include <opencv2/imgcodecs.hpp>

#include "CameraConversion.h"
#include "VisitOrder.h"

namespace vexfuse {
namespace {

// A path field the caller did not terminate within its 256 bytes names no file.
cv::Mat ReadColourImage(const char (&path)[256]) {
  // The path is a reference to the array, so sizeof is the full 256 bytes. The check keeps imread
  // from running past the field in search of a terminator.
  if (std::memchr(path, '\0', sizeof(path)) == nullptr) return {};
  return cv::imread(path, cv::IMREAD_COLOR);
}

// The floor plan is judged first, so an unreadable plan is reported even when the arrays are null
// too. Equal counts of 0 pass, and floorPlan is filled in for the caller.
int32_t CheckArguments(const FishCadInfo& info, const FishCamera* cameras, int32_t cameraCount,
                       const FishCadMap* maps, int32_t mapCount, cv::Mat& floorPlan) {
  floorPlan = ReadColourImage(info.cadImagePath);
  if (floorPlan.empty() || info.realMapSize.width <= 0 || info.realMapSize.height <= 0) return kFishBadFloorPlan;
  if (!cameras || !maps || cameraCount != mapCount || cameraCount < 0) return kFishBadArguments;
  return kFishOk;
}

// Sets every cell to "lands nowhere" before the tour, so a camera that is later skipped still
// leaves a valid table.
void InitialiseMaps(FishCadMap* maps, int32_t count, int32_t width, int32_t height) {
  for (int32_t i = 0; i < count; ++i) {
    FishCadMap& map = maps[i];
    map.cadWidth = width;
    map.cadHeight = height;
    map.roiLeft = map.roiTop = map.roiRight = map.roiBottom = 0;
    for (FishPoint& position : map.cadPos) position = {-1, -1};
  }
}

int32_t VisitCamera(const FishCadInfo& info, const FishCamera& camera, int32_t index, const FisheyeLens& lens,
                    ClaimMask& mask, TourVisitor& visitor) {
  const cv::Mat image = ReadColourImage(camera.imgPath);
  // The projection works on the heat-map grid, which needs no picture: a
  // camera without one is projected from its coordinates as given. The
  // fusion paints the picture and so cannot do without it.
  if (image.empty() && !lens.onHeatMapGrid) return kFishCameraUnreadable;
  const FishCamera converted =
      image.empty() ? camera
                    : ConvertCamera(camera, info,
                                    FactorsFor(info, mask.width(), mask.height(), image.cols, image.rows,
                                               lens.onHeatMapGrid));
  const int32_t viewWidth = lens.onHeatMapGrid ? kFishGridWidth : image.cols;
  const int32_t viewHeight = lens.onHeatMapGrid ? kFishGridHeight : image.rows;
  const std::optional<CameraView> view = CameraView::Build(lens, viewWidth, viewHeight, converted);
  if (!view) return kFishBadAnchors;
  const FloorRect claimed = view->ClaimedRect(mask.width(), mask.height());
  // The visitor learns the camera before Fill starts reporting to it. The index is the position in
  // the caller's array, not in the visiting order, and the image may be empty on the heat-map
  // grid.
  visitor.BeginCamera(index, image, claimed);
  view->Fill(claimed, mask, visitor);
  return kFishOk;
}

}  // namespace

int32_t TourCameras(const FishCadInfo& info, const FishCamera* cameras, int32_t cameraCount, FishCadMap* maps,
                    int32_t mapCount, const FisheyeLens& lens, cv::Mat& floorPlan, TourVisitor& visitor) {
  const int32_t checked = CheckArguments(info, cameras, cameraCount, maps, mapCount, floorPlan);
  if (checked != kFishOk) return checked;
  InitialiseMaps(maps, mapCount, floorPlan.cols, floorPlan.rows);
  ClaimMask mask(floorPlan.cols, floorPlan.rows);
  int32_t result = kFishOk;
  for (const int32_t index : NearestNeighbourOrder(cameras, cameraCount)) {
    const int32_t visited = VisitCamera(info, cameras[index], index, lens, mask, visitor);
    // Keeps the first failure in visiting order: results 0, 4, 6 return 4, although the cameras
    // after the failure were still visited.
    if (result == kFishOk) result = visited;
  }
  return result;
}

}  // namespace vexfuse
