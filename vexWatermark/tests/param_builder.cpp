/*
 * Packs a path and picture geometry into a value-initialised WaterMarkParam.
 */
#include "param_builder.h"

#include <cstring>

namespace watermark_test {

WaterMarkParam MakeParam(const std::string& path, int width, int height, int cropX, int cropY, int posX, int posY) {
  WaterMarkParam param{};
  // One byte is held back, so a cut path keeps its terminator.
  std::strncpy(param.path, path.c_str(), sizeof(param.path) - 1);
  param.width = width;
  param.height = height;
  param.cropX = cropX;
  param.cropY = cropY;
  param.posX = posX;
  param.posY = posY;
  return param;
}

}  // namespace watermark_test
