/*
 * Builds one debug line and hands it to the debug output. vex_log adds the tick and thread id, and
 * vex_format_log_line writes the prefix and then the message into one fixed buffer. The function
 * name in the prefix is cut out of the compiler's signature by searching backwards from its
 * parameter list.
 */
#include "mediakit/vex_log.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "mediakit/vex_time.h"
#include "vexor/base/debug_output.h"

namespace VEX_Common_Player {

namespace {

const char* LevelTag(VexLogLevel level) {
  switch (level) {
    case VexLogLevel::Warning:
      return "VEXWarning";
    case VexLogLevel::Error:
      return "VEXError";
    case VexLogLevel::Info:
      break;
  }
  return "VEXInfo";
}

const char* FileShown(const char* file) {
  const char* slash = std::strrchr(file, '/');
  return slash ? slash + 1 : file;
}

// Index of the '(' that opens the parameter list ending at `close`.
size_t MatchingOpen(std::string_view text, size_t close) {
  int depth = 0;
  // Starts on `close` itself, so the depth is 1 before any '(' is met; the parentheses of a
  // function-pointer parameter cancel out.
  for (size_t i = close + 1; i-- > 0;) {
    if (text[i] == ')') ++depth;
    if (text[i] == '(' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::string vex_qualified_function(const char* signature) {
  std::string_view text(signature ? signature : "");
  // GCC appends template arguments this way, and they may hold parentheses that would mislead the
  // search for the last ')'.
  if (const size_t with = text.find(" [with "); with != std::string_view::npos) text = text.substr(0, with);
  const size_t close = text.rfind(')');
  if (close == std::string_view::npos) return std::string(text);
  const size_t open = MatchingOpen(text, close);
  if (open == std::string_view::npos) return std::string(text);
  // Walk back over the name to the space before it, skipping spaces inside
  // template arguments.
  int angle = 0;
  // In "void A<int, long>::f()" the space after the comma lies at depth 1 and is passed over; the
  // one after "void" ends the walk, giving "A<int, long>::f".
  size_t begin = open;
  while (begin > 0) {
    const char c = text[begin - 1];
    if (c == '>') ++angle;
    if (c == '<') --angle;
    if (c == ' ' && angle == 0) break;
    --begin;
  }
  return std::string(text.substr(begin, open - begin));
}

std::string vex_format_log_line(VexLogLevel level, uint32_t tick, uint32_t threadId, const VexLogOrigin& origin,
                                const char* format, va_list args) {
  char buffer[kVexLogLineBytes];
  const std::string function = vex_qualified_function(origin.function);
  int used = std::snprintf(buffer, sizeof(buffer), "%s: [%u][%08X]  %s  %s  %d    ", LevelTag(level), tick, threadId,
                           FileShown(origin.file), function.c_str(), origin.line);
  if (used < 0) return {};
  // snprintf returns the length it wanted, which can exceed the buffer. Without this test the
  // pointer would run past the end and the remaining size would wrap.
  if (static_cast<size_t>(used) < sizeof(buffer) - 1) {
    std::vsnprintf(buffer + used, sizeof(buffer) - static_cast<size_t>(used), format, args);
  }
  return std::string(buffer);
}

void vex_log(VexLogLevel level, const VexLogOrigin& origin, const char* format, ...) {
  // Most of a line's cost is its formatting; nobody reads it without a sink.
  if (!vexbase::DebugOutputWanted()) return;
  va_list args;
  va_start(args, format);
  const std::string line = vex_format_log_line(level, vex_tick_count(), vex_thread_id(), origin, format, args);
  va_end(args);
  vexbase::OutputDebugText(line);
}

}  // namespace VEX_Common_Player
