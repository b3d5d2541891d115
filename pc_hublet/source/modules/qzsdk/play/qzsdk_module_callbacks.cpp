// The facade's callbacks, on the facade's threads: each code of the two
// tables becomes one event of the hub queue (which copies the key and the
// payload), handled later on the GUI thread. Nothing here touches the
// registry.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "hub/notify_queue.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"
#include "qzsdk_play_events.h"

namespace {

constexpr int32_t kCallbackStateQuiet = 302;
constexpr int32_t kCallbackStateLoggedIn = 124;
constexpr int32_t kCallbackStateReconnecting = 138;

const char* CallbackText(const char* text) { return text ? text : ""; }

void QueueKeyEvent(int id, const DeviceChannel* key, const void* extra = nullptr, int extraSize = 0) {
  OnHubNotify(id, const_cast<DeviceChannel*>(key), const_cast<void*>(extra), static_cast<int>(sizeof *key),
              extra ? extraSize : 0);
}

// The text with its terminating zero; no payload for a null text.
void QueueKeyText(int id, const DeviceChannel* key, const char* text) {
  QueueKeyEvent(id, key, text, text ? static_cast<int>(std::strlen(text) + 1) : 0);
}

}  // namespace

// The device's bytes get a terminating zero, so the handler can read them
// as text without knowing their length.
int CQzSdk::OnNetPlayInfo(const DeviceChannel* key, const void* data, int32_t length) {
  if (!key || !data || length <= 0) return 0;
  std::vector<char> text(static_cast<const char*>(data), static_cast<const char*>(data) + length);
  text.push_back('\0');
  QueueKeyEvent(EV_DEVICE_USER_DATA, key, text.data(), static_cast<int>(text.size()));
  return 0;
}

int CQzSdk::OnPlayerNotify(const DeviceChannel* key, int32_t code, const char* text) {
  if (!key) return 0;
  QZSDK_LOG(Info, "[OnPlayerNotify] deviceID=%s, channelId=%d, code=%d, msg=%s", key->serial.c_str(),
            static_cast<int>(key->channel), code, CallbackText(text));
  switch (code) {
    case 502: QueueKeyText(EV_PLAYER_LOADING, key, text); break;
    case 503: QueueKeyEvent(EV_PLAYER_READY, key); break;
    case 504: QueueKeyText(EV_PLAYER_STATE, key, text); break;
    // The user's right is read on the GUI thread, where the login module
    // changes its rights, not here.
    case 506: QueueKeyEvent(EV_PLAYER_NOTIFY_506, key); break;
    case 507: QueueKeyText(EV_PLAYER_NOTIFY_507, key, text); break;
    case 508: QueueKeyText(EV_PLAYER_NOTIFY_508, key, text); break;
    case 601: QueueKeyText(EV_PLAYER_PROGRESS, key, text); break;
    default: break;
  }
  return 0;
}

int CQzSdk::OnPlaystateChange(const DeviceChannel* key, int32_t code, const char* text) {
  if (!key) return 0;
  if (code != kCallbackStateQuiet) {
    QZSDK_LOG(Warning, "[OnPlaystateChange] deviceID=%s, channelId=%d, code=%d, msg=%s", key->serial.c_str(),
              static_cast<int>(key->channel), code, CallbackText(text));
  }
  switch (code) {
    case 125:
    case 131:
    case 132: QueueKeyEvent(EV_PLAYER_DEVICE_REPLAY, key, &code, static_cast<int>(sizeof code)); break;
    case 129: QueueKeyText(EV_PLAYER_EXCEED_MAX_STREAM, key, key->serial.c_str()); break;
    case 130: QueueKeyEvent(EV_PLAYER_NETWORK_DATA_FAILED, key); break;
    case 202: QueueKeyEvent(EV_PLAYER_PLAYBACK_OCCUPIED, key); break;
    case 400: QueueKeyEvent(EV_PLAYER_HLS_NO_FRAME, key); break;
    case kCallbackStateReconnecting: QueueKeyEvent(EV_PLAYER_RECONNECTING, key); break;
    case kCallbackStateLoggedIn: QueueKeyEvent(EV_PLAYER_RECONNECTED, key); break;
    default: break;
  }
  return 0;
}

int CQzSdk::OnNvrHistoryList(const DeviceChannel* key, int32_t flags,
                             const std::vector<std::pair<int32_t, int32_t>>* ranges) {
  if (!key) return 0;
  const size_t count = ranges ? ranges->size() : 0;
  std::vector<int32_t> buffer{flags, static_cast<int32_t>(count)};
  int32_t first = 0;
  int32_t last = 0;
  for (size_t i = 0; i < count; ++i) {
    const auto& [start, end] = (*ranges)[i];
    buffer.push_back(start);
    buffer.push_back(end);
    first = i == 0 ? start : std::min(first, start);
    last = i == 0 ? end : std::max(last, end);
  }
  QZSDK_LOG(Info, "[OnNvrHistoryList]query device palyer back list,deviceID=%s,channelIndex=%d,listcount=%d,time[%d-%d]",
            key->serial.c_str(), static_cast<int>(key->channel), static_cast<int>(count), first, last);
  QueueKeyEvent(EV_NVR_HISTORY_LIST, key, buffer.data(), static_cast<int>(buffer.size() * sizeof(int32_t)));
  return 0;
}
