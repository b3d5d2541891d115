#pragma once
#include <string>

namespace vexwin32 {

// Starts (once) the socket on which this process answers requests for its
// windows; returns its path, empty when it cannot listen.
std::string EnsureIpcServer();
// The path of the running server; empty when none runs.
std::string OwnIpcEndpoint();

}  // namespace vexwin32
