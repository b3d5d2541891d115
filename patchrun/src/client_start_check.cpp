#include "client_start_check.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vexor/base/process_environment.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

// What is kept of the client's error output: the loader's message is one
// line.
constexpr size_t kCheckErrorKeep = 4096;

bool CheckIsElfProgram(const std::string& program) {
  const int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char magic[4] = {};
  const bool elf = ::read(fd, magic, sizeof magic) == sizeof magic && std::memcmp(magic, "\177ELF", 4) == 0;
  ::close(fd);
  return elf;
}

std::vector<char*> CheckPointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string CheckFirstLine(const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.find_first_not_of(" \t\r") != std::string::npos) return line;
    start = end + 1;
  }
  return {};
}

// Appends what the client wrote (up to the kept size); the byte count
// read, 0 once the pipe is closed.
ssize_t CheckRead(int errorFd, std::string* errors) {
  char buffer[1024];
  const ssize_t got = ::read(errorFd, buffer, sizeof buffer);
  if (got > 0 && errors->size() < kCheckErrorKeep) errors->append(buffer, static_cast<size_t>(got));
  return got;
}

// Reads the client's error output until it exits or the time is up. True
// with its wait status when it exited; false when it did not in time (it
// is killed then).
bool CheckAwait(pid_t pid, int errorFd, std::string* errors, int* status) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kClientStartCheckWaitMs);
  bool open = true;
  for (;;) {
    const pid_t ended = ::waitpid(pid, status, WNOHANG);
    if (ended == pid) break;
    const long left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if ((ended < 0 && errno != EINTR) || left <= 0) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, status, 0) < 0 && errno == EINTR) {}
      return false;
    }
    // Woken by the client's writing or the pipe's end, and at least every
    // 20 ms to look at its exit (a child of it may keep the pipe open).
    pollfd wait{open ? errorFd : -1, POLLIN, 0};
    if (::poll(&wait, 1, static_cast<int>(std::min(left, 20L))) > 0 && CheckRead(errorFd, errors) <= 0) open = false;
  }
  // What the client wrote just before it ended.
  for (pollfd wait{errorFd, POLLIN, 0}; open && ::poll(&wait, 1, 0) > 0;) {
    if (CheckRead(errorFd, errors) <= 0) break;
  }
  return true;
}

}  // namespace

std::string ClientStartFailure(const std::string& program) {
  if (!CheckIsElfProgram(program)) return {};
  int errorPipe[2];
  if (::pipe2(errorPipe, O_CLOEXEC) != 0)
    return std::string("the client could not be started: ") + std::strerror(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
  std::vector<std::string> arguments = {program, "--version"};
  // Every symbol bound at start: a function a library lacks fails now.
  std::vector<std::string> variables = vexbase::EnvironmentWith("LD_BIND_NOW", "1");
  std::vector<char*> argv = CheckPointers(arguments);
  std::vector<char*> envp = CheckPointers(variables);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(errorPipe[1]);
  if (spawned != 0) {
    ::close(errorPipe[0]);
    return std::string("the client could not be started: ") + std::strerror(spawned);
  }
  std::string errors;
  int status = 0;
  const bool ended = CheckAwait(pid, errorPipe[0], &errors, &status);
  ::close(errorPipe[0]);
  if (!ended) return "the client did not answer within " + std::to_string(kClientStartCheckWaitMs / 1000) + " s";
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  const std::string said = CheckFirstLine(errors);
  if (!said.empty()) return said;
  if (WIFSIGNALED(status)) return "the client ended by signal " + std::to_string(WTERMSIG(status));
  return "the client ended with status " + std::to_string(WEXITSTATUS(status));
}
