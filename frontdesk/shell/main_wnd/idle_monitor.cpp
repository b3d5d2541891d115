#include "shell/main_wnd/idle_monitor.h"

#include <vexor/base/clock.h>
#include <vexor/win32/windows.h>

#include <chrono>

#include "base/wm_ui_ids.h"

namespace {

int64_t IdleNowSeconds() { return vexbase::Clock().WallTimeMs() / 1000; }

// The real-time slice after which a monitor waiting on a test's clock looks
// at it again; Stop wakes it at once.
constexpr auto kIdleWaitSlice = std::chrono::milliseconds(10);

}  // namespace

IdleMonitor::IdleMonitor() = default;

IdleMonitor::~IdleMonitor() { Stop(); }

void IdleMonitor::SetProbes(Probes probes) { probes_ = std::move(probes); }

bool IdleMonitor::Start(HWND target, int64_t limitSeconds) {
  if (running_.load()) return false;
  if (thread_.joinable()) thread_.join();  // a run that ended by itself
  running_ = true;
  GetCursorPos(&lastCursor_);
  lastActivitySeconds_ = IdleNowSeconds();
  thread_ = std::thread([this, target, limitSeconds] { Run(target, limitSeconds); });
  return true;
}

void IdleMonitor::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool IdleMonitor::SawActivity() {
  bool active = false;
  POINT cursor{};
  if (GetCursorPos(&cursor) && (cursor.x != lastCursor_.x || cursor.y != lastCursor_.y)) {
    lastCursor_ = cursor;
    active = true;
  }
  for (int button : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON}) {
    if (GetAsyncKeyState(button) & 0x8000) active = true;
  }
  if (probes_.tourRunning && probes_.tourRunning()) active = true;
  return active;
}

bool IdleMonitor::WaitUntil(uint64_t deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (running_.load()) {
    // The process clock is read at every look: the one in force may be
    // replaced (and the old one gone) while the monitor waits.
    const std::chrono::milliseconds wait = vexbase::RealTimeToWait(deadline, kIdleWaitSlice);
    if (wait.count() == 0) return true;
    wake_.wait_for(lock, wait);
  }
  return false;
}

void IdleMonitor::Run(HWND target, int64_t limitSeconds) {
  while (running_.load()) {
    if (SawActivity()) lastActivitySeconds_ = IdleNowSeconds();
    const bool playing = probes_.anyWindowPlaying && probes_.anyWindowPlaying();
    if (playing && IdleNowSeconds() - lastActivitySeconds_ >= limitSeconds) {
      running_ = false;
      PostMessageW(target, WM_UI_IDLE_TIP, 1, 1);
      ++passes_;
      return;
    }
    // The next look is due one period after this one; a pass counts once
    // its outcome is out and that time is taken.
    const uint64_t next = vexbase::Clock().MonotonicMs() + kPeriodMs;
    ++passes_;
    if (!WaitUntil(next)) return;
  }
}
