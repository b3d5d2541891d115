// The main window end to end: signed in through the login dialog over
// hublet, apigate and the simulator's demonstration world; the account's
// name, tabs and lists, the badge from the project-angle counters,
// full screen by the launcher's message, the feedback form at the
// simulator and the ways out through a recording daemon.
#include <unistd.h>
#include <corekit/url_code.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/control.h>
#include <vexor/win32/windows.h>

#include <chrono>
#include <thread>

#include "base/app_context.h"
#include "base/stores/org_tree_cache.h"
#include "shell/frontdesk_app.h"
#include "shell/main_wnd/leave_daemon.h"
#include "shell/main_wnd/main_wnd.h"
#include "tests/no_bulletins.h"
#include "base/wm_ui_ids.h"
#include "sim_start.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"

namespace {

// Drives a real application object against a simulator started anew for each test. SetUp signs in
// with the world's first account and returns once the main window exists, so a test body can click
// at once. Requests to the daemon land in daemon_ instead of reaching a process. TearDown also
// runs after a SetUp that stopped half way.
class FrontdeskMainE2eTest : public FrontdeskUiBase {
 protected:
  void SetUp() override {
    std::string error;
    sim_ = cloudsim::testing::StartSmallWorld(cloudsim::testing::WorldOptions("demo"), &error);
    ASSERT_TRUE(sim_) << error;
    // The bulletins' modal box would close the menus these tests open.
    AnswerNoBulletins(*sim_);
    world_ = sim_->WorldCopy();
    ASSERT_FALSE(world_.accounts.empty());
    FrontdeskUiBase::SetUp();
    // The recorder captures this fixture, so TearDown takes it out again before the object goes.
    // Answering 0 lets the caller carry on as after a finished run.
    SetLeaveDaemonRunner([this](const std::vector<std::string>& args) {
      daemon_.insert(daemon_.end(), args.begin(), args.end());
      return 0;
    });
    app_ = std::make_unique<CFrontdeskApp>(L"vexor");
    ASSERT_TRUE(app_->Init());
    const cloudsim::Account& account = world_.accounts.front();
    // A fatal assertion in a helper leaves that helper alone; the wrapper makes a failed login end
    // SetUp as well.
    ASSERT_NO_FATAL_FAILURE(SubmitLogin(account.account, account.password));
    ASSERT_TRUE(PumpUntilRealTime([] { return CMainWnd::Current() != nullptr; }));
  }
  void TearDown() override {
    SetLeaveDaemonRunner(nullptr);
    FreeHublet();
    FrontdeskUiBase::TearDown();
    // A quit message left in this thread's queue by the closed window would end the message loop
    // of the next test, so the queue is emptied of it here.
    MSG stale{};
    while (PeekMessageW(&stale, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    app_.reset();
    // The simulator goes last, after the application that talks to it. The pointer is null when
    // the start failed.
    if (sim_) sim_->Stop();
  }
  // The process id names whom the daemon is to end: for process 4321 and "#r" the text is
  // "-terminate#4321#r".
  static std::string Terminate(const std::string& suffix) { return "-terminate#" + std::to_string(getpid()) + suffix; }

  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
  cloudsim::World world_;
  std::unique_ptr<CFrontdeskApp> app_;
  std::vector<std::string> daemon_;
};

TEST_F(FrontdeskMainE2eTest, TheMenuButtonShowsTheRealNameAndTabsAndListsSetTheViewState) {
  EXPECT_EQ(ui().Text(L"BtnMenu"), vexbase::Utf8ToWide(world_.accounts.front().realName));
  ASSERT_TRUE(ui().Click(L"BtnRecordReplay"));
  EXPECT_EQ(GetAppContext()->nCurTab, 2);
  ASSERT_TRUE(PumpUntilRealTime([] { return OrgTreeCache::GetInstance()->ready; })) << "the lists wait for the tree";
  ASSERT_TRUE(ui().Click(L"BtnMyList"));
  EXPECT_EQ(GetAppContext()->nLeftListMode, 1002);
  ASSERT_TRUE(ui().Click(L"BtnPollList"));
  EXPECT_EQ(GetAppContext()->nLeftListMode, 1003);
  // The replay button had set tab 2; after the two list clicks it is 1, so choosing a list can
  // change the page as well.
  EXPECT_EQ(GetAppContext()->nCurTab, 1);
  ASSERT_TRUE(ui().Click(L"BtnAppCenter"));
  EXPECT_EQ(GetAppContext()->nCurTab, 4);
}

TEST_F(FrontdeskMainE2eTest, TheProjectAngleCountersReachTheBadge) {
  // The demonstration account audits inspections (right 90) and has the
  // event centre (right 30): the badge counts the audits and the events.
  ASSERT_TRUE(GetLoginPtr()->HasRight(90));
  ASSERT_TRUE(GetLoginPtr()->HasRight(30));
  // Four audits and one event per store: with 3 stores the badge must read 12 + 3 = 15.
  const std::wstring both = std::to_wstring(world_.stores.size() * 4 + world_.stores.size());
  EXPECT_TRUE(PumpUntilRealTime([&] { return ui().Visible(L"BtnAppUnRead") && ui().Text(L"BtnAppUnRead") == both; }))
      << vexbase::WideToUtf8(ui().Text(L"BtnAppUnRead"));
  // The events are also kept apart from the badge's sum, one for each store, 3 in the same
  // example.
  EXPECT_EQ(GetAppContext()->nEventUnreadCount, static_cast<int>(world_.stores.size()));
}

TEST_F(FrontdeskMainE2eTest, TheLaunchersMessageSwitchesFullScreen) {
  HWND main = GetAppContext()->hMainWnd;
  // SendMessageW returns after the window has handled the message, so the state can be checked
  // without pumping. A wParam of 1 enters full screen and 0 leaves it.
  SendMessageW(main, CMainWnd::kScreenShowMode, 1, 0);
  EXPECT_TRUE(CMainWnd::Current()->IsFullScreen());
  EXPECT_FALSE(ui().Visible(L"MainTitle"));
  SendMessageW(main, CMainWnd::kScreenShowMode, 0, 0);
  EXPECT_FALSE(CMainWnd::Current()->IsFullScreen());
  EXPECT_TRUE(ui().Visible(L"MainTitle"));
}

TEST_F(FrontdeskMainE2eTest, FeedbackReachesTheServiceFormCutTo1023Bytes) {
  // With an empty journal the first form found below is the one this test sends.
  sim_->ClearJournal();
  ASSERT_TRUE(ui().Click(L"BtnMenu"));
  ASSERT_TRUE(ui().Click(L"menu_feedback"));
  // Each v is one byte in UTF-8, so the cut falls between characters: of 1100 bytes 1023 remain
  // and 77 are dropped.
  const std::wstring text(1100, L'v');
  ASSERT_TRUE(ui().Type(L"EditFeedBack", text));
  ASSERT_TRUE(ui().Click(L"BtnSubmit"));
  std::vector<cloudsim::JournalEntry> forms;
  ASSERT_TRUE(PumpUntilRealTime([&] {
    forms = sim_->JournalFor(cloudsim::kWebsiteService, "/form/add");
    // The journal takes a request as it comes and its answer's status once
    // answered.
    return !forms.empty() && forms.front().answerStatus != 0;
  }));
  EXPECT_EQ(forms.front().request.Value("content"), std::string(1023, 'v'));
  EXPECT_EQ(forms.front().answerStatus, 200);
}

TEST_F(FrontdeskMainE2eTest, LogoutAsksTheDaemonToRestartAndQuitToEnd) {
  ASSERT_TRUE(ui().Click(L"BtnMenu"));
  ASSERT_TRUE(ui().Click(L"menu_logout"));
  EXPECT_TRUE(PumpUntilRealTime([] { return CMainWnd::Current() == nullptr; }));
  // Comparing the whole vector also catches a second request, since the recorder appends.
  EXPECT_EQ(daemon_, std::vector<std::string>{Terminate("#r")});
}

TEST_F(FrontdeskMainE2eTest, TheTrayExitQuitsWithThePlainTerminate) {
  // The mouse event travels in lParam, as tray icons report it. The menu needs a pump before its
  // item can be clicked.
  SendMessageW(GetAppContext()->hMainWnd, WM_UI_TRAY_ICON, 1, WM_RBUTTONUP);
  ui().Pump();
  ASSERT_TRUE(ui().Click(L"BtnMenuTrayExit"));
  EXPECT_TRUE(PumpUntilRealTime([] { return CMainWnd::Current() == nullptr; }));
  EXPECT_EQ(daemon_, std::vector<std::string>{Terminate("")});
}

}  // namespace
