/*
 * Passes each distinct pair of path and problem on once, to the debug output and to the installed
 * reporter. Reports made before there is a reporter are kept, up to a limit, and handed over when
 * one is set.
 */
#include "vexor/base/damaged_files.h"

#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "vexor/base/debug_output.h"

namespace vexbase {
namespace {

constexpr size_t kKeptReports = 64;

struct Reports {
  std::mutex mutex;
  DamagedFileReporter reporter;
  std::set<std::pair<std::string, std::string>> told;
  std::vector<std::pair<std::string, std::string>> kept;
};

Reports& State() {
  // Never destroyed, so reports made while the process shuts down still find it.
  static auto* reports = new Reports();
  return *reports;
}

}  // namespace

void ReportDamagedFile(const std::string& path, const std::string& what) {
  Reports& state = State();
  std::lock_guard lock(state.mutex);
  if (!state.told.insert({path, what}).second) return;
  OutputDebugText(path + ": " + what + "\n");
  if (state.reporter) {
    // Runs under the lock, so a reporter must not report a damaged file itself.
    state.reporter(path, what);
  } else if (state.kept.size() < kKeptReports) {
    state.kept.emplace_back(path, what);
  }
}

void SetDamagedFileReporter(DamagedFileReporter reporter) {
  Reports& state = State();
  std::lock_guard lock(state.mutex);
  state.reporter = std::move(reporter);
  if (!state.reporter) return;
  for (const auto& [path, what] : state.kept) state.reporter(path, what);
  state.kept.clear();
}

}  // namespace vexbase
