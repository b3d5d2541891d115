// The watcher of a test's end (end_watcher.h): ends what a test left
// running when the test itself ended without stopping it. The test holds
// the only writing end of the pipe on this program's standard input; a test
// that stops what it started writes a byte first, so an end of input
// without one means the test is gone. The marked processes are ended
// first, then the watched program, then the folder is removed.
//
//   vexor_test_reaper <pid or 0> <command mark> <environment mark> <folder>
//
// (an empty mark or folder for none).
#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "vexor/testsupport/marked_processes.h"
#include "vexor/testsupport/proc_stat.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kProcessesEndMs = 10000;
constexpr auto kProgramEnd = std::chrono::seconds(5);

// Whether `pid` is still the watched program: alive, and its command line
// holds the mark as one of its arguments.
bool ProgramRuns(pid_t pid, const std::string& mark) {
  const std::optional<vextest::ProcStat> stat = vextest::ReadProcStat(vextest::ProcFolder(pid));
  if (!stat || stat->state == 'Z' || stat->state == 'X') return false;
  std::ifstream in(vextest::ProcFolder(pid) + "/cmdline", std::ios::binary);
  const std::string line = '\0' + std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return line.find('\0' + mark + '\0') != std::string::npos;
}

void EndProgram(pid_t pid, const std::string& mark) {
  if (pid <= 0 || mark.empty() || !ProgramRuns(pid, mark)) return;
  kill(pid, SIGTERM);
  const auto deadline = Clock::now() + kProgramEnd;
  while (ProgramRuns(pid, mark)) {
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// True when the test wrote its byte before it closed the pipe.
bool StoppedByTheTest() {
  char byte = 0;
  ssize_t got = 0;
  do {
    got = read(STDIN_FILENO, &byte, 1);
  } while (got < 0 && errno == EINTR);
  return got == 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const pid_t pid = static_cast<pid_t>(std::atol(argv[1]));
  const std::string commandMark = argv[2];
  const std::string environmentMark = argv[3];
  const std::string folder = argv[4];
  // Out of the test's process tree and session: a test killed at a timeout
  // with its children and its group leaves this watcher to do its work. The
  // test waits for the first process, which ends here.
  const pid_t watcher = fork();
  if (watcher < 0) return 1;
  if (watcher > 0) return 0;
  setsid();
  if (StoppedByTheTest()) return 0;
  if (!environmentMark.empty()) vextest::EndMarkedProcesses(environmentMark, kProcessesEndMs);
  EndProgram(pid, commandMark);
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  return 0;
}
