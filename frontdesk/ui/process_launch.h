#pragma once
// The client's own windows and its helper process.
#include <string>
#include <vector>

// Hides every top-level window of this process (their children with them).
void HideOwnWindows();
// Starts the helper program vexord beside the client with these arguments
// (an argument list, never a shell command line; standard input and output
// on /dev/null) and does not wait for it. 0 when it started, else the
// error number; an argument over 4096 bytes is refused (7).
int RunDaemonCmd(const std::vector<std::string>& args);
// The daemon's arguments that ask it to end this process, with the restart
// suffix ("", "r", "rl" or "rml").
std::vector<std::string> TerminateSelfArgs(const std::string& restart = "");
