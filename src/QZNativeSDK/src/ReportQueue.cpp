#include "ReportQueue.h"

namespace qznative {

using VEX_Common_Player::vex_AutoMutex;

void ReportQueue::Push(const std::string& text) {
  vex_AutoMutex guard(&lock_);
  lines_.push_back(text);
}

size_t ReportQueue::Drain() {
  std::deque<std::string> taken;
  {
    vex_AutoMutex guard(&lock_);
    taken.swap(lines_);
  }
  return taken.size();
}

size_t ReportQueue::Size() {
  vex_AutoMutex guard(&lock_);
  return lines_.size();
}

void ReportQueue::SetInfo(const QZReportInfo& info) {
  vex_AutoMutex guard(&lock_);
  info_ = info;
}

}  // namespace qznative
