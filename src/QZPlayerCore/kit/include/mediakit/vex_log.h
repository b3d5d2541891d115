#pragma once
// Debug-output lines of the media libraries. Each event becomes one line,
//   "VEXInfo: [tick][THREADID]  file  Class::method  line    message"
// handed to the debugger output channel (vexbase::OutputDebugText); nothing
// is filtered by level and nothing goes to a file. A line is only formatted
// while the channel has somewhere to put it (vexbase::DebugOutputWanted).
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

#include "vexor/base/debug_output.h"

namespace VEX_Common_Player {

enum class VexLogLevel { Info, Warning, Error };

// Lines are formatted into a buffer of this size and cut to fit it.
constexpr size_t kVexLogLineBytes = 2048;

struct VexLogOrigin {
  const char* file;      // as built in; shown from after its last '/'
  const char* function;  // the compiler's full signature (__PRETTY_FUNCTION__)
  int line;
};

// "Namespace::Class::method" out of a full signature such as
// "virtual int Namespace::Class::method(int) const".
std::string vex_qualified_function(const char* signature);

// Formats one line for the given tick and thread id; the result is at most
// kVexLogLineBytes - 1 characters, its beginning always whole.
std::string vex_format_log_line(VexLogLevel level, uint32_t tick, uint32_t threadId, const VexLogOrigin& origin,
                                const char* format, va_list args) __attribute__((format(printf, 5, 0)));

// Formats a line with the current tick and thread and writes it out.
void vex_log(VexLogLevel level, const VexLogOrigin& origin, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace VEX_Common_Player

// The arguments are not even evaluated while nobody reads the output: many
// build texts (a channel's name) on the media path's every picture.
#define VEX_LOG_AT(level, ...)                                                                                    \
  (::vexbase::DebugOutputWanted()                                                                                 \
       ? ::VEX_Common_Player::vex_log(level, ::VEX_Common_Player::VexLogOrigin{__FILE__, __PRETTY_FUNCTION__, __LINE__}, \
                                      __VA_ARGS__)                                                                \
       : void())
#define VEX_INFO(...) VEX_LOG_AT(::VEX_Common_Player::VexLogLevel::Info, __VA_ARGS__)
#define VEX_WARNING(...) VEX_LOG_AT(::VEX_Common_Player::VexLogLevel::Warning, __VA_ARGS__)
#define VEX_ERROR(...) VEX_LOG_AT(::VEX_Common_Player::VexLogLevel::Error, __VA_ARGS__)
