#pragma once
// One client per data folder: two would write the same stores and settings
// over each other. The first start holds a lock on the data folder for its
// whole run; the lock goes with the process, however it ends.
#include <string>

// Takes the lock of `dataFolder` (ending with '/') for this process; false
// when another process holds it (this process may take it again). A folder where no lock can be made (not
// writable) does not keep the client from running.
bool HoldClientLock(const std::string& dataFolder);
