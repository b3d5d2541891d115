// The notifications that decide a run: login finished or failed, the
// password changed, the login ended by the service, the upgrade check.
#include <apigate/account_records.h>
#include <hublet/wm_hub_ids.h>
#include <sys/stat.h>
#include <vexor/base/file_lock.h>
#include <vexor/base/folders.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cstring>

#include "base/app_context.h"
#include "shell/account_lock.h"
#include "shell/msg_recver.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"

namespace {

using FrontdeskRelayLoginTest = FrontdeskUiTest;

// Runs what is still queued, so that windows whose closing was only posted are gone before a test
// looks at them.
void LoginRelayPump() { vexwin32::headless::PumpUntilIdle(); }

// A missing path and a plain file both give false, since stat must succeed and report a directory.
bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Takes messages off the queue until it meets WM_QUIT. The ones before it are dispatched on the
// way, and the quit message itself is consumed, so a second call would not find it again.
bool QuitPosted() {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) return true;
    DispatchMessageW(&msg);
  }
  return false;
}

// The name goes into both the last login and the user information, which a successful login may
// read. The other login fields become zero. The copies are unbounded, so the account must fit both
// arrays.
void SignInAs(FakeHublet& hub, const char* account) {
  SdkLoginParam param{};
  std::strcpy(param.achUser, account);
  hub.login().lastLogin = param;
  std::strcpy(hub.login().userInfo.achUserName, account);
}

// Checks what is in place once the success notification has returned; nothing is pumped between
// the emit and the checks.
TEST_F(FrontdeskRelayLoginTest, ALoginTellsTheDialogMakesTheFoldersAndOpensTheMainWindow) {
  SignInAs(hub(), "alice");
  // The weak password flag is what makes the reminder window appear at the end of this test.
  hub().login().loginResult.nWeakPswFlag = 1;
  hub().login().userInfo.dwUserId = 7;
  hub().login().userInfo.dwBAutoId = 9;
  // The folder is named after the account, not after the two numeric ids set above.
  const std::string user = DataFolder() + "Users/alice/";
  ASSERT_TRUE(vexbase::EnsureFolder(user + "BlackPic/"));
  // The file gets content before the login, so reading nothing from it afterwards shows that the
  // cache was cleared.
  vextest::WriteFile(user + "BlackPic/old.jpg", "x");
  RecordingTarget dialog;
  GetAppContext()->hLoginDlg = dialog.hwnd();

  hub().Emit(WM_HUB_LOGIN_SUCCESS, 0, 0);

  ASSERT_EQ(dialog.received().size(), 1u);
  EXPECT_EQ(dialog.received()[0].msg, WM_UI_LOGIN_SUCCESS);
  for (const char* folder : {"recordsave", "snapshot", "KeepPic", "HumanPic", "BlackPic", "FacePic", "DetachmentPic",
                             "CarLicensePic", "CashPic", "PlayPic", "Examsave"})
    EXPECT_TRUE(IsFolder(user + folder)) << folder;
  EXPECT_TRUE(vextest::ReadFile(user + "BlackPic/old.jpg").empty()) << "the blacklist cache is emptied";
  ASSERT_NE(GetAppContext()->hMainWnd, nullptr);
  EXPECT_NE(FindWindowW(L"CMainWnd", nullptr), nullptr);
  EXPECT_NE(FindWindowW(L"CModifyTipDlg", nullptr), nullptr) << "weak password reminder";
  // The main module's refresh requests.
  EXPECT_TRUE(hub().Called("HubletMain.RefreshOrg"));
  EXPECT_TRUE(hub().Called("HubletMain.GetProjectAngle"));
  EXPECT_TRUE(hub().Called("HubletMain.GetUserConfig"));
}

// The weak password flag and a login dialog are both set up on purpose: with kefuMode 2 neither
// may have an effect, while the main window still opens.
TEST_F(FrontdeskRelayLoginTest, ATokenLoginOpensTheMainWindowWithoutDialogOrReminder) {
  SignInAs(hub(), "kefu");
  hub().login().kefuMode = 2;
  hub().login().loginResult.nWeakPswFlag = 1;
  RecordingTarget dialog;
  GetAppContext()->hLoginDlg = dialog.hwnd();
  hub().Emit(WM_HUB_LOGIN_SUCCESS, 0, 0);
  EXPECT_TRUE(dialog.received().empty());
  EXPECT_NE(GetAppContext()->hMainWnd, nullptr);
  EXPECT_EQ(FindWindowW(L"CModifyTipDlg", nullptr), nullptr);
}

TEST_F(FrontdeskRelayLoginTest, ATokenLoginToAFolderAnotherClientHoldsSaysSoAndEndsTheRun) {
  SignInAs(hub(), "link");
  hub().login().kefuMode = 2;
  // This lock plays the other client. It has to be taken before the notification and lives to the
  // end of the test, so the login cannot get the folder.
  vexbase::FileLock other(AccountLockFile(vexbase::DataFolder(), "link"), vexbase::FileLock::Kind::kTryExclusive);
  ASSERT_TRUE(other.Held());
  std::wstring shown;
  // The answer is registered before the notification because the box runs modally inside it. The
  // text is read while the box still exists, and closing the box lets the notification go on.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& box) {
    shown = ui().Text(L"note");
    box.Close(1);
  });
  hub().Emit(WM_HUB_LOGIN_SUCCESS, 0, 0);
  EXPECT_EQ(shown, L"This account is signed in on another client of this computer");
  EXPECT_EQ(GetAppContext()->hMainWnd, nullptr) << "no main window beside the other client's";
  // The refusal comes before the account's folders are made, so nothing is created in a folder
  // that another client uses.
  EXPECT_FALSE(IsFolder(DataFolder() + "Users/link/recordsave"));
  EXPECT_TRUE(QuitPosted());
}

TEST_F(FrontdeskRelayLoginTest, AFailedLoginGoesToTheDialogWithItsRecord) {
  RecordingTarget dialog;
  GetAppContext()->hLoginDlg = dialog.hwnd();
  const SdkResult result{12, 0, {}};
  hub().EmitRecords(WM_HUB_LOGIN_FAILED, result, SdkLoginInfo{});
  ASSERT_EQ(dialog.received().size(), 1u);
  EXPECT_EQ(dialog.received()[0].msg, WM_UI_LOGIN_FAILED);
  // A non-zero wParam shows that a record was handed to the dialog; its content is not read here.
  EXPECT_NE(dialog.received()[0].wParam, 0u);
}

TEST_F(FrontdeskRelayLoginTest, AFailedLoginInTheDialogLeavesItsAccountToOtherClients) {
  RecordingTarget dialog;
  GetAppContext()->hLoginDlg = dialog.hwnd();
  ASSERT_TRUE(TakeAccountLock("frank"));
  const std::string lockFile = AccountLockFile(vexbase::DataFolder(), "frank");
  // The probe confirms that the account is really locked before the failure. It is a temporary,
  // gone at the end of the statement, so it does not disturb the later check.
  ASSERT_TRUE(vexbase::FileLock(lockFile, vexbase::FileLock::Kind::kTryExclusive).HeldElsewhere());
  const SdkResult result{10, 0, {}};
  hub().EmitRecords(WM_HUB_LOGIN_FAILED, result, SdkLoginInfo{});
  ASSERT_EQ(dialog.received().size(), 1u);
  // Now a fresh probe can take the lock itself, which is only possible if the failed login
  // released it.
  EXPECT_TRUE(vexbase::FileLock(lockFile, vexbase::FileLock::Kind::kTryExclusive).Held())
      << "another client may sign in with the account";
}

TEST_F(FrontdeskRelayLoginTest, AFailedTokenLoginShowsItsReasonOnceAndEndsTheRun) {
  hub().login().kefuMode = 3;
  std::wstring shown;
  bool topmost = false;
  // The style is read inside the answer, because the box is closed as soon as the answer returns.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& box) {
    shown = ui().Text(L"note");
    topmost = (GetWindowLongW(box.GetHWND(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    box.Close(1);
  });
  const SdkResult result{14, 0, {}};
  hub().EmitRecords(WM_HUB_LOGIN_FAILED, &result, sizeof(result), nullptr, 0);
  // One modal box in total: the failure must not be reported a second time on the way out.
  EXPECT_EQ(ui().ModalCount(), 1);
  EXPECT_EQ(shown, L"Token failure");
  EXPECT_TRUE(topmost);
  EXPECT_TRUE(QuitPosted());
}

// Result 10 shows its error text and leaves the main window untouched; result 0 shows the success
// text and sends one message.
TEST_F(FrontdeskRelayLoginTest, APasswordChangeTellsTheMainWindowOnlyWhenItTook) {
  RecordingTarget main;
  GetAppContext()->hMainWnd = main.hwnd();
  hub().EmitResult(WM_HUB_MODIFY_PWD_RSP, SdkResult{10, 0, {}});
  EXPECT_TRUE(main.received().empty());
  EXPECT_EQ(ui().Text(L"note"), L"Account or password you entered is wrong, please input again");
  hub().EmitResult(WM_HUB_MODIFY_PWD_RSP, SdkResult{0, 0, {}});
  ASSERT_EQ(main.received().size(), 1u);
  EXPECT_EQ(main.received()[0].msg, WM_UI_PASSWORD_CHANGED);
  EXPECT_EQ(ui().Text(L"note"), L"Password changed success");
}

TEST_F(FrontdeskRelayLoginTest, OnlyTheTwoKickOutCodesReachTheMainWindow) {
  RecordingTarget main;
  GetAppContext()->hMainWnd = main.hwnd();
  // Code 15 goes last and is expected to add nothing: 14 gives the first message, 16 the second,
  // and the count stays at 2.
  for (int code : {14, 16, 15}) hub().EmitResult(WM_HUB_LOGIN_KICKED, SdkResult{code, 0, {}});
  ASSERT_EQ(main.received().size(), 2u);
  EXPECT_EQ(main.received()[0].msg, WM_UI_RELOGIN_ELSEWHERE);
  EXPECT_EQ(main.received()[1].msg, WM_UI_RELOGIN_ELSEWHERE2);
}

// Expected outcome for one combination of strategy and update mode; "forced" implies "opens" in
// the rows used.
struct UpgradeCase {
  int strategy;
  int updateMode;
  int isAuto;
  bool opens;
  bool forced;  // the download starts without a click
};

// Strategy 1 follows the update mode: mode 1 offers the upgrade and mode 0 downloads at once.
// Strategy 2 downloads even in mode 1, and strategy 0 opens nothing.
TEST_F(FrontdeskRelayLoginTest, AnUpgradeIsOfferedOrForcedByStrategyAndUpdateMode) {
  const UpgradeCase cases[] = {
      {1, 1, 1, true, false},
      {1, 0, 1, true, true},
      {2, 1, 1, true, true},
      {0, 1, 1, false, false},
  };
  std::vector<HWND> dialogs;
  for (const UpgradeCase& c : cases) {
    // The trace joins both numbers, so strategy 2 with update mode 1 reads as 21.
    SCOPED_TRACE(c.strategy * 10 + c.updateMode);
    const HWND dialogBefore = GetAppContext()->hUpdateDlg;
    // The call count runs on over the cases, so each case compares with the count taken just
    // before its own result.
    const int downloadsBefore = hub().CallCount("HubletLogin.LoadUdpateFile");
    // The update mode has to be scripted before the result arrives, as the result is handled
    // during the emit.
    hub().Script("HubletCfg.GetUpdateMode", c.updateMode);
    UpgradeInfo info{};
    info.bAuto = c.isAuto;
    info.nStrategy = c.strategy;
    hub().EmitRecords(WM_HUB_CHECK_UPGRADE_RSP, SdkResult{0, 0, {}}, info);
    EXPECT_EQ(hub().CallCount("HubletLogin.LoadUdpateFile") - downloadsBefore, c.forced ? 1 : 0);
    if (c.opens) {
      EXPECT_NE(GetAppContext()->hUpdateDlg, nullptr);
      // The handles are kept because the context remembers a single dialog, and the closing of the
      // earlier ones is checked at the end.
      dialogs.push_back(GetAppContext()->hUpdateDlg);
    } else {
      EXPECT_EQ(GetAppContext()->hUpdateDlg, dialogBefore) << "no new dialog";
    }
  }
  // Each result closes the dialog of the one before: none is left.
  LoginRelayPump();
  // Three of the four cases open a dialog; the fourth opens none but still has the third one
  // closed.
  ASSERT_EQ(dialogs.size(), 3u);
  for (HWND dialog : dialogs) EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(FrontdeskRelayLoginTest, AUsersCheckWithoutANewVersionSaysSo) {
  RecordingTarget main;
  GetAppContext()->hMainWnd = main.hwnd();
  UpgradeInfo info{};
  info.bAuto = 0;
  hub().EmitRecords(WM_HUB_CHECK_UPGRADE_RSP, SdkResult{0, 0, {}}, info);
  EXPECT_EQ(ui().Text(L"note"),
            L"The current is the latest version, do not need to upgrade (the current version number: 4.9.1)");
  // An automatic check that finds nothing shows nothing.
  DestroyWindow(GetAppContext()->hNotifyMsg);
  // The handle of the first notice is cleared by hand, so a null handle after the automatic check
  // proves that no new notice was made.
  GetAppContext()->hNotifyMsg = nullptr;
  info.bAuto = 1;
  hub().EmitRecords(WM_HUB_CHECK_UPGRADE_RSP, SdkResult{0, 0, {}}, info);
  EXPECT_EQ(GetAppContext()->hNotifyMsg, nullptr);
}

}  // namespace
