/*
 * Turns one camera's fisheye geometry into lookups that tell which distorted pixel a floor pixel
 * shows. Build undistorts the anchors and centre, fits affines in both directions between view and
 * floor, and tabulates a distorted pixel per view pixel. ClaimedRect then carries the claim square
 * onto the floor. Fill walks that rectangle, takes free pixels from the mask shared between
 * cameras, and follows each one from floor to view to table before reporting it to the sink.
 */
#include "CameraView.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "Truncation.h"

namespace vexfuse {
namespace {

// Fill tests only x for this marker; a real entry cannot match it, because TruncatesInto lets
// through only values that truncate to 0 or more.
constexpr FishPoint kNoSource{-1, -1};

struct Lens {
  cv::Matx33d camera;
  cv::Vec4d distortion;
  cv::Matx33d view;
};

Lens LensAt(const FisheyeLens& lens, FishPoint centre, cv::Size size) {
  Lens result{cv::Matx33d(lens.fx, 0, centre.x, 0, lens.fy, centre.y, 0, 0, 1),
              cv::Vec4d(lens.k[0], lens.k[1], lens.k[2], lens.k[3]), cv::Matx33d::eye()};
  // Only the principal point of this estimate survives: both focal lengths are overwritten with
  // viewFocal below, which fixes the view's scale whatever the estimate gave.
  cv::fisheye::estimateNewCameraMatrixForUndistortRectify(result.camera, result.distortion, size, cv::Matx33d::eye(),
                                                          result.view, 1.0, cv::Size(), 1.0);
  result.view(0, 0) = lens.viewFocal;
  result.view(1, 1) = lens.viewFocal;
  return result;
}

// Passing lens.view as the new projection yields pixels of the undistorted view instead of
// normalised coordinates, so the points share the frame of the table Build makes with the same
// matrix.
std::vector<cv::Point2f> Undistort(const Lens& lens, const std::vector<cv::Point2f>& distorted) {
  std::vector<cv::Point2f> undistorted;
  cv::fisheye::undistortPoints(distorted, undistorted, lens.camera, lens.distortion, cv::Matx33d::eye(), lens.view);
  return undistorted;
}

// A truncated coordinate lies in [0, limit) exactly when the value lies in
// (-1, limit); the comparison also turns away a value that is not a number.
bool TruncatesInto(double value, int32_t limit) { return value > -1.0 && value < limit; }

bool SpansTriangle(const cv::Point2f points[3]) {
  for (int i = 0; i < 3; ++i) {
    // An infinite coordinate could otherwise give an infinite cross product, which would pass the
    // threshold.
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
  }
  // The cross product is twice the triangle's area, so anything under half a square pixel is
  // refused. Points (0,0), (10,0), (20,10) give 10 * 10 - 0 * 20 = 100 and pass.
  const double cross = (static_cast<double>(points[1].x) - points[0].x) * (points[2].y - points[0].y) -
                       (static_cast<double>(points[1].y) - points[0].y) * (points[2].x - points[0].x);
  return std::abs(cross) >= 1.0;
}

void CopyAffine(const cv::Mat& affine, double out[6]) {
  for (int i = 0; i < 6; ++i) out[i] = affine.at<double>(i / 3, i % 3);
}

cv::Point2d Apply(const double affine[6], double x, double y) {
  return {affine[0] * x + affine[1] * y + affine[2], affine[3] * x + affine[4] * y + affine[5]};
}

}  // namespace

std::optional<CameraView> CameraView::Build(const FisheyeLens& lens, int32_t viewWidth, int32_t viewHeight,
                                            const FishCamera& camera) {
  const cv::Size size(viewWidth, viewHeight);
  const Lens model = LensAt(lens, camera.cntrImgPos, size);

  std::vector<cv::Point2f> marks;
  for (const FishPoint& anchor : camera.anchrImgPos) marks.emplace_back(anchor.x, anchor.y);
  // The centre goes in last: the anchors must stay at indices 0 to 2 and the centre is read back
  // from index 3.
  marks.emplace_back(camera.cntrImgPos.x, camera.cntrImgPos.y);
  const std::vector<cv::Point2f> undistorted = Undistort(model, marks);
  const cv::Point2f view[3] = {undistorted[0], undistorted[1], undistorted[2]};
  cv::Point2f floor[3];
  for (int i = 0; i < 3; ++i) floor[i] = cv::Point2f(camera.anchrRealPos[i].x, camera.anchrRealPos[i].y);
  const cv::Point2f centre = undistorted[3];
  // Checked before the fits, since three collinear points determine no affine; the centre must be
  // finite because ClaimedRect builds its square on it.
  if (!SpansTriangle(view) || !SpansTriangle(floor) || !std::isfinite(centre.x) || !std::isfinite(centre.y)) {
    return std::nullopt;
  }

  CameraView result;
  result.width_ = viewWidth;
  result.height_ = viewHeight;
  result.halfSide_ = ClaimHalfSide(lens, viewHeight);
  result.centreX_ = centre.x;
  result.centreY_ = centre.y;
  CopyAffine(cv::getAffineTransform(view, floor), result.toFloor_);
  CopyAffine(cv::getAffineTransform(floor, view), result.toView_);

  cv::Mat mapX;
  cv::Mat mapY;
  cv::fisheye::initUndistortRectifyMap(model.camera, model.distortion, cv::Matx33d::eye(), model.view, size, CV_32FC1,
                                       mapX, mapY);
  result.source_.assign(static_cast<size_t>(viewWidth) * static_cast<size_t>(viewHeight), kNoSource);
  for (int32_t row = 0; row < viewHeight; ++row) {
    const float* xs = mapX.ptr<float>(row);
    const float* ys = mapY.ptr<float>(row);
    for (int32_t column = 0; column < viewWidth; ++column) {
      // The range test comes before the casts because converting an out-of-range float to an
      // integer is undefined. Skipped entries keep kNoSource; -0.4 passes and becomes 0.
      if (!TruncatesInto(xs[column], viewWidth) || !TruncatesInto(ys[column], viewHeight)) continue;
      result.source_[static_cast<size_t>(row) * static_cast<size_t>(viewWidth) + static_cast<size_t>(column)] = {
          static_cast<int32_t>(xs[column]), static_cast<int32_t>(ys[column])};
    }
  }
  return result;
}

FloorRect CameraView::ClaimedRect(int32_t floorWidth, int32_t floorHeight) const {
  // The corner is truncated once and the full side added to it. On the grid lens, centre 160.7 and
  // half side 79 give 81.7, so 81, and the far edge is 81 + 158 = 239.
  const int32_t x = TruncateToInt(centreX_ - halfSide_);
  const int32_t y = TruncateToInt(centreY_ - halfSide_);
  const int32_t side = 2 * halfSide_;
  int32_t left = INT32_MAX;
  int32_t top = INT32_MAX;
  int32_t right = INT32_MIN;
  int32_t bottom = INT32_MIN;
  // All four corners are mapped because the affine may rotate or mirror the square, so any of them
  // can be an extreme.
  for (const auto& [cornerX, cornerY] : {std::pair{x, y}, {x + side, y}, {x, y + side}, {x + side, y + side}}) {
    const cv::Point2d mapped = Apply(toFloor_, cornerX, cornerY);
    const FishPoint corner{TruncateToInt(mapped.x), TruncateToInt(mapped.y)};
    left = std::min(left, corner.x);
    right = std::max(right, corner.x);
    top = std::min(top, corner.y);
    bottom = std::max(bottom, corner.y);
  }
  // A box wholly beside the plan clips to an empty one at its edge.
  FloorRect clipped;
  clipped.left = std::clamp(left, 0, floorWidth);
  clipped.top = std::clamp(top, 0, floorHeight);
  // Using the clipped left as lower bound keeps right from falling below it. For a width of 800, a
  // box from 900 to 950 becomes 800 to 800.
  clipped.right = std::clamp(right, clipped.left, floorWidth);
  clipped.bottom = std::clamp(bottom, clipped.top, floorHeight);
  return clipped;
}

FishPoint CameraView::SourceAt(FishPoint floor) const {
  const cv::Point2d view = Apply(toView_, floor.x, floor.y);
  if (!TruncatesInto(view.x, width_) || !TruncatesInto(view.y, height_)) return kNoSource;
  return source_[static_cast<size_t>(view.y) * static_cast<size_t>(width_) + static_cast<size_t>(view.x)];
}

void CameraView::Fill(const FloorRect& rect, ClaimMask& mask, LandingSink& sink) const {
  for (int32_t y = rect.top; y < rect.bottom; ++y) {
    for (int32_t x = rect.left; x < rect.right; ++x) {
      // Claiming comes before the lookup, so a pixel the view does not reach still stays taken and
      // later cameras skip it. Claim does no bounds check, so rect must lie inside the mask.
      if (!mask.Claim(x, y)) continue;
      const FishPoint source = SourceAt({x, y});
      if (source.x >= 0) sink.Land({x, y}, source);
    }
  }
}

}  // namespace vexfuse
