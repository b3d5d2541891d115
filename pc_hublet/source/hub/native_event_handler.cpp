/*
 * Passes the native media SDK's callbacks on to the player module and returns its result to the
 * SDK. A callback that finds no module set, or no player that could be built, is dropped with 0.
 */
#include "hub/native_event_handler.h"

#include "hub/module_set.h"

namespace {

// Looks the player up anew for each callback, so one that arrives before the set exists does not
// stop later ones from reaching it.
HubletQzSdk* Player() {
  CModuleSet* modules = CModuleSet::Existing();
  return modules ? modules->GetQzSdk() : nullptr;
}

}  // namespace

int INativeSDKEventHandler::OnNet_PlaystateChange(const DeviceChannel* dc, int32_t state, const char* text) {
  HubletQzSdk* player = Player();
  return player ? player->OnPlaystateChange(dc, state, text) : 0;
}

int INativeSDKEventHandler::OnNet_UserDataNotify(const DeviceChannel* dc, const void* data, int32_t length) {
  HubletQzSdk* player = Player();
  return player ? player->OnNetPlayInfo(dc, data, length) : 0;
}

int INativeSDKEventHandler::OnNet_NvrHistoryList(const DeviceChannel* dc, int32_t flags,
                                                 const std::vector<std::pair<int32_t, int32_t>>* ranges) {
  HubletQzSdk* player = Player();
  return player ? player->OnNvrHistoryList(dc, flags, ranges) : 0;
}

int INativeSDKEventHandler::OnNet_SpareNotify(int32_t, int32_t) { return 0; }

int INativeSDKEventHandler::OnPlayer_PlaystateChange(const DeviceChannel* dc, int32_t code, const char* text) {
  HubletQzSdk* player = Player();
  return player ? player->OnPlayerNotify(dc, code, text) : 0;
}
