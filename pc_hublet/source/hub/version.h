#pragma once
// The library's version text and build id, formatted once.
#include <string>

const char* HubletVersionText();
const char* HubletBuildIdText();
// "vexor_00266" and the compile date ("Sep  2 2025") as YYYYMMDD; a month
// that is not recognised counts as 0.
std::string FormatBuildId(const char* compileDate);
