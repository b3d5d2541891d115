// Window and thread timers, kept in the owner thread's queue and turned into
// WM_TIMER by its message retrieval.
#include <atomic>

#include "message_pump.h"
#include "vexor/base/clock.h"
#include "vexor/win32/win_system.h"
#include "vexor/win32/win_user.h"

namespace vexwin32 {
namespace {

std::atomic<uint64_t> g_timerOrder{1};
// Pre-incremented on use, so the first thread timer gets 0x7F01.
std::atomic<UINT_PTR> g_threadTimerId{0x7F00};

}  // namespace
}  // namespace vexwin32

using namespace vexwin32;

// A window timer goes into the queue of the window's own thread, whichever thread calls; without a
// window the caller's queue takes it. Setting a timer that already exists restarts it with the new
// period, due time and procedure instead of adding a second one.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  std::shared_ptr<ThreadQueue> queue;
  if (hwnd) {
    auto window = FindLocalWindow(hwnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    queue = window->queue;
  } else {
    queue = CurrentQueue();
  }
  const UINT period = elapseMs < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : elapseMs;
  const uint64_t due = vexbase::Clock().MonotonicMs() + period;
  UINT_PTR result;
  {
    std::lock_guard lock(queue->mutex);
    if (queue->dead) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    Timer* existing = nullptr;
    // A null window with id 0 names no timer, so it always adds one under a fresh id.
    if (hwnd || id) {
      for (auto& timer : queue->timers) {
        if (timer.hwnd == hwnd && timer.id == id) existing = &timer;
      }
    }
    if (!existing) {
      queue->timers.push_back(Timer{});
      existing = &queue->timers.back();
      existing->hwnd = hwnd;
      existing->id = hwnd ? id : ++g_threadTimerId;
    }
    existing->periodMs = period;
    existing->dueMs = due;
    existing->proc = proc;
    existing->order = g_timerOrder++;
    // Zero means failure to the caller, so a window timer with id 0 is stored under 0 but reported
    // as 1.
    result = hwnd ? (id ? id : 1) : existing->id;
  }
  // The owner may be waiting with a timeout worked out before this timer existed.
  queue->Wake();
  return result;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::shared_ptr<ThreadQueue> queue;
  if (hwnd) {
    auto window = FindLocalWindow(hwnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    queue = window->queue;
  } else {
    queue = CurrentQueue();
  }
  std::lock_guard lock(queue->mutex);
  const size_t removed =
      std::erase_if(queue->timers, [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id; });
  return removed ? TRUE : FALSE;
}
