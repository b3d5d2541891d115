// The playback page's sound switch and volume, digital zoom, full screen
// and the cell tools of the side panel (snapshot, report and create event).
// Sound lives in the player module, the zoom and full-screen flags in
// ReplayWndList; the dialogs belong to the main window.
#include <apigate/store_records.h>
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/directui/button.h>
#include <vexor/directui/progress.h>
#include <vexor/win32/windows.h>

#include "playback/page/video_replay_page.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "video/cells/replay_wnd_ui.h"
#include "video/cells/video_cell_tools.h"
#include "video/cells/video_wnd_lists.h"

namespace {

constexpr int kToolsSoundFunction = 5;
constexpr int kToolsKeptRatioMode = 1;
constexpr int kToolsRightCreateEvent = 30;
constexpr int kToolsAuthorityCreateEvent = 3;
constexpr int32_t kToolsCreateEventWidget = 1000067;

}  // namespace

PlayWndInfo CVideoReplayPage::CurrentRecord() const {
  PlayWndInfo record{};
  HubletQzSdk* player = GetQzSdkPtr();
  if (player && pCurCell) player->GetHwndPlayState(pCurCell->GetHWND(), &record);
  return record;
}

// --- sound

bool CVideoReplayPage::ToggleSound(bool selectedAtClick) {
  HubletQzSdk* player = GetQzSdkPtr();
  const PlayWndInfo record = CurrentRecord();
  const HWND window = pCurCell ? pCurCell->GetHWND() : nullptr;
  const bool playing = record.emState != em_NoPlay;
  const bool sounding = playing && player && player->CheckDeviceFunction(kToolsSoundFunction, window) != 0;
  if (sounding) {
    player->SetMuteSpeaker(window, player->GetMuteSpeaker(window) == 0);
    return true;
  }
  ShowNotifyMsg(LangText(playing ? "STRING_DEV_NO_SUP_VOLUMN_VEP" : "STRING_SEL_NONE_VIDEO_PLAY_VEP"), MainWindow());
  if (pBtnReplaySpeak) {
    pBtnReplaySpeak->Selected(!selectedAtClick, false);
    pBtnReplaySpeak->SetToolTip(LangText(selectedAtClick ? "STRING_SPEAK_VEP" : "STRING_CANCEL_SPEAK_VEP"));
  }
  return false;
}

// A refusal, and a value equal to the one in force, put the slider back to
// 0; only another value reaches the player.
bool CVideoReplayPage::SetVolume(int value) {
  HubletQzSdk* player = GetQzSdkPtr();
  const PlayWndInfo record = CurrentRecord();
  const HWND window = pCurCell ? pCurCell->GetHWND() : nullptr;
  bool ok = player != nullptr;
  if (record.emState == em_NoPlay) {
    ShowNotifyMsg(LangText("STRING_SEL_NONE_VIDEO_PLAY_VEP"), MainWindow());
    ok = false;
  } else if (player && player->CheckDeviceFunction(kToolsSoundFunction, window) == 0) {
    ShowNotifyMsg(LangText("STRING_DEV_NO_SUP_VOLUMN_VEP"), MainWindow());
    ok = false;
  }
  if (!ok) {
    if (pVolumeSlider) pVolumeSlider->SetValue(0);
    return false;
  }
  if (player->GetSpeakerVol(window) != value) {
    player->SetSpeakerVol(window, value, 0);
  } else if (pVolumeSlider) {
    pVolumeSlider->SetValue(0);
  }
  return true;
}

bool CVideoReplayPage::ShowSoundState(HWND window) {
  CReplayWndUI* cell = CellOfWindow(window);
  HubletQzSdk* player = GetQzSdkPtr();
  if (!cell || !player) return false;
  const bool muted = player->GetMuteSpeaker(window) != 0;
  if (pBtnReplaySpeak) {
    pBtnReplaySpeak->Selected(muted, false);
    pBtnReplaySpeak->SetToolTip(LangText(muted ? "STRING_CANCEL_SPEAK_VEP" : "STRING_SPEAK_VEP"));
  }
  PlayWndInfo record{};
  player->GetHwndPlayState(window, &record);
  if (pVolumeSlider) {
    pVolumeSlider->SetEnabled(record.hWnd != 0);
    pVolumeSlider->SetValue(player->GetSpeakerVol(window));
  }
  if (record.nAudioState > 0) cell->ApplyListenLook(record);
  return true;
}

void CVideoReplayPage::OnSpeakButton(DirectUICore::TNotifyUI& msg) {
  // The option has toggled already: its state now is the one the click read.
  auto* option = dynamic_cast<DirectUICore::COptionUI*>(msg.sender);
  ToggleSound(option && option->IsSelected());
}

void CVideoReplayPage::OnVolumeChanged(DirectUICore::TNotifyUI&) {
  if (pVolumeSlider) SetVolume(pVolumeSlider->GetValue());
}

// Left unhandled: the main window's other listeners of the cell's sound
// still hear it.
LRESULT CVideoReplayPage::OnTalkState(WPARAM wParam, LPARAM, bool&) {
  ShowSoundState(reinterpret_cast<HWND>(wParam));
  return 0;
}

// --- digital zoom and full screen

void CVideoReplayPage::ToggleDigitalZoom(bool selectedAtClick) {
  ReplayWndList* list = ReplayWndList::GetInstance();
  list->zoomMode = selectedAtClick ? 0 : 1;
  HubletQzSdk* player = GetQzSdkPtr();
  HubletDevice* device = GetDevicePtr();
  if (!player) return;
  for (HWND window : list->windows) {
    PlayWndInfo record{};
    player->GetHwndPlayState(window, &record);
    if (record.emState == em_NoPlay) continue;
    if (selectedAtClick && device && device->GetDeviceWndRatio(record.achDeviceSn) == kToolsKeptRatioMode) {
      player->SetWindowRatio(window, kToolsKeptRatioMode);
    } else {
      player->SetWindowScale(window, 0, 0, 0.0f);
    }
  }
}

void CVideoReplayPage::OnZoomButton(DirectUICore::TNotifyUI& msg) {
  auto* option = dynamic_cast<DirectUICore::COptionUI*>(msg.sender);
  ToggleDigitalZoom(option && option->IsSelected());
}

// The main window's own handler switches the page to full screen; the page
// only gives up an expanded cell of the one-cell grid first.
void CVideoReplayPage::OnFullButton(DirectUICore::TNotifyUI&) {
  if (nSplitCount > 1 && pCurSplitButton == pBtnOneScreen && pExpandedCell) {
    pExpandedCell->expanded = false;
    pExpandedCell = nullptr;
  }
}

LRESULT CVideoReplayPage::OnPageFullScreen(WPARAM wParam, LPARAM, bool& handled) {
  if (wParam != 1) return 0;
  if (pBtnReplayFull) pBtnReplayFull->Selected(ReplayWndList::GetInstance()->cellFullScreen != 0, false);
  handled = true;
  return 0;
}

// --- snapshot and events

void CVideoReplayPage::OnSnapShotButton(DirectUICore::TNotifyUI&) {
  if (m_pOwner && pCurCell) SendMessageW(m_pOwner->GetHWND(), WM_UI_SNAPSHOT, reinterpret_cast<WPARAM>(pCurCell->GetHWND()), 0);
}

void CVideoReplayPage::OnReportEventButton(DirectUICore::TNotifyUI&) {
  if (m_pOwner && pCurCell) {
    SendMessageW(m_pOwner->GetHWND(), WM_UI_REPORT_EVENT, reinterpret_cast<WPARAM>(pCurCell->GetHWND()), 0);
  }
}

bool CVideoReplayPage::CreateEvent() {
  HubletQzSdk* player = GetQzSdkPtr();
  const HWND main = MainWindow();
  if (!player || player->GetAuthoritySwitch(kToolsAuthorityCreateEvent) == 0) {
    ShowNotifyMsg(LangText("STRING_NO_SUPPORT"), main);
    return false;
  }
  if (!CellHasRight(kToolsRightCreateEvent)) {
    ShowNotifyMsg(LangText("STRING_EVENT_RIGHT_TIP_VEP"), main);
    return false;
  }
  const PlayWndInfo record = CurrentRecord();
  if (record.emState == em_NoPlay) {
    ShowNotifyMsg(LangText("STRING_NO_VIDEO_WND_TIP_MDP"), main);
    return false;
  }
  SdkStoreWidgetParam check{};
  check.nStoreId = record.nStoreId;
  check.nWidgetId = kToolsCreateEventWidget;
  check.anCaller1[0] = kToolsRightCreateEvent;
  check.anCaller1[1] = 0;
  check.anCaller1[2] = static_cast<int32_t>(VexHandleValue(pCurCell->GetHWND()));
  player->CheckStoreWidget(&check);
  return true;
}

void CVideoReplayPage::OnCreateEventButton(DirectUICore::TNotifyUI&) { CreateEvent(); }
