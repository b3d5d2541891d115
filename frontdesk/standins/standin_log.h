#pragma once
// What the client asks of windows and services that later work builds (the
// update dialog, usage statistics, the device-state refresher, the pages
// and dialogs of other areas): each request is recorded as one line, so
// tests see it was made and the program goes on. GUI thread only.
#include <string>
#include <vector>

namespace standins {

void Record(const std::string& line);
std::vector<std::string> Lines();
bool Saw(const std::string& line);
void Clear();

}  // namespace standins
