// Ends what a test left of its private X server when the test itself ended
// without stopping it: an abort (a failed check with a thread still
// running), a crash, a kill at a timeout. The test holds the only writing
// end of the pipe on this program's standard input; a test that stops its
// server writes a byte first, so an end of input without one means the test
// is gone. The server's processes (those carrying its cookie) are ended
// first, then the server, then its private folder is removed, as the test's
// own stop does.
//
//   vexor_x_server_reaper <server pid> <cookie file> <private folder>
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
constexpr auto kServerEnd = std::chrono::seconds(5);

// Whether `pid` is still this server: alive, and its command line names the
// server's own cookie file (a number reused by another program is not).
bool ServerRuns(pid_t pid, const std::string& cookie) {
  const std::optional<vextest::ProcStat> stat = vextest::ReadProcStat(vextest::ProcFolder(pid));
  if (!stat || stat->state == 'Z' || stat->state == 'X') return false;
  std::ifstream in(vextest::ProcFolder(pid) + "/cmdline", std::ios::binary);
  const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return line.find('\0' + cookie + '\0') != std::string::npos;
}

void EndServer(pid_t pid, const std::string& cookie) {
  if (!ServerRuns(pid, cookie)) return;
  kill(pid, SIGTERM);
  const auto deadline = Clock::now() + kServerEnd;
  while (ServerRuns(pid, cookie)) {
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
  if (argc != 4) return 2;
  const pid_t server = static_cast<pid_t>(std::atol(argv[1]));
  const std::string cookie = argv[2];
  const std::string folder = argv[3];
  if (server <= 0 || cookie.empty() || folder.empty()) return 2;
  // Out of the test's process tree and session: a test killed at a timeout
  // with its children and its group leaves this watcher to do its work. The
  // test waits for the first process, which ends here.
  const pid_t watcher = fork();
  if (watcher < 0) return 1;
  if (watcher > 0) return 0;
  setsid();
  if (StoppedByTheTest()) return 0;
  vextest::EndMarkedProcesses("XAUTHORITY=" + cookie, kProcessesEndMs);
  EndServer(server, cookie);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
