#pragma once
// The facade's two workers: the playback feeder (type 1) and the report
// drain (type 2). The feeder polls its owner's keep-running flag, the drain
// waits on the owner's report queue until it is stopped; deleting a worker
// joins it.
#include <cstdint>

#include "mediakit/vex_thread.h"

namespace qznative {

class CQZNativeSDK;

class CQZNativeSDKThread : public VEX_Common_Player::vex_thread {
 public:
  static constexpr int32_t kFeeder = 1;
  static constexpr int32_t kReportDrain = 2;

  // Starts the thread.
  CQZNativeSDKThread(CQZNativeSDK* owner, int32_t type);
  ~CQZNativeSDKThread() override;

  void ut_thread_function() override;

 private:
  CQZNativeSDK* owner_;
  int32_t type_;
};

}  // namespace qznative
