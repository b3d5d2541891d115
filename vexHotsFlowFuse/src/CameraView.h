#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ClaimMask.h"
#include "FisheyeLens.h"
#include "vexHotsFlowFuse.h"

namespace vexfuse {

// A rectangle of floor-plan pixels; right and bottom are exclusive.
struct FloorRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// Told of every floor pixel a camera claimed that its view reaches, with the
// pixel of the distorted view (grid cell or camera-image pixel) it shows.
class LandingSink {
 public:
  virtual ~LandingSink() = default;
  virtual void Land(FishPoint floor, FishPoint source) = 0;
};

// One camera's undistorted view: for each undistorted pixel the distorted
// pixel it comes from, the affine pair between the view and the floor plan
// fitted on the three anchors, and the square around the circle centre that
// the camera claims.
class CameraView {
 public:
  // `camera` is converted (view and floor-plan pixels). Empty when its
  // anchors span no triangle in the view or on the floor.
  static std::optional<CameraView> Build(const FisheyeLens& lens, int32_t viewWidth, int32_t viewHeight,
                                         const FishCamera& camera);

  // The claim square mapped onto the floor, as a bounding box clipped to it.
  FloorRect ClaimedRect(int32_t floorWidth, int32_t floorHeight) const;

  // Claims the free pixels of `rect` row by row, left to right, and reports
  // each that lands inside the view.
  void Fill(const FloorRect& rect, ClaimMask& mask, LandingSink& sink) const;

 private:
  CameraView() = default;
  FishPoint SourceAt(FishPoint floor) const;

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t halfSide_ = 0;
  double centreX_ = 0;
  double centreY_ = 0;
  double toFloor_[6] = {};
  double toView_[6] = {};
  std::vector<FishPoint> source_;
};

}  // namespace vexfuse
