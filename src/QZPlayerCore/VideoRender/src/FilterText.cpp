#include "FilterText.h"

#include <algorithm>

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/mem.h>
}

namespace VEX_Common_Player {
namespace {

// Backslash-escapes `special`, quotes, backslashes and edge white space.
std::string Escaped(const std::string& text, const char* special) {
  char* out = nullptr;
  if (av_escape(&out, text.c_str(), special, AV_ESCAPE_MODE_BACKSLASH, 0) < 0 || !out) return {};
  std::string result(out);
  av_free(out);
  return result;
}

}  // namespace

std::string FilterGraphValue(std::string_view value) {
  // A NUL would end the description early; the value stops there too.
  const std::string text(value.substr(0, value.find('\0')));
  return Escaped(Escaped(text, ":"), "[],;");
}

std::string LocalFileUrl(std::string_view path) {
  std::string local(path.substr(0, path.find('\0')));
  std::replace(local.begin(), local.end(), '\\', '/');
  return "file:" + local;
}

}  // namespace VEX_Common_Player
