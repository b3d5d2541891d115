/*
 * Runs a message box from setup to result. The caller stores its texts, type and countdown through
 * the setters and public fields, then creates the window, and Init turns those values into
 * controls and starts the timer. A button press, the close button or the last timer tick goes
 * through FinishWith, which closes the window with 1 or 2. The owner is disabled in Init and
 * enabled again as the window closes, so the box acts as a modal one even without a modal loop.
 */
#include "ui/message_box_dlg.h"

#include <hublet/hublet.h>
#include <vexor/directui/button.h>
#include <vexor/directui/label.h>
#include <vexor/directui/text_fit.h>

#include "base/helpers/app_paths.h"
#include "ui/client_ini.h"
#include "ui/lang_text.h"

using DirectUICore::CControlUI;
using DirectUICore::TNotifyUI;

namespace {

// Word break, edit control, path, end and word ellipsis.
constexpr UINT kNoteTextFlags = 0x4E010;
// The comparison is strict: a text of 100 characters gets no tooltip, one of 101 does.
constexpr size_t kTooltipFromChars = 100;
// A box widens up to this for a long text before the text wraps.
constexpr int kBoxMaxClientWidth = 560;

// A null control is skipped here and in SetBoxText, so a layout may leave controls out and setters
// may run before Init has looked them up.
void ShowBoxControl(CControlUI* control, bool visible) {
  if (control) control->SetVisible(visible);
}

void SetBoxText(CControlUI* control, const std::wstring& text) {
  if (control) control->SetText(text);
}

std::wstring BoxSecondsSuffix(const wchar_t* format, int seconds) {
  wchar_t text[32];
  std::swprintf(text, 32, format, seconds);
  return text;
}

}  // namespace

// The timer row matches the name of the root control, which Init also looks up for SetTimer, so
// the two names must change together. The check box goes through OnNoRemind to the virtual
// OnNoRemindClick, so a derived box changes the action without a table of its own.
UI_BEGIN_EVENT_TABLE(CMessageBoxDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"OK", OnOk)
UI_ON_NOTIFY(L"click", L"OK_Center", OnOkCenter)
UI_ON_NOTIFY(L"click", L"Cancel", OnCancel)
UI_ON_NOTIFY(L"timer", L"NotifyMsgDlg", OnTimer)
UI_ON_NOTIFY(L"click", L"CBoxTrade", OnNoRemind)
UI_END_EVENT_TABLE()

CMessageBoxDlg::CMessageBoxDlg(const DirectUICore::UIString& layout, bool selfDelete)
    : CAppWindow(layout, 255, selfDelete) {}

void CMessageBoxDlg::SetMsgInfo(const MsgBoxParam& param) { param_ = param; }

// Zero is ignored and leaves an earlier setting in place, unlike in SetButtonCountdown. Both
// setters write the same autoCloseSeconds_, so the later call decides the length.
void CMessageBoxDlg::SetLabelCountdown(int seconds) {
  if (seconds == 0) return;
  autoCloseSeconds_ = seconds;
  countdownInLabel_ = true;
}

// Zero switches the button countdown off. It also clears the shared length, and with it a label
// countdown set earlier.
void CMessageBoxDlg::SetButtonCountdown(int seconds) {
  autoCloseSeconds_ = seconds;
  elapsedSeconds_ = 0;
  countdownOnButton_ = seconds != 0;
}

// Init reads the flag once, so a call after the window is built changes nothing on screen.
void CMessageBoxDlg::EnableButtons(bool enabled) { buttonsEnabled_ = enabled; }

// Works at either time: before Init the pointers are null and the flag carries the wish,
// afterwards the row appears at once.
void CMessageBoxDlg::ShowNoRemindCheck() {
  showNoRemind_ = true;
  ShowBoxControl(noRemindBox_, true);
  ShowBoxControl(noRemindRow_, true);
}

void CMessageBoxDlg::ShowContentRow() { showContent_ = true; }

// The type sets captions and visibility first, then the caller's own texts override them. The
// order matters, because the switch would otherwise write the standard captions over the custom
// ones.
void CMessageBoxDlg::ApplyButtonTexts() {
  switch (param_.type) {
    case 0:
      ShowBoxControl(ok_, false);
      ShowBoxControl(cancel_, false);
      ShowBoxControl(okCenter_, true);
      SetBoxText(okCenter_, LangText("STRING_OK_WITH_SPACE"));
      break;
    case 1:
      SetBoxText(ok_, LangText("STRING_OK_WITH_SPACE"));
      SetBoxText(cancel_, LangText("STRING_CANCEL_WITH_SPACE"));
      ShowBoxControl(okCenter_, false);
      break;
    case 2:
      SetBoxText(ok_, LangText("STRING_YES"));
      SetBoxText(cancel_, LangText("STRING_NO"));
      ShowBoxControl(okCenter_, false);
      break;
    case 3:
      SetBoxText(ok_, LangText("STRING_REDOWNLOAD"));
      SetBoxText(cancel_, LangText("STRING_CANCEL_WITH_SPACE"));
      ShowBoxControl(okCenter_, false);
      break;
    case 99:
      ShowBoxControl(ok_, false);
      ShowBoxControl(cancel_, false);
      ShowBoxControl(okCenter_, false);
      break;
    default:
      break;
  }
  // Both texts are needed: with okText alone the captions of the type stay.
  if (!okText.empty() && !cancelText.empty()) {
    SetBoxText(ok_, okText);
    SetBoxText(cancel_, cancelText);
    ShowBoxControl(okCenter_, false);
  }
  if (!centerText.empty()) {
    SetBoxText(okCenter_, centerText);
    ShowBoxControl(ok_, false);
    ShowBoxControl(cancel_, false);
  }
}

// Returns the button that shows the seconds and its caption without them, so that each tick can
// build the text anew instead of adding to the last one.
CControlUI* CMessageBoxDlg::CountingButton(std::wstring* baseText) const {
  if (param_.type == 0) {
    *baseText = LangText("STRING_OK");
    return okCenter_;
  }
  // Types 3 and 99 have no counting button. The caption step is then skipped, but the timer still
  // runs and closes the box.
  if (param_.type != 1 && param_.type != 2) return nullptr;
  if (countdownButton == 1) {
    *baseText = LangText(param_.type == 2 ? "STRING_NO" : "STRING_CANCEL");
    return cancel_;
  }
  *baseText = LangText(param_.type == 2 ? "STRING_YES" : "STRING_OK");
  return ok_;
}

void CMessageBoxDlg::Init() {
  if (param_.owner) EnableWindow(param_.owner, FALSE);
  root_ = FindControl(L"NotifyMsgDlg");
  title_ = FindControl(L"title");
  ok_ = FindControl(L"OK");
  okCenter_ = FindControl(L"OK_Center");
  cancel_ = FindControl(L"Cancel");
  note_ = FindControl(L"note");
  timer_ = FindControl(L"timer");
  noRemindBox_ = FindControl(L"CBoxTrade");
  noRemindRow_ = FindControl(L"hLayoutTrade");
  content_ = FindControl(L"Content");

  SetBoxText(title_, param_.title);
  SetBoxText(note_, param_.text);
  if (note_ && param_.text.size() > kTooltipFromChars) {
    note_->SetToolTip(param_.text);
    note_->SetToolTipWidth(400);
  }
  ShowBoxControl(noRemindRow_, showNoRemind_);
  ShowBoxControl(noRemindBox_, showNoRemind_);
  // Must come before the countdown below, which writes over the caption of the counting button.
  ApplyButtonTexts();

  const bool counting = autoCloseSeconds_ != 0;
  if (countdownInLabel_ && counting) {
    SetBoxText(timer_, LangFormat("STRING_TIP_TIMER_AUTO_CLOSE", autoCloseSeconds_));
    ShowBoxControl(timer_, true);
  } else {
    ShowBoxControl(timer_, false);
  }
  if (countdownOnButton_ && counting) {
    std::wstring base;
    // Shows the full length before the first tick, which comes a second later: 5 gives the suffix
    // "(5 S)".
    if (CControlUI* button = CountingButton(&base)) button->SetText(base + BoxSecondsSuffix(L"(%d S)", autoCloseSeconds_));
  }
  // The timer hangs on the root control, so without root_ the box does not close by itself.
  if ((countdownInLabel_ || countdownOnButton_) && counting && root_) pm_.SetTimer(root_, kCountdownTimer, 1000);
  if (!buttonsEnabled_) {
    if (ok_) ok_->SetEnabled(false);
    if (cancel_) cancel_->SetEnabled(false);
  }
  ShowBoxControl(content_, showContent_);
  if (auto* label = dynamic_cast<DirectUICore::CLabelUI*>(note_)) {
    label->SetTextStyle(label->GetTextStyle() | kNoteTextFlags);
    // The box takes the room its text needs, so the ellipsis never cuts it.
    DirectUICore::FitWindowToText(*this, pm_, label, kBoxMaxClientWidth);
  }
  // So does the row under it, whose text may be the wider one.
  if (auto* row = dynamic_cast<DirectUICore::CLabelUI*>(content_); row && showContent_) {
    DirectUICore::FitWindowToText(*this, pm_, row, kBoxMaxClientWidth);
  }
  if (ok_) ok_->SetFocus();
}

void CMessageBoxDlg::FinishWith(UINT result, bool stopTimer) {
  ShowBoxControl(content_, false);
  if (stopTimer && root_) pm_.KillTimer(root_, kCountdownTimer);
  Close(result);
}

void CMessageBoxDlg::OnClose(TNotifyUI&) { FinishWith(2, true); }
void CMessageBoxDlg::OnOk(TNotifyUI&) { FinishWith(1, true); }
void CMessageBoxDlg::OnOkCenter(TNotifyUI&) { FinishWith(1, false); }
void CMessageBoxDlg::OnCancel(TNotifyUI&) { FinishWith(2, true); }

// One tick per second. With a length of 3 the ticks show 2, 1 and 0, and the third closes the box,
// since 3 < 3 is false.
void CMessageBoxDlg::OnTimer(TNotifyUI& msg) {
  if (msg.wParam != kCountdownTimer) return;
  ++elapsedSeconds_;
  const int left = autoCloseSeconds_ - elapsedSeconds_;
  // If both countdowns are on, the label is updated and the button keeps the caption from Init.
  if (countdownInLabel_) {
    SetBoxText(timer_, LangFormat("STRING_TIP_TIMER_AUTO_CLOSE", left));
  } else if (countdownOnButton_) {
    std::wstring base;
    if (CControlUI* button = CountingButton(&base)) button->SetText(base + BoxSecondsSuffix(L"(%ds)", left));
  }
  if (elapsedSeconds_ < autoCloseSeconds_) return;
  // Running out counts as a press of the counting button: 2 for Cancel or No, 1 for OK, Yes or the
  // single centred button.
  if (param_.type != 0 && countdownButton != 0) {
    FinishWith(2, true);
  } else {
    FinishWith(1, true);
  }
}

void CMessageBoxDlg::OnNoRemindClick(TNotifyUI& msg) {
  auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(msg.sender);
  // Acts on checking alone; taking the check away does not restore the setting.
  if (!box || !box->GetCheck()) return;
  if (HubletCfg* config = GetConfigPtr()) config->SetVideoTrade(0);
}

LRESULT CMessageBoxDlg::OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  HWND parent = GetParent(hwnd_);
  // Enabled before the window goes, because Windows does not activate a disabled window and would
  // bring another one to the front.
  if (parent) EnableWindow(parent, TRUE);
  return CAppWindow::OnClose(msg, wParam, lParam, handled);
}

void CMessageBoxDlg::OnFinalMessage(HWND hwnd) {
  // Covers a window that ended without the close message. It must precede the base call, after
  // which a self-deleting box may no longer exist.
  if (param_.owner) EnableWindow(param_.owner, TRUE);
  CAppWindow::OnFinalMessage(hwnd);
}

// Writes both states, so unchecking stores 0 and undoes an earlier 1.
void CTipAdminMsgbox::OnNoRemindClick(TNotifyUI& msg) {
  auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(msg.sender);
  if (!box) return;
  WriteIniInt(GetUserConfigIniPath(), "MessageTipMode", "IgnoreAdminTipMode", box->GetCheck() ? 1 : 0);
}
