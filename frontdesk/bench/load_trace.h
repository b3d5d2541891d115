#pragma once
// The client's processor load second by second, as its processor-load rule
// reads it: on fewer than four processors the client switches every live
// cell to its smooth stream at the first one-second reading above 80 %, so
// a round's figure over a window says nothing of the second that tripped
// the rule. A trace follows the client's process from the round's first
// open to the end of its windows and keeps, for each second, the client's
// processor time over the processors given and its threads' shares by name.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace clientbench {

// One second of the client's processor time.
struct LoadSecond {
  double sinceStart = 0;  // seconds from the trace's start to this second's end
  int percent = 0;        // busy time over the given processors' time, as the rule reads it
  std::map<std::string, double> threadSeconds;  // by thread name
};

class LoadTrace {
 public:
  // Follows `client` on `cores` processors from now, a reading each second.
  LoadTrace(pid_t client, size_t cores);
  ~LoadTrace();
  LoadTrace(const LoadTrace&) = delete;
  LoadTrace& operator=(const LoadTrace&) = delete;

  // The seconds read so far.
  std::vector<LoadSecond> Seconds() const;
  // Seconds from the trace's start to now.
  double Elapsed() const;

 private:
  void Read();

  pid_t client_;
  size_t cores_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastTime_;
  double lastBusy_ = 0;
  std::map<std::string, double> lastThreads_;
  mutable std::mutex mutex_;
  std::vector<LoadSecond> seconds_;
  std::atomic<bool> running_{true};
  std::thread reader_;
};

// "open 12 25 31 ... | played 74 73 ...": the percentages of the seconds
// before `splitAt` (seconds from the start) and after it.
std::string LoadSeries(const std::vector<LoadSecond>& seconds, double splitAt);

// The highest second among `seconds`; nullptr for none.
const LoadSecond* HighestSecond(const std::vector<LoadSecond>& seconds);

// The seconds above the rule's 80 %.
int SecondsOverRule(const std::vector<LoadSecond>& seconds);

// "PlayerVideo 2010 ms, vexor 60 ms, ...": the second's busiest thread
// names, at most `names` of them.
std::string ThreadShares(const LoadSecond& second, size_t names);

}  // namespace clientbench
