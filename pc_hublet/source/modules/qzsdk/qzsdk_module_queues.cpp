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

}  // namespace

bool CQzSdk::QueueStoreLimitCheck(int storeId, HWND window) {
  const StoreLimitCheck check{WindowKey(window), storeId, QueueNowSeconds(), 0};
  if (!storeLimitChecks_.empty()) {
    std::erase_if(storeLimitChecks_, [&](const StoreLimitCheck& queued) { return queued.hPlayWnd == check.hPlayWnd; });
    storeLimitChecks_.push_back(check);
    return true;
  }
  storeLimitChecks_.push_back(check);
  Sdk_Check_Store_Limit(&check);
  return false;
}

int CQzSdk::NextStoreLimitCheck(StoreLimitCheck* inout) {
  if (storeLimitChecks_.empty() || !inout) return 0;
  const uint32_t answered = inout->hPlayWnd;
  std::erase_if(storeLimitChecks_, [&](const StoreLimitCheck& queued) { return queued.hPlayWnd == answered; });
  const int32_t now = QueueNowSeconds();
  while (!storeLimitChecks_.empty()) {
    *inout = storeLimitChecks_.front();
    if (now - inout->nCheckTime < kStoreLimitExpirySeconds) break;
    storeLimitChecks_.pop_front();
  }
  return static_cast<int>(storeLimitChecks_.size());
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
