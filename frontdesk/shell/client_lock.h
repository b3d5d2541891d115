#pragma once
// One client per data folder: two would write the same stores and settings
// over each other. The first start holds a lock on the data folder for its
// whole run; the lock goes with the process, however it ends.
//
// The launcher's clients are the exception it is made for: one client per
// monitor of a video wall, each signed in with an account of its own, beside
// the user's own client. Each holds the lock of its monitor instead, so that
// a monitor still runs one client at a time.
#include <string>

// The lock file of this process in `dataFolder` (ending with '/'):
// "client.lock", or for a client the launcher started the monitor's own.
std::string ClientLockFile(const std::string& dataFolder);

// Takes the lock `lockFile` for this process; false when another process
// holds it (this process may take it again). A folder where no lock can be
// made (not writable) does not keep the client from running.
bool HoldClientLock(const std::string& lockFile);
