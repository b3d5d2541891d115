// vexFishHotsMap2CAD through the shared library, on images made here.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "fish_scene.h"
#include "vexHotsFlowFuse.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

using fishtest::CameraAt;
using fishtest::FloorInfo;
using fishtest::WritePlainImage;

constexpr FishPoint kEmpty{-1, -1};

class HotsMapProjectionTest : public testing::Test {
 protected:
  void SetUp() override {
    floorPath_ = dir_.File("floor.png");
    cameraPath_ = dir_.File("camera.png");
    WritePlainImage(floorPath_, {800, 600}, {90, 90, 90});
    WritePlainImage(cameraPath_, {1280, 960}, {10, 200, 10});
  }

  std::unique_ptr<FishCadMap[]> Maps(int count) {
    auto maps = std::make_unique<FishCadMap[]>(static_cast<size_t>(count));
    std::memset(maps.get(), 0x5a, sizeof(FishCadMap) * static_cast<size_t>(count));
    return maps;
  }

  static bool Untouched(const FishCadMap& map) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&map);
    for (size_t i = 0; i < sizeof(map); ++i) {
      if (bytes[i] != 0x5a) return false;
    }
    return true;
  }

  static bool Empty(const FishCadMap& map) {
    for (const FishPoint& p : map.cadPos) {
      if (p.x != kEmpty.x || p.y != kEmpty.y) return false;
    }
    return map.roiLeft == 0 && map.roiTop == 0 && map.roiRight == 0 && map.roiBottom == 0;
  }

  // A camera 1280 x 960 centred at grid (160, 120), its anchors around the
  // centre, standing at real (x, y) on a floor of 8000 x 6000 units.
  FishCamera Camera(FishPoint real) {
    FishCamera camera = CameraAt(cameraPath_, {640, 480}, real);
    camera.anchrImgPos[0] = {440, 380};
    camera.anchrImgPos[1] = {840, 380};
    camera.anchrImgPos[2] = {640, 680};
    camera.anchrRealPos[0] = {real.x - 400, real.y + 200};
    camera.anchrRealPos[1] = {real.x + 400, real.y + 200};
    camera.anchrRealPos[2] = {real.x, real.y - 400};
    return camera;
  }

  FishCadInfo Floor() { return FloorInfo(floorPath_, {0, 0}, {8000, 6000}); }

  vextest::TempDir dir_;
  std::string floorPath_;
  std::string cameraPath_;
};

TEST_F(HotsMapProjectionTest, RecordsKeepTheirLayout) {
  EXPECT_EQ(sizeof(FishCadInfo), 272u);
  EXPECT_EQ(offsetof(FishCadInfo, realMapSize), 264u);
  EXPECT_EQ(sizeof(FishCamera), 324u);
  EXPECT_EQ(offsetof(FishCamera, cntrImgPos), 260u);
  EXPECT_EQ(offsetof(FishCamera, anchrRealPos), 300u);
  EXPECT_EQ(sizeof(FishCadMap), 614424u);
  EXPECT_EQ(offsetof(FishCadMap, cadPos), 24u);
}

TEST_F(HotsMapProjectionTest, RefusalsNameTheirFaultAndLeaveTheMapsAlone) {
  const FishCamera camera = Camera({4000, 3000});
  FishCadInfo unterminated = Floor();
  std::memset(unterminated.cadImagePath, 'a', sizeof(unterminated.cadImagePath));
  struct Case {
    const char* name;
    FishCadInfo info;
    bool withCameras;
    bool withMaps;
    int32_t cameraCount;
    int32_t mapCount;
    int32_t result;
  };
  const Case cases[] = {
      {"missing floor plan", FloorInfo(dir_.File("none.png"), {0, 0}, {8000, 6000}), true, true, 1, 1, 1},
      {"floor plan not an image", FloorInfo(dir_.path(), {0, 0}, {8000, 6000}), true, true, 1, 1, 1},
      {"unterminated floor-plan path", unterminated, true, true, 1, 1, 1},
      {"zero real height", FloorInfo(floorPath_, {0, 0}, {8000, 0}), true, true, 1, 1, 1},
      {"negative real width", FloorInfo(floorPath_, {0, 0}, {-1, 6000}), true, true, 1, 1, 1},
      {"null cameras", Floor(), false, true, 1, 1, 2},
      {"null maps", Floor(), true, false, 1, 1, 2},
      {"counts differ", Floor(), true, true, 1, 0, 2},
      {"negative counts", Floor(), true, true, -1, -1, 2},
  };
  for (const Case& c : cases) {
    auto maps = Maps(1);
    EXPECT_EQ(vexFishHotsMap2CAD(c.info, c.withCameras ? &camera : nullptr, c.cameraCount,
                                 c.withMaps ? maps.get() : nullptr, c.mapCount),
              c.result)
        << c.name;
    EXPECT_TRUE(Untouched(maps[0])) << c.name;
  }
}

TEST_F(HotsMapProjectionTest, NoCamerasIsASuccess) {
  const FishCamera camera{};
  FishCadMap map{};
  EXPECT_EQ(vexFishHotsMap2CAD(Floor(), &camera, 0, &map, 0), kFishOk);
}

// A camera whose picture cannot be read is projected from its coordinates
// as given, and nothing reports it: given the grid and floor-plan pixels
// that the readable camera's conversion yields, it projects the same.
TEST_F(HotsMapProjectionTest, UnreadableCameraIsProjectedFromItsUnconvertedCoordinates) {
  const FishCamera readable = Camera({4000, 3000});
  for (bool terminated : {true, false}) {
    SCOPED_TRACE(terminated ? "missing picture" : "path not terminated");
    FishCamera raw = readable;
    if (terminated) {
      std::strcpy(raw.imgPath, dir_.File("gone.png").c_str());
    } else {
      std::memset(raw.imgPath, 'b', sizeof(raw.imgPath));
    }
    // Picture 1280 x 960 over the 320 x 240 grid: quotients 4; 8000 x 6000
    // units over the 800 x 600 plan: quotients 10, real y pointing up.
    raw.cntrImgPos = {160, 120};
    raw.anchrImgPos[0] = {110, 95};
    raw.anchrImgPos[1] = {210, 95};
    raw.anchrImgPos[2] = {160, 170};
    raw.cntrRealPos = {400, 300};
    raw.anchrRealPos[0] = {360, 280};
    raw.anchrRealPos[1] = {440, 280};
    raw.anchrRealPos[2] = {400, 340};
    auto fromRaw = Maps(1);
    auto fromPicture = Maps(1);
    ASSERT_EQ(vexFishHotsMap2CAD(Floor(), &raw, 1, fromRaw.get(), 1), kFishOk);
    ASSERT_EQ(vexFishHotsMap2CAD(Floor(), &readable, 1, fromPicture.get(), 1), kFishOk);
    EXPECT_FALSE(Empty(fromRaw[0])) << "the camera claimed its part of the floor";
    EXPECT_EQ(std::memcmp(&fromRaw[0], &fromPicture[0], sizeof(FishCadMap)), 0);
  }
}

TEST_F(HotsMapProjectionTest, AnchorsOnOneLineAreRefused) {
  FishCamera camera = Camera({4000, 3000});
  camera.anchrRealPos[2] = {camera.anchrRealPos[0].x + 800, camera.anchrRealPos[0].y};
  camera.anchrRealPos[1] = {camera.anchrRealPos[0].x + 400, camera.anchrRealPos[0].y};
  auto maps = Maps(1);
  EXPECT_EQ(vexFishHotsMap2CAD(Floor(), &camera, 1, maps.get(), 1), kFishBadAnchors);
  EXPECT_TRUE(Empty(maps[0]));
}

TEST_F(HotsMapProjectionTest, OverlapBelongsToTheCameraVisitedFirst) {
  // Camera 1 is nearer the origin, so it is visited first and keeps the overlap.
  const FishCamera cameras[] = {Camera({4300, 3000}), Camera({4000, 3000})};
  auto maps = Maps(2);
  ASSERT_EQ(vexFishHotsMap2CAD(Floor(), cameras, 2, maps.get(), 2), kFishOk);
  const FishCadMap& first = maps[1];
  const FishCadMap& second = maps[0];
  ASSERT_LT(second.roiLeft, first.roiRight) << "the rectangles must overlap";
  ASSERT_GT(second.roiRight, first.roiRight);
  int secondEntries = 0;
  for (const FishPoint& p : second.cadPos) {
    if (p.x < 0) continue;
    ++secondEntries;
    const bool inFirst = p.x >= first.roiLeft && p.x < first.roiRight && p.y >= first.roiTop && p.y < first.roiBottom;
    EXPECT_FALSE(inFirst) << p.x << "," << p.y;
  }
  EXPECT_GT(secondEntries, 100);
  // Visited first, camera 1 projects exactly as it does alone.
  auto alone = Maps(1);
  ASSERT_EQ(vexFishHotsMap2CAD(Floor(), &cameras[1], 1, alone.get(), 1), kFishOk);
  EXPECT_EQ(std::memcmp(&first, &alone[0], sizeof(FishCadMap)), 0);
}

TEST_F(HotsMapProjectionTest, SmallImagesAndCoarseFloorsNeedNoWholeFactor) {
  // A 160 x 120 camera image and a floor of 400 x 300 units drawn on 800 x 600
  // pixels: factors of one half, which whole-number quotients made zero.
  WritePlainImage(cameraPath_, {160, 120}, {0, 0, 0});
  FishCamera camera = CameraAt(cameraPath_, {80, 60}, {200, 150});
  camera.anchrImgPos[0] = {55, 47};
  camera.anchrImgPos[1] = {105, 47};
  camera.anchrImgPos[2] = {80, 85};
  camera.anchrRealPos[0] = {180, 160};
  camera.anchrRealPos[1] = {220, 160};
  camera.anchrRealPos[2] = {200, 130};
  auto maps = Maps(1);
  ASSERT_EQ(vexFishHotsMap2CAD(FloorInfo(floorPath_, {0, 0}, {400, 300}), &camera, 1, maps.get(), 1), kFishOk);
  EXPECT_LT(maps[0].roiLeft, 400);
  EXPECT_GT(maps[0].roiRight, 400);
  EXPECT_LT(maps[0].roiTop, 300);
  EXPECT_GT(maps[0].roiBottom, 300);
}

struct RoundTrip {
  const char* name;
  cv::Size image;
  FishSize realFloor;
};

class HotsMapRoundTripTest : public HotsMapProjectionTest, public testing::WithParamInterface<RoundTrip> {};

// Anchors placed through OpenCV's fisheye model and an affine of scale one
// half: a cell of the table names the floor pixel that cell truly shows,
// within a pixel in each axis where the view is finer than the grid (out to 60 view pixels
// from the centre) and within a pixel and a half near the rim, where one
// grid cell spreads over several view pixels.
TEST_P(HotsMapRoundTripTest, EveryCellLandsWithinAPixelOfItsTrueFloorPoint) {
  const cv::Size floorPixels(800, 600);
  WritePlainImage(cameraPath_, GetParam().image, {0, 0, 0});
  const cv::Size2d scale(GetParam().image.width / 320.0, GetParam().image.height / 240.0);
  const FishCadInfo info = FloorInfo(floorPath_, {500, 250}, GetParam().realFloor);
  FishCamera camera = CameraAt(cameraPath_, {static_cast<int32_t>(160 * scale.width),
                                             static_cast<int32_t>(120 * scale.height)}, {3000, 2000});
  const fishtest::LensModel model = fishtest::ModelOf(fishtest::kGridLens, {160, 120}, {320, 240});
  const cv::Point2d centre = fishtest::Undistort(model, {160, 120});
  const cv::Matx23d wanted(0.5, 0, 400 - 0.5 * centre.x, 0, 0.5, 300 - 0.5 * centre.y);
  const cv::Point2d anchors[3] = {{120, 90}, {210, 100}, {150, 170}};
  const cv::Matx23d truth =
      fishtest::PlaceAnchors(camera, info, model, anchors, wanted, scale, floorPixels);

  auto maps = Maps(1);
  ASSERT_EQ(vexFishHotsMap2CAD(info, &camera, 1, maps.get(), 1), kFishOk);
  int entries = 0;
  double worstInner = 0;
  double worst = 0;
  for (int row = 0; row < 240; ++row) {
    for (int column = 0; column < 320; ++column) {
      const FishPoint landed = maps[0].cadPos[row * 320 + column];
      if (landed.x < 0) continue;
      ++entries;
      const cv::Point2d view = fishtest::Undistort(model, {column + 0.5, row + 0.5});
      const cv::Point2d off = fishtest::Apply(truth, view) - cv::Point2d(landed.x, landed.y);
      const double error = std::max(std::abs(off.x), std::abs(off.y));
      worst = std::max(worst, error);
      if (cv::norm(view - centre) <= 60) worstInner = std::max(worstInner, error);
    }
  }
  EXPECT_GT(entries, 2000);
  EXPECT_LE(worstInner, 1.0);
  EXPECT_LE(worst, 1.5);
}

INSTANTIATE_TEST_SUITE_P(
    Factors, HotsMapRoundTripTest,
    testing::Values(RoundTrip{"whole_factors", {1280, 960}, {8000, 6000}},
                    // 4.5 rows per grid row and 12.5 units per floor pixel
                    RoundTrip{"fractional_factors", {1920, 1080}, {10000, 7500}}),
    [](const testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

}  // namespace
