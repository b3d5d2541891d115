#pragma once
// The processor load the client benchmark's client reads: the load the
// client itself puts on the processors it is given.
//
// A client given three processors rates itself a low-end machine, whose rule
// switches every cell to the smooth stream while the processor load it reads
// (/proc/stat's "cpu" line) is above 80 %. On a machine shared with others'
// builds that load is theirs, on the given processors too (pinning keeps the
// client on them, not others off them), and the rule fired two seconds into
// a single cell's play for no cost of the client's own. The rule stays as it
// is; the bench runs the client in a mount namespace of its own where
// /proc/stat is a file whose "cpu" line counts the client's own processor
// time as busy and the rest of the given processors' time as idle, refreshed
// as /proc/stat is: the load the client would read on a machine of those
// processors that were its own.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace clientbench {

class OwnProcessorsLoad {
 public:
  // Writes the file and the client's launcher into `folder` and keeps the
  // file refreshed while this lives: idle until Follow names the client.
  OwnProcessorsLoad(const std::string& folder, size_t cores, const std::string& program);
  ~OwnProcessorsLoad();
  OwnProcessorsLoad(const OwnProcessorsLoad&) = delete;
  OwnProcessorsLoad& operator=(const OwnProcessorsLoad&) = delete;

  // Whether the client can be started with it (a mount namespace and a
  // bind mount need the right to make them).
  bool Usable() const { return usable_; }
  // The program that starts `program` on this load, for the session's
  // options.
  const std::string& Launcher() const { return launcher_; }
  // The process whose processor time is the busy time from now on.
  void Follow(pid_t client) { client_.store(client); }
  // The /proc/stat text of `busyTicks` of `totalTicks` clock ticks busy:
  // one "cpu" line, user time the busy one and idle time the rest, each
  // counter padded to one width so that every refresh writes the same
  // length of bytes over the last in place.
  static std::string StatOf(uint64_t busyTicks, uint64_t totalTicks);

 private:
  void Refresh();

  size_t cores_;
  std::chrono::steady_clock::time_point start_;
  std::string statPath_;
  std::string launcher_;
  bool usable_ = false;
  int descriptor_ = -1;
  std::atomic<pid_t> client_{0};
  std::atomic<bool> running_{true};
  std::thread refresher_;
};

}  // namespace clientbench
