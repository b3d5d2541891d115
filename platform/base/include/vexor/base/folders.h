#pragma once
// The folders the system lives in on this platform.
//  - program folder: where the running executable is;
//  - data folder: $VEXOR_DATA_DIR, else $XDG_DATA_HOME/vexor/, else
//    ~/.local/share/vexor/ (stands in for the per-user application data);
//  - user folder: data folder + "Users/" + the account made safe.
// Every folder text ends with '/'.
#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>
#include "vexor/base/export.h"

namespace vexbase {

VEXBASE_API std::string ProgramFolder();
VEXBASE_API std::string DataFolder();
VEXBASE_API std::string UserFolder(std::string_view account);

// What the helper programs keep for themselves in the data folder (the
// uninstaller removes it; the user's own data stays): the launcher's
// account file, beside which lie its sealed passwords (".sealed") and
// their key (".key"), and the web host's WebKit data (storage and caches).
VEXBASE_API std::string LauncherAccountFile();  // data folder + "screenlett.db"
VEXBASE_API std::string WebDataFolder();        // data folder + "webkit/"

// The launcher marks each client it starts with the device name of the
// monitor it put the client on, in this variable of the client's
// environment; a client's restart (a logout) keeps its environment, so the
// mark stays with the monitor's client for its whole life.
inline constexpr char kLauncherMonitorVariable[] = "VEXOR_LAUNCHER_MONITOR";
// The mark of this process; empty for a client the launcher did not start.
VEXBASE_API std::string LauncherMonitor();

// Turns a name that came from outside into one path component: separators,
// NUL and control characters become '_', "." and ".." cannot survive, the
// result is at most kMaxComponentBytes bytes (cut at a UTF-8 boundary) and
// never empty.
inline constexpr size_t kMaxComponentBytes = 200;
VEXBASE_API std::string MakeSafeComponent(std::string_view name);
VEXBASE_API bool IsSafeComponent(std::string_view name);

// Creates a folder and its parents; true when it exists afterwards.
VEXBASE_API bool EnsureFolder(const std::string& path);

// What the programs keep in the data folder (accounts, sealed passwords,
// logs, tour groups, downloads) is their user's alone: from this call on,
// what the process creates has no group or other permissions (umask 077),
// and with `tightenExisting` every folder and file already below the data
// folder (the folder too) loses them (links are not followed). Called first
// thing by each program; the client tightens.
VEXBASE_API void KeepDataPrivate(bool tightenExisting);
// The command that runs `argv` with the umask the process had before
// KeepDataPrivate, for the programs started for the user (a browser, a file
// picker): they create their files as the user's umask says, not as the
// data folder needs. A shell sets it and replaces itself with the program
// (found on PATH as posix_spawnp finds it), so the process's own umask never
// changes while its other threads write. `argv` as it is before
// KeepDataPrivate.
VEXBASE_API std::vector<std::string> WithUserUmask(const std::vector<std::string>& argv);

// True when `path` is a relative path of plain components: not empty, not
// absolute, no "." or ".." component, no empty component but a last one
// (a trailing '/'), no '\', ':' or NUL.
VEXBASE_API bool IsSafeRelativePath(const std::string& path);

// Makes `bytes` the whole of the file `path`: written to "<path>.tmp",
// flushed to the disk and renamed over `path` (keeping its permissions;
// a link at `path` is replaced by the file). A write that fails (a full
// disk) leaves the previous file as it was and no temporary behind; false
// then, with errno telling why (ENOSPC for a full disk).
VEXBASE_API bool ReplaceFileContents(const std::string& path, std::string_view bytes);

// Why `folder` (ending with '/') cannot take a file of `bytes`, as the
// system tells it (errno): ENOSPC, EDQUOT or EFBIG for a full disk, a quota
// or the process's file size limit; EACCES, EPERM or EROFS for a folder the
// process may not write; ENOENT for no such folder. 0 when it can. It writes
// and removes a probe file. For a writer's failure to be told as what it is.
VEXBASE_API int FolderWriteFailure(const std::string& folder, size_t bytes);

// The part after the last '/' or '\'; the whole text when neither occurs.
VEXBASE_API std::string_view BaseName(std::string_view path);

}  // namespace vexbase
