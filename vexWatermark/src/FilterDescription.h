#pragma once
// The filter description of the overlay: the base image (when there is one)
// over the whole picture from its top-left corner, scaled to the picture
// unless it has its size already, and the per-frame image's cut-out (when it
// has an image) over that at its position. Image paths are escaped, so a
// file name can add neither filters nor options, and opened as local files.
#include <string>

#include "vexwatermark/IVEXWaterMarks.h"

namespace vexwatermark {

// `baseImage` may be null. With no image at all the pictures pass unchanged.
std::string WatermarkFilterDescription(const WaterMarkParam& frameImage, const WaterMarkParam* baseImage,
                                       int videoWidth, int videoHeight);

}  // namespace vexwatermark
