/*
 * Declares two helpers, one over a command line and one over a pid.
 */
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "vexor/win32/win_types.h"

namespace vexwin32 {

std::vector<std::wstring> SplitCommandLine(const std::wstring& line);
HANDLE OpenProcessHandle(pid_t pid, bool child);

}  // namespace vexwin32
