#pragma once
// The calibration and fusion work of the multi heat-map page: a camera's
// marks turned into the plug-in's camera record, the checks a mark must
// pass before it is saved, the floor-plan file a user picks, and the
// fisheye plug-in (vexHotsFlowFuse) loaded at run time with the projection
// of each saved camera kept for the fusion. GUI thread only.
#include <apigate/face_list_api.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vexHotsFlowFuse.h"

// Image positions in pixels: per mille x (width / 1000) and y (height /
// 1000), the factor as a single-precision float, the product truncated;
// real positions as marked. The picture is the play-picture folder's copy
// of the mark's screenshot.
FishCamera BuildFishCamera(const SdkHotDeviceMarkInfo& mark, const std::string& playPicFolder);

// 0 a mark that can be saved; 1 a point not placed; 2 its screenshot is not
// in the play-picture folder; 3 the three anchors lie on one line.
int ValidateMark(const SdkHotDeviceMarkInfo& mark, const std::string& playPicFolder);

// Takes the floor plan a user picked: the record takes the file's size and
// path and forgets its cloud address and name, and true is returned. A file
// of 50 MiB or more is still taken, with the size notice in `notice` (the
// picture is decoded within the drawing layer's memory bound whatever its
// file size). A path longer than the record's field is refused, never cut
// (a cut path would name another file): false, the record unchanged and the
// refusal in `notice`.
inline constexpr uint64_t kFloorPlanMaxBytes = 52428800;
bool TakeFloorPlanFile(const std::string& path, SdkMuliHotCadInfo* record, std::wstring* notice);

class HotsFlowFusePlugin {
 public:
  static constexpr const char* kLibrary = "libvexHotsFlowFuse.so";
  HotsFlowFusePlugin() = default;
  ~HotsFlowFusePlugin();
  HotsFlowFusePlugin(const HotsFlowFusePlugin&) = delete;
  HotsFlowFusePlugin& operator=(const HotsFlowFusePlugin&) = delete;

  // Loads the library once and binds both entry points; true when bound.
  bool Load(const char* library = kLibrary);
  bool Loaded() const { return project_ && fuse_; }
  // Projects one camera onto the floor plan; on success its camera record
  // and table are kept under the mark's id (replacing earlier ones).
  bool Project(const SdkMuliHotCadInfo& floorPlan, const SdkHotDeviceMarkInfo& mark, const std::string& playPicFolder);
  bool HasProjection(int32_t markId) const { return cameras_.count(markId) != 0; }
  // The 320 x 240 table the service keeps for a projected mark, header
  // left out; null when the mark was not projected.
  std::unique_ptr<SdkHotTransformTable> TransformTable(int32_t markId) const;
  const FishCadMap* Table(int32_t markId) const;
  // Fuses every projected mark of `marks` (in their order) into `outPath`;
  // the floor-plan picture's size in `size` on success.
  bool Fuse(const SdkMuliHotCadInfo& floorPlan, const std::vector<SdkHotDeviceMarkInfo>& marks, const std::string& outPath,
            FishSize* size);

 private:
  void* library_ = nullptr;
  VexFishHotsMap2CADProc project_ = nullptr;
  VexFishImgFuseProc fuse_ = nullptr;
  std::map<int32_t, std::unique_ptr<FishCamera>> cameras_;
  std::map<int32_t, std::unique_ptr<FishCadMap>> tables_;
};
