/*
 * Keeps, per window, the count of failed asks in a row and the request waiting for its next try.
 * An entry in failures_, even at zero, means the window still wants its token, so Failed does
 * nothing unless Asked came first. TakeDue turns a waiting request into one under way, and
 * Answered ends that.
 */
#include "token_retries.h"

#include <algorithm>

#include "play_request_access.h"

uint64_t TokenRetries::DelayAfter(int failures) {
  uint64_t delay = kFirstDelayMs;
  // Stopping at the limit keeps a long row of failures from overflowing: 3 failures give 4000, 4
  // or more give 8000.
  for (int i = 1; i < failures && delay < kLongestDelayMs; ++i) delay *= 2;
  return std::min(delay, kLongestDelayMs);
}

void TokenRetries::Asked(uint32_t window) {
  waiting_.erase(window);
  askedAgain_.erase(window);
  stoppedAsking_.erase(window);
  failures_[window] = 0;
}

void TokenRetries::Failed(const PlayRequest& request, uint64_t nowMs) {
  const uint32_t window = play_request::Window(request);
  const auto wanted = failures_.find(window);
  if (wanted == failures_.end()) return;
  const int failures = ++wanted->second;
  waiting_[window] = Waiting{request, nowMs + DelayAfter(failures)};
}

std::vector<PlayRequest> TokenRetries::TakeDue(uint64_t nowMs) {
  std::vector<PlayRequest> due;
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (it->second.dueMs > nowMs) {
      ++it;
      continue;
    }
    due.push_back(it->second.request);
    askedAgain_.insert(it->first);
    it = waiting_.erase(it);
  }
  return due;
}

void TokenRetries::Forget(uint32_t window) {
  // Only an ask already handed out by TakeDue leaves a mark, which makes Answered reject its late
  // answer once.
  if (askedAgain_.erase(window) != 0) stoppedAsking_.insert(window);
  waiting_.erase(window);
  failures_.erase(window);
}

bool TokenRetries::Answered(uint32_t window, bool gaveToken) {
  askedAgain_.erase(window);
  if (stoppedAsking_.erase(window) != 0) return false;
  if (gaveToken) {
    waiting_.erase(window);
    failures_.erase(window);
  }
  return true;
}
