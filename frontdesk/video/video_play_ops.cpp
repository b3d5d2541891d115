// The controller's synchronous operations on the GUI thread: opening and
// closing devices with their checks, the selected cell's controls and the
// stream-rate choice.
#include <apigate/sdk_records.h>
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include "base/stores/poll_store.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "ui/system_capability.h"
#include "base/helpers/text_convert.h"
#include "video/video_play_controller.h"

namespace {

constexpr int kRightLiveVideo = 11;
constexpr int kFunctionPtz = 4;
constexpr int kFunctionAudio = 5;
constexpr int kFunctionZoom = 9;

HWND OpsMainWindow() {
  AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

void OpsNotice(const char* key) { ShowNotifyMsg(LangText(key), OpsMainWindow()); }

// A notice whose text carries one name (%s).
void OpsNoticeWithName(const char* key, const char* utf8Name) {
  // Only the first %s is replaced, and a text without one is shown as it is. With "%s is offline"
  // and the name "Door" the notice reads "Door is offline". Since nothing is formatted, a percent
  // sign in the name does no harm.
  std::wstring text = LangText(key);
  const size_t mark = text.find(L"%s");
  if (mark != std::wstring::npos) text.replace(mark, 2, Utf8ToCString(utf8Name));
  ShowNotifyMsg(text, OpsMainWindow());
}

PlayWndInfo OpsPlayRecord(HWND window) {
  PlayWndInfo record{};
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetHwndPlayState(window, &record);
  return record;
}

bool OpsHasFunction(int function, HWND window) {
  HubletQzSdk* player = GetQzSdkPtr();
  // Without a player no function counts as supported, so callers refuse.
  return player && player->CheckDeviceFunction(function, window) != 0;
}

bool OpsIsVirtual(const PlayWndInfo& record) { return record.nShareFlag != 0; }

// The volume checks: audio, a playing cell, not a shared device.
bool OpsAudioAllowed(HWND window) {
  // The function is checked before the play state, so a window that fails both gets the audio
  // notice. Each refusal shows exactly one notice.
  if (!OpsHasFunction(kFunctionAudio, window)) {
    OpsNotice("STRING_DEV_NO_SUP_AUDIO_VEPX");
    return false;
  }
  const PlayWndInfo record = OpsPlayRecord(window);
  if (record.emState == em_NoPlay) {
    OpsNotice("STRING_SEL_NO_RT_WND_VCP");
    return false;
  }
  if (OpsIsVirtual(record)) {
    OpsNoticeWithName("STRING_DEV_NO_SUP_AUDIO_TIP_VCP", record.achAlias);
    return false;
  }
  return true;
}

}  // namespace

void VideoPlayController::SetSelectedWnd(HWND window) {
  // Stored before the messages go out, so a handler that asks for the selection gets the new one.
  // A null window clears the selection and is announced in the same way.
  selected_ = window;
  HWND main = MainWindow();
  if (!main) return;
  const WPARAM handle = reinterpret_cast<WPARAM>(window);
  PostMessageW(main, WM_UI_PAUSE_STATE, handle, 0);
  PostMessageW(main, WM_UI_TALK_STATE, handle, 0);
  PostMessageW(main, WM_UI_STREAM_QUALITY, 0, 0);
  PostMessageW(main, WM_UI_CELL_SELECTED, handle, 0);
}

bool VideoPlayController::IsWndPlaying(HWND window) {
  if (!window) return false;
  for (HWND cell : cells_) {
    // A cell in a tour has another state and does not count as playing here; nor does a playing
    // window outside the cell list.
    if (cell == window) return OpsPlayRecord(window).emState == em_RVC;
  }
  return false;
}

void VideoPlayController::OpenDevice(const char* deviceSn, int mode, int extra) {
  HubletDevice* device = GetDevicePtr();
  HubletQzSdk* player = GetQzSdkPtr();
  HubletLogin* login = GetLoginPtr();
  SdkChannelInfo record{};
  // The null tests come first so that the lookup, which also fills the record used below, runs
  // only with a valid device module and serial.
  if (!device || !player || !deviceSn || device->GetDeviceInfoBySn(deviceSn, &record) == 0) {
    OpsNotice("STRING_DEV_INFO_ERR_VCP");
    return;
  }
  HWND main = MainWindow();
  // In playback mode the request goes to replay, so mode and the live checks below are not
  // considered.
  if (playbackMode) {
    if (main) SendMessageW(main, WM_UI_OPEN_REPLAY, reinterpret_cast<WPARAM>(&record), 1);
    return;
  }
  // Mode 1 closes the channel. It comes before the right, online and tour checks, so a channel can
  // be closed even when it could not be opened.
  if (mode == 1) {
    player->StopPlayerWindowById(record.nStoreId, record.nDeviceAutoId, record.nChannelId);
    return;
  }
  if (!login || !login->HasRight(kRightLiveVideo)) {
    OpsNotice("STRING_RT_RIGHT_TIP_VCP");
    return;
  }
  if (!device->IsDeviceOnlineBySn(record.achSerial)) {
    OpsNoticeWithName("STRING_DEV_OFFLINE_TIP_VCP", record.achAlias);
    return;
  }
  // Three tour checks follow, from wide to narrow: a tour of type 2 blocks every opening, then a
  // group tour in the selected cell, then a group tour that holds this channel in whatever window.
  if (PollGroupStore::GetInstance()->tourType == 2) {
    OpsNotice("STRING_GROUP_POLL_TIP_VCP");
    return;
  }
  if (OpsPlayRecord(GetSelectedWnd()).emState == em_GroupTour) {
    OpsNotice("STRING_WND_POLL_TIP_VCP");
    return;
  }
  PlayWndInfo channelState{};
  player->GetChannelPlayState(record.nStoreId, record.nDeviceAutoId, record.nChannelId, &channelState);
  if (channelState.emState == em_GroupTour) {
    OpsNotice("STRING_DEV_POLL_TIP_VCP");
    return;
  }
  int extraValue = extra;
  // Sent, not posted, because the record and the extra value are locals whose addresses the
  // handler reads.
  if (main) SendMessageW(main, WM_UI_PLAY_REQUEST, reinterpret_cast<WPARAM>(&record), reinterpret_cast<LPARAM>(&extraValue));
}

void VideoPlayController::CloseWnd(HWND window) {
  const int state = OpsPlayRecord(window).emState;
  // A touring cell is ended through its tour, with the play state passed on as the kind of tour;
  // stopping just the window is for the other states.
  if (state == em_GroupTour || state == em_RotateTour) {
    StopTour(state, window);
    return;
  }
  if (HubletQzSdk* player = GetQzSdkPtr()) player->StopPlayerWindow(window, 0);
}

void VideoPlayController::OpenReplayDevice(const char* deviceSn) {
  HubletDevice* device = GetDevicePtr();
  SdkChannelInfo record{};
  if (!device || !deviceSn || device->GetDeviceInfoBySn(deviceSn, &record) == 0) {
    OpsNotice("STRING_DEV_INFO_ERR_VCP");
    return;
  }
  if (!device->IsDeviceOnlineBySn(record.achSerial)) {
    OpsNoticeWithName("STRING_DEV_OFFLINE_TIP_VCP", record.achAlias);
    return;
  }
  // The last parameter is 0 here and 1 when OpenDevice forwards a request in playback mode, so the
  // receiver can tell the two apart.
  if (HWND main = MainWindow()) SendMessageW(main, WM_UI_OPEN_REPLAY, reinterpret_cast<WPARAM>(&record), 0);
}

bool VideoPlayController::PtzControl(int type) {
  HubletQzSdk* player = GetQzSdkPtr();
  HWND window = GetSelectedWnd();
  if (!player) return false;
  // Types 5 and 6 need only the zoom function and return before the play-state and shared-device
  // checks.
  if (type == 5 || type == 6) {
    if (!OpsHasFunction(kFunctionZoom, window)) {
      OpsNotice("STRING_DEV_NO_SUP_ZOOM_VEP");
      return false;
    }
    player->PlayerControl(window, type);
    return true;
  }
  const PlayWndInfo record = OpsPlayRecord(window);
  // Type 7 needs a cell that is not idle, but not the PTZ function; the remaining types need the
  // function.
  if (type == 7) {
    if (record.emState == em_NoPlay) {
      OpsNotice("STRING_SEL_NO_RT_WND_VCP");
      return false;
    }
  } else if (!OpsHasFunction(kFunctionPtz, window)) {
    OpsNotice("STRING_DEV_NO_SUP_PTZ_VCP");
    return false;
  }
  if (OpsIsVirtual(record)) {
    OpsNoticeWithName("STRING_DEV_NO_SUP_PTZ_TIP_VCP", record.achAlias);
    return false;
  }
  // Type 8 passes through the same checks but sends nothing, so its result only tells whether
  // control is allowed.
  if (type != 8) player->PlayerControl(window, type);
  return true;
}

bool VideoPlayController::CheckPtz(PlayWndInfo* record, bool showTips) {
  HWND window = GetSelectedWnd();
  HubletQzSdk* player = GetQzSdkPtr();
  PlayWndInfo local{};
  // The caller's record, if given, receives the play state, also when a later check refuses. It is
  // left untouched when the function check fails, as that comes before the read.
  PlayWndInfo* info = record ? record : &local;
  if (!OpsHasFunction(kFunctionPtz, window)) {
    if (showTips) OpsNotice("STRING_DEV_NO_SUP_PTZ_VCP");
    return false;
  }
  if (player) player->GetHwndPlayState(window, info);
  if (!player || info->emState == em_NoPlay) {
    if (showTips) OpsNotice("STRING_SEL_NO_RT_WND_VCP");
    return false;
  }
  if (OpsIsVirtual(*info)) {
    if (showTips) OpsNoticeWithName("STRING_DEV_NO_SUP_PTZ_TIP_VCP", info->achAlias);
    return false;
  }
  // A cell that tours is moved by its tour, not by hand.
  if (info->emState == em_GroupTour || info->emState == em_RotateTour) {
    if (showTips) OpsNotice("STRING_DEV_POLL_TIP_VCP");
    return false;
  }
  return true;
}

bool VideoPlayController::SetWindowVolume(HWND window, int volume) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player || !OpsAudioAllowed(window)) return false;
  player->SetSpeakerVol(window, volume, 0);
  return true;
}

bool VideoPlayController::SetVolume(int volume) {
  HubletQzSdk* player = GetQzSdkPtr();
  HWND window = GetSelectedWnd();
  if (!player || !OpsAudioAllowed(window)) return false;
  // The player is called only for a real change, unlike in SetWindowVolume, which passes on every
  // value. An unchanged volume still counts as success.
  if (player->GetSpeakerVol(window) != volume) player->SetSpeakerVol(window, volume, 0);
  return true;
}

bool VideoPlayController::SetMute(bool mute) {
  HubletQzSdk* player = GetQzSdkPtr();
  HWND window = GetSelectedWnd();
  if (!player) return false;
  const PlayWndInfo record = OpsPlayRecord(window);
  // The play state comes before the audio function here, the reverse of the volume checks, so an
  // idle cell is told that it does not play.
  if (record.emState == em_NoPlay) {
    OpsNotice("STRING_SEL_NO_RT_WND_VCP");
    return false;
  }
  if (!OpsHasFunction(kFunctionAudio, window)) {
    OpsNotice("STRING_DEV_NO_SUP_AUDIO_VCP");
    return false;
  }
  // A cell that is not idle but has no device serial is treated like one without live video.
  if (record.achDeviceSn[0] == '\0') {
    OpsNotice("STRING_SEL_NO_RT_WND_VCP");
    return false;
  }
  if (OpsIsVirtual(record)) {
    OpsNoticeWithName("STRING_DEV_NO_SUP_AUDIO_TIP_VCP", record.achAlias);
    return false;
  }
  player->SetMuteSpeaker(window, mute);
  return true;
}

bool VideoPlayController::PauseSelected(bool pause) {
  HubletQzSdk* player = GetQzSdkPtr();
  HWND window = GetSelectedWnd();
  // Only an idle cell or a missing player is refused, so a touring cell can be paused too.
  if (!player || OpsPlayRecord(window).emState == em_NoPlay) {
    OpsNotice("STRING_SEL_NO_RT_WND_VCP");
    return false;
  }
  player->SetPausePlay(window, pause, 0);
  return true;
}

bool VideoPlayController::IsSelectedPaused() { return IsWndPaused(GetSelectedWnd()); }

bool VideoPlayController::IsWndPaused(HWND window) {
  HubletQzSdk* player = GetQzSdkPtr();
  return player && player->GetPausePlay(window) != 0;
}

void VideoPlayController::ChooseRateType(const char* deviceSn, int windowCount) {
  HubletCfg* config = GetConfigPtr();
  HubletDevice* device = GetDevicePtr();
  if (!config || !device || !deviceSn) return;
  const int remember = config->GetRememberDevice();
  const int batch = config->GetBatchRate();
  const int kept = device->GetDeviceRateType(deviceSn);
  // The device's own type counts only if devices are remembered; otherwise the configured batch
  // type does.
  int type = remember != 0 ? kept : batch;
  SystemCapability* capability = GetSystemCapability();
  // At level 2 more than nine windows force type 0. With batch type 1 and nothing remembered, 9
  // windows keep type 1 and 10 windows get type 0.
  if (capability && capability->GetLevel() == 2 && windowCount > 9) type = 0;
  // The result is written back to the device, so a forced 0 also replaces the type it had before.
  device->SetDeviceRateType(deviceSn, type);
}
