// vexFishHotsMap2CAD: for each camera, the floor-plan pixel every cell of its
// heat-map grid lands on.
#include <opencv2/core.hpp>

#include "CameraTour.h"

namespace vexfuse {
namespace {

class TableWriter : public TourVisitor {
 public:
  explicit TableWriter(FishCadMap* maps) : maps_(maps) {}

  void BeginCamera(int32_t index, const cv::Mat&, const FloorRect& claimed) override {
    map_ = &maps_[index];
    map_->roiLeft = claimed.left;
    map_->roiTop = claimed.top;
    map_->roiRight = claimed.right;
    map_->roiBottom = claimed.bottom;
  }

  // A later floor pixel reaching the same cell replaces the earlier one.
  void Land(FishPoint floor, FishPoint cell) override { map_->cadPos[cell.y * kFishGridWidth + cell.x] = floor; }

 private:
  FishCadMap* maps_;
  FishCadMap* map_ = nullptr;
};

}  // namespace
}  // namespace vexfuse

int32_t vexFishHotsMap2CAD(FishCadInfo info, const FishCamera* cameras, int32_t cameraCount, FishCadMap* maps,
                           int32_t mapCount) {
  return vexfuse::Guarded([&]() -> int32_t {
    cv::Mat floorPlan;
    vexfuse::TableWriter writer(maps);
    return vexfuse::TourCameras(info, cameras, cameraCount, maps, mapCount, vexfuse::kHeatMapGridLens, floorPlan,
                                writer);
  });
}
