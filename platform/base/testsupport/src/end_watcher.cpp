#include "vexor/testsupport/end_watcher.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace vextest {

bool EndWatcher::Watch(pid_t pid, const std::string& commandMark, const std::string& environmentMark,
                       const std::string& folder) {
  Dismiss();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  std::vector<std::string> args{VEXOR_TEST_REAPER, std::to_string(pid), commandMark, environmentMark, folder};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // An empty environment: the watcher carries no test's mark, so no stop
  // of a test ends it.
  char* noEnvironment[] = {nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t first = 0;
  const int spawned = posix_spawn(&first, argv[0], &actions, nullptr, argv.data(), noEnvironment);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  int status = 0;
  // The first process ends once the watcher has left this process's tree.
  if (spawned != 0 || waitpid(first, &status, 0) != first || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    close(fds[1]);
    return false;
  }
  pipe_ = fds[1];
  return true;
}

void EndWatcher::Dismiss() {
  if (pipe_ < 0) return;
  const char stopped = 1;
  while (write(pipe_, &stopped, 1) < 0 && errno == EINTR) {
  }
  close(pipe_);
  pipe_ = -1;
}

}  // namespace vextest
