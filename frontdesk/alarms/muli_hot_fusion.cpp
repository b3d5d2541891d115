/*
 * Turns calibrated camera marks into the plug-in's records, projects them onto the floor plan and
 * fuses the projected ones into one picture. ValidateMark decides whether a mark is fit for
 * projection, and BuildFishCamera converts its positions. The wrapper has to be loaded first;
 * Project then keeps a camera record and a table under the mark's id, and Fuse works from these
 * kept copies, not from the marks' present points. A mark changed after its projection therefore
 * has to be projected again before the fusion shows the change.
 */
#include "alarms/muli_hot_fusion.h"

#include <dlfcn.h>
#include <vexor/base/debug_output.h>
#include <vexor/base/text.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>

#include "ui/lang_text.h"

namespace {

// One centre, at index 0, and three anchors, at 1 to 3.
constexpr int kFusionPoints = 4;
constexpr size_t kFloorPlanPathField = sizeof(SdkMuliHotCadInfo::local_path);

FishCadInfo FusionCadInfo(const SdkMuliHotCadInfo& floorPlan) {
  FishCadInfo info{};
  vexbase::CopyToField(vexbase::FieldText(floorPlan.local_path, sizeof(floorPlan.local_path)), info.cadImagePath,
                       sizeof(info.cadImagePath));
  info.refOrgnPts = FishPoint{floorPlan.origin_x, floorPlan.origin_y};
  info.realMapSize = FishSize{floorPlan.cad_x, floorPlan.cad_y};
  return info;
}

std::string FusionPicturePath(const SdkHotDeviceMarkInfo& mark, const std::string& folder) {
  return folder + vexbase::FieldText(mark.file_name, sizeof(mark.file_name));
}

}  // namespace

FishCamera BuildFishCamera(const SdkHotDeviceMarkInfo& mark, const std::string& playPicFolder) {
  FishCamera camera{};
  camera.imgId = mark.id;
  vexbase::CopyToField(FusionPicturePath(mark, playPicFolder), camera.imgPath, sizeof(camera.imgPath));
  // A picture 500 pixels wide gives the factor 0.5, so img_x 333 becomes 166.5 and is stored as
  // 166.
  const float xFactor = static_cast<float>(mark.back_img_width) / 1000.0f;
  const float yFactor = static_cast<float>(mark.back_img_height) / 1000.0f;
  const auto image = [&](const SdkHotMarkPoint& p) {
    return FishPoint{static_cast<int32_t>(static_cast<float>(p.img_x) * xFactor),
                     static_cast<int32_t>(static_cast<float>(p.img_y) * yFactor)};
  };
  camera.cntrImgPos = image(mark.mark_points[0]);
  camera.cntrRealPos = FishPoint{mark.mark_points[0].cad_x, mark.mark_points[0].cad_y};
  for (int i = 0; i < 3; ++i) {
    // The anchors follow the centre in the mark, hence the shift by one: mark points 1 to 3 become
    // anchors 0 to 2.
    camera.anchrImgPos[i] = image(mark.mark_points[i + 1]);
    camera.anchrRealPos[i] = FishPoint{mark.mark_points[i + 1].cad_x, mark.mark_points[i + 1].cad_y};
  }
  return camera;
}

int ValidateMark(const SdkHotDeviceMarkInfo& mark, const std::string& playPicFolder) {
  for (int i = 0; i < kFusionPoints; ++i) {
    // Zero stands for not placed, so a point exactly on the left or top edge also counts as
    // missing.
    if (mark.mark_points[i].img_x == 0 || mark.mark_points[i].img_y == 0) return 1;
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(FusionPicturePath(mark, playPicFolder), error)) return 2;
  const SdkHotMarkPoint& a = mark.mark_points[1];
  const SdkHotMarkPoint& b = mark.mark_points[2];
  const SdkHotMarkPoint& c = mark.mark_points[3];
  // Compares the slopes of a-b and b-c by cross-multiplying, which needs no division and so copes
  // with vertical lines. Anchors (100,100), (200,200), (300,300) give -10000 on both sides and
  // verdict 3; with the last at (300,100) the sides are 10000 and -10000, which passes. Two
  // anchors on the same spot also give equal sides. The comparison is exact, so nearly straight
  // anchors pass.
  const int64_t left = int64_t(b.img_y - c.img_y) * (b.img_x - a.img_x);
  const int64_t right = int64_t(b.img_x - c.img_x) * (b.img_y - a.img_y);
  return left == right ? 3 : 0;
}

bool TakeFloorPlanFile(const std::string& path, SdkMuliHotCadInfo* record, std::wstring* notice) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  // A file whose size cannot be read is refused without a notice.
  if (error || !record) return false;
  // A path as long as the field is refused too, since the terminating zero needs a place. The test
  // precedes the first write, which keeps the record unchanged on refusal.
  if (path.size() >= kFloorPlanPathField) {
    if (notice) *notice = LangText("STRING_MULIHOT_PATH_TOO_LONG");
    return false;
  }
  if (size >= kFloorPlanMaxBytes && notice) *notice = LangText("STRING_MULIHOT_FILE_TOO_BIG");
  // The field is a signed 32-bit number; a larger file is recorded as 2147483647 instead of
  // wrapping to a negative size.
  record->file_size = static_cast<int32_t>(std::min<uintmax_t>(size, std::numeric_limits<int32_t>::max()));
  std::memset(record->cad_img, 0, sizeof(record->cad_img));
  std::memset(record->file_name, 0, sizeof(record->file_name));
  vexbase::CopyToField(path, record->local_path, sizeof(record->local_path));
  return true;
}

HotsFlowFusePlugin::~HotsFlowFusePlugin() {
  // Both pointers lead into the library and are dropped before it is unloaded.
  project_ = nullptr;
  fuse_ = nullptr;
  if (library_) dlclose(library_);
}

bool HotsFlowFusePlugin::Load(const char* library) {
  // A second call reports the first outcome and ignores its argument. If the library opened but
  // lacked an entry point, it stays open and later calls keep returning false; after a failed
  // dlopen a later call tries again.
  if (library_) return Loaded();
  library_ = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!library_) {
    const char* why = dlerror();
    vexbase::OutputDebugText(std::string("\nCMuliHot_AppPage::LoadDll err:") + (why ? why : "") + "\n");
    return false;
  }
  project_ = reinterpret_cast<VexFishHotsMap2CADProc>(dlsym(library_, "vexFishHotsMap2CAD"));
  fuse_ = reinterpret_cast<VexFishImgFuseProc>(dlsym(library_, "vexFishImgFuse"));
  return Loaded();
}

bool HotsFlowFusePlugin::Project(const SdkMuliHotCadInfo& floorPlan, const SdkHotDeviceMarkInfo& mark,
                                 const std::string& playPicFolder) {
  if (!project_) return false;
  auto camera = std::make_unique<FishCamera>(BuildFishCamera(mark, playPicFolder));
  std::unique_ptr<FishCadMap> table(new (std::nothrow) FishCadMap{});
  if (!table) return false;
  const FishCadInfo info = FusionCadInfo(floorPlan);
  vexbase::OutputDebugText("vexFishHotsMap2CAD " + std::string(info.cadImagePath) + " " + camera->imgPath + "\n");
  if (project_(info, camera.get(), 1, table.get(), 1) != kFishOk) return false;
  // Stored after the plug-in has succeeded, so a failed attempt leaves an earlier projection in
  // place. Both maps are filled together, which lets HasProjection look at one of them.
  cameras_[mark.id] = std::move(camera);
  tables_[mark.id] = std::move(table);
  return true;
}

const FishCadMap* HotsFlowFusePlugin::Table(int32_t markId) const {
  const auto found = tables_.find(markId);
  return found == tables_.end() ? nullptr : found->second.get();
}

std::unique_ptr<SdkHotTransformTable> HotsFlowFusePlugin::TransformTable(int32_t markId) const {
  const FishCadMap* map = Table(markId);
  if (!map) return nullptr;
  // The copy below is bytewise, so the build stops if the two layouts ever differ in size.
  static_assert(sizeof(SdkHotTransformTable) == sizeof(map->cadPos));
  auto table = std::make_unique<SdkHotTransformTable>();
  std::memcpy(table.get(), map->cadPos, sizeof(SdkHotTransformTable));
  return table;
}

bool HotsFlowFusePlugin::Fuse(const SdkMuliHotCadInfo& floorPlan, const std::vector<SdkHotDeviceMarkInfo>& marks,
                              const std::string& outPath, FishSize* size) {
  if (!fuse_ || outPath.empty()) return false;
  std::vector<const SdkHotDeviceMarkInfo*> projected;
  for (const SdkHotDeviceMarkInfo& mark : marks) {
    if (cameras_.count(mark.id) && tables_.count(mark.id)) projected.push_back(&mark);
  }
  if (projected.empty()) return false;
  std::vector<FishCamera> cameras;
  std::unique_ptr<FishCadMap[]> tables(new (std::nothrow) FishCadMap[projected.size()]);
  if (!tables) return false;
  for (size_t i = 0; i < projected.size(); ++i) {
    // Cameras and tables are filled in the same order, so equal indexes belong to the same mark.
    // The plug-in works on copies, and the kept projections stay as they were.
    cameras.push_back(*cameras_.at(projected[i]->id));
    std::memcpy(&tables[i], tables_.at(projected[i]->id).get(), sizeof(FishCadMap));
  }
  const int32_t count = static_cast<int32_t>(projected.size());
  if (fuse_(FusionCadInfo(floorPlan), cameras.data(), count, tables.get(), count, outPath.c_str()) != kFishOk) {
    return false;
  }
  // Index 0 exists because an empty selection has already returned.
  if (size) *size = FishSize{tables[0].cadWidth, tables[0].cadHeight};
  return true;
}
