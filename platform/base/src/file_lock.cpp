/*
 * Takes an flock on a file, created if needed, and gives it up when the object closes its
 * descriptor.
 */
#include "vexor/base/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace vexbase {
namespace {

int FlockOperation(FileLock::Kind kind) {
  switch (kind) {
    case FileLock::Kind::kShared:
      return LOCK_SH;
    case FileLock::Kind::kExclusive:
      return LOCK_EX;
    case FileLock::Kind::kTryExclusive:
      return LOCK_EX | LOCK_NB;
  }
  return LOCK_EX;
}

}  // namespace

FileLock::FileLock(const std::string& path, Kind kind, mode_t permissions)
    : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, permissions)) {
  if (fd_ < 0) return;
  int taken;
  // A signal can interrupt the wait, which says nothing about the lock, so it is asked for again.
  do {
    taken = flock(fd_, FlockOperation(kind));
  } while (taken != 0 && errno == EINTR);
  held_ = taken == 0;
  heldElsewhere_ = !held_ && errno == EWOULDBLOCK;
}

FileLock::~FileLock() {
  if (fd_ >= 0) close(fd_);
}

// Forgetting the number without closing it leaves the file open and locked.
void FileLock::KeepUntilExit() { fd_ = -1; }

}  // namespace vexbase
