#include "message_box_dlg.h"

#include <vexor/directui/label.h>

#include "installer_lang.h"
#include "installer_layouts.h"

UI_BEGIN_EVENT_TABLE(CMessageBoxDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"Close", OnResultCancel)
UI_ON_NOTIFY(L"click", L"OK", OnResultOk)
UI_ON_NOTIFY(L"click", L"OK_Center", OnResultOk)
UI_ON_NOTIFY(L"click", L"Cancel", OnResultCancel)
UI_END_EVENT_TABLE()

CMessageBoxDlg::CMessageBoxDlg() : CAppWindow(kMessageBoxLayout, 255, false) {}

void CMessageBoxDlg::SetMsgInfo(const std::wstring& text, const std::wstring& title, HWND owner, int type) {
  text_ = text;
  title_ = title;
  owner_ = owner;
  type_ = type;
}

void CMessageBoxDlg::Init() {
  if (HWND parent = GetWindow(GetHWND(), GW_OWNER)) EnableWindow(parent, FALSE);
  if (auto* title = FindControl(L"title")) title->SetText(title_);
  auto* ok = FindControl(L"OK");
  auto* okCenter = FindControl(L"OK_Center");
  auto* cancel = FindControl(L"Cancel");
  if (ok && okCenter && cancel) {
    switch (type_) {
      case 0:
        ok->SetVisible(false);
        cancel->SetVisible(false);
        okCenter->SetVisible(true);
        okCenter->SetText(InstallerText(L"确定", L"Ok"));
        if (auto* pad = FindControl(L"CenterPad")) pad->SetVisible(true);
        break;
      case 1:
      case 2:
        okCenter->SetVisible(false);
        ok->SetVisible(true);
        cancel->SetVisible(true);
        ok->SetText(type_ == 1 ? InstallerText(L"确定", L"Ok") : InstallerText(L"是", L"Yes"));
        cancel->SetText(type_ == 1 ? InstallerText(L"取消", L"Cancel") : InstallerText(L"否", L"No"));
        break;
      default:
        break;
    }
  }
  if (auto* note = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"note"))) {
    // Word break, edit control, path, end and word ellipsis.
    note->SetTextStyle(0x4E010);
    note->SetText(text_);
  }
  if (ok && ok->IsVisible()) ok->SetFocus();
}

void CMessageBoxDlg::OnResultOk(DirectUICore::TNotifyUI&) { Close(1); }

void CMessageBoxDlg::OnResultCancel(DirectUICore::TNotifyUI&) { Close(2); }

void CMessageBoxDlg::OnClose(DirectUICore::TNotifyUI&) { Close(2); }

LRESULT CMessageBoxDlg::OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  if (HWND parent = GetWindow(GetHWND(), GW_OWNER)) EnableWindow(parent, TRUE);
  return CAppWindow::OnClose(msg, wParam, lParam, handled);
}

void CMessageBoxDlg::OnFinalMessage(HWND hwnd) {
  if (owner_) EnableWindow(owner_, TRUE);
  CAppWindow::OnFinalMessage(hwnd);
}

int RunInstallerBox(HWND owner, const std::wstring& text, const std::wstring& title, int type, DWORD exStyle) {
  CMessageBoxDlg box;
  box.SetMsgInfo(text, title, owner, type);
  if (!box.Create(owner, title.c_str(), WS_POPUPWINDOW | WS_DLGFRAME | WS_THICKFRAME, exStyle)) return 2;
  box.CenterWindow();
  if (exStyle & WS_EX_TOOLWINDOW) {
    SetWindowPos(box.GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  return static_cast<int>(box.ShowModal());
}
