/*
 * Install stores the report path prefix, loads the unwinder and registers CrashHandler for the
 * fatal signals; the handler then builds its text in fixed buffers on the stack and writes it with
 * plain system calls. The prefix globals are shared by both, so they must be filled before the
 * first handler is registered. CrashHandler ends by raising the same signal again under its
 * default action.
 */
#include "ui/crash_dumper.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kCrashPathMax = 4096;
constexpr int kCrashFrames = 64;
constexpr size_t kCrashStackBytes = 64 * 1024;

// Filled at installation: the handler may not allocate.
char g_crashPrefix[kCrashPathMax];
size_t g_crashPrefixLength = 0;

// Async-signal-safe text building.
struct CrashText {
  char bytes[512];
  size_t length = 0;
  void Add(const char* text) {
    while (*text && length < sizeof bytes) bytes[length++] = *text++;
  }
  // Digits come out lowest first and are copied backwards: 255 in base 16 is shown as 0xff. The
  // loop body runs at least once, so 0 gives "0", and the 20 decimal digits of a 64-bit value fit
  // the 24 places.
  void AddNumber(unsigned long long value, unsigned base = 10) {
    char digits[24];
    int count = 0;
    do {
      digits[count++] = "0123456789abcdef"[value % base];
      value /= base;
    } while (value && count < 24);
    if (base == 16) Add("0x");
    while (count > 0 && length < sizeof bytes) bytes[length++] = digits[--count];
  }
};

// write may take only part of the bytes, so the rest is offered again; an error or a zero result
// gives up instead of looping in a dying process.
void CrashWrite(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t put = write(fd, bytes, length);
    if (put <= 0) return;
    bytes += put;
    length -= static_cast<size_t>(put);
  }
}

int CrashOpenReport(long long crashTime) {
  char path[kCrashPathMax + 64];
  memcpy(path, g_crashPrefix, g_crashPrefixLength);
  CrashText tail;
  tail.AddNumber(static_cast<unsigned long long>(crashTime));
  tail.Add(".crash.txt");
  if (g_crashPrefixLength + tail.length >= sizeof path) return -1;
  memcpy(path + g_crashPrefixLength, tail.bytes, tail.length);
  path[g_crashPrefixLength + tail.length] = '\0';
  // O_EXCL makes a second crash within the same second fail here, so the first report is not
  // overwritten.
  return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
}

void CrashHandler(int signalNumber, siginfo_t* info, void*) {
  const int savedErrno = errno;
  const long long crashTime = static_cast<long long>(time(nullptr));
  const int fd = CrashOpenReport(crashTime);
  if (fd >= 0) {
    CrashText text;
    text.Add("signal ");
    text.AddNumber(static_cast<unsigned>(signalNumber));
    text.Add(" (");
    text.Add(sigabbrev_np(signalNumber) ? sigabbrev_np(signalNumber) : "?");
    text.Add(")\naddress ");
    text.AddNumber(reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr), 16);
    text.Add("\ntime ");
    text.AddNumber(static_cast<unsigned long long>(crashTime));
    text.Add("\nprocess ");
    text.AddNumber(static_cast<unsigned long long>(getpid()));
    text.Add("\nthread ");
    text.AddNumber(static_cast<unsigned long long>(syscall(SYS_gettid)));
    text.Add("\nstack:\n");
    // Goes out before the stack is walked, so these lines are kept even if the unwinding itself
    // faults.
    CrashWrite(fd, text.bytes, text.length);
    void* frames[kCrashFrames];
    const int count = backtrace(frames, kCrashFrames);
    backtrace_symbols_fd(frames, count, fd);
    close(fd);
  }
  errno = savedErrno;
  // SA_RESETHAND put the default action back: the signal ends the process.
  raise(signalNumber);
}

}  // namespace

std::string MiniDumper::DumpFileName(long long crashTimeSeconds) {
  return std::string(g_crashPrefix, g_crashPrefixLength) + std::to_string(crashTimeSeconds) + ".crash.txt";
}

bool MiniDumper::Install(const std::string& folder, const std::string& programName) {
  const std::string prefix = folder + programName + ".";
  if (prefix.size() >= kCrashPathMax) return false;
  memcpy(g_crashPrefix, prefix.data(), prefix.size());
  g_crashPrefixLength = prefix.size();
  // Loads the unwinder now: the first backtrace may allocate.
  void* warmUp[1];
  backtrace(warmUp, 1);
  static char alternateStack[kCrashStackBytes];
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = &CrashHandler;
  // SA_NODEFER leaves the signal unblocked inside its handler, so the final raise acts at once.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  bool installed = true;
  // sigaction comes first in the condition, so one failure does not keep the remaining signals
  // from being registered.
  for (int signalNumber : kCrashSignals) installed = sigaction(signalNumber, &action, nullptr) == 0 && installed;
  return installed;
}
