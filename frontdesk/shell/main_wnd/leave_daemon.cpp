/*
 * Builds the daemon's arguments for the given restart suffix and hands them to the replacement
 * runner if one is set, otherwise to RunDaemonCmd.
 */
#include "shell/main_wnd/leave_daemon.h"

#include "ui/process_launch.h"

namespace {

std::function<int(const std::vector<std::string>&)>& LeaveDaemonRunner() {
  // Both functions below share this one object.
  static std::function<int(const std::vector<std::string>&)> runner;
  return runner;
}

}  // namespace

int RunLeaveDaemon(const std::string& restart) {
  const std::vector<std::string> args = TerminateSelfArgs(restart);
  return LeaveDaemonRunner() ? LeaveDaemonRunner()(args) : RunDaemonCmd(args);
}

void SetLeaveDaemonRunner(std::function<int(const std::vector<std::string>&)> runner) {
  LeaveDaemonRunner() = std::move(runner);
}
