#include "Bt601.h"

#include <algorithm>

namespace VEX_Common_Player {
namespace {

uint32_t Channel(float value) {
  return static_cast<uint32_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

uint32_t Bt601ToArgb(uint8_t y, uint8_t u, uint8_t v) {
  const float fy = static_cast<float>(y) / 255.0f;
  const float fu = static_cast<float>(u) / 255.0f;
  const float fv = static_cast<float>(v) / 255.0f;
  const float r = 1.164383f * fy + 1.596027f * fv - 0.874202f;
  const float g = 1.164383f * fy - 0.391762f * fu - 0.812968f * fv + 0.531668f;
  const float b = 1.164383f * fy + 2.017232f * fu - 1.085631f;
  return 0xFF000000u | Channel(r) << 16 | Channel(g) << 8 | Channel(b);
}

}  // namespace VEX_Common_Player
