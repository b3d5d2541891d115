#include "shell/client_lock.h"

#include <vexor/base/file_lock.h>
#include <vexor/base/folders.h>

std::string ClientLockFile(const std::string& dataFolder) {
  const std::string monitor = vexbase::LauncherMonitor();
  if (monitor.empty()) return dataFolder + "client.lock";
  return dataFolder + "client-" + vexbase::MakeSafeComponent(monitor) + ".lock";
}

bool HoldClientLock(const std::string& lockFile) {
  // A second start-up in the same process (a test's) holds it already: a
  // lock taken again on another descriptor would be refused.
  static std::string held;
  if (!held.empty() && held == lockFile) return true;
  // Not inherited: a helper the client starts (vexord restarting it) must
  // not keep the folder taken after the client ended.
  vexbase::FileLock lock(lockFile, vexbase::FileLock::Kind::kTryExclusive);
  if (lock.Held()) {
    held = lockFile;
    lock.KeepUntilExit();  // for the run
  }
  // A folder where no lock can be taken does not keep the client out.
  return !lock.HeldElsewhere();
}
