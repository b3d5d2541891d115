// vexFishImgFuse through the shared library, on images made here.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "fish_scene.h"
#include "vexHotsFlowFuse.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using fishtest::FloorInfo;
using fishtest::WritePlainImage;

// The colours are compared exactly, which works because the images they are read back from are
// PNG, a lossless format.
const cv::Vec3b kFloorColour(90, 90, 90);
const cv::Vec3b kSceneColour(200, 40, 40);
const cv::Vec3b kMarkColour(20, 20, 230);

// Gives each test a plain floor plan and one camera whose picture is synthesised from a known
// view-to-floor affine, so the fused result can be checked against geometry worked out here.
class FishImageFusionTest : public testing::Test {
 protected:
  void SetUp() override {
    floorPath_ = dir_.File("floor.png");
    cameraPath_ = dir_.File("camera.png");
    WritePlainImage(floorPath_, floorPixels_, cv::Scalar(kFloorColour));
    // 8000 by 6000 real units over 800 by 600 pixels make 10 units per pixel on both axes.
    info_ = FloorInfo(floorPath_, {300, 200}, {8000, 6000});
    camera_ = fishtest::CameraAt(cameraPath_, {640, 480}, {3000, 2000});
    const fishtest::LensModel model = fishtest::ModelOf(fishtest::kImageLens, {640, 480}, image_);
    const cv::Point2d centre = fishtest::Undistort(model, {640, 480});
    // Scales the view by one half and puts the undistorted centre on floor pixel (400, 300): 0.5 *
    // centre.x + 400 - 0.5 * centre.x = 400.
    const cv::Matx23d wanted(0.5, 0, 400 - 0.5 * centre.x, 0, 0.5, 300 - 0.5 * centre.y);
    const cv::Point2d anchors[3] = {{440, 380}, {900, 420}, {600, 760}};
    // Must run before PaintCameraImage, which reads truth_. The anchors are whole and the scale is
    // 1, so storing them loses no fraction.
    truth_ = fishtest::PlaceAnchors(camera_, info_, model, anchors, wanted, {1, 1}, floorPixels_);
    PaintCameraImage(model);
  }

  // The camera's picture of a floor that carries a round mark at mark_: each
  // image pixel shows the floor point the fisheye model and the anchors give it.
  void PaintCameraImage(const fishtest::LensModel& model) {
    // The pixels are undistorted in one batch; undistorted[i] belongs to pixels[i], which is how
    // the loop below finds where to paint.
    std::vector<cv::Point2f> pixels;
    for (int y = 0; y < image_.height; ++y) {
      for (int x = 0; x < image_.width; ++x) pixels.emplace_back(static_cast<float>(x), static_cast<float>(y));
    }
    std::vector<cv::Point2f> undistorted;
    cv::fisheye::undistortPoints(pixels, undistorted, model.camera, model.k, cv::Matx33d::eye(), model.view);
    cv::Mat picture(image_, CV_8UC3);
    for (size_t i = 0; i < pixels.size(); ++i) {
      const cv::Point2d floor = fishtest::Apply(truth_, cv::Point2d(undistorted[i]));
      const bool onMark = cv::norm(floor - mark_) <= 6.0;
      picture.at<cv::Vec3b>(static_cast<int>(pixels[i].y), static_cast<int>(pixels[i].x)) =
          onMark ? kMarkColour : kSceneColour;
    }
    cv::imwrite(cameraPath_, picture);
  }

  // Sizes maps_ to the camera count, so the map count always matches and a test's failure comes
  // from something else.
  int32_t Fuse(const std::string& out, const FishCamera* cameras, int32_t count) {
    maps_.resize(static_cast<size_t>(count));
    return vexFishImgFuse(info_, cameras, count, maps_.data(), count, out.c_str());
  }

  // Counts the direct entries of the folder, so a leftover temporary file there would show up as
  // well.
  static size_t FilesIn(const std::string& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
    return n;
  }

  vextest::TempDir dir_;
  const cv::Size floorPixels_{800, 600};
  const cv::Size image_{1280, 960};
  // Lies 30 pixels right of and 20 above the camera's floor centre (400, 300), so a mirrored or
  // swapped axis would move it visibly.
  const cv::Point2d mark_{430, 280};
  std::string floorPath_;
  std::string cameraPath_;
  FishCadInfo info_{};
  FishCamera camera_{};
  // The view-to-floor affine of the rounded anchors, not the wanted one; the picture has to follow
  // what the library can fit.
  cv::Matx23d truth_;
  std::vector<FishCadMap> maps_;
};

TEST_F(FishImageFusionTest, MarkOnTheFloorLandsWithinAPixel) {
  const std::string out = dir_.File("fused.png");
  ASSERT_EQ(Fuse(out, &camera_, 1), kFishOk);
  const cv::Mat fused = cv::imread(out, cv::IMREAD_COLOR);
  ASSERT_EQ(fused.size(), floorPixels_);
  cv::Point2d sum(0, 0);
  int marked = 0;
  int painted = 0;
  for (int y = 0; y < fused.rows; ++y) {
    for (int x = 0; x < fused.cols; ++x) {
      const cv::Vec3b pixel = fused.at<cv::Vec3b>(y, x);
      if (pixel == kMarkColour) {
        sum += cv::Point2d(x, y);
        ++marked;
      }
      if (pixel != kFloorColour) ++painted;
    }
  }
  // A disc of radius 6 covers about 113 floor pixels, so 50 leaves room for sampling losses while
  // keeping the average meaningful.
  ASSERT_GT(marked, 50);
  EXPECT_LE(cv::norm(sum / marked - mark_), 1.0);
  // The claim covers part of the plan; the corners keep the plan's colour.
  EXPECT_GT(painted, 10000);
  EXPECT_EQ(fused.at<cv::Vec3b>(0, 0), kFloorColour);
  EXPECT_EQ(fused.at<cv::Vec3b>(599, 799), kFloorColour);
  EXPECT_EQ(maps_[0].cadWidth, 800);
  // The fusion's visitor never writes cadPos, so the cell still holds its initial -1.
  EXPECT_EQ(maps_[0].cadPos[0].x, -1);
}

// Two cameras claiming the same floor: the one visited first (nearer the
// origin) paints all of it; no blending with the other.
TEST_F(FishImageFusionTest, SharedFloorTakesTheColoursOfTheCameraVisitedFirst) {
  const cv::Vec3b green(30, 220, 30);
  const std::string greenPath = dir_.File("green.png");
  WritePlainImage(greenPath, image_, cv::Scalar(green));
  // The copy keeps the anchors and image centre, so both cameras claim the same floor and differ
  // only in picture and real centre.
  FishCamera greenCamera = camera_;
  std::strcpy(greenCamera.imgPath, greenPath.c_str());
  const std::string out = dir_.File("fused.png");
  auto count = [&](const cv::Vec3b& colour) {
    const cv::Mat fused = cv::imread(out, cv::IMREAD_COLOR);
    int n = 0;
    for (int y = 0; y < fused.rows; ++y) {
      for (int x = 0; x < fused.cols; ++x) n += fused.at<cv::Vec3b>(y, x) == colour;
    }
    return n;
  };
  // One unit is enough to change the truncated distance from the origin: 3605 for camera_ at
  // (3000, 2000), 3606 at x = 3001 and 3604 at x = 2999.
  greenCamera.cntrRealPos = {camera_.cntrRealPos.x + 1, camera_.cntrRealPos.y};
  // In both arrays the camera expected to win stands second, so the result cannot come from index
  // order.
  const FishCamera sceneFirst[] = {greenCamera, camera_};
  ASSERT_EQ(Fuse(out, sceneFirst, 2), kFishOk);
  // Zero holds even where the first camera's view reaches nothing, because such pixels remain
  // claimed.
  EXPECT_EQ(count(green), 0);
  EXPECT_GT(count(kSceneColour), 10000);
  greenCamera.cntrRealPos = {camera_.cntrRealPos.x - 1, camera_.cntrRealPos.y};
  const FishCamera greenFirst[] = {camera_, greenCamera};
  ASSERT_EQ(Fuse(out, greenFirst, 2), kFishOk);
  EXPECT_EQ(count(kSceneColour), 0);
  EXPECT_GT(count(green), 10000);
}

TEST_F(FishImageFusionTest, JpegIsWrittenAtTheFloorPlanSize) {
  const std::string out = dir_.File("fused.jpg");
  ASSERT_EQ(Fuse(out, &camera_, 1), kFishOk);
  const cv::Mat fused = cv::imread(out, cv::IMREAD_COLOR);
  EXPECT_EQ(fused.cols, 800);
  EXPECT_EQ(fused.rows, 600);
  std::vector<uchar> head(3);
  FILE* file = std::fopen(out.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fread(head.data(), 1, 3, file), 3u);
  std::fclose(file);
  // A JPEG file starts with the marker ff d8, followed by the ff that opens the next marker.
  // Colours are not compared, as the format is lossy.
  EXPECT_EQ(head, (std::vector<uchar>{0xff, 0xd8, 0xff}));
}

TEST_F(FishImageFusionTest, FailedWriteIsReportedAndLeavesNoFile) {
  const std::string folder = dir_.File("out/");
  fs::create_directory(folder);
  // The four paths fail for different reasons: a missing folder, an unknown extension, no
  // extension, and a trailing slash that names a directory.
  EXPECT_EQ(Fuse(folder + "missing/fused.jpg", &camera_, 1), kFishWriteFailed);
  EXPECT_EQ(Fuse(folder + "fused.nope", &camera_, 1), kFishWriteFailed);
  EXPECT_EQ(Fuse(folder + "fused", &camera_, 1), kFishWriteFailed);
  EXPECT_EQ(Fuse(folder + "fused.jpg/", &camera_, 1), kFishWriteFailed);
  EXPECT_EQ(FilesIn(folder), 0u);
}

TEST_F(FishImageFusionTest, RewriteReplacesTheOldFileWhole) {
  const std::string out = dir_.File("fused.png");
  // Ten million bytes exceed even the raw 800 * 600 * 3 = 1,440,000 bytes of the picture, so a
  // write that failed to shorten the old file would leave a tail.
  vextest::WriteFile(out, std::string(10 * 1000 * 1000, 'x'));
  ASSERT_EQ(Fuse(out, &camera_, 1), kFishOk);
  EXPECT_EQ(cv::imread(out).size(), floorPixels_);
  EXPECT_EQ(FilesIn(dir_.path()), 3u);  // floor plan, camera image, result
}

TEST_F(FishImageFusionTest, RefusalsWriteNothing) {
  const std::string out = dir_.File("fused.png");
  FishCamera missing = camera_;
  std::strcpy(missing.imgPath, dir_.File("gone.png").c_str());
  EXPECT_EQ(Fuse(out, &missing, 1), kFishCameraUnreadable);
  FishCadMap map{};
  EXPECT_EQ(vexFishImgFuse(info_, &camera_, 1, &map, 1, nullptr), kFishBadArguments);
  EXPECT_EQ(vexFishImgFuse(info_, &camera_, 1, nullptr, 1, out.c_str()), kFishBadArguments);
  // Two maps for one camera: the counts must agree.
  EXPECT_EQ(vexFishImgFuse(info_, &camera_, 1, &map, 2, out.c_str()), kFishBadArguments);
  FishCadInfo noFloor = info_;
  noFloor.realMapSize.width = 0;
  EXPECT_EQ(vexFishImgFuse(noFloor, &camera_, 1, &map, 1, out.c_str()), kFishBadFloorPlan);
  // One check at the end covers every refused call above that was given this path.
  EXPECT_FALSE(fs::exists(out));
}

TEST(FishVersion, AnswersEveryBufferSize) {
  struct Case {
    int32_t size;
    int32_t result;
    size_t kept;
  };
  // The text has 77 characters and needs 78 bytes with its terminator. At size 77 the result is -1
  // with 76 characters kept; at size 1 only the terminator fits.
  for (const Case c : {Case{1, -1, 0}, Case{10, -1, 9}, Case{77, -1, 76}, Case{78, 77, 77}, Case{200, 77, 77}}) {
    // The filler makes strlen depend on the terminator getVersion writes, not on zeros already in
    // the buffer.
    std::vector<char> buffer(static_cast<size_t>(c.size), '#');
    EXPECT_EQ(getVersion(buffer.data(), c.size), c.result) << c.size;
    EXPECT_EQ(std::strlen(buffer.data()), c.kept) << c.size;
  }
  char text[78];
  ASSERT_EQ(getVersion(text, sizeof(text)), 77);
  const std::string version = text;
  EXPECT_EQ(version.substr(0, 40), "\nvexHotsFlowFuse.\n  Version    : V1.5.0\n");
  EXPECT_EQ(version.substr(40, 15), "  Build date : ");
  EXPECT_EQ(version.substr(75), "\n\n");
  // The 11-character date starts at 55, so 61 is the space before the year and 66 the one before
  // the time; the time starts at 67, which puts its first colon at 69.
  EXPECT_EQ(version[61], ' ');
  EXPECT_EQ(version[66], ' ');
  EXPECT_EQ(version[69], ':');
  EXPECT_EQ(getVersion(nullptr, 100), -1);
  EXPECT_EQ(getVersion(text, 0), -1);
  EXPECT_EQ(getVersion(text, -5), -1);
}

}  // namespace
