#pragma once
// A lock on a file, held while the object lives, so that processes taking
// it on the same path (a lock file beside the data it guards) run one after
// the other. The lock goes with the descriptor: it is given up when the
// object ends and also when the process dies, and a program the process
// starts does not inherit it. Two objects of one process on the same path
// exclude each other as two processes do.
#include <sys/types.h>

#include <string>

#include "vexor/base/export.h"

namespace vexbase {

class VEXBASE_API FileLock {
 public:
  enum class Kind {
    kShared,        // waits while another holds it exclusively
    kExclusive,     // waits while another holds it
    kTryExclusive,  // takes it only when nobody holds it, without waiting
  };

  // Opens `path` (made with `permissions` when missing) and locks it. A wait
  // that a signal breaks is taken up again.
  FileLock(const std::string& path, Kind kind, mode_t permissions = 0600);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // The file could be opened (the lock may still have failed).
  bool Opened() const { return fd_ >= 0; }
  bool Held() const { return held_; }
  // A try found the lock held by another.
  bool HeldElsewhere() const { return heldElsewhere_; }
  // The lock stays held, its descriptor open, until the process ends.
  void KeepUntilExit();

 private:
  int fd_;
  bool held_ = false;
  bool heldElsewhere_ = false;
};

}  // namespace vexbase
