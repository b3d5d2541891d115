/*
 * Runs a program found on PATH with empty standard input, waits for it and returns its exit code.
 */
#include "vexor/testsupport/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace vextest {

int RunProgram(const std::vector<std::string>& argv) {
  // The spawn call takes writable char pointers, so they point into this copy, which outlives the
  // call.
  std::vector<std::string> copy = argv;
  std::vector<char*> args;
  for (std::string& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A program ended by a signal has no exit code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vextest
