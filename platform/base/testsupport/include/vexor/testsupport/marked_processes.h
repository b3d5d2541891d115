#pragma once
// The processes of a test found by a mark in the environment they started
// with ("NAME=value", a name or value of that test alone): every process the
// test started and every process those started in turn, whoever its parent
// is now (a client restarted by its helper belongs to init).
#include <sys/types.h>

#include <string>
#include <vector>

namespace vextest {

// This user's running processes (not zombies) whose environment holds
// `entry`; this process is never one of them.
std::vector<pid_t> MarkedProcesses(const std::string& entry);

// Ends them, and any they start meanwhile: SIGTERM, up to `waitMs` for them
// to go, then SIGKILL. A child of this process is left to its owner to
// reap. False when one still runs after the SIGKILL.
bool EndMarkedProcesses(const std::string& entry, int waitMs);

}  // namespace vextest
