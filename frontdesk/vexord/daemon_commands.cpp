/*
 * Turns one command-line argument into one action and an exit status. RunCommand tries the parsers
 * in turn, and the first that accepts the argument decides what runs: deleting dated log files,
 * ending a client and perhaps starting it again, or handing over a link. The parsers only look at
 * text and return nothing for a malformed argument, so nothing is touched until the whole argument
 * has been accepted. Ending a client works through a process descriptor that is held from before
 * the identity check until the last signal.
 */
#include "vexord/daemon_commands.h"

#include "vexord/link_handover.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

extern char** environ;

namespace vexord {
namespace {

constexpr char kDeletePrefix[] = "-deletelogfile#";
constexpr char kTerminatePrefix[] = "-terminate#";

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Nine digits at most keep the later atoi within int: 999999999 fits, while ten digits might not.
bool AllDigits(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
  }
  return true;
}

// The midnight (local time) of a "yyyymmdd_" file name; none for other names.
std::optional<int64_t> LogDate(const std::string& name) {
  // The shortest name that passes has 8 digits, "_" and ".log", 13 characters in all; the size
  // test comes first so that name[8] and the subtraction stay in range.
  if (name.size() < 13 || name[8] != '_' || name.compare(name.size() - 4, 4, ".log") != 0) return std::nullopt;
  if (!AllDigits(name.substr(0, 8))) return std::nullopt;
  std::tm day{};
  // tm counts years from 1900 and months from 0: "20240105" becomes 124, 0 and 5.
  day.tm_year = std::atoi(name.substr(0, 4).c_str()) - 1900;
  day.tm_mon = std::atoi(name.substr(4, 2).c_str()) - 1;
  day.tm_mday = std::atoi(name.substr(6, 2).c_str());
  // Lets mktime work out whether daylight saving time applied on that day.
  day.tm_isdst = -1;
  if (day.tm_mon < 0 || day.tm_mon > 11 || day.tm_mday < 1 || day.tm_mday > 31) return std::nullopt;
  return static_cast<int64_t>(std::mktime(&day));
}

int OpenPidFd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// A process descriptor becomes readable when its process ends. A wait of 0 only looks; a timeout
// or a poll error counts as not gone.
bool WaitGone(int pidfd, int waitMs) {
  pollfd entry{pidfd, POLLIN, 0};
  return poll(&entry, 1, waitMs) == 1;
}

}  // namespace

std::optional<std::string> ParseDeleteLogs(const std::string& arg) {
  if (!StartsWith(arg, kDeletePrefix)) return std::nullopt;
  std::string folder = arg.substr(sizeof(kDeletePrefix) - 1);
  // The quotes go only as a pair; the size test keeps a lone quote from counting as both ends.
  if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') folder = folder.substr(1, folder.size() - 2);
  // A NUL inside would cut the path short at c_str() and name a different folder.
  if (folder.empty() || folder.find('\0') != std::string::npos) return std::nullopt;
  return folder;
}

std::optional<TerminateCommand> ParseTerminate(const std::string& arg) {
  if (!StartsWith(arg, kTerminatePrefix)) return std::nullopt;
  const std::string rest = arg.substr(sizeof(kTerminatePrefix) - 1);
  const size_t hash = rest.find('#');
  // Without a second "#", hash is npos and substr takes the whole rest as the pid.
  const std::string pidText = rest.substr(0, hash);
  if (!AllDigits(pidText)) return std::nullopt;
  TerminateCommand command;
  command.pid = static_cast<pid_t>(std::atoi(pidText.c_str()));
  if (command.pid <= 1) return std::nullopt;
  if (hash == std::string::npos) return command;
  const std::string suffix = rest.substr(hash + 1);
  if (suffix == "r") {
    command.restartFlag = "-Restart";
  } else if (suffix == "rl") {
    command.restartFlag = "-RepeatLog";
  } else if (suffix == "rml") {
    command.restartFlag = "-ModifyLog";
  } else {
    return std::nullopt;
  }
  return command;
}

int DeleteExpiredLogs(const std::string& folder, int64_t nowSeconds) {
  struct stat self {};
  if (lstat(folder.c_str(), &self) != 0 || !S_ISDIR(self.st_mode)) return 0;
  // O_NOFOLLOW repeats the link check at the open itself, in case the folder was replaced after
  // lstat.
  const int dirfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirfd < 0) return 0;
  // On success the stream owns dirfd and closedir closes it; only the failure path closes it by
  // hand.
  DIR* dir = fdopendir(dirfd);
  if (!dir) {
    close(dirfd);
    return 0;
  }
  int deleted = 0;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    const std::optional<int64_t> day = LogDate(name);
    // The age runs from the local midnight of the date in the name, not from the file's own times:
    // 30 * 86400 = 2592000 seconds or more makes it expire.
    if (!day || nowSeconds - *day < static_cast<int64_t>(kLogKeepDays) * 86400) continue;
    struct stat info {};
    if (fstatat(dirfd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    if (unlinkat(dirfd, name.c_str(), 0) == 0) ++deleted;
  }
  closedir(dir);
  return deleted;
}

bool IsOwnVexor(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  struct stat info {};
  if (stat(proc.c_str(), &info) != 0 || info.st_uid != getuid()) return false;
  char target[4096];
  // readlink adds no terminating NUL, so the string is built from the returned length.
  const ssize_t length = readlink((proc + "/exe").c_str(), target, sizeof(target) - 1);
  if (length <= 0) return false;
  std::string exe(target, static_cast<size_t>(length));
  // Linux adds this to the link when the program file was removed, for example replaced while
  // running; "/opt/vexor (deleted)" must still count as "vexor".
  const std::string deleted = " (deleted)";
  if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
    exe.resize(exe.size() - deleted.size());
  const size_t slash = exe.find_last_of('/');
  return exe.substr(slash == std::string::npos ? 0 : slash + 1) == "vexor";
}

bool EndClient(pid_t pid, int waitMs) {
  // The descriptor pins the process: a pid reused after it ended can never
  // be signalled by mistake.
  const int pidfd = OpenPidFd(pid);
  // ESRCH means there is no such process, which is the wanted result; any other error is a
  // failure.
  if (pidfd < 0) return errno == ESRCH;
  // A client that has ended already is gone, though its parent may not have
  // collected it yet: what is left of it names no program to check.
  if (WaitGone(pidfd, 0)) {
    close(pidfd);
    return true;
  }
  // Checked while the descriptor is held and before any signal, so a foreign process is neither
  // waited for nor signalled.
  if (!IsOwnVexor(pid)) {
    close(pidfd);
    return false;
  }
  // Each step runs only if the one before did not end the process. With the default wait the three
  // take at most about 5 + 2 + 2 seconds.
  bool gone = WaitGone(pidfd, waitMs);
  if (!gone) {
    syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0);
    gone = WaitGone(pidfd, 2000);
  }
  if (!gone) {
    syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
    gone = WaitGone(pidfd, 2000);
  }
  close(pidfd);
  return gone;
}

pid_t StartClient(const std::string& program, const std::string& flag) {
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(flag.c_str()), nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  // posix_spawn returns the error number itself instead of setting errno.
  const int error = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  return error == 0 ? pid : -1;
}

// Returns 0 for success, 1 when a client could not be ended or started or a link was not
// delivered, and 2 for an argument no parser accepts. Log deletion reports 0 however many files
// went.
int RunCommand(const std::string& arg, const std::string& programFolder, int clientWaitMs) {
  if (std::optional<std::string> folder = ParseDeleteLogs(arg)) {
    DeleteExpiredLogs(*folder, static_cast<int64_t>(std::time(nullptr)));
    return 0;
  }
  if (std::optional<TerminateCommand> command = ParseTerminate(arg)) {
    // The new client starts only once the old one is gone, so the two do not overlap.
    if (!EndClient(command->pid, clientWaitMs)) return 1;
    if (!command->restartFlag.empty() && StartClient(programFolder + "vexor", command->restartFlag) < 0) return 1;
    return 0;
  }
  if (std::optional<std::string> command = ParseLink(arg)) return HandOverLink(*command, programFolder);
  return 2;
}

}  // namespace vexord
