#pragma once

#include <cstdint>

#include "CameraView.h"
#include "FisheyeLens.h"
#include "vexHotsFlowFuse.h"

namespace cv {
class Mat;
}

namespace vexfuse {

// What an export does with the cameras of a tour.
class TourVisitor : public LandingSink {
 public:
  // The camera `index` is about to claim `claimed`; `image` is its picture.
  virtual void BeginCamera(int32_t index, const cv::Mat& image, const FloorRect& claimed) = 0;
};

// The common course of both exports: reads the floor plan into `floorPlan`,
// checks the arguments, initialises the maps, then visits the cameras in
// their nearest-neighbour order and lets each claim its part of the floor.
// A camera whose anchors span no triangle, or in the fusion one whose image
// cannot be read, claims nothing; the others are still processed and the
// result names the first such fault. The projection projects a camera
// whose image cannot be read from its unconverted coordinates.
int32_t TourCameras(const FishCadInfo& info, const FishCamera* cameras, int32_t cameraCount, FishCadMap* maps,
                    int32_t mapCount, const FisheyeLens& lens, cv::Mat& floorPlan, TourVisitor& visitor);

// Runs an export's body; no exception leaves the library.
template <typename Body>
int32_t Guarded(Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return kFishNoMemory;
  }
}

}  // namespace vexfuse
