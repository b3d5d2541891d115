/*
 * Finds processes by scanning /proc for an exact environment entry and signals them until a scan
 * finds none. EndMarkedProcesses runs that loop first with SIGTERM and then, if some outlast the
 * wait, with SIGKILL.
 */
#include "vexor/testsupport/marked_processes.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <thread>

#include "vexor/testsupport/proc_stat.h"

namespace vextest {
namespace {

using Clock = std::chrono::steady_clock;

std::string ProcFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Its state is not Z (a zombie) or X (dead): a zombie's environment reads
// empty, and it waits only for its parent.
bool Running(pid_t pid) {
  const std::optional<ProcStat> stat = ReadProcStat(ProcFolder(pid));
  return stat && stat->state != 'Z' && stat->state != 'X';
}

bool EnvironmentHolds(pid_t pid, const std::string& entry) {
  // Entries are separated by NUL bytes, so the one put in front lets the first entry match like
  // the others. With both ends bounded, "A=1" matches neither "XA=1" nor "A=12".
  const std::string environment = '\0' + ProcFile(pid, "environ");
  return environment.find('\0' + entry + '\0') != std::string::npos;
}

bool OwnedByThisUser(const std::filesystem::path& folder) {
  struct stat info {};
  return stat(folder.c_str(), &info) == 0 && info.st_uid == geteuid();
}

// SIGTERM to each marked process not yet sent one, SIGKILL to all; false
// when none is left.
bool SignalMarked(const std::string& entry, int signal, std::set<pid_t>* signalled) {
  // A new scan each round also catches processes started since the last one.
  const std::vector<pid_t> found = MarkedProcesses(entry);
  for (const pid_t pid : found) {
    // insert reports true only for a pid not yet in the set, so SIGTERM goes to it once, while
    // SIGKILL is repeated each round.
    if (signal == SIGKILL || signalled->insert(pid).second) kill(pid, signal);
  }
  return !found.empty();
}

// Signals before it looks at the deadline, so even a wait of 0 gives one round.
bool EndWith(const std::string& entry, int signal, int waitMs, std::set<pid_t>* signalled) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  while (SignalMarked(entry, signal, signalled)) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace

std::vector<pid_t> MarkedProcesses(const std::string& entry) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& folder : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = folder.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::atoi(name.c_str()));
    // This process may have inherited the entry itself and must not be signalled.
    if (pid == getpid() || !OwnedByThisUser(folder.path())) continue;
    // Leaving out zombies keeps a child its owner has not yet reaped from holding up the wait.
    if (EnvironmentHolds(pid, entry) && Running(pid)) found.push_back(pid);
  }
  return found;
}

bool EndMarkedProcesses(const std::string& entry, int waitMs) {
  std::set<pid_t> signalled;
  if (EndWith(entry, SIGTERM, waitMs, &signalled)) return true;
  return EndWith(entry, SIGKILL, 5000, &signalled);
}

}  // namespace vextest
