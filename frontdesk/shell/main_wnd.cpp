/*
 * Routes title-bar clicks, tab changes and timer messages to small handlers, and keeps the number
 * of the chosen tab in the shared context. Closing takes two steps: OnClose releases the hublet
 * library and sets quitWhenGone_, then OnFinalMessage drops the shared window handle and posts the
 * quit message that ends the message loop.
 */
#include "shell/main_wnd.h"

#include <vexor/directui/control.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>

#include "shell/app_context.h"
#include "ui/text_convert.h"

using DirectUICore::TNotifyUI;

UI_BEGIN_EVENT_TABLE(CMainWnd, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnMin", OnMinimise)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"selectchanged", L"", OnTab)
UI_ON_MESSAGE(WM_TIMER, OnFrameTimer)
UI_END_EVENT_TABLE()

void CMainWnd::Init() {
  HubletLogin* login = GetLoginPtr();
  const SdkUserInfo* user = login ? login->GetUserInfo() : nullptr;
  if (auto* name = FindControl(L"LblUserName"); name && user) {
    std::string shown = vexbase::FieldText(user->achRealName);
    // The account name stands in when the real name is empty.
    if (shown.empty()) shown = vexbase::FieldText(user->achUserName);
    name->SetText(Utf8ToCString(shown.c_str()));
  }
}

void CMainWnd::OnMinimise(TNotifyUI&) { SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); }

void CMainWnd::OnCloseClick(TNotifyUI&) { Close(1); }

void CMainWnd::OnTab(TNotifyUI& msg) {
  if (msg.wParam == 0 || !msg.sender) return;
  static const wchar_t* const kTabs[] = {L"OptLive", L"OptReplay", L"OptDownload", L"OptAppCenter"};
  for (int index = 0; index < 4; ++index) {
    if (msg.sender->GetName() == kTabs[index]) {
      // Tabs count from 1 in the context: OptReplay, at index 1, is stored as 2.
      if (AppContext* context = GetAppContext()) context->nCurTab = index + 1;
    }
  }
}

LRESULT CMainWnd::OnFrameTimer(WPARAM wParam, LPARAM, bool& handled) {
  // The network and status checks of these timers come with the main
  // window's timer work; the frame only keeps them running.
  handled = wParam == kNetworkTimer || wParam == kStatusTimer;
  return 0;
}

LRESULT CMainWnd::OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  FreeHublet();
  quitWhenGone_ = true;
  return CAppWindow::OnClose(msg, wParam, lParam, handled);
}

void CMainWnd::OnFinalMessage(HWND hwnd) {
  // A context that already names another window keeps its handle.
  if (AppContext* context = GetAppContext(); context && context->hMainWnd == hwnd) context->hMainWnd = nullptr;
  // A window destroyed without passing through OnClose does not end the message loop.
  if (quitWhenGone_) PostQuitMessage(0);
  CAppWindow::OnFinalMessage(hwnd);
}
