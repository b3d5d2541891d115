#pragma once
// Whether the installation's client starts once an update's files are in
// place, asked before the update is kept. A client that needs a library
// the installation lacks, or a function its installed libraries do not
// have, fails in the system's loader before any of its code runs: a user
// who took such an update would be left with a client that does not start.
// The client is started with --version, which it answers before anything
// else, and with every symbol of its libraries bound as it starts
// (LD_BIND_NOW), so that a missing function fails now and not when it is
// first called. A client that is not an ELF program (a script, which its
// interpreter starts) is not asked.
#include <string>

// How long the client has to answer, in real time: generous, as a loaded
// machine may be slow to map a client's libraries.
inline constexpr int kClientStartCheckWaitMs = 60000;

// Empty when the client at `program` starts, or is not an ELF program;
// else why it did not: the first line it wrote to its error output (the
// loader names the missing library or function there), or its exit status
// or signal.
std::string ClientStartFailure(const std::string& program);
