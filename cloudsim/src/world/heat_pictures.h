#pragma once
// The pictures of the world's heat cameras, made when the storage is asked
// for them: "heat/<serial>-back.jpg" (a camera's background picture, at its
// background size), "heat/<serial>-<day>.png" (a day's heat map over it)
// and "heat/<mark id>.jpg" (the screenshot a floor-plan mark refers to),
// and each floor plan's drawing under the name the plan gives it (at the
// drawing's proportions).
// All are real JPEG files (the client tells pictures by their content).
#include <string>

#include "cloudsim/face_world.h"

namespace cloudsim {

// False when `name` (relative to the bucket) is none of them.
bool MakeHeatPicture(const FaceWorld& faces, const std::string& name, std::string* jpeg);

// A face picture (a real JPEG, 240 by 240): a head on a plain ground whose
// colours follow `seed`, so that different people's pictures differ.
bool MakeFacePicture(const std::string& seed, std::string* jpeg);

// A camera's still (a real JPEG, 640 by 360): a framed box on a ground whose
// colours and place follow `seed` (a plate camera's capture, a scanned
// commodity's photo).
bool MakeScenePicture(const std::string& seed, std::string* jpeg);

}  // namespace cloudsim
