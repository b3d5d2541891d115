#pragma once
// The fixture of the main window's tests on the fake business layer: the
// network probe answers "up", the organisation tree counts as loaded, the
// monitors can be set, and the window is opened as after a login. The app
// centre's web host is never started: its page hands the host its control
// when it is built, and these tests run no web content.
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include "appcenter/app_center_launchers.h"
#include "ui/base_page.h"
#include "playback/downloads/download_page.h"
#include "devices/poll_page.h"
#include "devices/mylist_page.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "shell/login_dlg.h"
#include "shell/main_wnd/main_wnd.h"
#include "shell/session.h"
#include "testkit/fake_fixture.h"
#include "ui/system_capability.h"

class MainWndNoReadingsProbe : public ICapabilityProbe {
 public:
  CapabilityReadings Read() override { return {}; }
};

class MainWndFixture : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    CLoginDlg::SetNetworkProbe(+[] { return true; });
    OrgTreeCache::GetInstance()->ready = true;
    UseMonitors("1920x1080+0+0");
    GetAppCenterLaunchers().launchEventHost = [](int, CEventDlg*) { return 1; };
  }
  void TearDown() override {
    FrontdeskUiTest::TearDown();
    ResetAppCenterLaunchers();
    CLoginDlg::SetNetworkProbe(nullptr);
    UseMonitors("1920x1080+0+0");
    MSG stale{};
    while (PeekMessageW(&stale, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  static void UseMonitors(const char* spec) {
    vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors(spec));
    MainWndNoReadingsProbe probe;
    SystemCapability rebuilt(probe);
  }
  CMainWnd& Open() {
    CreateMainWnd();
    ui().Pump();
    EXPECT_NE(CMainWnd::Current(), nullptr);
    return *CMainWnd::Current();
  }
  HWND Main() const { return GetAppContext()->hMainWnd; }
  RECT MainRect() const {
    RECT rect{};
    GetWindowRect(Main(), &rect);
    return rect;
  }
  LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    const LRESULT result = SendMessageW(Main(), msg, wParam, lParam);
    ui().Pump();
    return result;
  }
  int Posted(UINT msg) {
    int count = 0;
    for (const auto& message : ui().Messages()) count += message.msg == msg ? 1 : 0;
    return count;
  }
};


