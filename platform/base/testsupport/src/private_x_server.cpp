#include "vexor/testsupport/private_x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "vexor/testsupport/end_watcher.h"
#include "vexor/testsupport/marked_processes.h"
#include "vexor/testsupport/scoped_env.h"
#include "vexor/testsupport/x_cookie.h"

extern char** environ;

namespace vextest {
namespace {

using Clock = std::chrono::steady_clock;

// Only a server that never names its display ends this wait; a loaded
// machine takes Xvfb's start a second or two.
constexpr int kNamingWaitMs = 60000;
// What the test's processes get to end by themselves before SIGKILL.
constexpr int kProcessesEndMs = 10000;

// The line Xvfb writes to the descriptor (its display number), up to its
// newline; empty when it ended or said nothing in time.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  pollfd readable{fd, POLLIN, 0};
  const auto deadline = Clock::now() + std::chrono::milliseconds(kNamingWaitMs);
  while (Clock::now() < deadline) {
    if (poll(&readable, 1, 100) <= 0) continue;
    char c = 0;
    if (read(fd, &c, 1) != 1) return "";
    if (c == '\n') return number;
    number += c;
  }
  return "";
}

// SIGTERM, then SIGKILL when it outlives five seconds.
void StopChild(pid_t pid) {
  kill(pid, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (waitpid(pid, nullptr, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string PrivateFolder() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vexor-x-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : "";
}

}  // namespace

PrivateXServer::PrivateXServer(const std::string& screen, const std::vector<std::string>& options) {
  if (!Start(screen, options)) Stop();
}

PrivateXServer::~PrivateXServer() { Stop(); }

bool PrivateXServer::Start(const std::string& screen, const std::vector<std::string>& options) {
  folder_ = PrivateFolder();
  if (folder_.empty() || !WriteXCookieFile(folder_ + "/cookie")) {
    error_ = "no private cookie file for Xvfb";
    return false;
  }
  authority_ = folder_ + "/cookie";
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error_ = "no pipe for Xvfb";
    return false;
  }
  std::vector<std::string> args{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                "-nolisten", "tcp", "-auth", authority_};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only Xvfb gets the pipe's end: a program another thread starts
  // meanwhile would keep it open past Xvfb's end.
  posix_spawn_file_actions_adddup2(&actions, fds[1], fds[1]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Xvfb starts before XAUTHORITY is set: it is not one of the processes
  // that Stop ends before it.
  const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) pid_ = 0;
  const std::string number = pid_ ? ReadDisplayNumber(fds[0]) : "";
  close(fds[0]);
  if (number.empty()) {
    error_ = pid_ ? "Xvfb named no display" : "Xvfb could not be started (Debian package xvfb)";
    return false;
  }
  // The server's own command line names its cookie file.
  watcher_ = std::make_unique<EndWatcher>();
  if (!watcher_->Watch(pid_, authority_, "XAUTHORITY=" + authority_, folder_)) {
    error_ = "the watcher of the test's end could not be started";
    return false;
  }
  display = ":" + number;
  xauthority_ = std::make_unique<ScopedEnv>("XAUTHORITY", authority_);
  return true;
}

void PrivateXServer::Stop() {
  if (!authority_.empty()) EndMarkedProcesses("XAUTHORITY=" + authority_, kProcessesEndMs);
  if (pid_ > 0) StopChild(pid_);
  pid_ = 0;
  xauthority_.reset();
  std::error_code ec;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  folder_.clear();
  authority_.clear();
  display.clear();
  watcher_.reset();
}

}  // namespace vextest
