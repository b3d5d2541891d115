#include "shell/client_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vexor/base/folders.h>

#include <cerrno>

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
  const int fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;
  int taken;
  do {
    taken = flock(fd, LOCK_EX | LOCK_NB);
  } while (taken != 0 && errno == EINTR);
  if (taken == 0) {
    held = lockFile;
    return true;  // the descriptor stays open for the run
  }
  const int error = errno;
  close(fd);
  return error != EWOULDBLOCK;
}
