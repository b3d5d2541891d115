#pragma once
// A worker of a player: started when made, joined when destroyed. The
// owner clears the loop's running flag before destroying it. The name is
// the thread's in the system's lists (profilers, debuggers).
#include <functional>

#include "mediakit/vex_thread.h"

namespace VEX_Common_Player {

class CQZMediaPlayerThread final : public vex_thread {
 public:
  static constexpr int kStartArgument = 0x20000;

  CQZMediaPlayerThread(std::function<void()> loop, const char* name) : loop_(std::move(loop)) {
    start(kStartArgument, name);
  }
  ~CQZMediaPlayerThread() override { stop(); }

  void ut_thread_function() override { loop_(); }

 private:
  std::function<void()> loop_;
};

}  // namespace VEX_Common_Player
