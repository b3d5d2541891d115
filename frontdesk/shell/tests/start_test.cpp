// Start-up on the fake business layer: the ways in and the start flags.
#include <vexor/base/debug_output.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <filesystem>

#include <vexor/directui/dpi_manager.h>

#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "shell/start_dlg.h"
#include "shell/start_state.h"
#include "testkit/fake_fixture.h"
#include "base/helpers/app_paths.h"
#include "ui/client_ini.h"

namespace {

using FrontdeskStartTest = FrontdeskUiTest;

// The fields after the scheme are split at "&" into name:value pairs. The page names end up as
// numbers in the app context: appcenter as page 4, report_exam as subpage 402 with item 4022. The
// slash that ends the command must not spoil the last value, so "7/" is still read as 7.
TEST_F(FrontdeskStartTest, AUrlProtocolLoginSignsInWithTheTokenAndKeepsThePageRequest) {
  CFrontdeskApp app(L"/opt/vexor/vexor vexor_kefu:token:abc&name:Ann&store_id:42&from:web&page:appcenter"
                    L"&subpage:report_exam&param:7/");
  EXPECT_TRUE(app.GoUrlLoginCmd());
  // Here from:web leads to mode 3, while the same kind of command with from:link leads to mode 2
  // in the test of the running client.
  EXPECT_TRUE(hub().Called("HubletLogin.SetKefuMode 3"));
  EXPECT_TRUE(hub().Called("HubletLogin.LoginKefu"));
  EXPECT_STREQ(hub().login().lastKefu.achToken, "abc");
  EXPECT_EQ(hub().login().lastKefu.nStoreId, 42);
  EXPECT_EQ(GetAppContext()->nKefuPage, 4);
  EXPECT_EQ(GetAppContext()->nKefuSubPage, 402);
  EXPECT_EQ(GetAppContext()->nKefuItem, 4022);
  EXPECT_EQ(GetAppContext()->nKefuParam, 7);
}

// True from GoUrlLoginCmd means that the command line was a URL command and has been dealt with,
// not that a login took place. This one has a token but no name or store, so LoginKefu must stay
// uncalled.
TEST_F(FrontdeskStartTest, AnIncompleteUrlCommandSignsNobodyIn) {
  // The capture is set up before the app exists, so output written while the app is constructed is
  // checked for the token as well.
  vexbase::DebugOutputCapture capture;
  CFrontdeskApp app(L"vexor vexor_kefu:token:secret-token&from:web");
  EXPECT_TRUE(app.GoUrlLoginCmd());
  EXPECT_FALSE(hub().Called("HubletLogin.LoginKefu"));
  for (const std::string& line : capture.Lines()) EXPECT_EQ(line.find("secret-token"), std::string::npos) << line;
}

TEST_F(FrontdeskStartTest, AHandOverSignsInWithThePasswordFromStandardInput) {
  // The "-" in the password's place makes the app take the password from the reader given as
  // second argument. GoUrlLoginCmd has to return false here, which leaves the command to
  // GoNormalLoginCmd.
  CFrontdeskApp app(L"vexor normalLoginFull:demo,-", [] { return std::string("from-stdin"); });
  EXPECT_FALSE(app.GoUrlLoginCmd());
  EXPECT_TRUE(app.GoNormalLoginCmd());
  // The assertion ends the test when no login was sent, before LastExportLogin() is dereferenced
  // below.
  ASSERT_EQ(hub().ExportLoginCount(), 1);
  EXPECT_STREQ(hub().LastExportLogin()->achUser, "demo");
  EXPECT_STREQ(hub().LastExportLogin()->achPwd, "from-stdin");
  EXPECT_TRUE(hub().Called("HubletLogin.SetKefuMode 5"));
  EXPECT_EQ(GetAppContext()->hLoginDlg, nullptr);
}

TEST_F(FrontdeskStartTest, AHandOverDecodesTheLaunchersPercentEncodedAccount) {
  // The fields must be split at the commas before they are decoded. "alice%40shop%2Cx" then stays
  // one field and becomes "alice@shop,x"; decoded first, its %2C would cut the account off at
  // "alice@shop". The third field decodes to \\.\DISPLAY3.
  CFrontdeskApp app(L"vexor normalLoginFull:alice%40shop%2Cx,-,%5C%5C.%5CDISPLAY3", [] { return std::string("pw"); });
  EXPECT_TRUE(app.GoNormalLoginCmd());
  ASSERT_EQ(hub().ExportLoginCount(), 1);
  EXPECT_STREQ(hub().LastExportLogin()->achUser, "alice@shop,x");
  EXPECT_STREQ(hub().LastExportLogin()->achPwd, "pw");
  EXPECT_TRUE(hub().Called("HubletQzSdk.SetStartParam \\\\.\\DISPLAY3")) << "the player module gets the monitor";
}

// A password written out on the command line is not used. The command still counts as handled, but
// no login is sent, the mode keeps its 0 and the user gets the login dialog.
TEST_F(FrontdeskStartTest, AHandOverWithALiteralPasswordOpensTheLoginDialogInstead) {
  CFrontdeskApp app(L"vexor groupPoll:demo,demo-pass", [] { return std::string("unused"); });
  EXPECT_TRUE(app.GoNormalLoginCmd());
  EXPECT_EQ(hub().ExportLoginCount(), 0);
  EXPECT_NE(GetAppContext()->hLoginDlg, nullptr);
  EXPECT_EQ(hub().login().kefuMode, 0);
}

// The text from the reader takes the place of the "-" and starts directly with its fields, without
// the vexor_kefu: prefix.
TEST_F(FrontdeskStartTest, TheLinkHandlersCommandComesOnStandardInputNotTheCommandLine) {
  CFrontdeskApp app(L"/opt/vexor/vexor vexor_kefu:-",
                    [] { return std::string("token:from-stdin&name:Ann&from:link/"); });
  EXPECT_TRUE(app.GoUrlLoginCmd());
  EXPECT_TRUE(hub().Called("HubletLogin.LoginKefu"));
  EXPECT_STREQ(hub().login().lastKefu.achToken, "from-stdin");
  EXPECT_STREQ(hub().login().lastKefu.achName, "Ann");
}

TEST_F(FrontdeskStartTest, ALinkHandedToTheRunningClientTakesOverFromTheLoginDialog) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NE(app.ShowLoginDlg(), nullptr);
  // The dialog has to be up before the link arrives, since the test is about replacing an open
  // login dialog.
  ui().Pump();
  CFrontdeskApp::TakeLinkFromHandler(L"token:abc&name:Ann&from:link/");
  ui().Pump();
  EXPECT_TRUE(hub().Called("HubletLogin.SetKefuMode 2"));
  EXPECT_STREQ(hub().login().lastKefu.achToken, "abc");
  EXPECT_EQ(GetAppContext()->hLoginDlg, nullptr);
  // Only WM_QUIT is looked for, so other waiting messages don't matter. Closing the login dialog
  // for the link must not end the message loop as closing it by hand might.
  MSG quit{};
  EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the run goes on";
}

TEST_F(FrontdeskStartTest, ALinkWithoutALoginOnlyBringsTheClientForward) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NE(app.ShowLoginDlg(), nullptr);
  // Neither an empty command nor one with a token but no name may sign in or close the dialog.
  for (const wchar_t* command : {L"", L"token:abc&from:link/"}) {
    CFrontdeskApp::TakeLinkFromHandler(command);
    ui().Pump();
    EXPECT_FALSE(hub().Called("HubletLogin.LoginKefu")) << command;
    EXPECT_NE(GetAppContext()->hLoginDlg, nullptr) << command;
  }
}

// The search begins at index 1, so a flag needs something in front of it: "vexor -RepeatLog" is
// found, while "-Restart" at index 0 is not. The first command also shows that -RepeatLog sets
// both restart and repeatLogin.
TEST_F(FrontdeskStartTest, StartFlagsAreFoundAfterTheFirstCharacter) {
  CFrontdeskApp app(L"vexor -RepeatLog");
  app.ParseStartFlags();
  EXPECT_TRUE(GetStartState().restart);
  EXPECT_TRUE(GetStartState().repeatLogin);
  EXPECT_FALSE(GetStartState().modifiedPassword);
  // The start state is shared by both app objects, so without this reset the restart flag of the
  // first would still be set for the second.
  GetStartState() = StartState{};
  CFrontdeskApp flagOnly(L"-Restart");
  flagOnly.ParseStartFlags();
  EXPECT_FALSE(GetStartState().restart);
}

TEST_F(FrontdeskStartTest, TheFirstStartCleansTheUpdateFolderOnce) {
  const std::string upd = DataFolder() + "upd/";
  ASSERT_TRUE(vexbase::EnsureFolder(upd + "pkg/"));
  vextest::WriteFile(upd + "pkg/a.bin", "x");
  CFrontdeskApp app(L"vexor");
  std::vector<int> slides;
  // The handler must be in place before ShowStartDlg, because it runs while that call is showing
  // its modal dialog. It fills the slide list, which is checked once the call has returned.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto& dialog = static_cast<CStartDlg&>(window);
    // The first slide moves on by itself after 4.5 s, in three 100 ms steps.
    slides.push_back(dialog.CurrentSlide());
    ui().Advance(4500);
    EXPECT_TRUE(dialog.Sliding());
    for (int step = 0; step < 3; ++step) ui().Advance(100);
    EXPECT_FALSE(dialog.Sliding());
    slides.push_back(dialog.CurrentSlide());
    EXPECT_FALSE(ui().Visible(L"StartPhoto0"));
    // The button starts the same three-step slide by hand, so the dialog goes from slide 1 to
    // slide 2 without the 4.5 s wait.
    ui().Click(L"BtnNext1");
    for (int step = 0; step < 3; ++step) ui().Advance(100);
    slides.push_back(dialog.CurrentSlide());
    EXPECT_TRUE(ui().Visible(L"StartPhoto2"));
    ui().Click(L"BtnExperience");
  });
  app.ShowStartDlg();
  EXPECT_EQ(ui().ModalCount(), 1);
  EXPECT_EQ(slides, (std::vector<int>{0, 1, 2}));
  // The file held "x", so an empty read means that its content is gone.
  EXPECT_TRUE(vextest::ReadFile(upd + "pkg/a.bin").empty());
  // The default of 1 differs from the expected 0, so this passes only if the key was really
  // written. The second ShowStartDlg below depends on it.
  EXPECT_EQ(ReadIniInt(GetLoginIniPath(), "Start", "FirstStart", 1), 0);
  app.ShowStartDlg();
  EXPECT_EQ(ui().ModalCount(), 1) << "shown at the first start only";
}

// Both sides of the limit are tried: 2559 must leave scaling off and 2560 must turn it on.
TEST_F(FrontdeskStartTest, ScalingStartsAtAWorkArea2560PixelsWide) {
  for (int width : {2559, 2560}) {
    vexwin32::MonitorDesc monitor;
    monitor.area = RECT{0, 0, width, 1440};
    monitor.work = monitor.area;
    monitor.primary = true;
    vexwin32::headless::SetMonitors({monitor});
    // The DPI manager is a single shared object, so the result for the first width must be dropped
    // before the second Init.
    DirectUICore::DpiManager::GetInstance()->Reset();
    CFrontdeskApp app(L"vexor -Restart");
    ASSERT_TRUE(app.Init());
    EXPECT_EQ(DirectUICore::DpiManager::GetInstance()->IsAdaptDPI(), width == 2560) << width;
  }
  // Monitors and scale outlive this test, so they are put back for the tests that run after it.
  DirectUICore::DpiManager::GetInstance()->Reset();
  vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors("1920x1080+0+0"));
  DirectUICore::DpiManager::GetInstance()->SetScale(96);
}

TEST_F(FrontdeskStartTest, StartUpHandsTheLogFolderToTheHelperForCleanUp) {
  ASSERT_TRUE(vexbase::EnsureFolder(DataFolder() + "log/"));
  // The date at the start of the name marks this log as old; keep.txt has no date and must
  // survive.
  const std::string expired = DataFolder() + "log/20200101_hublet.log";
  vextest::WriteFile(expired, "old");
  vextest::WriteFile(DataFolder() + "log/keep.txt", "kept");
  CFrontdeskApp app(L"vexor");
  ASSERT_TRUE(app.Init());
  // vexord runs as a process of its own.
  EXPECT_TRUE(vextest::WaitUntil([&] { return vextest::ReadFile(expired).empty(); }, 10000));
  EXPECT_EQ(vextest::ReadFile(DataFolder() + "log/keep.txt"), "kept");
}

// A plain start without a login command has to end at the login dialog, with the business layer
// initialised and its notifications going to the relay window.
TEST_F(FrontdeskStartTest, InitRegistersTheRelayAndOpensTheLoginDialog) {
  CFrontdeskApp app(L"vexor");
  ASSERT_TRUE(app.Init());
  EXPECT_TRUE(hub().Called("InitHublet"));
  EXPECT_EQ(hub().NotifyWindow(0), Relay());
  EXPECT_NE(FindWindowW(L"HideWnd", nullptr), nullptr);
  EXPECT_NE(GetAppContext()->hLoginDlg, nullptr);
  EXPECT_TRUE(ui().Visible(L"BtnLogin"));
}

}  // namespace
