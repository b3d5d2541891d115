#pragma once
// An X access cookie file: one MIT-MAGIC-COOKIE-1 entry of random bytes for
// any host and any display number (the number of a server started with
// -displayfd is known only after its start), as Xvfb -auth reads it and as
// the clients' XAUTHORITY names it.
#include <string>

namespace vextest {

// Writes a new file at `path` (it must not exist yet), readable by its owner
// alone; false when it could not be made whole.
bool WriteXCookieFile(const std::string& path);

}  // namespace vextest
