// In-store listening clips played beside a window's video through its
// audio link, and the pause and resume of a window (a tour window may
// pause only its step timer).
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "hub/module_set.h"
#include "hub/msg_driver_wnd.h"
#include "hublet/audio_list_item.h"
#include "hublet/hublet_device.h"
#include "hublet/wm_hub_ids.h"
#include "player_module.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

constexpr int kClipSourceLive = 0;
constexpr int kClipLiveMode = 1;
constexpr int32_t kPauseGroupTourStepMs = 10000;
constexpr int32_t kPauseMsPerSecond = 1000;
// Any text in the task's audio address makes the command thread act on
// the window's audio link as well.
constexpr const char* kPauseAudioLinkMark = "audio-link";

// The clip from `from` on: the list's third number is the recording's file
// size, not a position in it, so the clip is entered only by the time that
// has passed since its start.
AudioPlayInfo ClipFrom(const SdkAudioListItem& item, int32_t from) {
  AudioPlayInfo clip{};
  vexbase::CopyToField(vexbase::FieldText(item.url), clip.achClipUrl, sizeof(clip.achClipUrl));
  clip.nSeek = from - item.start_time;
  clip.nDuration = item.end_time - from;
  clip.nClipStartTime = from;
  return clip;
}

bool IsLinkPlayed(const PlayWndInfo& record) {
  return record.nRate == QZ_LINK_GB28181 || record.nDeviceType == kGb28181DeviceTypeId;
}

// The key the window's player was started under: a link for GB28181 and
// media URLs, the record stream (rate 0) in playback, else the live rate.
DeviceChannel PlayedKeyOf(const PlayWndInfo& record) {
  DeviceChannel key = NativeKeyOf(record);
  if (IsLinkPlayed(record)) {
    key.upload_rate = QZ_LINK_GB28181;
  } else if (record.emState == em_Playback) {
    key.upload_rate = 0;
  }
  return key;
}

}  // namespace

int CQzSdk::StartAudioWindow(const char* deviceSn, HWND window, int64_t videoTime, int recordSource,
                             const SdkAudioListItem* clip) {
  if (!window || !clip) return 0;
  const int64_t audioTime = std::max<int64_t>(videoTime, clip->start_time);
  const AudioPlayInfo start = ClipFrom(*clip, static_cast<int32_t>(audioTime));
  QZSDK_LOG(Info, "[StartAudioWindow] hPlayWnd=%u devicesn=%s vtime=%lld audioid=%.128s atime=%d seektime=%d dur=%d",
            WindowKey(window), deviceSn ? deviceSn : "", static_cast<long long>(videoTime), clip->id,
            start.nClipStartTime, start.nSeek, start.nDuration);
  registry_->SetAudioPlay(WindowKey(window), start);
  if (recordSource == kClipSourceLive) return StartPlayWindow(deviceSn, window, kClipLiveMode, 0, 0);
  return SeekAndPlayInSource(deviceSn ? deviceSn : "", window, videoTime, recordSource, 0);
}

int CQzSdk::AppendAudioPlay(HWND window, const SdkAudioListItem* clip) {
  const std::optional<PlayWndInfo> record = registry_->FindPlayWnd(WindowKey(window));
  if (!clip || !record || record->nAudioState == 0) return 0;
  const AudioPlayInfo next = ClipFrom(*clip, clip->start_time);
  PlayerTask task;
  task.window = record->hWnd;
  task.sdk = native_;
  vexbase::CopyToField(vexbase::FieldText(next.achClipUrl), task.audioUrl, sizeof(task.audioUrl));
  task.audioStartSeconds = next.nSeek;
  task.audioSeekSeconds = next.nDuration;
  task.audioValue = next.nClipStartTime;
  QZSDK_LOG(Info, "[AppendAudioPlay] hPlayWnd=%u audioid=%.128s atime=%d seektime=%d dur=%d", record->hWnd, clip->id,
            next.nClipStartTime, next.nSeek, next.nDuration);
  PostPlayerCommand(PlayerModule::kAppendPlay, PlayedKeyOf(*record), task);
  return 0;
}

int CQzSdk::SetPausePlay(HWND window, bool pause, int timerOnly) {
  QZSDK_LOG(Info, "[SetPausePlay] hWnd=%u &bPause=%d", WindowKey(window), pause ? 1 : 0);
  std::optional<PlayWndInfo> found = registry_->FindPlayWnd(WindowKey(window));
  if (!found) return 0;
  PlayWndInfo record = *found;
  HWND driver = CMsgDriverWnd::ExistingWindow();
  if (timerOnly != 0) {
    const UINT_PTR timer = static_cast<UINT_PTR>(record.nTimerID);
    if (pause) {
      if (driver) KillTimer(driver, timer);
    } else {
      HubletDevice* devices = CModuleSet::Existing() ? CModuleSet::Existing()->GetDevice() : nullptr;
      const bool offlineGroupStep =
          record.emState == em_GroupTour && !(devices && devices->IsDeviceOnlineBySn(record.achDeviceSn));
      const UINT stepMs =
          static_cast<UINT>(offlineGroupStep ? kPauseGroupTourStepMs : record.nKeepTime * kPauseMsPerSecond);
      if (driver) SetTimer(driver, timer, stepMs, nullptr);
    }
  } else {
    if (pause) {
      ReportPlayEnd(record);
    } else {
      ReportPlayStart(record);
    }
    const DeviceChannel key = PlayedKeyOf(record);
    const bool throughCommandThread = record.nAudioState > 0 || IsLinkPlayed(record);
    if (throughCommandThread) {
      PlayerTask task;
      task.window = record.hWnd;
      task.sdk = native_;
      if (record.nAudioState > 0) vexbase::CopyToField(kPauseAudioLinkMark, task.audioUrl, sizeof(task.audioUrl));
      PostPlayerCommand(pause ? PlayerModule::kPause : PlayerModule::kStartPlayer, key, task);
    } else if (native_ && pause) {
      native_->pausePlay(&key);
      native_->setAudioVolume(&key, 0);
    } else if (native_) {
      native_->resumePlay(&key);
      native_->setAudioVolume(&key, record.nMute != 0 ? 0 : record.nVolume);
    }
  }
  record.nPaused = pause ? 1 : 0;
  registry_->UpdatePlayWnd(record);
  Tell(WM_HUB_PAUSE_STATE, static_cast<WPARAM>(record.hWnd), 0);
  return 0;
}

int CQzSdk::GetPausePlay(HWND window) {
  const std::optional<PlayWndInfo> record = registry_->FindPlayWnd(WindowKey(window));
  if (!record || record->emState == em_NoPlay || record->achDeviceSn[0] == '\0') return 1;
  return record->nPaused;
}
