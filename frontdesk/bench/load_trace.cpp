/*
 * Samples a process's processor time on a background thread and turns the samples into figures for
 * a report. The constructor takes the baseline totals, then the reader thread calls Read about
 * once a second, which stores the growth since the last reading. Only the stored seconds are
 * shared between threads, under the mutex; callers take a copy with Seconds and hand it to the
 * free functions below.
 */
#include "load_trace.h"

#include <algorithm>
#include <cstdio>

#include "bench_support.h"

namespace clientbench {
namespace {

constexpr auto kReadEvery = std::chrono::seconds(1);
// The client's rule switches its cells at a reading above this.
constexpr int kRulePercent = 80;
// The reader looks at its stop this often within a second.
constexpr auto kStopLook = std::chrono::milliseconds(50);

double SecondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

LoadTrace::LoadTrace(pid_t client, size_t cores)
    : client_(client),
      cores_(cores),
      start_(std::chrono::steady_clock::now()),
      lastTime_(start_),
      lastBusy_(benchsupport::ProcessCpuSeconds(client)),
      lastThreads_(benchsupport::ThreadCpuSecondsByName(client)) {
  // Started last, since the thread uses the baselines set above.
  reader_ = std::thread([this] {
    auto next = start_ + kReadEvery;
    while (running_.load()) {
      std::this_thread::sleep_for(kStopLook);
      if (std::chrono::steady_clock::now() < next) continue;
      Read();
      // Stepping from the planned time keeps lateness from adding up; after a long stall, readings
      // follow about 50 ms apart until they catch up.
      next += kReadEvery;
    }
  });
}

LoadTrace::~LoadTrace() {
  // Cleared before the join, which would otherwise never return. An unfinished last second is not
  // recorded.
  running_.store(false);
  if (reader_.joinable()) reader_.join();
}

void LoadTrace::Read() {
  const auto now = std::chrono::steady_clock::now();
  const double busy = benchsupport::ProcessCpuSeconds(client_);
  std::map<std::string, double> threads = benchsupport::ThreadCpuSecondsByName(client_);
  LoadSecond second;
  second.sinceStart = SecondsBetween(start_, now);
  const double given = SecondsBetween(lastTime_, now) * static_cast<double>(cores_);
  // Divides by the time that really passed: 1.5 s busy in 1 s on 2 processors gives 75. The
  // fraction is cut off, so 80.9 becomes 80 and is not over the rule.
  second.percent = given > 0 ? static_cast<int>(std::max(0.0, busy - lastBusy_) * 100 / given) : 0;
  for (const auto& [name, used] : threads) {
    const auto earlier = lastThreads_.find(name);
    // A name not seen at the last reading counts from zero.
    const double grown = used - (earlier == lastThreads_.end() ? 0 : earlier->second);
    if (grown > 0) second.threadSeconds[name] = grown;
  }
  lastTime_ = now;
  lastBusy_ = busy;
  lastThreads_ = std::move(threads);
  std::lock_guard lock(mutex_);
  seconds_.push_back(std::move(second));
}

std::vector<LoadSecond> LoadTrace::Seconds() const {
  std::lock_guard lock(mutex_);
  return seconds_;
}

double LoadTrace::Elapsed() const { return SecondsBetween(start_, std::chrono::steady_clock::now()); }

std::string LoadSeries(const std::vector<LoadSecond>& seconds, double splitAt) {
  std::string series = "open";
  bool split = false;
  for (const LoadSecond& second : seconds) {
    // Compares the second's end, so with a split at 2.5 the second ending at 3.0 comes after the
    // mark.
    if (!split && second.sinceStart > splitAt) {
      series += " | played";
      split = true;
    }
    series += " " + std::to_string(second.percent);
  }
  return series;
}

const LoadSecond* HighestSecond(const std::vector<LoadSecond>& seconds) {
  const auto highest = std::max_element(seconds.begin(), seconds.end(), [](const LoadSecond& a, const LoadSecond& b) {
    return a.percent < b.percent;
  });
  // Points into the caller's vector, which must outlive the result; the earliest wins a tie.
  return highest == seconds.end() ? nullptr : &*highest;
}

int SecondsOverRule(const std::vector<LoadSecond>& seconds) {
  return static_cast<int>(
      std::count_if(seconds.begin(), seconds.end(), [](const LoadSecond& s) { return s.percent > kRulePercent; }));
}

std::string ThreadShares(const LoadSecond& second, size_t names) {
  std::vector<std::pair<double, std::string>> busiest;
  for (const auto& [name, used] : second.threadSeconds) busiest.emplace_back(used, name);
  // Sorting through reverse iterators puts the largest time first.
  std::sort(busiest.rbegin(), busiest.rend());
  std::string shares;
  char part[96];
  for (size_t i = 0; i < busiest.size() && i < names; ++i) {
    std::snprintf(part, sizeof part, "%s%s %.0f ms", i == 0 ? "" : ", ", busiest[i].second.c_str(),
                  busiest[i].first * 1000);
    shares += part;
  }
  return shares;
}

}  // namespace clientbench
