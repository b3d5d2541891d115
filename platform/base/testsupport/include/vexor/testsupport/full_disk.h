#pragma once
// A disk that fills up, for tests of what a full disk does to a writer: while
// it lives, no file of this process grows past `bytes` (the process's file
// size limit; a write beyond it fails, as on a full disk, instead of raising
// the signal that would end the test).
#include <sys/resource.h>
#include <sys/types.h>

#include <csignal>

namespace vextest {

class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = SIG_DFL;
};

}  // namespace vextest
