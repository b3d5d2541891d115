#pragma once
// The crash reporter, installed once at the program's entry and never
// removed. A fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) on any
// thread writes one text report "<program>.<crash time in seconds>.crash.txt"
// into the given folder (the signal, the fault address, the process and
// thread, the stack), asks nothing, and then the process ends by that same
// signal, so whoever waits for it sees a crash and never a success. On the
// installing thread (the GUI thread) the handler runs on a stack of its own,
// so a stack overflow there is reported too.
#include <string>

class MiniDumper {
 public:
  // `folder` ends with '/'; the report names begin with `programName`.
  static bool Install(const std::string& folder, const std::string& programName);
  // The report path for a crash at `crashTimeSeconds` (what the handler
  // writes, built ahead of time from the same parts).
  static std::string DumpFileName(long long crashTimeSeconds);
};
