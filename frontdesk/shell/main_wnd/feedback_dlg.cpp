/*
 * Sends a user's text through the login module from a popup that disables its owner window. Open
 * creates the dialog and blocks the owner, OnSubmit trims and converts the text, and OnClose gives
 * the owner its input back.
 */
#include "shell/main_wnd/feedback_dlg.h"

#include <hublet/hublet.h>
#include <vexor/directui/control.h>
#include <vexor/win32/windows.h>

#include <cwctype>

#include "base/upload_statistics.h"
#include "base/helpers/text_convert.h"

namespace {

constexpr int32_t kFeedbackEvent = 6000031;

std::wstring TrimFeedbackText(const std::wstring& text) {
  size_t first = 0;
  // The text kept is the range from first up to but not including last; a blank text ends with
  // both equal and gives an empty string.
  size_t last = text.size();
  while (first < last && std::iswspace(text[first])) ++first;
  while (last > first && std::iswspace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CFeedBackDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnSubmit", OnSubmit)
UI_END_EVENT_TABLE()

CFeedBackDlg* CFeedBackDlg::Open(HWND owner) {
  ReportStatisticsEvent(kFeedbackEvent);
  auto* dialog = new CFeedBackDlg();
  // The owner is disabled only further down, so a failed creation leaves it usable.
  if (!dialog->Create(owner, L"", WS_POPUP, 0)) {
    delete dialog;
    return nullptr;
  }
  dialog->owner_ = owner;
  dialog->CenterWindow();
  dialog->ShowWindow(true);
  if (owner) EnableWindow(owner, FALSE);
  return dialog;
}

void CFeedBackDlg::Init() { edit_ = FindControl(L"EditFeedBack"); }

void CFeedBackDlg::OnSubmit(DirectUICore::TNotifyUI& msg) {
  const std::wstring text = edit_ ? TrimFeedbackText(edit_->GetText()) : std::wstring();
  // Blank text sends nothing, yet the dialog still closes.
  if (!text.empty()) {
    char utf8[kFeedbackBytes + 1] = {};
    CStringToUtf8(text, utf8, sizeof utf8);
    if (HubletLogin* login = GetLoginPtr()) login->AddFeedBack(utf8);
  }
  CAppWindow::OnClose(msg);
}

LRESULT CFeedBackDlg::OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  // Enabled before the window goes, so that Windows can activate the owner again.
  if (owner_) EnableWindow(owner_, TRUE);
  return CAppWindow::OnClose(msg, wParam, lParam, handled);
}
