#pragma once
// Runs a helper program (ffmpeg, ffprobe ...) found on PATH, without a
// shell, with nothing on its standard input, and waits for it.
#include <string>
#include <vector>

namespace vextest {

// The program's exit status, or -1 when it could not start or did not exit.
int RunProgram(const std::vector<std::string>& argv);

}  // namespace vextest
