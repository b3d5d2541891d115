#pragma once
// What /proc tells of a process or one of its threads, as the tests and
// benchmarks read it: the stat line (state, parent, processor time, start)
// the context switches and the resident memory of the status file.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace vextest {

// The folder /proc keeps of a process ("/proc/self" for pid 0, this
// process), and of one of its threads.
std::string ProcFolder(pid_t pid);
std::string ThreadFolder(pid_t thread, pid_t pid = 0);

struct ProcStat {
  std::string name;           // the command or thread name
  char state = '?';           // 'R' running, 'S' asleep, 'Z' a zombie, ...
  pid_t parent = 0;
  double cpuSeconds = 0;      // user and system time
  double startedAtSeconds = 0;  // after boot
};

// The stat line of the process or thread whose /proc folder is `folder`;
// nullopt when there is none (gone) or it does not read as one. The name
// may hold blanks and parentheses: the fields are those after its last ')'.
std::optional<ProcStat> ReadProcStat(const std::string& folder);

struct ContextSwitches {
  long voluntary = 0;    // waits: the thread went to sleep of its own accord
  long involuntary = 0;  // taken off its processor
};

// The switches so far of the status file in `folder`; nullopt when gone.
std::optional<ContextSwitches> ReadContextSwitches(const std::string& folder);

// The system call a task sleeps or runs in, from the syscall file in
// `folder`: its number and its arguments as the kernel writes them (hex
// text); nullopt when gone or in none ("running").
struct SystemCall {
  long number = -1;
  std::vector<std::string> arguments;
};
std::optional<SystemCall> ReadSystemCall(const std::string& folder);

// Resident memory of a process in MB (0 when unreadable); pid 0 is this
// process.
double ResidentMb(pid_t pid = 0);
// The resident memory's parts in MB: anonymous (the heap, stacks, private
// mappings), of files (the program's and its libraries' pages) and shared
// memory (the shared images of windows); pid 0 is this process.
struct ResidentParts {
  double anonymousMb = 0;
  double filesMb = 0;
  double sharedMb = 0;
};
ResidentParts ResidentPartsOf(pid_t pid = 0);

// The threads of the process (0: this one).
std::vector<pid_t> ThreadsOf(pid_t pid = 0);
// The threads of this process whose name is `name`.
std::vector<pid_t> ThreadsNamed(const std::string& name);

// Whether the thread of this process sleeps in a wait without a deadline:
// asleep in a futex wait (a condition's or a lock's) or a poll given no
// time-out, its switches unchanged around the look. Such a thread wakes only
// when another one (or a peer) wakes it; a timed wait, poll or sleep ends
// again on its own.
bool AsleepWithoutDeadline(pid_t thread);

}  // namespace vextest
