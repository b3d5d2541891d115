#pragma once
// The client's own windows and its helper process.
#include <string>
#include <vector>

// Hides every top-level window of this process (their children with them).
void HideOwnWindows();
// Starts `program` with `args` (argv, no shell; standard input and output
// on /dev/null; its exit collected in the background) and does not wait
// for it. 0 when it started, else the error number. `argv0` names the
// program to itself (empty: `program`).
int SpawnDetached(const std::string& program, const std::vector<std::string>& args, const std::string& argv0 = "");
// SpawnDetached; when the program cannot start, a plain modal box without
// owner or title names the program and shows the error number before it
// is returned.
int SpawnOrTell(const std::string& program, const std::vector<std::string>& args);
// Starts the helper program vexord beside the client with these arguments
// (an argument list, never a shell command line; standard input and output
// on /dev/null) and does not wait for it. 0 when it started, else the
// error number, which a box has shown (SpawnOrTell); an argument over 4096
// bytes is refused (7).
int RunDaemonCmd(const std::vector<std::string>& args);
// The daemon's arguments that ask it to end this process, with the restart
// suffix ("", "r", "rl" or "rml").
std::vector<std::string> TerminateSelfArgs(const std::string& restart = "");
