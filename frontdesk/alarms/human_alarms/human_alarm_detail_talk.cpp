// The detail window's device voice: the 60-second talk to the store, the
// 30-second alarm sound, their countdowns on the window's timers, and the
// initial-seek fallback timer.
#include <apigate/widget_records.h>
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/win32/windows.h>

#include <vector>

#include "alarms/human_alarms/human_alarm_detail_dlg.h"
#include "alarms/human_alarms/human_deal_dlgs.h"
#include "alarms/human_alarms/human_wnd_ui.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/demonstration_login.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

constexpr const wchar_t* kHumanTalkSpeakImage = L"file='Human_Alarm/BTN_HUMAN_SPEAK.png' source='0,0,90,90'";
constexpr const wchar_t* kHumanTalkUnspeakImage = L"file='Human_Alarm/BTN_HUAMN_UNSPEAK.png'";
constexpr const wchar_t* kHumanSoundEnabledImage = L"file='CASH_ENABLE.png'";
constexpr const wchar_t* kHumanSoundDisabledImage = L"file='CASH_DISABLE.png'";
constexpr int kHumanTalkRight = 13;
constexpr int kHumanTalkTagCall = 1;
constexpr int kHumanTalkTagSound = 2;

// Set to kTalkSeconds when a talk starts and lowered by kTalkTimer. It lives outside the dialog so
// that the static TalkCountdown can read it without an open window.
int g_humanTalkCountdown = 0;

}  // namespace

int CHumanAlarmDetailDlg::TalkCountdown() { return g_humanTalkCountdown; }

void CHumanAlarmDetailDlg::SetRecordUsable(bool usable) {
  if (!btnRecord_) return;
  btnRecord_->SetEnabled(usable);
  btnRecord_->SetBkImage(usable ? kHumanTalkSpeakImage : kHumanTalkUnspeakImage);
}

// An n of 0 or below also ends a running sound: its timer is killed and the file stopped, so
// finishing and cancelling a sound both come through here. At 0 the button is usable; at -1 it
// stays greyed while a query or a talk is on.
void CHumanAlarmDetailDlg::SetDeviceAlarmCountdown(int n) {
  soundCountdown_ = n;
  if (!btnDeviceAlarm_) return;
  if (n > 0) {
    btnDeviceAlarm_->SetText(LangFormat("STRING_SEND_SEC", n));
    btnDeviceAlarm_->SetBkImage(kHumanSoundDisabledImage);
    btnDeviceAlarm_->SetEnabled(false);
    return;
  }
  btnDeviceAlarm_->SetText(LangText("STRING_DEVICE_ALARM_DTL"));
  btnDeviceAlarm_->SetBkImage(n == 0 ? kHumanSoundEnabledImage : kHumanSoundDisabledImage);
  btnDeviceAlarm_->SetEnabled(n == 0);
  if (sendContainer_) pm_.KillTimer(sendContainer_, kSoundTimer);
  if (HubletQzSdk* player = GetQzSdkPtr()) player->StopSpeakFile();
}

bool CHumanAlarmDetailDlg::CheckTalkAllowed(std::wstring* error) const {
  // The first failing test gives the reason, and a missing login counts as a missing right. The
  // share flag is tested apart because its message needs the device's name from the record. A null
  // error is allowed when just the answer matters.
  const PlayWndInfo record = VideoRecord();
  const char* reason = nullptr;
  HubletLogin* login = GetLoginPtr();
  if (IsDemonstrationLogin()) reason = "STRING_NO_PRO_TIP";
  else if (record.emState != em_RVC) reason = "STRING_NO_VIDEO_WND_TIP_VEP";
  else if (!login || login->HasRight(kHumanTalkRight) == 0) reason = "STRING_AUDIO_RIGHT_TIP_VEP";
  if (reason) {
    if (error) *error = LangText(reason);
    return false;
  }
  if (record.nShareFlag != 0) {
    if (error)
      *error = LangFormatText("STRING_DEV_NO_SUP_AUDIO_VEP", Utf8ToCString(vexbase::FieldText(record.achAlias).c_str()));
    return false;
  }
  return true;
}

// Both voice controls go off until OnDeviceFunction takes the answer. The tag travels as user data
// and tells it which of the two actions to start. Passing -1 also stops a sound that is still
// playing.
void CHumanAlarmDetailDlg::AskDeviceFunction(int tag) {
  SetDeviceAlarmCountdown(-1);
  SetRecordUsable(false);
  SdkQueryDeviceFunctionParam query{};
  query.nStoreId = alarm_.store_id;
  query.nDeviceAutoId = alarm_.device_auto_id;
  query.nChannelId = alarm_.channel_id;
  query.nAbilityType = kAbilityTalk;
  query.nUserData = tag;
  HubletQzSdk* player = GetQzSdkPtr();
  const int result = player ? player->QueryDeviceFunction(&query) : -1;
  AppContext* context = GetAppContext();
  // A result of 0 or more is already the answer and is sent on as the device-function message;
  // SendMessageW returns after the window has handled it. A negative result sends nothing here.
  if (result >= 0 && context && context->hHumanAlarmDetailDlg)
    ::SendMessageW(context->hHumanAlarmDetailDlg, WM_UI_DEVICE_FUNCTION, static_cast<WPARAM>(result), tag);
}

void CHumanAlarmDetailDlg::OnCall(DirectUICore::TNotifyUI&) {
  if (!btnRecord_) return;
  // The option has already flipped when this runs: selected means the user wants to talk,
  // unselected that the talk should stop.
  if (btnRecord_->IsSelected()) {
    // Selected again only when the device says it can talk.
    btnRecord_->Selected(false, false);
    std::wstring error;
    if (!CheckTalkAllowed(&error)) {
      ShowNotifyMsg(error, VideoHwnd());
      return;
    }
    AskDeviceFunction(kHumanTalkTagCall);
    return;
  }
  // Stopping by hand discards the recording instead of sending it. The sound button, disabled
  // since AskDeviceFunction, then becomes usable again.
  StopTalkUi();
  SetDeviceAlarmCountdown(0);
}

void CHumanAlarmDetailDlg::OnDeviceAlarm(DirectUICore::TNotifyUI&) {
  std::wstring error;
  if (!CheckTalkAllowed(&error)) {
    ShowNotifyMsg(error, VideoHwnd());
    return;
  }
  AskDeviceFunction(kHumanTalkTagSound);
}

// Result 0 means the device has no voice, and both controls come back; other values start the
// tagged action. A talk leaves the sound countdown at -1 and a sound disables the talk button, so
// neither can be started from its button during the other.
void CHumanAlarmDetailDlg::OnDeviceFunction(int result, int tag) {
  SetRecordUsable(true);
  HubletQzSdk* player = GetQzSdkPtr();
  if (result == 0) {
    SetDeviceAlarmCountdown(0);
    AppContext* context = GetAppContext();
    ShowNotifyMsg(LangText("STRING_DEV_NO_SUP_AUDIO_VEPX"), context ? context->hMainWnd : nullptr);
    return;
  }
  if (tag == kHumanTalkTagCall) {
    g_humanTalkCountdown = kTalkSeconds;
    talking_ = true;
    if (lbSend_) lbSend_->SetText(LangFormat("STRING_SEND_SEC", kTalkSeconds));
    if (sendContainer_) {
      sendContainer_->SetVisible(true);
      pm_.SetTimer(sendContainer_, kTalkTimer, 1000);
    }
    if (btnRecord_) {
      btnRecord_->Selected(true, false);
      btnRecord_->SetToolTip(LangText("STRING_HUMAN_STOPSPEAK_DTL"));
    }
    if (player) player->StartRecord(VideoHwnd());
  } else if (tag == kHumanTalkTagSound) {
    SetRecordUsable(false);
    SetDeviceAlarmCountdown(kSoundSeconds);
    if (sendContainer_) pm_.SetTimer(sendContainer_, kSoundTimer, 1000);
    if (player) player->StartSpeakFile(VideoHwnd());
  }
}

// Leaves the talk: the option and its texts back, the countdown stopped,
// and a recording still open discarded.
void CHumanAlarmDetailDlg::StopTalkUi() {
  if (btnRecord_) {
    btnRecord_->Selected(false, false);
    btnRecord_->SetToolTip(LangText("STRING_HUMAN_SOUNDSPEAK_DTL"));
  }
  if (sendContainer_) {
    sendContainer_->SetVisible(false);
    pm_.KillTimer(sendContainer_, kTalkTimer);
  }
  // With no recording open there is nothing to discard. A caller that wants another ending than
  // StopRecord(false) clears talking_ before calling.
  if (!talking_) return;
  talking_ = false;
  if (HubletQzSdk* player = GetQzSdkPtr()) player->StopRecord(false);
}

void CHumanAlarmDetailDlg::SendRecordingNow() {
  // The flag is saved and cleared first, or StopTalkUi would discard the recording before
  // StopRecord(true) could send it. With no talk open, this just resets the controls.
  const bool wasTalking = talking_;
  talking_ = false;
  StopTalkUi();
  if (wasTalking) {
    if (HubletQzSdk* player = GetQzSdkPtr()) player->StopRecord(true);
  }
  SetDeviceAlarmCountdown(0);
}

void CHumanAlarmDetailDlg::OnTalkFailed(bool startRefused) {
  // Cleared first so that StopTalkUi restores the controls without calling StopRecord for a talk
  // that has already failed.
  talking_ = false;
  StopTalkUi();
  if (lbRecord_) lbRecord_->SetText(LangText("STRING_HUMAN_SOUNDSPEAK_DTL"));
  if (startRefused) SetDeviceAlarmCountdown(0);
}

void CHumanAlarmDetailDlg::OnTimer(DirectUICore::TNotifyUI& msg) {
  switch (msg.wParam) {
    case kTalkTimer:
      // From 60, the first tick shows 59 and the 60th reaches 0, which sends the recording rather
      // than dropping it.
      if (--g_humanTalkCountdown <= 0) {
        pm_.KillTimer(sendContainer_, kTalkTimer);
        SendRecordingNow();
      } else if (lbSend_) {
        lbSend_->SetText(LangFormat("STRING_SEND_SEC", g_humanTalkCountdown));
      }
      return;
    case kSoundTimer:
      // From 30, the 30th tick gives 0, and the setter then kills this timer and stops the file.
      // The talk button, disabled for the length of the sound, comes back at that point.
      SetDeviceAlarmCountdown(soundCountdown_ - 1);
      if (soundCountdown_ == 0) SetRecordUsable(true);
      return;
    case kFirstSeekTimer: OnFirstSeekTimer(); return;
    default: return;
  }
}

void CHumanAlarmDetailDlg::OnFirstSeekTimer() {
  // The lists come after the timer on a busy machine or a slow link: an
  // alarm whose lists have not come is not one without a recording.
  const bool waited = firstSeekTurns_ > 0;
  // A turn is counted while lists are awaited: seven are put off and the eighth goes on, about 40
  // seconds at 5000 ms a turn. waited is read before the increment, so it tells of earlier turns,
  // not this one.
  if (firstSeekPending_ && videoWnd_ && videoWnd_->ListsAwaited() > 0 && ++firstSeekTurns_ < kFirstSeekTurns) return;
  pm_.KillTimer(sendContainer_, kFirstSeekTimer);
  // A play started while the timer waited (the user's live video): the
  // first seek is no longer the user's wish.
  if (waited && !firstSeekPending_) return;
  firstSeekPending_ = false;
  FirstSeek();
}

void CHumanAlarmDetailDlg::OnOfflineProcess(DirectUICore::TNotifyUI&) {
  COfflineProcessDlg::Show(GetHWND(), std::vector<int32_t>{alarm_.id});
}
