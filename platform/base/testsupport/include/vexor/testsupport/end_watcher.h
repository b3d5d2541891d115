#pragma once
// A watcher of a test's end for a program the test started (a server, the
// simulator): when the test process ends without stopping it (an abort on
// a failed check with a thread still running, a crash, a kill at a
// timeout), the watcher ends the program, the processes that carry the
// given mark in their environment, and removes the given folder, as the
// test's own stop would have. A test that stops the program itself
// dismisses the watcher first, which then goes without doing anything.
//
// The watcher is a process of its own (test_reaper_main.cpp), outside the
// test's process tree and session, reading a pipe whose writing end only
// the test holds (no program the test starts inherits it).
#include <sys/types.h>

#include <string>

namespace vextest {

class EndWatcher {
 public:
  EndWatcher() = default;
  ~EndWatcher() { Dismiss(); }
  EndWatcher(const EndWatcher&) = delete;
  EndWatcher& operator=(const EndWatcher&) = delete;

  // Watches for the end of this process on behalf of `pid` (0 for none),
  // which the watcher ends only while its command line still holds
  // `commandMark` (a number reused by another program is left alone), of
  // the processes whose environment holds `environmentMark` ("NAME=value";
  // empty for none) and of `folder` (empty for none). False when the
  // watcher could not start.
  bool Watch(pid_t pid, const std::string& commandMark, const std::string& environmentMark,
             const std::string& folder);
  // The test ended what it watched itself: the watcher goes.
  void Dismiss();

 private:
  int pipe_ = -1;  // the writing end
};

}  // namespace vextest
