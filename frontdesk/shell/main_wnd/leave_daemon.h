#pragma once
// The daemon request that ends this process after the client has left the
// signed-in state, and starts it again for the restarting forms: the
// daemon waits for the process to end by itself before it ends it, so the
// business layer's last report goes out. Tests put a recorder in place of
// the program.
#include <functional>
#include <string>
#include <vector>

// "-terminate#<pid>" with the restart suffix ("", "r", "rl" or "rml").
int RunLeaveDaemon(const std::string& restart);
// Replaces how the arguments reach the daemon (empty: RunDaemonCmd).
void SetLeaveDaemonRunner(std::function<int(const std::vector<std::string>&)> runner);
