/*
 * Drives a video cell's window from the player's reports. Each report becomes a state code, and
 * ShowPlayState is the one place that turns a code into timers, tip text and animation. The
 * loading timer carries ticks_ and percentage_ forward between calls, while each play report
 * re-arms the stall timer, so OnTimer acts on a stream that has gone quiet. Window messages go
 * first to the virtual handlers, and the base class sees those that no handler claims. The
 * playback cell adds only its own opening state and a filter that accepts record lists for its
 * device's serial.
 */
#include "video/cells/video_wnd_imp.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/animation.h>
#include <vexor/directui/label.h>
#include <vexor/win32/windows.h>

#include <algorithm>

#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

// Only the first "%s" is replaced, by the record's alias; a translation without the mark comes
// back unchanged.
std::wstring CellTextWithName(const char* key, const PlayWndInfo& record) {
  std::wstring text = LangText(key);
  const size_t mark = text.find(L"%s");
  if (mark != std::wstring::npos) text.replace(mark, 2, Utf8ToCString(vexbase::FieldText(record.achAlias).c_str()));
  return text;
}

}  // namespace

// The tens count in every stretch, not only after tick 200, because the last condition stands
// alone: tick 70 advances although it is no multiple of 3. That gives 50 at tick 50, 78 at 120, 97
// at 200, and the last three steps at 210, 220 and 230. The percentage is capped at 100, the tick
// count is not.
void AdvanceLoading(int32_t* ticks, int32_t* percentage) {
  const int32_t tick = ++*ticks;
  if (tick <= 50 || (tick <= 120 && tick % 3 == 0) || (tick <= 200 && tick % 6 == 0) || tick % 10 == 0)
    *percentage = std::min(*percentage + 1, 100);
}

CVideoWndImp::CVideoWndImp() = default;

// A control that the layout lacks, or that has another type, leaves its pointer null, so every use
// of the two members tests it first.
void CVideoWndImp::InitWindow() {
  tipLabel_ = dynamic_cast<DirectUICore::CLabelUI*>(FindWindowControl(L"TipText"));
  anim_ = dynamic_cast<DirectUICore::CAnimationUI*>(FindWindowControl(L"Anim"));
  ApplyAttributeList(L"bordersize=\"2\" bordercolor=\"#FFD7D7D7\"");
}

// Asks the player anew on each call, so the result is the state of this moment. Without a player
// the record stays zeroed.
PlayWndInfo CVideoWndImp::PlayRecord() const {
  PlayWndInfo record{};
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetHwndPlayState(GetHWND(), &record);
  return record;
}

void CVideoWndImp::PaintRootBlack() {
  if (DirectUICore::CControlUI* root = GetWindowManager().GetRoot()) root->SetBkColor(0xFF000000);
}

void CVideoWndImp::StopLoadingAnimation() {
  if (!anim_) return;
  anim_->StopAnimation();
  anim_->SetVisible(false);
}

// An empty text hides the label. The tooltip carries the same text for when the label is too
// narrow to show it.
void CVideoWndImp::SetTipText(const std::wstring& text) {
  if (!tipLabel_) return;
  tipLabel_->SetText(text);
  tipLabel_->SetToolTip(text);
  tipLabel_->SetVisible(!text.empty());
}

// A handler that sets `handled` ends the message with its own result; otherwise that result is
// dropped and the base class's is returned.
LRESULT CVideoWndImp::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  LRESULT result = 0;
  switch (msg) {
    case WM_SIZE: result = OnSize(msg, wParam, lParam, handled); break;
    case WM_TIMER: result = OnTimer(msg, wParam, lParam, handled); break;
    case WM_LBUTTONDOWN: result = OnLButtonDown(msg, wParam, lParam, handled); break;
    case WM_LBUTTONUP: result = OnLButtonUp(msg, wParam, lParam, handled); break;
    case WM_RBUTTONDOWN: result = OnRButtonDown(msg, wParam, lParam, handled); break;
    case WM_RBUTTONUP: result = OnRButtonUp(msg, wParam, lParam, handled); break;
    default: break;
  }
  if (handled) return result;
  result = CControlWndUI::HandleMessage(msg, wParam, lParam);
  // The player redraws after the base class has painted, or the controls' background would cover
  // the picture.
  if (msg == WM_PAINT) {
    if (HubletQzSdk* player = GetQzSdkPtr()) player->RefreshPlayWnd(GetHWND());
  }
  return result;
}

// `handled` stays false, so the base class still lays the window out. The player takes the height
// before the width.
LRESULT CVideoWndImp::OnSize(UINT, WPARAM, LPARAM lParam, bool&) {
  PostMessageW(GetHWND(), WM_PAINT, 0, 0);
  if (HubletQzSdk* player = GetQzSdkPtr())
    player->ResetWindowScale(static_cast<int>(VexHandleValue(GetHWND())), HIWORD(lParam), LOWORD(lParam));
  return 1;
}

// The four button handlers claim their message and do nothing, which keeps clicks from the base
// class until a derived cell overrides them.
LRESULT CVideoWndImp::OnLButtonDown(UINT, WPARAM, LPARAM, bool& handled) {
  handled = true;
  return 0;
}

LRESULT CVideoWndImp::OnLButtonUp(UINT, WPARAM, LPARAM, bool& handled) {
  handled = true;
  return 0;
}

LRESULT CVideoWndImp::OnRButtonDown(UINT, WPARAM, LPARAM, bool& handled) {
  handled = true;
  return 0;
}

LRESULT CVideoWndImp::OnRButtonUp(UINT, WPARAM, LPARAM, bool& handled) {
  handled = true;
  return 0;
}

// At 100 percent the counters are cleared and the timer killed before the player is called, so a
// loading state that follows starts again from 0.
LRESULT CVideoWndImp::OnTimer(UINT, WPARAM timerId, LPARAM, bool&) {
  HWND window = GetHWND();
  HubletQzSdk* player = GetQzSdkPtr();
  if (timerId == kCellLoadingTimer) {
    AdvanceLoading(&ticks_, &percentage_);
    if (percentage_ < 100) {
      SetTipText(LangFormat("STRING_STREAM_LOAD_VDP", percentage_));
      return 1;
    }
    ticks_ = 0;
    percentage_ = 0;
    KillTimer(window, kCellLoadingTimer);
    const PlayWndInfo record = PlayRecord();
    if (!player) return 1;
    // A live stream that asked for it starts again; any other one is
    // stopped as timed out (the player reports it back as code 4).
    if (record.emState == em_RVC && record.nRestartFlag != 0) {
      player->ReStartPlay(window, record.nRestartFlag);
    } else {
      player->StopPlayerWindow(window, 1);
    }
  } else if (timerId == kCellHideTipTimer) {
    KillTimer(window, kCellHideTipTimer);
    SetTipText(std::wstring());
  } else if (timerId == kCellStallTimer) {
    // A paused stream keeps its timer and is looked at again after another 20 seconds; it is
    // restarted only once a tick finds it running. A window no longer in em_RVC just loses the
    // timer.
    const PlayWndInfo record = PlayRecord();
    if (record.emState != em_RVC) {
      KillTimer(window, kCellStallTimer);
    } else if (record.nPaused == 0) {
      KillTimer(window, kCellStallTimer);
      if (player) player->ReStartPlay(window, 1);
    }
  }
  return 1;
}

void CVideoWndImp::OnPlayOpened(HWND) { ShowPlayState(PlayRecord(), kCellLoading); }
void CVideoWndImp::OnPlayStarted(HWND) { ShowPlayState(PlayRecord(), kCellStreamStarting); }
void CVideoWndImp::OnPlayInfo(const PlayWndInfo& record) { ShowPlayState(PlayWndInfo(record), kCellPlayInfo); }
void CVideoWndImp::OnPlayStopped(HWND) { ShowPlayState(PlayRecord(), kCellStreamShown); }

void CVideoWndImp::OnPlayError(const PlayWndInfo& record, int kind) {
  ShowPlayState(PlayWndInfo(record), PlayFailureState(kind));
}

// The codes handled in the switch return from it. Any other code means that the play ended: it
// falls through to the common clean-up and then picks its closing text.
void CVideoWndImp::ShowPlayState(const PlayWndInfo& record, int code) {
  HWND window = GetHWND();
  stateCode_ = code;
  switch (code) {
    case kCellChecking:
      PaintRootBlack();
      SetTipText(LangText("STRING_DEV_INFO_CHECK_TIP_VDP"));
      KillTimer(window, kCellHideTipTimer);
      KillTimer(window, kCellStallTimer);
      return;
    case kCellLoading:
    case kCellReplayLoading:
      KillTimer(window, kCellStallTimer);
      KillTimer(window, kCellHideTipTimer);
      PaintRootBlack();
      // Setting a timer whose id is already running replaces it, so a repeated loading report does
      // not speed up the count. The counters are not reset here, so the percentage goes on from
      // where it stood.
      SetTimer(window, kCellLoadingTimer, kCellLoadingMs, nullptr);
      if (anim_) {
        anim_->SetVisible(true);
        anim_->PlayAnimation();
      }
      SetTipText(LangFormat("STRING_STREAM_LOAD_VDP", percentage_));
      return;
    case kCellStreamStarting:
      KillTimer(window, kCellStallTimer);
      return;
    case kCellStreamShown:
      SetTipText(std::wstring());
      KillTimer(window, kCellLoadingTimer);
      ticks_ = 0;
      percentage_ = 0;
      StopLoadingAnimation();
      return;
    case kCellPlayInfo:
      // Re-arming on each report makes the timer fire only after 20 seconds without one.
      KillTimer(window, kCellStallTimer);
      SetTimer(window, kCellStallTimer, kCellStallMs, nullptr);
      return;
    default: break;
  }
  ticks_ = 0;
  percentage_ = 0;
  KillTimer(window, kCellLoadingTimer);
  KillTimer(window, kCellStallTimer);
  StopLoadingAnimation();
  PaintRootBlack();
  Invalidate();
  if (code == kCellClosedQuiet) {
    SetTipText(std::wstring());
  } else if (code == kCellTimedOut) {
    SetTipText(CellTextWithName("STRING_DEV_CLOSE_TIMEOUT_VDP", record));
  } else if (code == kCellViewLimit) {
    SetTipText(LangText("STRING_DEV_LIMIT_CHECK_TIP_VDP"));
  } else {
    SetTipText(CellTextWithName("STRING_DEV_CLOSE_VDP", record));
  }
}

void CReplayWndImp::OnPlaybackOpened(const PlayWndInfo& record) { ShowPlayState(PlayWndInfo(record), kCellReplayLoading); }

void CReplayWndImp::OnRecordList(WPARAM, int) {}

// `handled` turns true only for the cell whose scale names this serial, so a caller can tell
// whether the list was taken. The serial is cut to 127 bytes of UTF-8 before the comparison, so a
// scale serial longer than that would not match.
LRESULT CReplayWndImp::RecordListFor(WPARAM wParam, LPARAM lParam, int kind, bool& handled) {
  const auto* serial = reinterpret_cast<const wchar_t*>(lParam);
  if (!serial) return 0;
  std::string utf8 = vexbase::WideToUtf8(serial);
  if (utf8.size() > 127) utf8.resize(127);
  if (utf8 != GetScaleDeviceSn()) return 0;
  OnRecordList(wParam, kind);
  handled = true;
  return 0;
}

LRESULT CReplayWndImp::OnCloudRecordListMsg(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  return RecordListFor(wParam, lParam, 2, handled);
}

LRESULT CReplayWndImp::OnRecordListMsg(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  return RecordListFor(wParam, lParam, 3, handled);
}
