#include "process_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vexor/base/folders.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <pthread.h>

extern char** environ;

namespace vexshell::detail {

namespace {

std::vector<char*> Pointers(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

bool WaitFor(pid_t pid, int* status) {
  while (waitpid(pid, status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Writes to a pipe whose reader may have gone: SIGPIPE is held back on this
// thread and a pending one is taken before it is let through again.
void WriteAll(int fd, const std::string& data) {
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = write(fd, data.data() + sent, data.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  const timespec none{0, 0};
  while (sigtimedwait(&pipeSignal, nullptr, &none) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

bool OnPath(const std::string& program) {
  const char* path = getenv("PATH");
  if (!path || program.empty() || program.find('/') != std::string::npos) return false;
  const std::string folders = path;
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

bool StartDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  // setsid puts the opener in its own session; it is reaped by init when
  // it outlives us, and we reap it when it ends first.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const std::vector<std::string> command = vexbase::WithUserUmask(argv);
  std::vector<char*> args = Pointers(command);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return false;
  int status = 0;
  // Openers hand the work to the desktop and end at once.
  return WaitFor(pid, &status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// Runs the program with `input` on its standard input and, when `output`
// is given, reads its standard output into it until the pipe closes;
// otherwise its output goes to /dev/null and only its own exit is waited
// for. True when it exits with 0.
bool Run(const std::vector<std::string>& argv, const std::string& input, std::string* output) {
  if (argv.empty()) return false;
  int in[2], out[2] = {-1, -1};
  if (pipe2(in, O_CLOEXEC) != 0) return false;
  if (output && pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  if (output) {
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  const std::vector<std::string> command = vexbase::WithUserUmask(argv);
  std::vector<char*> args = Pointers(command);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  if (output) close(out[1]);
  if (rc == 0) WriteAll(in[1], input);
  close(in[1]);
  if (output) {
    char buffer[4096];
    ssize_t n = 0;
    while (rc == 0 && ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))) {
      if (n > 0) output->append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
  }
  if (rc != 0) return false;
  int status = 0;
  return WaitFor(pid, &status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<std::string> RunCaptured(const std::vector<std::string>& argv, const std::string& input) {
  std::string output;
  if (!Run(argv, input, &output)) return std::nullopt;
  return output;
}

bool RunFed(const std::vector<std::string>& argv, const std::string& input) { return Run(argv, input, nullptr); }

}  // namespace vexshell::detail
