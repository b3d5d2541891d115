// The two small GUI-thread queues: store playback-limit checks (one in
// flight at a time, stale ones dropped) and the windows whose reference
// clock goes back on once a camera move has settled (timer 2989).
#include <apigate/apigate.h>
#include <vexor/base/clock.h>
#include <vexor/win32/windows.h>

#include <algorithm>

#include "hub/msg_driver_wnd.h"
#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

int32_t QueueNowSeconds() { return static_cast<int32_t>(vexbase::Clock().WallTimeMs() / 1000); }

// The first waiting check queued less than 30 s ago, taken off the queue;
// the older ones before it are dropped.
bool TakeFreshStoreLimitCheck(std::deque<StoreLimitCheck>& waiting, int32_t now, StoreLimitCheck* out) {
  std::erase_if(waiting,
                [&](const StoreLimitCheck& queued) { return now - queued.nCheckTime >= CQzSdk::kStoreLimitExpirySeconds; });
  if (waiting.empty()) return false;
  *out = waiting.front();
  waiting.pop_front();
  return true;
}

}  // namespace

// One check is in flight at a time. One that has waited 30 s for its
// answer counts as lost, so a lost answer never holds the queue up: the
// next check goes out in its place.
bool CQzSdk::QueueStoreLimitCheck(int storeId, HWND window) {
  const StoreLimitCheck check{WindowKey(window), storeId, QueueNowSeconds(), 0};
  std::erase_if(storeLimitChecks_, [&](const StoreLimitCheck& queued) { return queued.hPlayWnd == check.hPlayWnd; });
  storeLimitChecks_.push_back(check);
  const bool answerDue = storeLimitInFlight_ && check.nCheckTime - storeLimitSentAt_ < kStoreLimitExpirySeconds;
  if (answerDue) return true;
  if (storeLimitInFlight_) QZSDK_LOG(Error, "[QueueStoreLimitCheck] no answer for hWnd=%u, sent again", storeLimitInFlight_->hPlayWnd);
  StoreLimitCheck next{};
  TakeFreshStoreLimitCheck(storeLimitChecks_, check.nCheckTime, &next);
  storeLimitInFlight_ = next;
  storeLimitSentAt_ = check.nCheckTime;
  Sdk_Check_Store_Limit(&next);
  return next.hPlayWnd != check.hPlayWnd;
}

// Drops the answered window's checks and those that waited 30 s or more;
// the first one left goes in flight (the caller sends it). Nothing is
// handed out while another check is in flight: the answer of a check
// given up as lost sends no second one.
int CQzSdk::NextStoreLimitCheck(StoreLimitCheck* inout) {
  if (!inout) return 0;
  const uint32_t answered = inout->hPlayWnd;
  std::erase_if(storeLimitChecks_, [&](const StoreLimitCheck& queued) { return queued.hPlayWnd == answered; });
  if (storeLimitInFlight_ && storeLimitInFlight_->hPlayWnd == answered) storeLimitInFlight_.reset();
  if (storeLimitInFlight_) return 0;
  const int32_t now = QueueNowSeconds();
  if (!TakeFreshStoreLimitCheck(storeLimitChecks_, now, inout)) return 0;
  storeLimitInFlight_ = *inout;
  storeLimitSentAt_ = now;
  return static_cast<int>(storeLimitChecks_.size()) + 1;
}

int CQzSdk::QueueRefClockWindow(HWND window) {
  const uint32_t key = WindowKey(window);
  if (refClockQueue_.empty()) {
    if (HWND driver = CMsgDriverWnd::ExistingWindow()) SetTimer(driver, TIMER_REF_CLOCK, kRefClockTickMs, nullptr);
  } else {
    const auto same = std::find_if(refClockQueue_.begin(), refClockQueue_.end(),
                                   [&](const RefClockEntry& entry) { return entry.window == key; });
    if (same != refClockQueue_.end()) refClockQueue_.erase(same);
  }
  refClockQueue_.push_back({key, QueueNowSeconds()});
  return 0;
}

HWND CQzSdk::TakeRefClockWindow() {
  if (refClockQueue_.empty()) {
    if (HWND driver = CMsgDriverWnd::ExistingWindow()) KillTimer(driver, TIMER_REF_CLOCK);
    return nullptr;
  }
  const RefClockEntry first = refClockQueue_.front();
  if (QueueNowSeconds() - first.queuedAt <= kRefClockDelaySeconds) return nullptr;
  refClockQueue_.erase(refClockQueue_.begin());
  return WindowHandle(first.window);
}

int CQzSdk::OnRefClockTimer(void*, void*) {
  HWND window = TakeRefClockWindow();
  if (!window) return 0;
  PlayWndInfo record{};
  if (GetHwndPlayState(window, &record) != em_RVC || !native_) return 0;
  const DeviceChannel key = NativeKeyOf(record);
  native_->enableRefClock(&key);
  QZSDK_LOG(Info, "[enableRefClock] hWnd=%u", WindowKey(window));
  return 0;
}
