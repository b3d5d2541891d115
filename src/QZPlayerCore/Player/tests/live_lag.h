#pragma once
// The live lag as the viewer meets it, shared by the live benchmarks over
// the player and over the facade: the time from a picture's arrival in its
// source to its present in the window. A sampling thread looks at every
// stream every 2 ms: a timestamp first seen as the source's newest arrived
// at that look (a picture queued together with a later one arrived by the
// look that saw the later one), and a present counted by the window with a
// picture the player had not presented before is that picture's present.
// Header only, so that a benchmark built from the facade's side needs no
// further source of the player's.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

#include "QZMediaPlayer.h"
#include "picture_decoder.h"
#include "vexor/win32/headless.h"
#include "vexor/win32/win_types.h"

namespace playertest {

// One stream: its window, and reads of the newest video timestamp its
// source holds and of the timestamp of the picture its player presented
// last (VMP_PID_PRESENTED_TIMESTAMP), each false while there is none.
struct LagStream {
  HWND window = nullptr;
  std::function<bool(uint32_t*)> newest;
  std::function<bool(uint32_t*)> presented;
};

// The reader of a LagStream's `presented`: the player's
// VMP_PID_PRESENTED_TIMESTAMP, false without a player or a present.
inline std::function<bool(uint32_t*)> PresentedTimestampOf(IQZMediaPlayer* player) {
  return [player](uint32_t* shown) {
    int32_t value = 0;
    if (player == nullptr || player->getParam(VMP_PID_PRESENTED_TIMESTAMP, &value) != 0) return false;
    *shown = static_cast<uint32_t>(value);
    return true;
  };
}

class LiveLagSampler {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kSampling{2};
  // The sampling thread's name, under which a benchmark sees its CPU.
  static constexpr const char* kThreadName = "LagSampler";

  explicit LiveLagSampler(std::vector<LagStream> streams) : streams_(std::move(streams)), watches_(streams_.size()) {}
  ~LiveLagSampler() {
    if (thread_.joinable()) Stop();
  }
  LiveLagSampler(const LiveLagSampler&) = delete;
  LiveLagSampler& operator=(const LiveLagSampler&) = delete;

  void Start() {
    for (size_t i = 0; i < streams_.size(); ++i) {
      Watch& watch = watches_[i];
      watch.presents = vexwin32::headless::PresentCount(streams_[i].window);
      watch.shownKnown = streams_[i].presented(&watch.shown);
    }
    thread_ = std::thread([this] {
      pthread_setname_np(pthread_self(), kThreadName);
      Run();
    });
  }
  void Stop() {
    stop_ = true;
    thread_.join();
  }
  // Mean over every present seen; 0 without one.
  double MeanLagMs() const { return lagCount_ > 0 ? lagSumMs_ / static_cast<double>(lagCount_) : 0; }
  // The sampling thread's own CPU, which a benchmark leaves out of the
  // process's.
  double CpuSeconds() const { return cpuSeconds_; }

 private:
  struct Arrival {
    uint32_t timestamp;
    Clock::time_point at;
  };
  struct Watch {
    std::deque<Arrival> arrivals;
    bool newestKnown = false;
    uint32_t newest = 0;
    int presents = 0;
    bool shownKnown = false;
    uint32_t shown = 0;
  };

  static bool Before(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

  void Run() {
    const double cpuStart = cloudsim::e2e::ThreadCpuSeconds();
    while (!stop_.load()) {
      const Clock::time_point now = Clock::now();
      for (size_t i = 0; i < streams_.size(); ++i) Look(streams_[i], watches_[i], now);
      std::this_thread::sleep_for(kSampling);
    }
    cpuSeconds_ = cloudsim::e2e::ThreadCpuSeconds() - cpuStart;
  }

  void Look(const LagStream& stream, Watch& watch, Clock::time_point now) {
    uint32_t newest = 0;
    if (stream.newest(&newest) && (!watch.newestKnown || Before(watch.newest, newest))) {
      watch.newestKnown = true;
      watch.newest = newest;
      watch.arrivals.push_back({newest, now});
    }
    const int presents = vexwin32::headless::PresentCount(stream.window);
    if (presents == watch.presents) return;
    watch.presents = presents;
    uint32_t shown = 0;
    // A present of the picture already counted (a redraw) is no arrival's.
    if (!stream.presented(&shown) || (watch.shownKnown && shown == watch.shown)) return;
    watch.shownKnown = true;
    watch.shown = shown;
    while (!watch.arrivals.empty() && Before(watch.arrivals.front().timestamp, shown)) watch.arrivals.pop_front();
    // Not seen queued yet: it arrived since the last look.
    const Clock::time_point arrived = watch.arrivals.empty() ? now : watch.arrivals.front().at;
    lagSumMs_ += std::chrono::duration<double, std::milli>(now - arrived).count();
    ++lagCount_;
  }

  std::vector<LagStream> streams_;
  std::vector<Watch> watches_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  double lagSumMs_ = 0;
  size_t lagCount_ = 0;
  double cpuSeconds_ = 0;
};

}  // namespace playertest
