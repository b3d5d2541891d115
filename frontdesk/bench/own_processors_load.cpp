#include "own_processors_load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "bench_support.h"

namespace clientbench {
namespace {

// /proc/stat's counters of a processor line: user nice system idle iowait
// irq softirq steal guest guest_nice.
constexpr int kCounters = 10;
constexpr int kUser = 0;
constexpr int kIdle = 3;
// Wide enough for any counter of clock ticks.
constexpr int kCounterWidth = 20;
// The client reads its load every few seconds.
constexpr auto kRefreshEvery = std::chrono::milliseconds(250);

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string FolderOf(const std::string& folder) {
  return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

std::string OwnProcessorsLoad::StatOf(uint64_t busyTicks, uint64_t totalTicks) {
  uint64_t counters[kCounters] = {};
  counters[kUser] = busyTicks;
  counters[kIdle] = totalTicks - std::min(busyTicks, totalTicks);
  std::string line = "cpu ";
  char field[kCounterWidth + 2];
  for (uint64_t counter : counters) {
    std::snprintf(field, sizeof field, " %0*" PRIu64, kCounterWidth, counter);
    line += field;
  }
  return line + "\n";
}

OwnProcessorsLoad::OwnProcessorsLoad(const std::string& folder, size_t cores, const std::string& program)
    : cores_(cores),
      start_(std::chrono::steady_clock::now()),
      statPath_(FolderOf(folder) + "stat"),
      launcher_(FolderOf(folder) + "vexor-on-own-load") {
  descriptor_ = open(statPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor_ < 0) return;
  Refresh();
  std::ofstream script(launcher_);
  script << "#!/bin/sh\n"
         << "exec unshare --mount sh -c 'mount --bind \"$0\" /proc/stat && exec \"$@\"' " << ShellQuoted(statPath_)
         << " " << ShellQuoted(program) << " \"$@\"\n";
  script.close();
  chmod(launcher_.c_str(), 0755);
  usable_ = script.good() && std::system("unshare --mount sh -c 'mount --bind /proc/self/stat /proc/stat' "
                                         ">/dev/null 2>&1") == 0;
  if (usable_) {
    refresher_ = std::thread([this] {
      while (running_.load()) {
        std::this_thread::sleep_for(kRefreshEvery);
        Refresh();
      }
    });
  }
}

OwnProcessorsLoad::~OwnProcessorsLoad() {
  running_.store(false);
  if (refresher_.joinable()) refresher_.join();
  if (descriptor_ >= 0) close(descriptor_);
}

// Written over the last text in place (of the same length), never through
// a new file: the client's /proc/stat is bound to this file's inode. A
// failed write leaves the last text, which the client reads again.
void OwnProcessorsLoad::Refresh() {
  const double ticksASecond = static_cast<double>(sysconf(_SC_CLK_TCK));
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const pid_t client = client_.load();
  const double busy = client > 0 ? benchsupport::ProcessCpuSeconds(client) : 0;
  const std::string text = StatOf(static_cast<uint64_t>(busy * ticksASecond),
                                  static_cast<uint64_t>(elapsed * ticksASecond * static_cast<double>(cores_)));
  const ssize_t written = pwrite(descriptor_, text.data(), text.size(), 0);
  static_cast<void>(written);
}

}  // namespace clientbench
