#pragma once
// The fixture of the end-to-end tests that drive an application page where
// the user meets it: the real main window, signed in through the login
// dialog over hublet, apigate and the simulator (the demonstration world
// unless a test names another), the app centre tab and one of its
// application buttons.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <memory>
#include <string>

#include "cloudsim/services.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "shell/main_wnd/main_wnd.h"
#include "sim_start.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"

class MainWindowPagesTest : public FrontdeskUiBase {
 protected:
  static constexpr int kPagesWaitMs = 20000;

  // The UI base is set up by SignInto, after the simulator started.
  void SetUp() override {}

  // Signs in the world's first account through the login dialog and waits
  // for the main window and its channel list.
  void SignInto(const cloudsim::Options& options) {
    std::string error;
    sim_ = cloudsim::testing::StartSmallWorld(options, &error);
    ASSERT_TRUE(sim_) << error;
    world_ = sim_->WorldCopy();
    ASSERT_FALSE(world_.accounts.empty());
    FrontdeskUiBase::SetUp();
    uiStarted_ = true;
    OrgTreeCache::GetInstance()->Clear();
    OrgTreeCache::GetInstance()->ready = false;
    app_ = std::make_unique<CFrontdeskApp>(L"vexor");
    ASSERT_TRUE(app_->Init());
    const cloudsim::Account& account = world_.accounts.front();
    ASSERT_NO_FATAL_FAILURE(SubmitLogin(account.account, account.password));
    ASSERT_TRUE(PumpUntilRealTime([] { return CMainWnd::Current() != nullptr; }, kPagesWaitMs));
    ASSERT_TRUE(PumpUntilRealTime([] { return OrgTreeCache::GetInstance()->ready; }, kPagesWaitMs))
        << "the channel list";
  }
  void SignIntoDemo() { SignInto(cloudsim::testing::WorldOptions("demo")); }

  void TearDown() override {
    if (!uiStarted_) {
      if (sim_) sim_->Stop();
      return;
    }
    if (HWND box = GetAppContext() ? GetAppContext()->hNotifyMsg : nullptr; box && IsWindow(box)) DestroyWindow(box);
    OrgTreeCache::GetInstance()->Clear();
    FreeHublet();
    FrontdeskUiBase::TearDown();
    MSG stale{};
    while (PeekMessageW(&stale, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    app_.reset();
    if (sim_) sim_->Stop();
  }

  // The app centre tab, then the application's button in its column.
  void OpenApp(const wchar_t* button) {
    ASSERT_TRUE(ui().Click(L"BtnAppCenter"));
    ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Visible(button); }, kPagesWaitMs))
        << vexbase::WideToUtf8(button) << " is not in the app centre";
    ASSERT_TRUE(ui().Click(button));
    ui().Pump();
  }
  // Waits until the service was asked at `path` at least `count` times and
  // the answers had time to reach the window.
  bool WaitForAsked(int service, const char* path, size_t count = 1) {
    const bool asked =
        PumpUntilRealTime([&] { return sim_->JournalFor(service, path).size() >= count; }, kPagesWaitMs);
    ui().Pump();
    return asked;
  }
  // A notification box is up.
  static bool NotifyBoxShown() {
    HWND box = GetAppContext() ? GetAppContext()->hNotifyMsg : nullptr;
    return box && IsWindow(box) && IsWindowVisible(box);
  }

  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
  cloudsim::World world_;
  std::unique_ptr<CFrontdeskApp> app_;
  bool uiStarted_ = false;
};
