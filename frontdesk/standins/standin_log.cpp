/*
 * Keeps one process-wide list of lines in the order recorded, with no lock; Saw matches a whole
 * line, not a part of it.
 */
#include "standins/standin_log.h"

#include <algorithm>

namespace standins {
namespace {

std::vector<std::string>& Log() {
  static std::vector<std::string> lines;
  return lines;
}

}  // namespace

void Record(const std::string& line) { Log().push_back(line); }
std::vector<std::string> Lines() { return Log(); }
bool Saw(const std::string& line) { return std::find(Log().begin(), Log().end(), line) != Log().end(); }
void Clear() { Log().clear(); }

}  // namespace standins
