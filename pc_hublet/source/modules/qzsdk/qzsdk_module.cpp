#include "modules/qzsdk/qzsdk_module.h"

#include "hub/hublet_manager.h"
#include "hublet/wm_hub_ids.h"

CQzSdk::CQzSdk() : registry_(std::make_unique<CPlayWndRegistry>()), tourLists_(*this) {
  RegisterEvent(TIMER_GROUP_POLL, &CQzSdk::OnRecentPlayTimer);
}

PlayWndInfo CQzSdk::PlayRecordOf(uint32_t window) const {
  return registry_->FindPlayWnd(window).value_or(PlayWndInfo{});
}

int CQzSdk::OnRecentPlayTimer(void*, void*) {
  for (uint32_t window : tourLists_.RecentPlayWindows()) tourLists_.ExpireRecentPlays(window);
  return 1;
}

// Without a native instance there is no player to stop.
void CQzSdk::StopTourPlayer(const PlayWndInfo&) {}

// The client reads the record during the send; the copy lives that long.
void CQzSdk::NotifyTourRecord(uint32_t message, const PlayWndInfo& record) {
  PlayWndInfo copy = record;
  if (CHubletManager* manager = GetMainManager()) {
    manager->OnMessage(static_cast<int>(message), reinterpret_cast<WPARAM>(&copy), 0);
  }
}
