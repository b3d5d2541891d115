/*
 * Keeps another process's window fitted inside this control and answers that process's messages.
 * The host's state is not kept here but read through GetEventHostStatus each time. An attach
 * command stores the host's window, fits it and posts the open-page command, which sends the
 * account and token before the waiting page. Resizing hides the host until a timer shows it, and
 * painting switches between the control and the page's own error notice.
 */
#include "video/snapshots/event_dlg.h"

#include <corekit/log_file.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include "video/snapshots/event_host_launch.h"
#include "video/snapshots/event_host_panel.h"

CEventDlg::~CEventDlg() { ReleaseEventHost(this); }

void CEventDlg::DoInit() {
  SetBrowserEmulation();
  if (GetSkinXml().empty()) SetSkinXml(EventHostPanelLayout());
  CControlWndUI::DoInit();
}

void CEventDlg::SetPos(RECT rc, bool needInvalidate) {
  CControlWndUI::SetPos(rc, needInvalidate);
  FitHostWindow();
}

void CEventDlg::FitHostWindow() {
  const HWND host = GetEventHostStatus().hostWnd;
  HWND own = GetHWND();
  if (!host || !own || !IsWindowVisible(own)) return;
  RECT client{};
  GetClientRect(own, &client);
  MoveWindow(host, 0, 0, client.right - client.left, client.bottom - client.top, FALSE);
  ::ShowWindow(host, SW_HIDE);
  // Setting the same timer again restarts it, so resizes at 0 and 150 ms show the host once, at
  // about 350 ms.
  SetTimer(own, kEventDlgShowHostTimer, kEventDlgShowHostMs, nullptr);
}

void CEventDlg::OnHostCommand(WPARAM command, LPARAM value) {
  if (command == kEvhostAttach) {
    const HWND host = VexHandleFromValue(static_cast<uint64_t>(value));
    if (!IsStartedHostWindow(host)) {
      LogFile::GetInstance()->WriteWarningLog("event_host", __LINE__, 0,
                                              "[CEventDlg] a window not of the started event host was refused");
      return;
    }
    SetEventHostWindow(host);
    FitHostWindow();
    // Posted, not called, so the attach message is finished before the host is sent anything back.
    PostMessageW(GetHWND(), WM_EVHOST_COMMAND, kEvhostOpenPage, 0);
  } else if (command == kEvhostOpenPage) {
    SendEventHostAccount(this);
    SendEventHostToken(this);
    OpenPendingEventHostPage(this);
  }
}

void CEventDlg::PaintState() {
  DirectUICore::CControlUI* errorInfo = GetManager() ? GetManager()->FindControl(L"BlogErrorInfo") : nullptr;
  const bool failed = GetEventHostStatus().failed;
  // A page with a failure notice of its own shows it in place of the
  // control; on the others the control says it.
  const bool hidden = failed && errorInfo;
  // Visibility is set only when it differs, since this runs on each WM_PAINT and a needless change
  // could bring on another paint.
  if (IsVisible() == hidden) SetVisible(!hidden);
  if (errorInfo && errorInfo->IsVisible() != failed) errorInfo->SetVisible(failed);
  ShowEventHostState(*this, failed);
}

LRESULT CEventDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_EVHOST_COMMAND:
      OnHostCommand(wParam, lParam);
      return 1;
    case WM_COPYDATA: return 1;
    case WM_NCPAINT: return 0;
    case WM_TIMER:
      if (wParam == kEventDlgShowHostTimer) {
        KillTimer(GetHWND(), kEventDlgShowHostTimer);
        if (HWND host = GetEventHostStatus().hostWnd) ::ShowWindow(host, SW_SHOW);
        return 0;
      }
      break;
    case WM_PAINT: PaintState(); break;
    default: break;
  }
  return CControlWndUI::HandleMessage(msg, wParam, lParam);
}
