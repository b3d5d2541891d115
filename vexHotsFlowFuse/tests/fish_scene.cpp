/*
 * Builds floor plans, cameras and lens models for the tests, computing the expected geometry apart
 * from the library. ModelOf gives the matrices, Undistort and Apply carry a point from image to
 * view to floor, and PlaceAnchors uses them to write matching anchors into a camera. CameraAt
 * fills a simple camera first; PlaceAnchors then overwrites its anchors.
 */
#include "fish_scene.h"

#include <cstring>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace fishtest {

// These repeat the numbers of the library's two lenses, so a calibration change there must be made
// here too.
const LensConstants kGridLens{81.352027, 106.777617, {-0.110147, 0.076458, -0.098377, 0.045143}, 30.0};
const LensConstants kImageLens{487.400601, 484.14182, {-0.107737, 0.069131, -0.087119, 0.039097}, 150.0};

LensModel ModelOf(const LensConstants& lens, cv::Point2d centre, cv::Size size) {
  LensModel model{cv::Matx33d(lens.fx, 0, centre.x, 0, lens.fy, centre.y, 0, 0, 1), lens.k, {}};
  cv::fisheye::estimateNewCameraMatrixForUndistortRectify(model.camera, model.k, size, cv::Matx33d::eye(),
                                                          model.view, 1.0);
  // Replaces both estimated focal lengths, leaving only the estimate's principal point, as the
  // library does.
  model.view(0, 0) = model.view(1, 1) = lens.viewFocal;
  return model;
}

cv::Point2d Undistort(const LensModel& model, cv::Point2d distorted) {
  std::vector<cv::Point2d> in{distorted};
  std::vector<cv::Point2d> out;
  cv::fisheye::undistortPoints(in, out, model.camera, model.k, cv::Matx33d::eye(), model.view);
  return out[0];
}

void WritePlainImage(const std::string& path, cv::Size size, cv::Scalar colour) {
  cv::imwrite(path, cv::Mat(size, CV_8UC3, colour));
}

FishCadInfo FloorInfo(const std::string& path, FishPoint origin, FishSize realSize) {
  FishCadInfo info{};
  // Copying at most size - 1 bytes into a zeroed struct keeps the terminator; a longer path is
  // cut.
  std::strncpy(info.cadImagePath, path.c_str(), sizeof(info.cadImagePath) - 1);
  info.refOrgnPts = origin;
  info.realMapSize = realSize;
  return info;
}

FishCamera CameraAt(const std::string& imagePath, FishPoint centreImage, FishPoint centreReal) {
  FishCamera camera{};
  std::strncpy(camera.imgPath, imagePath.c_str(), sizeof(camera.imgPath) - 1);
  camera.cntrImgPos = centreImage;
  camera.cntrRealPos = centreReal;
  for (int i = 0; i < 3; ++i) {
    // The third anchor alone is shifted in y, which keeps the three off one line. Centre (640,
    // 480) gives (640, 480), (650, 480) and (660, 490).
    camera.anchrImgPos[i] = {centreImage.x + 10 * i, centreImage.y + 10 * (i == 2)};
    camera.anchrRealPos[i] = {centreReal.x + 10 * i, centreReal.y + 10 * (i == 2)};
  }
  return camera;
}

cv::Point2d Apply(const cv::Matx23d& affine, cv::Point2d point) {
  return {affine(0, 0) * point.x + affine(0, 1) * point.y + affine(0, 2),
          affine(1, 0) * point.x + affine(1, 1) * point.y + affine(1, 2)};
}

cv::Matx23d PlaceAnchors(FishCamera& camera, const FishCadInfo& info, const LensModel& model,
                         const cv::Point2d anchorsInView[3], const cv::Matx23d& floorFromView, cv::Size2d imageScale,
                         cv::Size floorPixels) {
  const double kx = static_cast<double>(info.realMapSize.width) / floorPixels.width;
  const double ky = static_cast<double>(info.realMapSize.height) / floorPixels.height;
  cv::Point2f view[3];
  cv::Point2f floor[3];
  for (int i = 0; i < 3; ++i) {
    // The cast drops any fraction, while Undistort below sees the full value, so the two agree
    // exactly only when the scaled coordinates are whole.
    camera.anchrImgPos[i] = {static_cast<int32_t>(anchorsInView[i].x * imageScale.width),
                             static_cast<int32_t>(anchorsInView[i].y * imageScale.height)};
    const cv::Point2d undistorted = Undistort(model, anchorsInView[i]);
    const cv::Point2d onFloor = Apply(floorFromView, undistorted);
    // Halving, rounding and doubling gives the nearest even pixel: 401.3 becomes 200.65, then 201,
    // then 402.
    const int fx = 2 * static_cast<int>(std::lround(onFloor.x / 2));
    const int fy = 2 * static_cast<int>(std::lround(onFloor.y / 2));
    // Real y runs upward, so it is flipped. With 10 units per pixel, height 6000 and origin (300,
    // 200), pixel (400, 300) becomes x = 4000 - 300 = 3700 and y = 6000 - 200 - 3000 = 2800.
    camera.anchrRealPos[i] = {static_cast<int32_t>(std::lround(fx * kx)) - info.refOrgnPts.x,
                              info.realMapSize.height - info.refOrgnPts.y - static_cast<int32_t>(std::lround(fy * ky))};
    view[i] = cv::Point2f(undistorted);
    floor[i] = cv::Point2f(static_cast<float>(fx), static_cast<float>(fy));
  }
  return cv::Matx23d(cv::getAffineTransform(view, floor));
}

}  // namespace fishtest
