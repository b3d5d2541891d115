// Sending, posting and retrieving messages.
#include <algorithm>

#include "window/display.h"
#include "window/input_state.h"
#include "window/sizing_drag.h"
#include "message_pump.h"
#include "remote.h"
#include "vexor/base/clock.h"
#include "vexor/win32/win_system.h"
#include "vexor/win32/win_user.h"
#include "window/window_table.h"

namespace vexwin32 {
namespace {

// Real milliseconds between looks at a process clock that is not the system clock. Such a clock
// need not advance with real time, so the wait until a deadline cannot be computed from it.
constexpr int kManualClockPollMs = 5;

// Both bounds zero means no filter; zero in `low` alone is an ordinary lower bound.
bool InRange(UINT msg, UINT low, UINT high) { return (low == 0 && high == 0) || (msg >= low && msg <= high); }

// A null filter accepts everything, -1 accepts only messages without a window, and a window
// accepts its own messages and those of its children.
bool MatchesFilter(const MSG& msg, HWND filter, UINT low, UINT high) {
  if (filter == reinterpret_cast<HWND>(-1)) {
    if (msg.hwnd) return false;
  } else if (filter && msg.hwnd != filter && !IsChild(filter, msg.hwnd)) {
    return false;
  }
  return InRange(msg.message, low, high);
}

// Time and cursor position are those of retrieval, not of posting, and a message that is peeked
// and later removed is stamped twice.
void Stamp(MSG* msg) {
  msg->time = GetTickCount();
  GetCursorPos(&msg->pt);
}

bool TakePosted(ThreadQueue& queue, MSG* out, HWND filter, UINT low, UINT high, bool remove) {
  std::lock_guard lock(queue.mutex);
  for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
    // Messages that don't match are stepped over and keep their place, so a filtered call can take
    // a later message before earlier ones.
    if (!MatchesFilter(*it, filter, low, high)) continue;
    *out = *it;
    if (remove) queue.posted.erase(it);
    return true;
  }
  // Quit is a flag, not a queue entry, and is looked at only when no posted message matches. That
  // is how messages posted even after PostQuitMessage still come before WM_QUIT.
  if (queue.quitPosted && InRange(WM_QUIT, low, high)) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, 0, {0, 0}};
    if (remove) queue.quitPosted = false;
    return true;
  }
  return false;
}

// Makes up a WM_PAINT from a window's update state. Nothing is consumed here, so the same window
// is reported again until its hasUpdate is cleared or it is hidden.
bool TakePaint(MSG* out, HWND filter, UINT low, UINT high) {
  if (!InRange(WM_PAINT, low, high)) return false;
  const DWORD self = CurrentThreadId();
  std::lock_guard lock(TableMutex());
  auto& updated = WindowsWithUpdates();
  for (auto it = updated.begin(); it != updated.end();) {
    const auto found = Windows().find(*it);
    // The set is tidied while it is searched: entries for windows that are gone, already updated
    // or not visible are dropped, whichever thread they belong to.
    if (found == Windows().end() || !found->second->hasUpdate || !(found->second->style & WS_VISIBLE)) {
      it = updated.erase(it);
      continue;
    }
    const Window& window = *found->second;
    const HWND hwnd = ToHwnd(*it);
    // Advanced before the test below because the loop has no step of its own and erase already
    // yields the next entry.
    ++it;
    if (window.threadId != self || (filter && filter != hwnd)) continue;
    *out = MSG{hwnd, WM_PAINT, 0, 0, 0, {0, 0}};
    return true;
  }
  return false;
}

// The due timer with the earliest deadline; -1 real-time ms to wait when
// none is due (no limit when there are no timers).
bool TakeTimer(ThreadQueue& queue, MSG* out, HWND filter, UINT low, UINT high, bool remove, int* waitMs) {
  *waitMs = -1;
  // Timers outside the message range also put no limit on the wait, which stays at -1.
  if (!InRange(WM_TIMER, low, high)) return false;
  const uint64_t now = vexbase::Clock().MonotonicMs();
  std::lock_guard lock(queue.mutex);
  Timer* best = nullptr;
  uint64_t nextDue = UINT64_MAX;
  for (auto& timer : queue.timers) {
    if (filter && filter != reinterpret_cast<HWND>(-1) && timer.hwnd != filter) continue;
    if (timer.dueMs <= now) {
      // Equal deadlines are settled by `order`, the lower one first.
      if (!best || timer.dueMs < best->dueMs || (timer.dueMs == best->dueMs && timer.order < best->order)) best = &timer;
    } else {
      nextDue = std::min(nextDue, timer.dueMs);
    }
  }
  if (!best) {
    if (nextDue != UINT64_MAX) {
      // With the system clock the wait is the time left, at most a minute: 100000 ms left gives
      // 60000, after which the caller loops and computes the rest.
      const bool realClock = dynamic_cast<vexbase::SystemClock*>(&vexbase::Clock()) != nullptr;
      *waitMs = realClock ? static_cast<int>(std::min<uint64_t>(nextDue - now, 60000)) : kManualClockPollMs;
    }
    return false;
  }
  *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), 0, {0, 0}};
  // Counted from now and not from the missed deadline, so a late thread gets one message and no
  // burst: with a period of 100, due at 1000 and taken at 1350, the timer is next due at 1450. A
  // peek leaves it due.
  if (remove) best->dueMs = now + best->periodMs;
  return true;
}

}  // namespace

bool NextMessage(MSG* out, HWND filter, UINT low, UINT high, bool remove, bool wait) {
  auto queue = CurrentQueue();
  IDisplayBackend& display = Display();
  // The display connection may already hold events it read while waiting
  // for a reply (a sync after presenting, a geometry query): its descriptor
  // then stays quiet although input or exposures are pending, so they are
  // taken in before every wait, not only when the descriptor wakes us, and
  // before a peek says the queue is empty. Taking them in also sends out
  // whatever requests are still buffered.
  bool nativeTaken = false;
  for (;;) {
    // Repeated on every pass, since a handler run here may post messages or invalidate windows
    // that the checks below should then see.
    RunSentMessages(*queue);
    if (TakePosted(*queue, out, filter, low, high, remove) || TakePaint(out, filter, low, high)) {
      // Only for removed messages, so that one peeked first and removed later is followed once.
      if (remove) FollowKeyMessage(*out);
      Stamp(out);
      return true;
    }
    int waitMs;
    if (TakeTimer(*queue, out, filter, low, high, remove, &waitMs)) {
      Stamp(out);
      return true;
    }
    // After native events are taken in, the queues are searched once more before giving up or
    // sleeping. The flag limits this to one extra pass per wait, so a peek on an empty queue ends.
    if (!nativeTaken) {
      display.DispatchNativeEvents();
      nativeTaken = true;
      continue;
    }
    if (!wait) return false;
    queue->Wait(waitMs, display.EventDescriptor());
    nativeTaken = false;
  }
}

bool PostToQueue(ThreadQueue& queue, const MSG& msg) {
  {
    std::lock_guard lock(queue.mutex);
    // Checked under the lock that the ending thread holds while it marks the queue dead and clears
    // it, so nothing can be added afterwards.
    if (queue.dead) return false;
    queue.posted.push_back(msg);
  }
  queue.Wake();
  return true;
}

// Sends to a window of another thread of this process. Runs messages sent to
// the calling thread while it waits; false on time-out or a dead target.
bool SendAcrossThreads(const WindowPtr& window, UINT msg, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs,
                       LRESULT* result) {
  auto self = CurrentQueue();
  auto message = std::make_shared<SentMessage>();
  message->hwnd = ToHwnd(window->handle);
  message->msg = msg;
  message->wParam = wParam;
  message->lParam = lParam;
  // CompleteSent wakes this queue when the answer is ready, which ends the Wait below.
  message->sender = self;
  message->senderPid = OutgoingSenderPid();
  {
    std::lock_guard lock(window->queue->mutex);
    // The ending thread sets `dead` and takes over `sent` under this same lock. A message is
    // therefore either refused here or completed there with 0; it can't be left waiting in a dead
    // queue.
    if (window->queue->dead) return false;
    window->queue->sent.push_back(message);
  }
  window->queue->Wake();
  const uint64_t deadline = timeoutMs == INFINITE ? UINT64_MAX : vexbase::Clock().MonotonicMs() + timeoutMs;
  const bool realClock = dynamic_cast<vexbase::SystemClock*>(&vexbase::Clock()) != nullptr;
  for (;;) {
    if (message->done) {
      *result = message->result;
      return true;
    }
    // Needed against deadlock: if the target's handler sends a message back to this thread, it can
    // finish only when that message is run here.
    RunSentMessages(*self);
    // Handlers may have run for long, so an answer that came meanwhile is taken before the
    // deadline is tested.
    if (message->done) continue;
    if (self->abandonWaits) {
      // The receiver skips a cancelled message it has not started; one already running goes on and
      // its result is ignored.
      message->cancelled = true;
      return false;
    }
    const uint64_t now = vexbase::Clock().MonotonicMs();
    if (now >= deadline) {
      message->cancelled = true;
      // An answer that arrives just as the time runs out still counts as success.
      return message->done ? (*result = message->result, true) : false;
    }
    int waitMs = -1;
    if (deadline != UINT64_MAX) waitMs = realClock ? static_cast<int>(std::min<uint64_t>(deadline - now, 60000)) : kManualClockPollMs;
    // A Wake between the test of `done` and this call is not lost: it leaves the queue's event
    // descriptor readable and the wait returns at once.
    self->Wait(waitMs);
  }
}

// Picks one of three routes: a direct call for the caller's own window, the target's queue for
// another thread, a request for another process. The result is 0 whenever false is returned.
bool SendLocalOrRemote(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs, LRESULT* result) {
  *result = 0;
  auto window = FindLocalWindow(hwnd);
  if (window) {
    if (window->threadId == CurrentThreadId()) {
      // Sends nest, so the outer sender is put back afterwards; the handler that made this send
      // then still sees its own sender.
      const DWORD outerSender = CurrentSenderPid();
      CurrentSenderPid() = OutgoingSenderPid();
      *result = CallWindowProcedure(hwnd, msg, wParam, lParam);
      CurrentSenderPid() = outerSender;
      return true;
    }
    return SendAcrossThreads(window, msg, wParam, lParam, timeoutMs, result);
  }
  if (IsForeignHandle(Value(hwnd))) {
    // Must come before the CarriesPointer test, which lists WM_COPYDATA too and would refuse it.
    // It has its own remote request that takes the structure itself.
    if (msg == WM_COPYDATA) {
      auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
      }
      return RemoteCopyData(Value(hwnd), wParam, *data, timeoutMs, result);
    }
    if (CarriesPointer(msg)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    return RemoteSend(Value(hwnd), msg, wParam, lParam, timeoutMs, result);
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return false;
}

// An entry here has three effects: the message can't be sent to another process, can't go there as
// a notification, and can't be posted at all, even locally, because the sender's memory may be
// gone by the time it is handled.
bool CarriesPointer(UINT msg) {
  switch (msg) {
    case WM_CREATE:
    case WM_NCCREATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETMINMAXINFO:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_COPYDATA:
    case WM_NOTIFY:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
    case WM_NCCALCSIZE: return true;
    default: return false;
  }
}

}  // namespace vexwin32

using namespace vexwin32;

// A failed send returns 0, the same as a handler that answered 0.
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  SendLocalOrRemote(hwnd, msg, wParam, lParam, INFINITE, &result);
  return result;
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs, DWORD_PTR* result) {
  LRESULT value = 0;
  const bool ok = SendLocalOrRemote(hwnd, msg, wParam, lParam, timeoutMs, &value);
  // Written on failure as well, then with 0.
  if (result) *result = static_cast<DWORD_PTR>(value);
  if (!ok && IsWindow(hwnd)) SetLastError(ERROR_TIMEOUT);
  return ok ? TRUE : FALSE;
}

BOOL SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    // For another process a notification becomes a plain post, so nothing waits for the handler to
    // run.
    if (IsForeignHandle(Value(hwnd)) && !CarriesPointer(msg)) return RemotePost(Value(hwnd), msg, wParam, lParam);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  DeliverNotification(window, msg, wParam, lParam);
  return TRUE;
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return PostThreadMessageW(GetCurrentThreadId(), msg, wParam, lParam);
  if (CarriesPointer(msg)) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  auto window = FindLocalWindow(hwnd);
  if (window) {
    // Fails when the owning thread has ended but its window was still found; the caller sees the
    // same error as for an unknown window.
    if (PostToQueue(*window->queue, MSG{hwnd, msg, wParam, lParam, 0, {0, 0}})) return TRUE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (IsForeignHandle(Value(hwnd)) && RemotePost(Value(hwnd), msg, wParam, lParam)) return TRUE;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return FALSE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The calling thread gets a queue on demand, but another thread must already have one, or the
  // post fails.
  auto queue = threadId == GetCurrentThreadId() ? CurrentQueue() : QueueOfThread(threadId);
  if (!queue || !PostToQueue(*queue, MSG{nullptr, msg, wParam, lParam, 0, {0, 0}})) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return TRUE;
}

// Needs no Wake, because it acts on the caller's own queue and that thread is not waiting now. A
// second call before the quit is retrieved replaces the exit code.
void PostQuitMessage(int exitCode) {
  auto queue = CurrentQueue();
  std::lock_guard lock(queue->mutex);
  queue->quitPosted = true;
  queue->quitCode = exitCode;
}

// Has three outcomes: 0 for WM_QUIT, -1 for bad arguments, 1 otherwise. A loop that tests only for
// nonzero takes -1 for a message.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  // The return value can be ignored: when told to wait, NextMessage returns only with a message.
  NextMessage(msg, hwnd, filterMin, filterMax, true, true);
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  // WM_QUIT counts as a message like the others here and gives TRUE, so the caller must look for
  // it.
  return NextMessage(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, false) ? TRUE : FALSE;
}

BOOL WaitMessage(void) {
  MSG msg;
  // Removes nothing, so the message that ended the wait is there for the next retrieval.
  NextMessage(&msg, nullptr, 0, 0, false, true);
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  return msg && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_SYSKEYDOWN ||
                 msg->message == WM_SYSKEYUP);
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // Comes before the window test because a timer with a procedure may have no window.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  auto window = FindLocalWindow(msg->hwnd);
  // A window procedure runs only on the thread that owns the window.
  if (!window || window->threadId != CurrentThreadId()) {
    SetLastError(window ? ERROR_MESSAGE_SYNC_ONLY : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (TakeSizingInput(*msg)) return 0;
  const DWORD outerSender = CurrentSenderPid();
  // A retrieved message has no known sender, so 0 is shown even when this loop runs inside the
  // handler of a sent message; that handler's sender is restored below.
  CurrentSenderPid() = 0;
  const LRESULT result = CallWindowProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  CurrentSenderPid() = outerSender;
  return result;
}

DWORD VexMessageSenderProcessId(void) { return CurrentSenderPid(); }

BOOL InSendMessage(void) {
  auto queue = CurrentQueue();
  std::lock_guard lock(queue->mutex);
  // Only RunSentMessages raises the depth. A send within one thread calls the procedure directly
  // and does not count.
  return queue->sendDepth > 0;
}
