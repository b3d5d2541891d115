#pragma once

namespace vexfuse {

// OpenCV's fisheye model of a camera: focal lengths and the four distortion
// coefficients; the principal point is each camera's own circle centre.
// viewFocal is the focal length of the undistorted view.
struct FisheyeLens {
  double fx;
  double fy;
  double k[4];
  double viewFocal;
  // The heat-map grid is a fixed 320 x 240 picture; the full-resolution
  // lens works on the camera image itself.
  bool onHeatMapGrid;
};

extern const FisheyeLens kHeatMapGridLens;
extern const FisheyeLens kFullResolutionLens;

// Half the side of the square a camera claims in its undistorted view.
int ClaimHalfSide(const FisheyeLens& lens, int imageHeight);

}  // namespace vexfuse
