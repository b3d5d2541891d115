// Test scenes: floor plans and fisheye camera images made with OpenCV at test
// time, with cameras whose anchors come from OpenCV's own fisheye model.
#pragma once

#include <opencv2/core.hpp>
#include <string>

#include "vexHotsFlowFuse.h"

namespace fishtest {

struct LensConstants {
  double fx;
  double fy;
  cv::Vec4d k;
  double viewFocal;
};
extern const LensConstants kGridLens;
extern const LensConstants kImageLens;

// The camera matrix and the undistorted view's matrix of `lens` centred on `centre`.
struct LensModel {
  cv::Matx33d camera;
  cv::Vec4d k;
  cv::Matx33d view;
};
LensModel ModelOf(const LensConstants& lens, cv::Point2d centre, cv::Size size);
cv::Point2d Undistort(const LensModel& model, cv::Point2d distorted);

void WritePlainImage(const std::string& path, cv::Size size, cv::Scalar colour);
FishCadInfo FloorInfo(const std::string& path, FishPoint origin, FishSize realSize);
FishCamera CameraAt(const std::string& imagePath, FishPoint centreImage, FishPoint centreReal);

// A camera whose three anchors sit at `anchorsInView` (view pixels: grid cells
// or image pixels) and land on the floor pixels the affine `floorFromView`
// gives them, rounded to even pixels so that every real coordinate is whole.
// `imageScale` is camera-image pixels per view pixel. Returns the affine the
// rounded anchors really define.
cv::Matx23d PlaceAnchors(FishCamera& camera, const FishCadInfo& info, const LensModel& model,
                         const cv::Point2d anchorsInView[3], const cv::Matx23d& floorFromView, cv::Size2d imageScale,
                         cv::Size floorPixels);

cv::Point2d Apply(const cv::Matx23d& affine, cv::Point2d point);

}  // namespace fishtest
