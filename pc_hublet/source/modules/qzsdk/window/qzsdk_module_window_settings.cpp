// How a playing window sounds and looks: its volume and mute state (one
// window audible at a time, a window with an audio link listening either
// to it or to the video), digital zoom, aspect, a render refresh and the
// picture flip kept per device channel in the account's user_info.db.
#include <vexor/audio/audio_output.h>
#include <vexor/base/text.h>

#include <exception>
#include <optional>
#include <string>

#include "hub/module_set.h"
#include "hublet/hublet_device.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/player_record_store.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

// Values of a record's nAudioState: 0 has no audio link, 1 has a link that is not heard, 2 is
// heard through the link in place of the video.
constexpr int32_t kSoundLinkSilent = 1;
constexpr int32_t kSoundThroughLink = 2;
constexpr int kSoundDefaultVolume = 50;

// Same device and channel as the video's key; only the upload rate differs, and it picks the
// link's stream.
DeviceChannel AudioLinkKeyOf(const PlayWndInfo& record) {
  DeviceChannel key = NativeKeyOf(record);
  key.upload_rate = QZ_LINK_AUDIO;
  return key;
}

// Rotation in quarter turns: channel 0 is turned once, channel 1 not at
// all, and a flip adds half a turn; nullopt for other channels.
std::optional<uint32_t> FlipRotationOf(int channelId, bool flip) {
  // Channel 0 gives 1 unflipped and 1 + 2 = 3 flipped; channel 1 gives 0 and 2.
  if (channelId != 0 && channelId != 1) return std::nullopt;
  return static_cast<uint32_t>((channelId == 0 ? 1 : 0) + (flip ? 2 : 0));
}

}  // namespace

// Brings the player in line with the wanted volume, then writes the same outcome into the record.
// Callers set nAudioState first, since it decides which stream sounds. Without a player the record
// is still updated.
void CQzSdk::ApplyAudio(PlayWndInfo& record, int volume) {
  const DeviceChannel video = NativeKeyOf(record);
  const DeviceChannel link = AudioLinkKeyOf(record);
  if (native_) {
    if (volume == 0) {
      native_->disableAudio(&video);
      if (record.nAudioState > 0) native_->disableAudio(&link);
    } else if (record.nAudioState == kSoundThroughLink) {
      // The link gets no volume of its own: on this path the volume counts only as not being zero.
      native_->enableAudio(&link);
      native_->disableAudio(&video);
    } else {
      if (record.nAudioState == kSoundLinkSilent) native_->disableAudio(&link);
      native_->enableAudio(&video);
      native_->setAudioVolume(&video, volume);
      QZSDK_LOG(Info, "[ApplyAudio] hWnd=%u sounds at volume %d through the %s", record.hWnd, volume,
                vexaudio::DescribeAudioOutput().c_str());
    }
  }
  if (volume == 0) {
    // Muting leaves nVolume alone, so SetMuteSpeaker can bring it back: a window at 80 is muted
    // with nVolume still 80 and sounds at 80 again afterwards.
    record.nMute = 1;
    if (record.nAudioState > 0) record.nAudioState = kSoundLinkSilent;
  } else if (record.nAudioState == kSoundThroughLink) {
    // nMute speaks of the video's sound, so a window heard through its link counts as muted, and
    // its video volume is kept.
    record.nMute = 1;
  } else {
    record.nVolume = volume;
    record.nMute = 0;
  }
  // The record is a copy taken from the registry; without this write-back the new state would be
  // lost.
  registry_->UpdatePlayWnd(record);
}

// Keeps one window audible at a time. Callers run it before they make their own window sound and
// skip it when they silence one.
void CQzSdk::SilenceOtherAudible(uint32_t window) {
  std::optional<PlayWndInfo> other = registry_->FindOtherSoundWnd(window);
  if (!other) return;
  // Read before ApplyAudio, which turns state 2 into 1. The client is told only about a window
  // that was heard through its link.
  const bool listened = other->nAudioState == kSoundThroughLink;
  ApplyAudio(*other, 0);
  if (listened) Tell(WM_HUB_SPEAKER_STATE, static_cast<WPARAM>(other->hWnd), 0);
}

// Sets the volume of the video's sound; 0 mutes the window and leaves the others as they are.
// Returns 0 for a window without a play record.
int CQzSdk::SetSpeakerVol(HWND window, int nValue, int notifyValue) {
  const uint32_t key = WindowKey(window);
  if (nValue != 0) SilenceOtherAudible(key);
  QZSDK_LOG(Info, "[SetSpeakerVol] hWnd=%u &nValue=%d", key, nValue);
  std::optional<PlayWndInfo> record = registry_->FindPlayWnd(key);
  if (!record) return 0;
  // Leaving the link for the video: with state 1, ApplyAudio silences the link and sounds the
  // video instead of keeping to the link.
  if (record->nAudioState == kSoundThroughLink) record->nAudioState = kSoundLinkSilent;
  ApplyAudio(*record, nValue);
  Tell(WM_HUB_SPEAKER_STATE, static_cast<WPARAM>(key), notifyValue);
  return 1;
}

int CQzSdk::SetMuteSpeaker(HWND window, bool bMute) {
  const uint32_t key = WindowKey(window);
  if (!bMute) SilenceOtherAudible(key);
  QZSDK_LOG(Info, "[SetMuteSpeaker] hWnd=%u &bMute=%d", key, bMute ? 1 : 0);
  std::optional<PlayWndInfo> record = registry_->FindPlayWnd(key);
  if (!record) return 0;
  if (record->nAudioState == kSoundThroughLink) record->nAudioState = kSoundLinkSilent;
  // A window that never had a volume gets 50, even while it is being muted. Otherwise a later
  // unmute would pass 0 to ApplyAudio and mute it again.
  if (record->nVolume < 1) record->nVolume = kSoundDefaultVolume;
  ApplyAudio(*record, bMute ? 0 : record->nVolume);
  Tell(WM_HUB_SPEAKER_STATE, static_cast<WPARAM>(key), 0);
  return 1;
}

// Gives 0 for a muted window, although its record still keeps the volume to return to. A window
// heard through its link also gives 0.
int CQzSdk::GetSpeakerVol(HWND window) {
  const std::optional<PlayWndInfo> record = registry_->FindPlayWnd(WindowKey(window));
  if (!record || record->achDeviceSn[0] == '\0' || record->nMute != 0) return 0;
  return record->nVolume;
}

// A window without a record or a device serial counts as muted.
int CQzSdk::GetMuteSpeaker(HWND window) {
  const std::optional<PlayWndInfo> record = registry_->FindPlayWnd(WindowKey(window));
  if (!record || record->achDeviceSn[0] == '\0') return 1;
  return record->nMute;
}

// Switches listening through the audio link on or off and needs a window that has one. Switching
// it off silences the video as well, because ApplyAudio then gets volume 0.
int CQzSdk::SetMixMuteSpeaker(HWND window, bool bMute) {
  const uint32_t key = WindowKey(window);
  if (!bMute) SilenceOtherAudible(key);
  QZSDK_LOG(Info, "[SetMixMuteSpeaker] hWnd=%u &bMute=%d", key, bMute ? 1 : 0);
  std::optional<PlayWndInfo> record = registry_->FindPlayWnd(key);
  if (!record || record->nAudioState == 0) return 0;
  record->nAudioState = bMute ? kSoundLinkSilent : kSoundThroughLink;
  // The 50 merely says "audible": with state 2, ApplyAudio neither sets nor stores a volume.
  ApplyAudio(*record, bMute ? 0 : kSoundDefaultVolume);
  Tell(WM_HUB_SPEAKER_STATE, static_cast<WPARAM>(key), 0);
  return 1;
}

// Changes no sound; it only repeats the notification when the flag is set.
int CQzSdk::NotifySpeakerState(HWND window, int flag) {
  if (flag != 0) Tell(WM_HUB_SPEAKER_STATE, static_cast<WPARAM>(WindowKey(window)), 0);
  return 1;
}

int CQzSdk::SetWindowScale(HWND window, int px, int py, float scale) {
  QZSDK_LOG(Info, "[SetWindowScale] hWnd=%u px=%d px=%d scale=%f", WindowKey(window), px, py, scale);
  const std::optional<PlayWndInfo> record = registry_->FindPlayWnd(WindowKey(window));
  if (!record || record->emState == em_NoPlay || !native_) return 0;
  const DeviceChannel key = NativeKeyOf(*record);
  native_->setWindowScale(&key, px, py, scale);
  native_->refreshRender(&key);
  return 1;
}

// The player knows two aspects, 0 and 1, while the device module keeps the caller's value: emScale
// 3 reaches the player as 1 and is stored as 3.
int CQzSdk::SetWindowRatio(HWND window, int emScale) {
  QZSDK_LOG(Info, "[SetWindowRatio] hWnd=%u &EmScale=%d", WindowKey(window), emScale);
  const std::optional<PlayWndInfo> record = registry_->FindPlayWnd(WindowKey(window));
  if (!record || record->emState == em_NoPlay || !native_) return 0;
  const DeviceChannel key = NativeKeyOf(*record);
  // A refusal by the player still returns 1, but then nothing is redrawn or stored.
  if (!native_->setWindowRatio(&key, emScale != 0 ? 1 : 0)) return 1;
  native_->refreshRender(&key);
  if (HubletDevice* devices = CModuleSet::Existing() ? CModuleSet::Existing()->GetDevice() : nullptr)
    devices->SetDeviceWndRatio(record->achDeviceSn, emScale);
  return 1;
}

// Returns -1 for a window without a play record and 1 otherwise, even when there is no player to
// redraw it.
int CQzSdk::RefreshPlayWnd(HWND window) {
  const std::optional<PlayWndInfo> record = registry_->FindPlayWnd(WindowKey(window));
  if (!record) return -1;
  const DeviceChannel key = NativeKeyOf(*record);
  if (native_) native_->refreshRender(&key);
  return 1;
}

// The row is kept (or dropped) whether or not a window shows the device;
// the rotation reaches only a window that shows it now.
int CQzSdk::SetVideoImageFlip(const std::string& deviceSn, int channelId, bool flip) {
  QZSDK_LOG(Info, "[SetVideoImageFlip] set vedio image flip; devicesn=%s, channelID=%d, flip=%d", deviceSn.c_str(),
            channelId, flip ? 1 : 0);
  // An exception from the store or the player is logged and becomes 0, so none of the standard
  // exceptions leaves this method.
  try {
    if (flip) {
      VideoFlipStore::GetInstance()->SetVideoFlip(deviceSn, channelId, 1);
    } else {
      // An unflipped picture is kept as no row at all, not as a row holding 0.
      VideoFlipStore::GetInstance()->DeleteVideoFlip(deviceSn, channelId, 0);
    }
    const std::optional<PlayWndInfo> record = registry_->FindPlayWndBySerial(deviceSn.c_str());
    // 0 also means that no window shows the device; the store has been changed by then.
    if (!record) return 0;
    const DeviceChannel key = NativeKeyOf(*record);
    const std::optional<uint32_t> rotation = FlipRotationOf(channelId, flip);
    // The rotation is tested first, since it is empty for channels other than 0 and 1. A failed
    // rotation is logged and the call still returns 1.
    if (!rotation || !native_ || !native_->rotateScreen(&key, *rotation)) {
      QZSDK_LOG(Error, "[SetVideoImageFlip] set vedio image flip error,devicesn=%s, channelID=%d, uprate=%d",
                key.serial.c_str(), static_cast<int>(key.channel), static_cast<int>(key.upload_rate));
    } else {
      native_->refreshRender(&key);
    }
    return 1;
  } catch (const std::exception& failure) {
    QZSDK_LOG(Error, "[SetVideoImageFlip] exception msg=%s", failure.what());
    return 0;
  }
}

// Answers from the store, not from a window, so it also works for a device that is not playing.
int CQzSdk::GetVideoImageFlip(const std::string& deviceSn, int channelId) {
  return VideoFlipStore::GetInstance()->GetVideoFlip(deviceSn, channelId);
}
