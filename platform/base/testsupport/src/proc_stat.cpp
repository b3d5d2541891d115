/*
 * Reads facts about processes and threads from the text files Linux keeps under /proc. ProcFolder
 * or ThreadFolder names a folder, and the readers of stat, status and syscall open their file
 * there afresh on each call, giving nullopt when it cannot be read. The memory and thread list
 * functions take a pid instead and have no such failure value.
 */
#include "vexor/testsupport/proc_stat.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace vextest {
namespace {

// The numbers of the stat line's fields read here, counted from 1 as the
// proc(5) page does: the name is the second, the state the third.
constexpr int kParentField = 4;
constexpr int kUserTimeField = 14;
constexpr int kSystemTimeField = 15;
constexpr int kStartTimeField = 22;

double TicksToSeconds(double ticks) { return ticks / static_cast<double>(sysconf(_SC_CLK_TCK)); }

// A number after `label` at the start of a status line.
bool ReadLabelled(const std::string& line, const std::string& label, long* value) {
  if (line.rfind(label, 0) != 0) return false;
  *value = std::stol(line.substr(label.size()));
  return true;
}

// The status file's memory lines are in kB: "VmRSS:     12345 kB".
double StatusMb(const std::string& line, const char* label) {
  return std::stod(line.substr(std::char_traits<char>::length(label))) / 1024.0;
}

// futex's fourth argument is its time-out, 0 for none; poll's third its
// milliseconds, negative for none (the int as the register holds it), and
// ppoll's third its time-out, 0 for none.
bool WaitsWithoutDeadline(const SystemCall& call) {
  const auto argument = [&call](size_t at) { return at < call.arguments.size() ? call.arguments[at] : ""; };
  if (call.number == SYS_futex) return argument(3) == "0x0";
  if (call.number == SYS_poll) return argument(2) == "0xffffffff" || argument(2) == "0xffffffffffffffff";
  if (call.number == SYS_ppoll) return argument(2) == "0x0";
  // Calls not listed count as having a deadline, even one such as read that can block for good.
  return false;
}

}  // namespace

std::string ProcFolder(pid_t pid) { return pid == 0 ? std::string("/proc/self") : "/proc/" + std::to_string(pid); }

std::string ThreadFolder(pid_t thread, pid_t pid) { return ProcFolder(pid) + "/task/" + std::to_string(thread); }

std::optional<ProcStat> ReadProcStat(const std::string& folder) {
  std::ifstream in(folder + "/stat");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t open = text.find('(');
  // The name may itself hold parentheses and spaces, so it runs to the last closing one: "7 (a) R
  // 1 (b) S 1" gives the name "a) R 1 (b" and the state S.
  const size_t close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open || close + 2 >= text.size()) {
    return std::nullopt;
  }
  ProcStat stat;
  stat.name = text.substr(open + 1, close - open - 1);
  std::istringstream fields(text.substr(close + 2));
  if (!(fields >> stat.state)) return std::nullopt;
  std::string field;
  double ticks = 0;
  // The state took field 3, so the next word is field 4; a line that ends early leaves the later
  // members as they were.
  for (int number = 4; number <= kStartTimeField && fields >> field; ++number) {
    if (number == kParentField) stat.parent = static_cast<pid_t>(std::stol(field));
    // User and system ticks add up before the conversion: 150 and 50 at 100 ticks a second make 2
    // s.
    if (number == kUserTimeField || number == kSystemTimeField) ticks += std::stod(field);
    if (number == kStartTimeField) stat.startedAtSeconds = TicksToSeconds(std::stod(field));
  }
  stat.cpuSeconds = TicksToSeconds(ticks);
  return stat;
}

std::optional<ContextSwitches> ReadContextSwitches(const std::string& folder) {
  std::ifstream in(folder + "/status");
  if (!in) return std::nullopt;
  ContextSwitches switches;
  std::string line;
  while (std::getline(in, line)) {
    // Both labels share their ending; matching at the start of the line keeps the nonvoluntary
    // count out of the voluntary one.
    if (!ReadLabelled(line, "voluntary_ctxt_switches:", &switches.voluntary)) {
      ReadLabelled(line, "nonvoluntary_ctxt_switches:", &switches.involuntary);
    }
  }
  return switches;
}

std::optional<SystemCall> ReadSystemCall(const std::string& folder) {
  std::ifstream file(folder + "/syscall");
  SystemCall call;
  // A thread on a processor shows the word "running" here instead of a number, which fails the
  // read.
  if (!(file >> call.number)) return std::nullopt;
  // The stack and instruction pointers follow the six arguments.
  for (std::string argument; call.arguments.size() < 6 && file >> argument;) call.arguments.push_back(argument);
  return call;
}

double ResidentMb(pid_t pid) {
  std::ifstream in(ProcFolder(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return StatusMb(line, "VmRSS:");
  }
  // Reached for a process that is gone and for a zombie, whose status has no memory lines.
  return 0;
}

ResidentParts ResidentPartsOf(pid_t pid) {
  std::ifstream in(ProcFolder(pid) + "/status");
  ResidentParts parts;
  std::string line;
  const auto field = [&line](const char* label, double* mb) {
    if (line.rfind(label, 0) == 0) *mb = StatusMb(line, label);
  };
  while (std::getline(in, line)) {
    field("RssAnon:", &parts.anonymousMb);
    field("RssFile:", &parts.filesMb);
    field("RssShmem:", &parts.sharedMb);
  }
  return parts;
}

std::vector<pid_t> ThreadsOf(pid_t pid) {
  std::vector<pid_t> threads;
  DIR* folder = opendir((ProcFolder(pid) + "/task").c_str());
  if (!folder) return threads;
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] != '.') threads.push_back(static_cast<pid_t>(std::stol(entry->d_name)));
  }
  closedir(folder);
  return threads;
}

std::vector<pid_t> ThreadsNamed(const std::string& name) {
  std::vector<pid_t> threads;
  for (const pid_t thread : ThreadsOf()) {
    // A thread may end after it was listed; it is then passed over.
    const std::optional<ProcStat> stat = ReadProcStat(ThreadFolder(thread));
    if (stat && stat->name == name) threads.push_back(thread);
  }
  return threads;
}

// The files cannot be read at one instant, so the switch counts taken before and after frame the
// other two: a thread that wakes and sleeps again in between moves its voluntary count, say from 8
// to 9, and the answer is false. A false is therefore no proof of a deadline.
bool AsleepWithoutDeadline(pid_t thread) {
  const std::string folder = ThreadFolder(thread);
  const std::optional<ContextSwitches> before = ReadContextSwitches(folder);
  const std::optional<ProcStat> stat = ReadProcStat(folder);
  const std::optional<SystemCall> call = ReadSystemCall(folder);
  const std::optional<ContextSwitches> after = ReadContextSwitches(folder);
  return before && after && stat && call && stat->state == 'S' && WaitsWithoutDeadline(*call) &&
         before->voluntary == after->voluntary && before->involuntary == after->involuntary;
}

}  // namespace vextest
