/*
 * Builds the small modal box through which the installer asks and warns. RunInstallerBox hands
 * over the texts, creates the window, places it and waits; Init then shows the buttons that fit
 * the type, and the button handlers close with 1 or 2. The owner is disabled while the box is up
 * and has to be enabled again when it goes, or the user could not return to it.
 */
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

// Has to come before Create, because Init fills the controls from these fields.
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
  // The buttons are arranged only if the layout has all three; otherwise they stay as the layout
  // shows them, as they do for an unknown type.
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
  // In a type 0 box OK is hidden, so no focus is set here.
  if (ok && ok->IsVisible()) ok->SetFocus();
}

void CMessageBoxDlg::OnResultOk(DirectUICore::TNotifyUI&) { Close(1); }

void CMessageBoxDlg::OnResultCancel(DirectUICore::TNotifyUI&) { Close(2); }

void CMessageBoxDlg::OnClose(DirectUICore::TNotifyUI&) { Close(2); }

// The owner is enabled before the base class goes on closing the box: Windows cannot activate a
// disabled window, and another one would come to the front.
LRESULT CMessageBoxDlg::OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  if (HWND parent = GetWindow(GetHWND(), GW_OWNER)) EnableWindow(parent, TRUE);
  return CAppWindow::OnClose(msg, wParam, lParam, handled);
}

void CMessageBoxDlg::OnFinalMessage(HWND hwnd) {
  // Covers the ways of ending that do not pass through the close message. Enabling a window twice
  // does no harm.
  if (owner_) EnableWindow(owner_, TRUE);
  CAppWindow::OnFinalMessage(hwnd);
}

namespace {

void PlaceBoxBesideOwner(HWND box, HWND owner) {
  RECT own{};
  GetWindowRect(box, &own);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  MONITORINFO monitor{};
  // GetMonitorInfoW requires cbSize to be filled in beforehand.
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(owner ? owner : box, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT work = monitor.rcWork;
  RECT centre = work;
  if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &centre);
  // A box 400 wide over an owner from 100 to 900 gets x = 100 + (800 - 400) / 2 = 300, and 325
  // after the final shift.
  int x = centre.left + (centre.right - centre.left - width) / 2;
  int y = centre.top + (centre.bottom - centre.top - height) / 2;
  if (x < work.left) x = work.left;
  if (y < work.top) y = work.top;
  if (x + width > work.right) x = work.right - width;
  if (y + height > work.bottom) y = work.bottom - height;
  SetWindowPos(box, nullptr, x + 25, y + 45, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

int RunInstallerBox(HWND owner, const std::wstring& text, const std::wstring& title, int type, DWORD exStyle,
                    BoxPlacement placement) {
  CMessageBoxDlg box;
  box.SetMsgInfo(text, title, owner, type);
  // A box that cannot be created counts as Cancel or No, so a caller never takes a failure for
  // consent.
  if (!box.Create(owner, title.c_str(), WS_POPUPWINDOW | WS_DLGFRAME | WS_THICKFRAME, exStyle)) return 2;
  if (placement == BoxPlacement::kBesideOwner) PlaceBoxBesideOwner(box.GetHWND(), owner);
  else box.CenterWindow();
  if (exStyle & WS_EX_TOOLWINDOW) {
    SetWindowPos(box.GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  return static_cast<int>(box.ShowModal());
}
