#include "shell/client_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

bool HoldClientLock(const std::string& dataFolder) {
  // A second start-up in the same process (a test's) holds it already: a
  // lock taken again on another descriptor would be refused.
  static std::string held;
  if (!held.empty() && held == dataFolder) return true;
  // Not inherited: a helper the client starts (vexord restarting it) must
  // not keep the folder taken after the client ended.
  const int fd = open((dataFolder + "client.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;
  int taken;
  do {
    taken = flock(fd, LOCK_EX | LOCK_NB);
  } while (taken != 0 && errno == EINTR);
  if (taken == 0) {
    held = dataFolder;
    return true;  // the descriptor stays open for the run
  }
  const int error = errno;
  close(fd);
  return error != EWOULDBLOCK;
}
