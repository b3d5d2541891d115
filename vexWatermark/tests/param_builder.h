#pragma once
// WaterMarkParam records for the tests, field by field.
#include <string>

#include "vexwatermark/IVEXWaterMarks.h"

namespace watermark_test {

// `path` is copied as it is (cut to the field's size).
WaterMarkParam MakeParam(const std::string& path, int width, int height, int cropX = 0, int cropY = 0, int posX = 0,
                         int posY = 0);

}  // namespace watermark_test
