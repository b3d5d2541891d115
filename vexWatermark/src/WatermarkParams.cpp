/*
 * Reads the fixed-size path field through bounded views and compares parameter sets.
 */
#include "WatermarkParams.h"

#include <cstring>

namespace vexwatermark {
namespace {
constexpr std::string_view kHostQuote = "\\'";
}

// The view points into param, so it must not outlive it.
std::string_view ImagePathOf(const WaterMarkParam& param) {
  std::string_view path(param.path, strnlen(param.path, sizeof(param.path)));
  // The length test stops one mark from counting as both the opening and the closing one.
  if (path.size() >= 2 * kHostQuote.size() && path.starts_with(kHostQuote) && path.ends_with(kHostQuote)) {
    path.remove_prefix(kHostQuote.size());
    path.remove_suffix(kHostQuote.size());
  }
  return path;
}

bool SameParameters(const WaterMarkParam& a, const WaterMarkParam& b) {
  // Paths are compared as stored, so a quoted and an unquoted form of one path differ.
  const std::string_view pathA(a.path, strnlen(a.path, sizeof(a.path)));
  const std::string_view pathB(b.path, strnlen(b.path, sizeof(b.path)));
  return pathA == pathB && a.width == b.width && a.height == b.height && a.cropX == b.cropX &&
         a.cropY == b.cropY && a.posX == b.posX && a.posY == b.posY && a.reserved1 == b.reserved1;
}

}  // namespace vexwatermark
