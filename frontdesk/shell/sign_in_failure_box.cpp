/*
 * Shows the reason in a modal, topmost box without an owner and then posts the quit message, which
 * goes out even when the box could not be created.
 */
#include "shell/sign_in_failure_box.h"

#include <vexor/win32/windows.h>

#include "ui/lang_text.h"
#include "ui/message_box_dlg.h"

void ShowSignInFailureAndQuit(const std::wstring& reason) {
  CMessageBoxDlg box(L"MSG_NOTIFY_DLG.xml", false);
  box.SetMsgInfo(MsgBoxParam{reason, LangText("STRING_TIP"), nullptr, 1});
  if (box.Create(nullptr, LangText("STRING_TIP").c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                 WS_EX_TOOLWINDOW)) {
    SetWindowPos(box.GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    box.CenterWindow();
    box.ShowModal();
  }
  PostQuitMessage(0);
}
