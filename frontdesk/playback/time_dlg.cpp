/*
 * Lets the user edit an hour, minute and second in three edit boxes and sends the result to
 * another window. SetTime keeps the whole local time in base_ and fills the boxes; Save reads them
 * back, replaces just those three parts and, in the two span modes, first checks the result
 * against limit_. Keys pass through HandleMessage before the controls see them, while control
 * events arrive in Notify. The dialog closes with 1 after a save and with 2 when it is deactivated
 * or the owner window is pressed.
 */
#include "playback/time_dlg.h"

#include <vexor/directui/edit.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"

namespace {

constexpr wchar_t kTimeDlgDigits[] = L"0123456789";

// Gives one number to compare times by, so 01:02:03 becomes 3723. The date plays no part, and
// nothing here checks the ranges.
int TimeDlgSecondsOfDay(int hour, int minute, int second) { return hour * 3600 + minute * 60 + second; }

}  // namespace

UI_BEGIN_EVENT_TABLE(CTimeDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnSave", OnSave)
UI_ON_NOTIFY(L"return", L"BtnSave", OnSave)
UI_END_EVENT_TABLE()

CTimeDlg::CTimeDlg(const DirectUICore::UIString& layout, bool selfDelete) : CAppWindow(layout, 255, selfDelete) {}

void CTimeDlg::Init() {
  // The cast gives null when the layout lacks the control or it has another type, so later uses of
  // these pointers test for null first.
  editHour_ = dynamic_cast<DirectUICore::CEditUI*>(FindControl(L"EditHour"));
  editMinute_ = dynamic_cast<DirectUICore::CEditUI*>(FindControl(L"EditMinute"));
  editSecond_ = dynamic_cast<DirectUICore::CEditUI*>(FindControl(L"EditSecond"));
  const std::pair<DirectUICore::CEditUI*, uint64_t> limits[] = {{editHour_, 23}, {editMinute_, 59}, {editSecond_, 59}};
  for (const auto& [edit, most] : limits) {
    if (!edit) continue;
    edit->SetNumberOnly(true);
    edit->SetAllowedChars(kTimeDlgDigits);
    edit->SetMaxValue(most);
  }
  WatchOwner();
}

// Finds the paint manager whose window owns this dialog and hooks ownerPress_ into its messages.
// Without an owner or a match, no filter is added.
void CTimeDlg::WatchOwner() {
  const HWND owner = ::GetWindow(GetHWND(), GW_OWNER);
  for (DirectUICore::CPaintManagerUI* pm : DirectUICore::CPaintManagerUI::Managers()) {
    if (!owner || pm->GetPaintWindow() != owner) continue;
    ownerPm_ = pm;
    ownerPm_->AddMessageFilter(&ownerPress_);
    return;
  }
}

void CTimeDlg::StopWatchingOwner() {
  if (!ownerPm_) return;
  // The owner's paint manager may be gone before this dialog, so the pointer is used only while it
  // is still listed as live.
  if (DirectUICore::CPaintManagerUI::IsLive(ownerPm_)) ownerPm_->RemoveMessageFilter(&ownerPress_);
  ownerPm_ = nullptr;
}

LRESULT CTimeDlg::OwnerPress::MessageHandler(UINT msg, WPARAM, LPARAM, bool&) {
  // The press goes on to the control under it (another end's button opens
  // its own dialog).
  const bool press = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_NCLBUTTONDOWN;
  if (press && IsWindowVisible(dialog_.GetHWND())) dialog_.Close(2);
  return 0;
}

void CTimeDlg::SetTime(uint32_t t) {
  // base_ also supplies the date that Save sends along with the edited time.
  UnixTimeToLocalTime(t, &base_);
  ShowTime(base_.wHour, base_.wMinute, base_.wSecond);
}

void CTimeDlg::ShowTime(int hour, int minute, int second) {
  const std::pair<DirectUICore::CEditUI*, int> fields[] = {{editHour_, hour}, {editMinute_, minute}, {editSecond_, second}};
  for (const auto& [edit, value] : fields) {
    if (!edit) continue;
    wchar_t text[8] = {};
    // Pads to two digits, so 7 is shown as "07".
    std::swprintf(text, 8, L"%.2d", value);
    edit->SetText(text);
  }
  if (editHour_) editHour_->SetFocus();
}

bool CTimeDlg::Notify(DirectUICore::TNotifyUI& msg) {
  DirectUICore::CControlUI* sender = msg.sender;
  const bool fromEdit = sender && (sender == editHour_ || sender == editMinute_ || sender == editSecond_);
  if (fromEdit && msg.type == L"return") {
    Save();
    return true;
  }
  if (fromEdit && msg.type == L"move_letf") {
    // Both tests look at the sender, not at the current focus, so one event moves a single field
    // and stops at the hour.
    if (sender == editSecond_ && editMinute_) editMinute_->SetFocus();
    if (sender == editMinute_ && editHour_) editHour_->SetFocus();
    return true;
  }
  if (fromEdit && msg.type == L"move_right") {
    if (sender == editHour_ && editMinute_) editMinute_->SetFocus();
    if (sender == editMinute_ && editSecond_) editSecond_->SetFocus();
    return true;
  }
  // Marks the field as freshly entered, which BeforeFieldKey uses to let the first digit replace
  // the old value.
  if (fromEdit && msg.type == L"setfocus") untouched_ = static_cast<DirectUICore::CEditUI*>(sender);
  if (fromEdit && msg.type == L"textchanged") {
    const std::wstring text = sender->GetText();
    size_t digits = 0;
    while (digits < text.size() && std::iswdigit(text[digits])) ++digits;
    // Two typed digits complete a field.
    if (digits > 1) pm_.SendNotify(sender, L"move_right");
    return true;
  }
  return CAppWindow::Notify(msg);
}

// Runs before the key reaches the edit. With "07" in a newly focused field, typing 1 empties it
// first, so the edit receives the digit into a blank field. Backspace keeps the text and just ends
// the fresh state, so later digits edit what is there.
void CTimeDlg::BeforeFieldKey(UINT msg, WPARAM key) {
  if (!untouched_ || pm_.GetFocus() != untouched_) return;
  if (msg == WM_CHAR && std::iswdigit(static_cast<wint_t>(key))) {
    untouched_->SetText(L"");
    untouched_ = nullptr;
  } else if (msg == WM_KEYDOWN && key == VK_BACK) {
    untouched_ = nullptr;
  }
}

LRESULT CTimeDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CHAR || msg == WM_KEYDOWN) BeforeFieldKey(msg, wParam);
  if (msg == WM_KEYDOWN && wParam == VK_RETURN) {
    Save();
    return 0;
  }
  // A low word of 0 means the window is losing activation. keepOpen_ spares the dialog for one
  // such message, then is cleared.
  if (msg == WM_ACTIVATE && LOWORD(wParam) == 0 && IsWindowVisible(GetHWND())) {
    if (!keepOpen_) Close(2);
    keepOpen_ = false;
    return 0;
  }
  // The filter is a member of this dialog, so it has to leave the owner's list before the dialog
  // is gone.
  if (msg == WM_DESTROY) StopWatchingOwner();
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

void CTimeDlg::OnSave(DirectUICore::TNotifyUI&) { Save(); }

// Reads leading digits up to the first other character; an empty or missing field counts as 0.
// Stopping once the value passes 1000 keeps the result at 10009 or less, which fits the 16-bit
// time fields: "12345" yields 1234.
int CTimeDlg::FieldValue(DirectUICore::CEditUI* edit) const {
  if (!edit) return 0;
  const std::wstring text = edit->GetText();
  int value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9' || value > 1000) break;
    value = value * 10 + (c - L'0');
  }
  return value;
}

void CTimeDlg::Refuse() {
  // Set before the message is shown, because the box can take activation and the dialog would
  // otherwise close behind it.
  keepOpen_ = true;
  ShowNotifyMsg(LangText("STRING_ENDTIME_GREATER_THAN_BEGINTIME"), GetHWND());
}

void CTimeDlg::Save() {
  const int hour = FieldValue(editHour_);
  const int minute = FieldValue(editMinute_);
  const int second = FieldValue(editSecond_);
  LocalSystemTime result = base_;
  result.wHour = static_cast<uint16_t>(hour);
  result.wMinute = static_cast<uint16_t>(minute);
  result.wSecond = static_cast<uint16_t>(second);
  const int secs = TimeDlgSecondsOfDay(hour, minute, second);
  const int limit = TimeDlgSecondsOfDay(limit_.wHour, limit_.wMinute, limit_.wSecond);
  // Equal times are refused in both modes. With a limit of 10:00:00 (36000), a start of 09:59:59
  // (35999) passes and 10:00:00 does not.
  if ((mode_ == kModeSpanStart && secs >= limit) || (mode_ == kModeSpanEnd && limit >= secs)) {
    Refuse();
    return;
  }
  const AppContext* context = GetAppContext();
  if (mode_ == kModeSpanStart || mode_ == kModeSpanEnd) {
    struct {
      int32_t mode;
      LocalSystemTime limit;
    } span{mode_, limit_};
    if (context && context->hDownloadDlg) {
      // SendMessageW returns only after the receiver has handled the message, so pointers to these
      // locals stay valid during the call. A receiver must copy what it wants to keep.
      SendMessageW(context->hDownloadDlg, WM_UI_DOWNLOAD_TIME_SET, reinterpret_cast<WPARAM>(&result),
                   reinterpret_cast<LPARAM>(&span));
    }
  } else if (context && context->hMainWnd) {
    SendMessageW(context->hMainWnd, WM_UI_REPLAY_TIME, reinterpret_cast<WPARAM>(&result), 0);
  }
  Close(1);
}
