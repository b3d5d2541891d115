#pragma once
// Media made by the ffmpeg program at test time, once per test process.
#include <string>
#include <vector>

#include "cloudsim/camera_media.h"

namespace camtest {

// 2 s of 160x120 H.264 at 25 fps (key picture every 25) as pictures, with
// G.711 A-law blocks of 40 ms; empty pictures when ffmpeg failed.
const cloudsim::CameraMedia& GeneratedCameraMedia();

}  // namespace camtest
