#pragma once
// A folder nobody may write, for tests of what a writer tells when it is
// refused: while it lives, `path` (made when missing) takes no new entry,
// also for root: its permissions are r-x and, where the process may set it,
// the file system's immutable flag is on. `Locked()` says whether a probe
// file was indeed refused there (false on a file system that keeps neither).
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace vextest {

class LockedFolder {
 public:
  explicit LockedFolder(std::string path) : path_(std::move(path)) {
    ::mkdir(path_.c_str(), 0700);
    ::chmod(path_.c_str(), 0555);
    SetImmutable(true);
    const std::string probe = path_ + "/.locked-probe";
    const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    locked_ = fd < 0;
    if (fd >= 0) {
      ::close(fd);
      std::remove(probe.c_str());
    }
  }
  ~LockedFolder() {
    SetImmutable(false);
    ::chmod(path_.c_str(), 0700);
  }
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;

  bool Locked() const { return locked_; }

 private:
  void SetImmutable(bool on) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
  }

  std::string path_;
  bool locked_ = false;
};

}  // namespace vextest
