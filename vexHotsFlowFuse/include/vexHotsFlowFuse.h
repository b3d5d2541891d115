// The fisheye heat-map plug-in: projects the 320 x 240 heat-map grid of each
// ceiling fisheye camera onto the store's floor plan, and fuses the cameras'
// undistorted pictures into one floor image. Plain C exports over records of
// fixed layout, so the client can load the library at run time.
#pragma once

#include <cstddef>
#include <cstdint>

#define VEX_HOTSFLOWFUSE_API extern "C" __attribute__((visibility("default")))

struct FishPoint {
  int32_t x;
  int32_t y;
};

struct FishSize {
  int32_t width;
  int32_t height;
};

// The floor plan: its image and the floor's extent in the caller's real units.
struct FishCadInfo {
  char cadImagePath[256];
  FishPoint refOrgnPts;
  FishSize realMapSize;
};

// One camera: an image at full resolution, the centre of its fisheye circle,
// its place on the floor and three anchors marked in the image and on the floor.
struct FishCamera {
  int32_t imgId;
  char imgPath[256];
  FishPoint cntrImgPos;
  FishPoint cntrRealPos;
  FishPoint anchrImgPos[3];
  FishPoint anchrRealPos[3];
};

inline constexpr int32_t kFishGridWidth = 320;
inline constexpr int32_t kFishGridHeight = 240;

// The projection table of one camera: for heat-map cell (row r, column c),
// cadPos[r * 320 + c] is the floor-plan pixel it lands on, or (-1, -1).
struct FishCadMap {
  int32_t cadWidth;
  int32_t cadHeight;
  int32_t roiLeft;
  int32_t roiTop;
  int32_t roiRight;
  int32_t roiBottom;
  FishPoint cadPos[kFishGridWidth * kFishGridHeight];
};

static_assert(sizeof(FishCadInfo) == 272);
static_assert(offsetof(FishCadInfo, refOrgnPts) == 256);
static_assert(offsetof(FishCadInfo, realMapSize) == 264);
static_assert(sizeof(FishCamera) == 324);
static_assert(offsetof(FishCamera, imgPath) == 4);
static_assert(offsetof(FishCamera, cntrImgPos) == 260);
static_assert(offsetof(FishCamera, cntrRealPos) == 268);
static_assert(offsetof(FishCamera, anchrImgPos) == 276);
static_assert(offsetof(FishCamera, anchrRealPos) == 300);
static_assert(sizeof(FishCadMap) == 614424);
static_assert(offsetof(FishCadMap, roiLeft) == 8);
static_assert(offsetof(FishCadMap, roiBottom) == 20);
static_assert(offsetof(FishCadMap, cadPos) == 24);

// Results of both exports.
enum FishResult : int32_t {
  kFishOk = 0,
  kFishBadFloorPlan = 1,      // floor-plan image unreadable, or a real size not above 0
  kFishBadArguments = 2,      // null array or path, counts negative or not equal
  kFishNoMemory = 3,          // working memory or the image library failed
  kFishCameraUnreadable = 4,  // fusion: a camera image could not be read; that camera claims nothing
  kFishWriteFailed = 5,       // the fused image could not be encoded or written
  kFishBadAnchors = 6,        // a camera's anchors span no triangle; that camera claims nothing
};

VEX_HOTSFLOWFUSE_API int32_t vexFishHotsMap2CAD(FishCadInfo info, const FishCamera* cameras, int32_t cameraCount,
                                                FishCadMap* maps, int32_t mapCount);
VEX_HOTSFLOWFUSE_API int32_t vexFishImgFuse(FishCadInfo info, const FishCamera* cameras, int32_t cameraCount,
                                            FishCadMap* maps, int32_t mapCount, const char* outPath);
// Writes the version text (77 characters and a terminator) and returns its
// length; -1 for a null buffer, a size not above 0, or a buffer too small (it
// then holds as much of the text as fits, terminated).
VEX_HOTSFLOWFUSE_API int32_t getVersion(char* buf, int32_t size);

// Signatures for callers that resolve the exports at run time.
using VexFishHotsMap2CADProc = int32_t (*)(FishCadInfo, const FishCamera*, int32_t, FishCadMap*, int32_t);
using VexFishImgFuseProc = int32_t (*)(FishCadInfo, const FishCamera*, int32_t, FishCadMap*, int32_t, const char*);
using VexFishGetVersionProc = int32_t (*)(char*, int32_t);
