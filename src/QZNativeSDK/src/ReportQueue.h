#pragma once
// The queue the stream, source and player layers push report lines into,
// and its drain. The facade sends no report anywhere: a drain takes the
// lines out and drops them, so the queue cannot grow. The drain sleeps until
// a line comes or the queue is stopped, so an idle facade never wakes for it.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "QZNativeSDK.h"

namespace qznative {

class ReportQueue {
 public:
  void Push(const std::string& text);
  // Waits until a line is queued or Stop was called, then drains; false
  // once stopped (what was queued is dropped all the same).
  bool WaitAndDrain();
  // Wakes every waiting drain for good.
  void Stop();
  size_t Size();
  // Stored beside the queue and never read.
  void SetInfo(const QZReportInfo& info);

 private:
  std::mutex lock_;
  std::condition_variable queued_;
  bool stopped_ = false;
  std::deque<std::string> lines_;
  QZReportInfo info_;
};

}  // namespace qznative
