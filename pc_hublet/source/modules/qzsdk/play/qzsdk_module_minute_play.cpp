// The one-minute replay of a live window: the player keeps the last minute
// of the stream and replays it from a position, paused, or at half,
// quarter, double or four times the speed. One entry per device serial.
#include <exception>
#include <optional>
#include <string>

#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

// Runs the one-minute replay of a window by driving the native player and keeping an entry per
// serial in the registry beside it. Starting creates the entry, stopping removes it, and pause,
// speed and seek work only while it exists, so a start has to come first. The entry remembers the
// speed, from which the next faster or slower step is worked out. After the player call each
// operation tells the client, which hears nothing when the player refuses an operation the client
// asked for.
constexpr float kMinuteSlowest = 0.25f;
constexpr float kMinuteFastest = 4.0f;
constexpr int kMinuteSlower = 0;
constexpr int kMinuteFaster = 1;

// Speed 0 means none has been set and counts as normal. Going slower gives 0, 0.5, 0.25 and then
// stays; going faster from 0.5 gives 1, 2, 4 and then stays. Any other direction value returns the
// speed unchanged.
float NextMinuteSpeed(float speed, int faster) {
  if (faster == kMinuteSlower) {
    if (speed == 0.0f) return 0.5f;
    return speed > kMinuteSlowest ? speed / 2 : speed;
  }
  if (faster == kMinuteFaster) {
    if (speed == 0.0f) return 2.0f;
    return speed < kMinuteFastest ? speed * 2 : speed;
  }
  return speed;
}

// The client shows the slow speeds by their divisor: half as 2, a quarter
// as 4.
WPARAM MinuteSpeedShown(float speed) {
  // Comparing floats for equality works because the steps are powers of two and therefore exact.
  // Half and double both show as 2, a quarter and four times both as 4.
  if (speed == 0.5f) return 2;
  if (speed == kMinuteSlowest) return 4;
  return static_cast<WPARAM>(speed);
}

// A null serial becomes empty text, so the lookups and the stored entry are not given a null
// pointer.
const char* MinuteSerial(const char* deviceSn) { return deviceSn ? deviceSn : ""; }

}  // namespace

// The common gate of pause, stop, speed and seek: the window must have a record, the player must
// exist and the serial must have a replay entry. SetPlayMinStart does its own check, since it is
// what creates the entry.
std::optional<PlayWndInfo> CQzSdk::MinutePlayRecord(const char* deviceSn, HWND window, const char* failure) const {
  std::optional<PlayWndInfo> record = registry_->FindPlayWnd(WindowKey(window));
  if (!record || !native_ || registry_->MinutePlays().GetMinutePlayWindow(MinuteSerial(deviceSn)) == 0) {
    QZSDK_LOG(Error, "%s", failure);
    return std::nullopt;
  }
  return record;
}

int CQzSdk::SetPlayMinStart(const char* deviceSn, HWND window) {
  try {
    const std::optional<PlayWndInfo> record = registry_->FindPlayWnd(WindowKey(window));
    // Position 0 means that the window has no running picture, so there is no last minute to
    // replay.
    if (!record || record->nPosition == 0 || !native_) {
      QZSDK_LOG(Error, "[SetPlayMinStart] current wnd no play ,start minute error");
      return -1;
    }
    const DeviceChannel key = NativeKeyOf(*record);
    const char* serial = MinuteSerial(deviceSn);
    // An entry that can be resumed continues where it was paused; otherwise a new replay is
    // started.
    if (registry_->MinutePlays().ResumeMinutePlay(serial)) {
      native_->resumeMinPlay(&key);
    } else {
      if (!native_->startMinPlay(&key)) {
        QZSDK_LOG(Error, "[SetPlayMinStart] start minute play error");
        return -1;
      }
      // Added only once the player has started, because an entry left by a failed start would let
      // the other operations through the gate.
      registry_->MinutePlays().AddMinutePlay(MinutePlay{record->hWnd, serial, kMinutePlayPlaying, 0.0f});
    }
    Tell(WM_HUB_PLAY_MIN_START, static_cast<WPARAM>(record->hWnd), 0);
    return 0;
  } catch (const std::exception& failure) {
    QZSDK_LOG(Error, "[SetPlayMinStart] start minute play exception msg=%s", failure.what());
    return -1;
  }
}

int CQzSdk::SetPlayMinPause(const char* deviceSn, HWND window) {
  try {
    const std::optional<PlayWndInfo> record =
        MinutePlayRecord(deviceSn, window, "[SetPlayMinPause] current wnd no play ,pause minute error");
    if (!record) return -1;
    const DeviceChannel key = NativeKeyOf(*record);
    native_->pauseMinPlay(&key);
    // The player's pause gives no result to check, so the entry is marked paused in any case.
    registry_->MinutePlays().PauseMinutePlays(MinuteSerial(deviceSn));
    Tell(WM_HUB_PLAY_MIN_PAUSE, static_cast<WPARAM>(record->hWnd), 0);
    return 0;
  } catch (const std::exception& failure) {
    QZSDK_LOG(Error, "[SetPlayMinPause] pause minute play exception msg=%s", failure.what());
    return -1;
  }
}

int CQzSdk::SetPlayMinStop(const char* deviceSn, HWND window) {
  try {
    const std::optional<PlayWndInfo> record =
        MinutePlayRecord(deviceSn, window, "[SetPlayMinStop] current wnd no play ,stop minute error");
    if (!record) return -1;
    const DeviceChannel key = NativeKeyOf(*record);
    if (!native_->stopMinPlay(&key)) {
      QZSDK_LOG(Error, "[SetPlayMinStop] stop minute play error");
      return -1;
    }
    // Reached only after the player has stopped; after a refusal the entry stays, and the stop can
    // be tried again.
    registry_->MinutePlays().RemoveMinutePlays(MinuteSerial(deviceSn));
    Tell(WM_HUB_PLAY_MIN_STOP, static_cast<WPARAM>(record->hWnd), 0);
    return 0;
  } catch (const std::exception& failure) {
    QZSDK_LOG(Error, "[GetPlayMinOption] stop minute play exception msg=%s", failure.what());
    return -1;
  }
}

int CQzSdk::SetPlayMinSpeed(const char* deviceSn, HWND window, int faster) {
  try {
    const std::optional<PlayWndInfo> record =
        MinutePlayRecord(deviceSn, window, "[SetPlayMinSpeed] current wnd no play ,set speed one minute error");
    if (!record) return -1;
    const char* serial = MinuteSerial(deviceSn);
    const std::optional<MinutePlay> entry = registry_->MinutePlays().FindMinutePlay(serial);
    // A missing entry counts as speed 0. At either end of the scale the same speed is sent again.
    const float speed = NextMinuteSpeed(entry ? entry->speed : 0.0f, faster);
    QZSDK_LOG(Info, "[SetPlayMinSpeed] set one minute speed, deviceSn=%s, speed=%f", serial, speed);
    registry_->MinutePlays().SetMinutePlaySpeed(serial, speed);
    const DeviceChannel key = NativeKeyOf(*record);
    if (!native_->setMinPlaySpeed(&key, speed)) {
      QZSDK_LOG(Error, "[SetPlayMinSpeed] set speed one minute play error");
      return -1;
    }
    Tell(WM_HUB_PLAY_MIN_SPEED, static_cast<WPARAM>(record->hWnd), static_cast<LPARAM>(MinuteSpeedShown(speed)));
    return 0;
  } catch (const std::exception& failure) {
    QZSDK_LOG(Error, "[SetPlayMinSpeed] set speed one minute play exception msg=%s", failure.what());
    return -1;
  }
}

int CQzSdk::SetPlayMinTop(const char* deviceSn, HWND window, int percent) {
  try {
    const std::optional<PlayWndInfo> record =
        MinutePlayRecord(deviceSn, window, "[SetPlayMinTop] current wnd no play ,set top one minute error");
    if (!record) return -1;
    const DeviceChannel key = NativeKeyOf(*record);
    const int32_t duration = native_->getMinPlayDuration(&key);
    // Dividing by 100.0 keeps the fraction: 25 percent of a duration of 60 gives 15, where
    // whole-number division would give 0.
    int32_t position = static_cast<int32_t>(percent / 100.0 * duration);
    // A small percentage can round down to 0, as 1 percent of 60 does, and is moved to 1.
    if (position == 0) position = 1;
    if (!native_->seekMinPlay(&key, position)) {
      QZSDK_LOG(Error, "[SetPlayMinTop] set top one minute play error");
      return -1;
    }
    // A seek puts the remembered speed back to normal, and the client is told 1, so the next
    // faster step gives 2 again.
    registry_->MinutePlays().SetMinutePlaySpeed(MinuteSerial(deviceSn), 0.0f);
    Tell(WM_HUB_PLAY_MIN_SPEED, static_cast<WPARAM>(record->hWnd), 1);
    return 0;
  } catch (const std::exception& failure) {
    QZSDK_LOG(Error, "[SetPlayMinTop] set top one minute play exception msg=%s", failure.what());
    return -1;
  }
}

// The replay is kept by the device serial the client names, which is the
// record's device serial.
void CQzSdk::InitOneMinutePlay(const PlayWndInfo& record) {
  // Without an entry there is no replay to end, so neither the player nor the client is called.
  if (registry_->MinutePlays().GetMinutePlayWindow(record.achDeviceSn) == 0) {
    QZSDK_LOG(Info, "[InitOneMinutePlay] current wnd no play ,stop minute error");
    return;
  }
  const DeviceChannel key = NativeKeyOf(record);
  // Unlike SetPlayMinStop, a refusal is only logged: the entry is removed and the client told even
  // then, and also when there is no player.
  if (native_ && !native_->stopMinPlay(&key)) QZSDK_LOG(Error, "[InitOneMinutePlay] stop minute play error");
  registry_->MinutePlays().RemoveMinutePlays(record.achDeviceSn);
  Tell(WM_HUB_PLAY_MIN_STOP, static_cast<WPARAM>(record.hWnd), 0);
}
