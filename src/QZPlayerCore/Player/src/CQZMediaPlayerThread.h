#pragma once
// A worker of a player: started when made, joined when destroyed. The
// owner clears the loop's running flag before destroying it.
#include <functional>

#include "mediakit/vex_thread.h"

namespace VEX_Common_Player {

class CQZMediaPlayerThread final : public vex_thread {
 public:
  static constexpr int kStartArgument = 0x20000;

  explicit CQZMediaPlayerThread(std::function<void()> loop) : loop_(std::move(loop)) {
    start(kStartArgument, nullptr);
  }
  ~CQZMediaPlayerThread() override { stop(); }

  void ut_thread_function() override { loop_(); }

 private:
  std::function<void()> loop_;
};

}  // namespace VEX_Common_Player
