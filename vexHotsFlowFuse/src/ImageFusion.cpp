// vexFishImgFuse: the floor plan with each camera's undistorted picture
// painted over the floor it claims, written to an image file.
#include <opencv2/core.hpp>

#include "AtomicImageWrite.h"
#include "CameraTour.h"

namespace vexfuse {
namespace {

// Copies one camera pixel per claimed floor pixel: no blending, no interpolation.
class Painter : public TourVisitor {
 public:
  explicit Painter(cv::Mat& floorPlan) : floorPlan_(floorPlan) {}

  void BeginCamera(int32_t, const cv::Mat& image, const FloorRect&) override { image_ = &image; }

  void Land(FishPoint floor, FishPoint pixel) override {
    floorPlan_.at<cv::Vec3b>(floor.y, floor.x) = image_->at<cv::Vec3b>(pixel.y, pixel.x);
  }

 private:
  cv::Mat& floorPlan_;
  const cv::Mat* image_ = nullptr;
};

}  // namespace
}  // namespace vexfuse

int32_t vexFishImgFuse(FishCadInfo info, const FishCamera* cameras, int32_t cameraCount, FishCadMap* maps,
                       int32_t mapCount, const char* outPath) {
  return vexfuse::Guarded([&]() -> int32_t {
    if (!outPath) return kFishBadArguments;
    cv::Mat floorPlan;
    vexfuse::Painter painter(floorPlan);
    const int32_t toured =
        vexfuse::TourCameras(info, cameras, cameraCount, maps, mapCount, vexfuse::kFullResolutionLens, floorPlan,
                             painter);
    if (toured != kFishOk) return toured;
    return vexfuse::WriteImageAtomically(floorPlan, outPath) ? kFishOk : kFishWriteFailed;
  });
}
