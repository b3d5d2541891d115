#pragma once
// The plug-in's debug-output lines ("watermark ..."), written as given to the
// debugger output channel; nothing goes to a file.
#include <string_view>

namespace vexwatermark {

void Say(std::string_view text);
void SayFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vexwatermark
