#pragma once
// A small page for the video cell tests: one live cell ("VideoWnd0") and
// one cell of the shared base ("ImpWnd0"), side by side. End to end it
// stands in for the live page as the main window: a play request starts
// the stream in the live cell, whose loading and playing follow the relay's
// messages.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>

#include "base/wm_ui_ids.h"
#include "video/cells/video_wnd_imp.h"
#include "video/cells/video_wnd_ui.h"

class VideoTestPage : public DirectUICore::CAppWindow {
 public:
  VideoTestPage()
      : CAppWindow(L"<Window size=\"800,300\"><HorizontalLayout>"
                   L"<VideoWnd name=\"VideoWnd0\" width=\"400\"/>"
                   L"<ImpCell name=\"ImpWnd0\" skinxml=\"VIDEO_WND.xml\"/>"
                   L"</HorizontalLayout></Window>",
                   255, false) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    const std::wstring name = className;
    if (name == L"VideoWnd") return new CVideoWndUI();
    if (name == L"ImpCell") return new CVideoWndImp();
    return nullptr;
  }
  CVideoWndUI* cell() { return static_cast<CVideoWndUI*>(FindControl(L"VideoWnd0")); }
  CVideoWndImp* impCell() { return static_cast<CVideoWndImp*>(FindControl(L"ImpWnd0")); }

  int playRequests = 0;
  int playStarted = 0;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_UI_PLAY_REQUEST && wParam) {
      ++playRequests;
      const auto* record = reinterpret_cast<const SdkChannelInfo*>(wParam);
      if (HubletQzSdk* player = GetQzSdkPtr()) {
        cell()->StartLoading();
        player->StartPlayWindow(record->achSerial, cell()->GetHWND(), 1, 0, 0);
      }
      return 0;
    }
    if (msg == WM_UI_PLAY_STARTED && VexHandleFromValue(wParam) == cell()->GetHWND()) {
      ++playStarted;
      cell()->ShowStream();
    }
    return CAppWindow::HandleMessage(msg, wParam, lParam);
  }
};
