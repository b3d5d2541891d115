/*
 * Sends text to the debug output, either as given or formatted into a stack buffer first.
 */
#include "WatermarkLog.h"

#include <cstdarg>
#include <cstdio>

#include "vexor/base/debug_output.h"

namespace vexwatermark {
namespace {
constexpr size_t kLineBytes = 2048;
}

void Say(std::string_view text) { vexbase::OutputDebugText(text); }

void SayFormatted(const char* format, ...) {
  char line[kLineBytes];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 2047 characters plus the NUL.
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  Say(line);
}

}  // namespace vexwatermark
