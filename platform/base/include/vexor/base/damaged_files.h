#pragma once
// A file of the program's own that is read only in part (lines that do not
// parse, a file cut short) is reported here with what was left out and why,
// so the user's log names it. Each report (file and text) goes once per
// process to the reporter the program installs (its log) and to the debug
// output; reports made before a reporter is installed are kept (the first
// 64) and handed to it when it comes.
#include <functional>
#include <string>

#include "vexor/base/export.h"

namespace vexbase {

using DamagedFileReporter = std::function<void(const std::string& path, const std::string& what)>;

VEXBASE_API void ReportDamagedFile(const std::string& path, const std::string& what);
// Replaces the reporter; an empty function keeps the reports again.
VEXBASE_API void SetDamagedFileReporter(DamagedFileReporter reporter);

}  // namespace vexbase
