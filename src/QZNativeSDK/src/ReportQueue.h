#pragma once
// The queue the stream, source and player layers push report lines into,
// and its drain. The facade sends no report anywhere: a drain turn takes the
// lines out and drops them, so the queue cannot grow.
#include <deque>
#include <string>

#include "QZNativeSDK.h"
#include "mediakit/vex_mutex.h"

namespace qznative {

class ReportQueue {
 public:
  void Push(const std::string& text);
  // Takes every queued line out and drops it; the number dropped.
  size_t Drain();
  size_t Size();
  // Stored beside the queue and never read.
  void SetInfo(const QZReportInfo& info);

 private:
  VEX_Common_Player::vex_CMutex lock_;
  std::deque<std::string> lines_;
  QZReportInfo info_;
};

}  // namespace qznative
