// Starting, watching and ending processes. A process handle waits on a
// pidfd; a child of ours is reaped when it has ended, so its exit code is
// known (a signal gives 128 + its number unless TerminateProcess set one).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "kernel_object.h"
#include "process_internal.h"
#include "vexor/base/clock.h"
#include "vexor/base/folders.h"
#include "vexor/base/text.h"
#include "vexor/win32/win_system.h"

extern char** environ;

namespace vexwin32 {
namespace {

// Real milliseconds between checks when the process clock is not the system clock, whose time may
// move independently of real time.
constexpr int kProcessManualClockPollMs = 5;

// One process seen through one handle. The exit code is recorded once and never changes
// afterwards, so answers stay the same even after the pid has been reaped.
class ProcessObject final : public KernelObject {
 public:
  ProcessObject(pid_t pid, bool child) : pid_(pid), child_(child) {
    // Stays -1 when the kernel refuses a pidfd; Wait then sleeps in short steps instead of
    // polling.
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  }
  ~ProcessObject() override {
    if (child_) Ended();  // reaps an ended child so it leaves no zombie
    if (pidfd_ >= 0) close(pidfd_);
  }

  pid_t Pid() const { return pid_; }

  // Tests without blocking and records the exit code at the first sight of the end. For a child,
  // waitpid also reaps it, which can succeed only once per process, hence the lock and the stored
  // result.
  bool Ended() {
    std::lock_guard lock(mutex_);
    if (exitCode_) return true;
    if (child_) {
      int status = 0;
      const pid_t got = waitpid(pid_, &status, WNOHANG);
      if (got == pid_) {
        // A normal exit keeps its own code even if Terminate was called just before. A child
        // killed by signal 9 gives 137 unless Terminate left a code.
        exitCode_ = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status))
                                      : (killedWith_ ? *killedWith_ : 128u + static_cast<DWORD>(WTERMSIG(status)));
        return true;
      }
      if (got == 0) return false;
      // ECHILD means there is nothing to wait for, so the plain existence test below decides.
      if (errno != ECHILD) return false;
    }
    // Only ESRCH proves the process is gone; a refusal for lack of permission means it still
    // exists.
    if (kill(pid_, 0) != 0 && errno == ESRCH) {
      exitCode_ = killedWith_ ? *killedWith_ : 0;
      return true;
    }
    return false;
  }

  // Ended takes the same non-recursive mutex, so it has to run before the lock here.
  std::optional<DWORD> ExitCode() {
    if (!Ended()) return std::nullopt;
    std::lock_guard lock(mutex_);
    return exitCode_;
  }

  bool Terminate(UINT code) {
    {
      std::lock_guard lock(mutex_);
      if (exitCode_) return false;
      // Set before the signal goes out, so that a thread noticing the end right away already finds
      // the code to report.
      killedWith_ = code;
    }
    return kill(pid_, SIGKILL) == 0;
  }

  // Checks for the end before the deadline, so a timeout of 0 is a pure test. Deadlines follow the
  // process clock but poll sleeps in real time, so the wait runs in slices: 2500 ms on the system
  // clock is at most 1000, 1000 and 500, and each pass checks again. The pidfd turns readable when
  // the process ends, which cuts a slice short.
  DWORD Wait(DWORD timeoutMs) override {
    const bool realClock = dynamic_cast<vexbase::SystemClock*>(&vexbase::Clock()) != nullptr;
    const uint64_t deadline = timeoutMs == INFINITE ? UINT64_MAX : vexbase::Clock().MonotonicMs() + timeoutMs;
    for (;;) {
      if (Ended()) return WAIT_OBJECT_0;
      const uint64_t now = vexbase::Clock().MonotonicMs();
      if (now >= deadline) return WAIT_TIMEOUT;
      int waitMs = realClock ? static_cast<int>(std::min<uint64_t>(deadline - now, 1000)) : kProcessManualClockPollMs;
      if (pidfd_ < 0) waitMs = std::min(waitMs, 20);
      pollfd fd{pidfd_, POLLIN, 0};
      if (pidfd_ >= 0) {
        poll(&fd, 1, waitMs);
      } else {
        usleep(static_cast<useconds_t>(waitMs) * 1000);
      }
    }
  }

 private:
  std::mutex mutex_;
  pid_t pid_;
  bool child_;
  int pidfd_ = -1;
  std::optional<DWORD> exitCode_;
  std::optional<DWORD> killedWith_;
};

bool IsExecutable(const std::string& path) {
  struct stat info;
  // Folders commonly carry the execute bit too, so a regular file is required.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string WithoutExe(std::string name) {
  if (name.size() > 4 && vexbase::EqualsIgnoreAsciiCase(name.substr(name.size() - 4), ".exe")) name.resize(name.size() - 4);
  return name;
}

// The names a program may have here: as given, without ".exe", lower case.
std::vector<std::string> NameVariants(const std::string& name) {
  std::vector<std::string> names{name};
  const std::string bare = WithoutExe(name);
  names.push_back(bare);
  names.push_back(vexbase::ToLowerAscii(bare));
  names.push_back(vexbase::ToLowerAscii(name));
  return names;
}

// A name with a folder is looked for there only; a bare one in the program's folder, the current
// folder and then PATH. All spellings are tried in one folder before the next: "Tools\Setup.EXE"
// tries Setup.EXE, Setup, setup and setup.exe in "Tools/". Empty when nothing matches.
std::string ResolveProgram(std::string program) {
  for (auto& c : program) {
    if (c == '\\') c = '/';
  }
  const size_t slash = program.rfind('/');
  std::vector<std::string> folders;
  std::string name = program;
  if (slash != std::string::npos) {
    folders.push_back(program.substr(0, slash + 1));
    name = program.substr(slash + 1);
  } else {
    folders.push_back(vexbase::ProgramFolder());
    folders.push_back("./");
    if (const char* path = getenv("PATH")) {
      std::string list = path;
      size_t start = 0;
      while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        // Empty PATH entries are skipped: "/usr/bin::/bin" adds two folders.
        if (end > start) folders.push_back(list.substr(start, end - start) + "/");
        start = end + 1;
      }
    }
  }
  for (const auto& folder : folders) {
    for (const auto& variant : NameVariants(name)) {
      if (IsExecutable(folder + variant)) return folder + variant;
    }
  }
  return "";
}

// The block is a run of null-terminated "name=value" strings closed by an empty one. It must not
// be null; the caller checks that.
std::vector<std::string> EnvironmentBlock(LPVOID environment, DWORD flags) {
  std::vector<std::string> out;
  if (flags & CREATE_UNICODE_ENVIRONMENT) {
    for (auto* p = static_cast<const wchar_t*>(environment); *p; p += wcslen(p) + 1) out.push_back(vexbase::WideToUtf8(p));
  } else {
    for (auto* p = static_cast<const char*>(environment); *p; p += strlen(p) + 1) out.push_back(p);
  }
  return out;
}

// The result points into the given strings, so they must outlive it and stay unchanged. The
// closing null is what posix_spawn needs to find the end.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

HANDLE OpenProcessHandle(pid_t pid, bool child) { return AddHandle(std::make_shared<ProcessObject>(pid, child)); }

}  // namespace vexwin32

using namespace vexwin32;

// Without an application name the first token of the command line is the program; with one, the
// command line supplies only arguments. Either way the child's first argument is the resolved
// path.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL inheritHandles, DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
                    STARTUPINFOW*, PROCESS_INFORMATION* processInfo) {
  std::vector<std::wstring> tokens = SplitCommandLine(commandLine ? commandLine : L"");
  std::wstring programText = applicationName ? applicationName : (tokens.empty() ? L"" : tokens.front());
  if (!applicationName && !tokens.empty()) tokens.erase(tokens.begin());
  if (applicationName && !tokens.empty()) {
    // A command line that starts with the program's own name carries it as
    // its first argument; any other first token is a real argument.
    const std::string given = std::string(vexbase::BaseName(vexbase::WideToUtf8(tokens.front())));
    const std::string program = std::string(vexbase::BaseName(vexbase::WideToUtf8(programText)));
    // Application "/opt/Tool" with the command line "tool.exe -x" passes just "-x" on, as case and
    // ".exe" are ignored.
    if (vexbase::EqualsIgnoreAsciiCase(WithoutExe(given), WithoutExe(program))) tokens.erase(tokens.begin());
  }
  const std::string program = ResolveProgram(vexbase::WideToUtf8(programText));
  if (program.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::vector<std::string> args{program};
  for (const auto& token : tokens) args.push_back(vexbase::WideToUtf8(token));
  std::vector<std::string> env;
  if (environment) env = EnvironmentBlock(environment, creationFlags);
  auto argv = Pointers(args);
  auto envp = Pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string folder = currentDirectory ? vexbase::WideToUtf8(currentDirectory) : "";
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // Closes descriptors from 3 up in the child; standard input, output and error are still passed
  // on.
  if (!inheritHandles) posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  // Returns the error number itself instead of setting errno. Without a given block the child gets
  // this process's environment.
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environment ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    SetLastError(VexErrorFromErrno(error));
    return FALSE;
  }
  if (processInfo) {
    // Two separate handles, so the caller has to close each of them.
    processInfo->hProcess = OpenProcessHandle(pid, true);
    processInfo->hThread = OpenProcessHandle(pid, true);
    processInfo->dwProcessId = static_cast<DWORD>(pid);
    // On Linux the main thread's id equals the pid.
    processInfo->dwThreadId = static_cast<DWORD>(pid);
  } else {
    CloseHandle(OpenProcessHandle(pid, true));
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
  const pid_t pid = static_cast<pid_t>(processId);
  // Zero and negative values would make kill address process groups instead of one process.
  if (pid <= 0 || (kill(pid, 0) != 0 && errno == ESRCH)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  siginfo_t info{};
  // WNOWAIT leaves an ended child unreaped for ProcessObject to collect. The call succeeds for a
  // child still running too, and fails for processes that are not ours to wait for.
  const bool child = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
  return OpenProcessHandle(pid, child);
}

// A running process is no error: the call succeeds and stores STILL_ACTIVE.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  auto object = FindHandleAs<ProcessObject>(process);
  if (!object || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exitCode = object->ExitCode().value_or(STILL_ACTIVE);
  return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  auto object = FindHandleAs<ProcessObject>(process);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Also fails when the process is already known to have ended, so its recorded exit code is kept.
  if (!object->Terminate(exitCode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

DWORD GetProcessId(HANDLE process) {
  auto object = FindHandleAs<ProcessObject>(process);
  // A closed handle, or one of another kind such as a mutex, gives 0.
  return object ? static_cast<DWORD>(object->Pid()) : 0;
}

// Runs the exit handlers first. A waiting parent sees only the low 8 bits, so 259 arrives as 3.
void ExitProcess(UINT exitCode) { exit(static_cast<int>(exitCode)); }
