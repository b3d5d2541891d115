#pragma once
// The helper program vexord: its two commands, parsed from one argument
// each (the client starts it with an argument list, never through a shell).
//   -deletelogfile#"<folder>"   deletes that folder's expired log files
//   -terminate#<pid>[#r|#rl|#rml] ends that process when it is a vexor of
//                               this user, after a bounded wait for it to
//                               end by itself, and starts vexor again with
//                               -Restart, -RepeatLog or -ModifyLog.
//   vexord:<link>               a clicked link, handed to the client
//                               (link_handover.h)
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vexord {

// Log files are named "<yyyymmdd>_<channel>.log"; those this many days old
// or older go.
inline constexpr int kLogKeepDays = 30;

struct TerminateCommand {
  pid_t pid = 0;
  std::string restartFlag;  // "", "-Restart", "-RepeatLog" or "-ModifyLog"
};

// The folder of a -deletelogfile# argument (quotes removed); none for other forms.
std::optional<std::string> ParseDeleteLogs(const std::string& arg);
std::optional<TerminateCommand> ParseTerminate(const std::string& arg);

// Deletes the regular files directly in `folder` whose name is a log
// file's and whose date is kLogKeepDays or more days before `today`
// (seconds since 1970, local time); links and folders are left alone, and
// a folder that is itself a link is not read. The number deleted.
int DeleteExpiredLogs(const std::string& folder, int64_t nowSeconds);

// Whether `pid` runs the program named "vexor" as this user.
bool IsOwnVexor(pid_t pid);
// Ends `pid` (waiting up to waitMs for it to end by itself, then SIGTERM,
// then SIGKILL) when it is this user's vexor; true when it is gone.
bool EndClient(pid_t pid, int waitMs);
// Starts `program` with the flag in a session of its own; its pid or -1.
pid_t StartClient(const std::string& program, const std::string& flag);

// How long a client is given to end by itself before it is made to.
inline constexpr int kClientEndWaitMs = 5000;

// Runs one command; the exit status.
int RunCommand(const std::string& arg, const std::string& programFolder, int clientWaitMs = kClientEndWaitMs);

}  // namespace vexord
