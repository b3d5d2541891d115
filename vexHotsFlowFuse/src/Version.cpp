// getVersion: the library's version text with the date and time of its build.
#include <cstring>

#include "vexHotsFlowFuse.h"

namespace {

constexpr char kVersionText[] =
    "\n"
    "vexHotsFlowFuse.\n"
    "  Version    : V1.5.0\n"
    "  Build date : " __DATE__ " " __TIME__
    "\n"
    "\n";
constexpr int32_t kVersionLength = sizeof(kVersionText) - 1;
static_assert(kVersionLength == 77);

}  // namespace

int32_t getVersion(char* buf, int32_t size) {
  if (!buf || size <= 0) return -1;
  if (size <= kVersionLength) {
    std::memcpy(buf, kVersionText, static_cast<size_t>(size - 1));
    buf[size - 1] = '\0';
    return -1;
  }
  std::memcpy(buf, kVersionText, sizeof(kVersionText));
  return kVersionLength;
}
