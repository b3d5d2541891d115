// The main window's title bar and ways out on the fake business layer:
// the title menu, the tray menu, the quit choice and its dialog, logout,
// the restarts and the exit for update through a recording daemon, the
// portal pages and the feedback dialog.
#include <unistd.h>
#include <vexor/testsupport/temp_dir.h>

#include <cstdlib>
#include <fstream>

#include "shell/main_wnd/leave_daemon.h"
#include "shell/start_dlg.h"
#include "base/wm_ui_ids.h"
#include "tests/main_wnd_fixture.h"
#include "base/helpers/app_paths.h"
#include "ui/client_ini.h"
#include "ui/lang_text.h"

namespace {

// Opens the main window on the fake business layer and watches two results of leaving it: what the
// daemon was asked for, in daemon_, and whether the window handle is still alive. Tests open the
// window through OpenMain rather than Open, because that is where the handle is remembered.
class FrontdeskMainLeaveTest : public MainWndFixture {
 protected:
  void SetUp() override {
    MainWndFixture::SetUp();
    // Arguments are appended over the whole test, so a repeated request shows as an extra element.
    // A test that checks several exits has to clear the vector between them.
    SetLeaveDaemonRunner([this](const std::vector<std::string>& args) {
      daemon_.insert(daemon_.end(), args.begin(), args.end());
      return 0;
    });
  }
  void TearDown() override {
    SetLeaveDaemonRunner(nullptr);
    // The portal test sets this variable. Removing it here keeps it from later tests even when
    // that one stops at a failed assertion; for the others it does nothing.
    unsetenv("VEXOR_SERVICE_INI");
    MainWndFixture::TearDown();
  }
  static std::string Terminate(const std::string& suffix) {
    return "-terminate#" + std::to_string(getpid()) + suffix;
  }
  // Asks the system about the remembered handle, which stays valid as a question after the window
  // is destroyed. Before OpenMain the handle is null and the answer is true, so it means something
  // only afterwards.
  bool MainGone() const { return !IsWindow(openedMain_); }
  CMainWnd& OpenMain() {
    CMainWnd& window = Open();
    openedMain_ = Main();
    return window;
  }
  // A failed assertion here returns from this helper and the test body goes on. The last pump lets
  // messages posted by the menu item run before the caller checks their effect.
  void ChooseFromTitleMenu(const wchar_t* item) {
    ASSERT_TRUE(ui().Click(L"BtnMenu"));
    ASSERT_TRUE(ui().Click(item));
    ui().Pump();
  }
  std::vector<std::string> daemon_;
  HWND openedMain_ = nullptr;
};

TEST_F(FrontdeskMainLeaveTest, LogoutFreesTheBusinessLayerAndAsksTheDaemonForARestart) {
  OpenMain();
  ChooseFromTitleMenu(L"menu_logout");
  EXPECT_EQ(daemon_, std::vector<std::string>{Terminate("#r")});
  EXPECT_TRUE(hub().Called("FreeHublet"));
  EXPECT_TRUE(MainGone());
}

TEST_F(FrontdeskMainLeaveTest, TheTrayMenuQuitsWithThePlainTerminateAndDoubleClickRestores) {
  OpenMain();
  // Minimised first, so that the double click has something to restore.
  ShowWindow(Main(), SW_MINIMIZE);
  Send(WM_UI_TRAY_ICON, 1, WM_LBUTTONDBLCLK);
  EXPECT_FALSE(IsIconic(Main()));
  Send(WM_UI_TRAY_ICON, 1, WM_RBUTTONUP);
  ASSERT_TRUE(ui().Visible(L"BtnMenuTrayExit")) << "the one-item menu at the cursor";
  ASSERT_TRUE(ui().Click(L"BtnMenuTrayExit"));
  ui().Pump();
  EXPECT_EQ(daemon_, std::vector<std::string>{Terminate("")});
  EXPECT_TRUE(hub().Called("FreeHublet"));
  EXPECT_TRUE(MainGone());
}

TEST_F(FrontdeskMainLeaveTest, RestartsAndTheUpdateExitUseTheirOwnForms) {
  const struct {
    UINT message;
    const char* suffix;
  } cases[] = {{WM_UI_PASSWORD_CHANGED, "#rml"}, {WM_UI_EXIT_FOR_UPDATE, ""}, {WM_UI_RELOGIN_ELSEWHERE, "#rl"}};
  // The window is gone after every case, so each one opens a new one. The three forms differ in
  // the suffix: for process 4321 a changed password gives "-terminate#4321#rml", the update exit
  // "-terminate#4321" and the relogin "-terminate#4321#rl".
  for (const auto& c : cases) {
    daemon_.clear();
    OpenMain();
    Send(c.message);
    EXPECT_EQ(daemon_, std::vector<std::string>{Terminate(c.suffix)}) << c.message;
    EXPECT_TRUE(MainGone()) << c.message;
  }
  // The order matters: the loop has already sent WM_UI_RELOGIN_ELSEWHERE in this process. The
  // second relogin message must still close the window while the recorder stays empty.
  daemon_.clear();
  OpenMain();
  Send(WM_UI_RELOGIN_ELSEWHERE2);
  EXPECT_TRUE(daemon_.empty()) << "the daemon is asked once per process";
  EXPECT_TRUE(MainGone());
}

TEST_F(FrontdeskMainLeaveTest, TheFirstCloseAsksWithQuitPreselectedAndAConfirmedMinimiseIsKept) {
  OpenMain();
  bool quitPreselected = false;
  // The answer is set up before the click because the modal dialog runs inside it. The check boxes
  // are read while the dialog is open and judged after the click has returned.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& dialog) {
    quitPreselected = ui().Selected(L"CheckQuit") && !ui().Selected(L"CheckMin");
    dialog.Close(2);
  });
  ASSERT_TRUE(ui().Click(L"BtnClose"));
  EXPECT_TRUE(quitPreselected);
  EXPECT_FALSE(MainGone()) << "cancelling keeps the window";
  // The default is 1 too, so this holds whether the key is missing or was left at 1. The 0
  // expected after the confirmed choice can come only from a written value.
  EXPECT_EQ(ReadIniInt(GetUserConfigIniPath(), "MessageTipMode", "QuitTipMode", 1), 1);

  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    EXPECT_TRUE(ui().Click(L"CheckMin"));
    EXPECT_TRUE(ui().Click(L"BtnOK"));
  });
  ASSERT_TRUE(ui().Click(L"BtnClose"));
  // One dialog was cancelled and one confirmed. The same count of 2 further down shows that a
  // later close opened no third.
  EXPECT_EQ(ui().ModalCount(), 2);
  EXPECT_TRUE(hub().Called("HubletCfg.SetQuitMode"));
  EXPECT_EQ(ReadIniInt(GetUserConfigIniPath(), "MessageTipMode", "QuitTipMode", 1), 0);
  EXPECT_TRUE(IsIconic(Main())) << "without a tray host minimising iconifies";
  EXPECT_TRUE(daemon_.empty());

  // From now on the close button acts at once, as configured.
  ShowWindow(Main(), SW_RESTORE);
  // The configured mode is scripted for each close: 1 minimises, 0 leaves. The window is restored
  // in between, so that an iconic state cannot be left over from the close before.
  hub().Script("HubletCfg.GetQuitMode", 1);
  ASSERT_TRUE(ui().Click(L"BtnClose"));
  EXPECT_EQ(ui().ModalCount(), 2);
  EXPECT_TRUE(IsIconic(Main()));
  ShowWindow(Main(), SW_RESTORE);
  hub().Script("HubletCfg.GetQuitMode", 0);
  ASSERT_TRUE(ui().Click(L"BtnClose"));
  EXPECT_EQ(daemon_, std::vector<std::string>{Terminate("")});
  EXPECT_TRUE(MainGone());
}

TEST_F(FrontdeskMainLeaveTest, TheIntroductionSlidesOpenFromTheMenuMarkedAsSo) {
  CMainWnd& window = OpenMain();
  ChooseFromTitleMenu(L"menu_ver_intro");
  ASSERT_NE(window.slides(), nullptr);
  EXPECT_TRUE(window.slides()->OpenedFromMenu());
  EXPECT_NE(FindWindowW(L"CStartDlg", nullptr), nullptr) << "modeless, over the main window";
  // An owned window stays above its owner, which is what keeps the slides over the main window
  // without a modal loop.
  EXPECT_EQ(GetWindow(window.slides()->GetHWND(), GW_OWNER), window.GetHWND());
}

TEST_F(FrontdeskMainLeaveTest, ANonWebAccountsMenuLacksThePortalItemsAndRepairShowsTheBox) {
  OpenMain();
  ASSERT_TRUE(ui().Click(L"BtnMenu"));
  EXPECT_EQ(ui().Find(L"menu_back_manager"), nullptr);
  EXPECT_EQ(ui().Find(L"menu_updata_log"), nullptr);
  // Finding the logout item proves that the menu is open; otherwise the two missing items above
  // would prove nothing.
  ASSERT_NE(ui().Find(L"menu_logout"), nullptr);
  std::wstring repair;
  // The text is copied out while the box exists, since the handler closes it before the click
  // returns.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& box) {
    repair = ui().Text(L"note");
    box.Close(1);
  });
  ASSERT_TRUE(ui().Click(L"menu_online_repair"));
  EXPECT_EQ(repair, LangText("STRING_REPAIR_WITHOUT_WEB_TIP"));

  ChooseFromTitleMenu(L"menu_config");
  const HWND settings = FindWindowW(L"CCfgContainerDlg", nullptr);
  ASSERT_NE(settings, nullptr) << "the settings dialog opens";
  SendMessageW(settings, WM_CLOSE, 0, 0);
  ChooseFromTitleMenu(L"menu_update");
  EXPECT_TRUE(hub().Called("HubletLogin.CheckUpgrade 0")) << "an update check by hand";

  // A snapshot folder that was deleted opens nothing.
  ChooseFromTitleMenu(L"menu_pic");
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SNAPSHOT_TIP"));
  // Calls are searched for the word anywhere, so an entry that merely contains "launch" fails the
  // test too.
  for (const std::string& call : shell().Calls()) EXPECT_EQ(call.find("launch"), std::string::npos) << call;
}

TEST_F(FrontdeskMainLeaveTest, PortalPagesCarryTheTokenOnlyOverHttpsToTheConfiguredHost) {
  hub().Script("HubletLogin.IsWebPlatform", 1);
  // The space and the ampersand show the encoding: "tok en&1" must arrive as "tok+en%261". Left as
  // it is, the ampersand would end the token parameter early.
  std::strcpy(hub().login().loginResult.achToken, "tok en&1");
  std::strcpy(hub().login().lastLogin.achUser, "dana");
  OpenMain();
  // Without a configured host nothing is opened.
  ChooseFromTitleMenu(L"menu_updata_log");
  const std::string settings = DataFolder() + "service.ini";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // variable points to it. The window is already open by then, so the host must be looked up when
  // the item is chosen.
  std::ofstream(settings) << "[client]\nportal_host=https://portal.example.test/\n";
  setenv("VEXOR_SERVICE_INI", settings.c_str(), 1);
  ChooseFromTitleMenu(L"menu_updata_log");
  const std::string wanted = "launch xdg-open https://portal.example.test/#/NewsCenter?token=tok+en%261&username=dana";
  EXPECT_TRUE(vextest::WaitUntil([&] {
    for (const std::string& call : shell().Calls()) {
      if (call == wanted) return true;
    }
    return false;
  })) << ::testing::PrintToString(shell().Calls());
  int launches = 0;
  // Counts entries that begin with "launch". The item was chosen twice, so a total of 1 leaves
  // none for the choice made before the host was configured.
  for (const std::string& call : shell().Calls()) launches += call.rfind("launch", 0) == 0 ? 1 : 0;
  EXPECT_EQ(launches, 1) << "the unconfigured request opened nothing";
}

TEST_F(FrontdeskMainLeaveTest, FeedbackDisablesTheMainWindowAndABlankTextSendsNothing) {
  OpenMain();
  ChooseFromTitleMenu(L"menu_feedback");
  ASSERT_NE(FindWindowW(L"CFeedBackDlg", nullptr), nullptr);
  EXPECT_FALSE(IsWindowEnabled(Main()));
  // Blanks and a tab make the text non-empty yet blank. Submitting it must close the dialog and
  // enable the main window just as a real text does.
  ASSERT_TRUE(ui().Type(L"EditFeedBack", L"   \t  "));
  ASSERT_TRUE(ui().Click(L"BtnSubmit"));
  ui().Pump();
  EXPECT_EQ(FindWindowW(L"CFeedBackDlg", nullptr), nullptr);
  EXPECT_TRUE(IsWindowEnabled(Main()));
  EXPECT_FALSE(hub().Called("HubletLogin.AddFeedBack"));

  ChooseFromTitleMenu(L"menu_feedback");
  ASSERT_TRUE(ui().Type(L"EditFeedBack", L"  the picture stutters  "));
  ASSERT_TRUE(ui().Click(L"BtnSubmit"));
  ui().Pump();
  // A count of 1 covers both submissions: the blank one added nothing. It is still 1 after the
  // dialog has been closed by its button.
  EXPECT_EQ(hub().CallCount("HubletLogin.AddFeedBack"), 1);
  EXPECT_TRUE(IsWindowEnabled(Main()));

  ChooseFromTitleMenu(L"menu_feedback");
  ASSERT_TRUE(ui().Click(L"BtnClose"));
  ui().Pump();
  EXPECT_TRUE(IsWindowEnabled(Main())) << "closing by the close button enables it as well";
  EXPECT_EQ(hub().CallCount("HubletLogin.AddFeedBack"), 1);
}

}  // namespace
