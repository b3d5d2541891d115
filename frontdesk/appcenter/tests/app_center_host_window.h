#pragma once
// The main window's stand-in for the app centre page's tests: the page's
// layout where the main window includes it, and the controls of the main
// window's control factory (the event host's among them).
#include <vexor/directui/app_window.h>

#include "video/page/video_page_controls.h"

class AppCentreHostWindow : public DirectUICore::CAppWindow {
 public:
  AppCentreHostWindow()
      : CAppWindow(L"<Window size=\"1600,900\"><VerticalLayout name=\"AppCenterPage\">"
                   L"<Include source=\"AppCenter_Page.xml\"/></VerticalLayout></Window>") {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    return CreateVideoPageControl(className);
  }
};
