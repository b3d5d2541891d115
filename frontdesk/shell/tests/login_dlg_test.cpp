// The login dialog on the fake business layer.
#include <apigate/account_records.h>
#include <sys/stat.h>
#include <vexor/base/file_lock.h>
#include <vexor/base/folders.h>
#include <vexor/directui/combo.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <memory>

#include "base/app_context.h"
#include "shell/account_lock.h"
#include "shell/frontdesk_app.h"
#include "shell/login_dlg.h"
#include "base/upload_statistics.h"
#include "shell/start_state.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "base/helpers/app_paths.h"
#include "ui/client_ini.h"
#include "ui/tip_dialogs.h"

namespace {

// Value-initialization zeroes each field not set here. strcpy does not check lengths, so account
// and password must fit SdkLoginParam's arrays with their terminators.
SdkLoginParam Remembered(const char* account, const char* password, int remember, int autoLogin) {
  SdkLoginParam record{};
  std::strcpy(record.achUser, account);
  std::strcpy(record.achPwd, password);
  record.bRememberMe = remember;
  record.bAutoLogin = autoLogin;
  return record;
}

// The network probe is set through a static function and so outlives a single dialog. SetUp
// installs one that reports the network as up, so results do not depend on the machine, and
// TearDown takes it out before the base fixture is torn down. A test that needs another answer
// sets its own probe before Open().
class FrontdeskLoginDlgTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    CLoginDlg::SetNetworkProbe([] { return true; });
  }
  void TearDown() override {
    CLoginDlg::SetNetworkProbe(nullptr);
    FrontdeskUiTest::TearDown();
  }

  // The app object is local and gone on return, so tests work with the dialog through the returned
  // pointer or the handle in the app context. Pumping until idle lets work queued during opening
  // finish, which is why a test can count an automatic login right after this call.
  CLoginDlg* Open() {
    CFrontdeskApp app(L"vexor", [] { return std::string(); });
    CLoginDlg* dialog = app.ShowLoginDlg();
    vexwin32::headless::PumpUntilIdle();
    return dialog;
  }

  // Read afresh on each call, because the handle becomes null once a successful login closes the
  // dialog.
  HWND Dialog() const { return GetAppContext()->hLoginDlg; }
  // A hidden tip page reads as an empty string, so comparing with L"" also covers the case that no
  // tip is shown.
  std::wstring TipText() { return ui().Visible(L"TipPage") ? ui().Text(L"TipText") : std::wstring(); }

  // Plays the business layer's report of a failed login. The message carries addresses of locals,
  // so it has to be sent, not posted: SendMessageW returns only after the dialog has handled it,
  // while both structs still exist.
  void Fail(int code, int residue, int lockSeconds) {
    SdkResult result{code, 0, {}};
    SdkLoginInfo info{};
    info.nResidue = residue;
    info.nLockSeconds = lockSeconds;
    SendMessageW(Dialog(), WM_UI_LOGIN_FAILED, reinterpret_cast<WPARAM>(&result), reinterpret_cast<LPARAM>(&info));
  }
};

TEST_F(FrontdeskLoginDlgTest, TheDialogOffersNeitherDemonstrationNorSignUp) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(ui().Visible(L"BtnExp"));
  EXPECT_FALSE(ui().Visible(L"BtnRegistUser"));
  EXPECT_TRUE(ui().Visible(L"BtnForgetPwd"));
  EXPECT_TRUE(ui().Visible(L"BtnContactUs"));
  EXPECT_TRUE(hub().Called("HubletLogin.CheckUpgrade 1"));
}

// The launch may be recorded after the click returns, hence the wait before the first call is
// read.
TEST_F(FrontdeskLoginDlgTest, TheHelpLinksOpenTheirPagesOverHttps) {
  ASSERT_NE(Open(), nullptr);
  ui().Click(L"BtnForgetPwd");
  ASSERT_TRUE(vextest::WaitUntil([&] { return !shell().Calls().empty(); }));
  EXPECT_EQ(shell().Calls().front(), "launch xdg-open https://www.vexor.example/password");
}

// Both Return keys arrive before the queue is pumped. The second must not produce another request,
// yet both count as attempts in the statistics. The input also pins the trimming: "  carol " is
// sent as "carol", while the space inside "pa ss" is kept.
TEST_F(FrontdeskLoginDlgTest, EnterLogsInOnceWhileTheRequestIsPending) {
  struct RefusingSender : IStatisticsSender {
    int Send(const std::string&, const std::string&, const std::string&) override { return 0; }
  } sender;
  CUploadStatistics statistics(sender, false);
  SetUploadStatistics(&statistics);
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(ui().Type(L"CbAccount", L"  carol "));
  ASSERT_TRUE(ui().Type(L"EditPwd", L"pa ss"));
  ui().Key(VK_RETURN);
  ui().Key(VK_RETURN);
  vexwin32::headless::PumpUntilIdle();
  ASSERT_EQ(hub().ExportLoginCount(), 1);
  EXPECT_STREQ(hub().LastExportLogin()->achUser, "carol");
  EXPECT_STREQ(hub().LastExportLogin()->achPwd, "pa ss");
  EXPECT_EQ(hub().LastExportLogin()->bExpMode, 0);
  EXPECT_TRUE(ui().Visible(L"LoginingPage"));
  EXPECT_EQ(statistics.QueuedCount(), 2u) << "each attempt is reported";
  // The global pointer refers to a local object, so it is cleared before that object goes out of
  // scope.
  SetUploadStatistics(nullptr);
}

// The account is checked before the password: with both fields empty the hint asks for the
// account, and once "carol" is typed the same button asks for the password. Neither click reaches
// the business layer.
TEST_F(FrontdeskLoginDlgTest, AnEmptyFieldGetsTheHintAndNoRequest) {
  CLoginDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  ui().Click(L"BtnLogin");
  EXPECT_EQ(hub().ExportLoginCount(), 0);
  ASSERT_NE(dialog->InputHint(), nullptr);
  EXPECT_EQ(dialog->InputHint()->TipText(), L"Please log in again after you enter the account");
  ui().Type(L"CbAccount", L"carol");
  ui().Click(L"BtnLogin");
  EXPECT_EQ(dialog->InputHint()->TipText(), L"Please log in again after you enter the password");
  EXPECT_EQ(hub().ExportLoginCount(), 0);
  EXPECT_TRUE(IsWindowVisible(const_cast<CTipDlg*>(dialog->InputHint())->GetHWND()));
  ui().Advance(10000);
  EXPECT_FALSE(IsWindowVisible(const_cast<CTipDlg*>(dialog->InputHint())->GetHWND()));
}

TEST_F(FrontdeskLoginDlgTest, AnAccountAnotherClientIsSignedInWithIsRefusedUntilThatClientEnds) {
  ASSERT_NE(Open(), nullptr);
  // Stands in for the other client by holding the same lock file the dialog tries to take for
  // "dave".
  auto other = std::make_unique<vexbase::FileLock>(AccountLockFile(vexbase::DataFolder(), "dave"),
                                                   vexbase::FileLock::Kind::kTryExclusive);
  ASSERT_TRUE(other->Held());
  ASSERT_TRUE(ui().Type(L"CbAccount", L"dave"));
  ASSERT_TRUE(ui().Type(L"EditPwd", L"secret"));
  ui().Key(VK_RETURN);
  vexwin32::headless::PumpUntilIdle();
  EXPECT_EQ(hub().ExportLoginCount(), 0);
  EXPECT_EQ(TipText(), L"This account is signed in on another client of this computer");
  EXPECT_TRUE(ui().Visible(L"LoginPage"));

  // Destroying the lock object releases the file, as the end of the other client would.
  other.reset();
  ui().Key(VK_RETURN);
  vexwin32::headless::PumpUntilIdle();
  ASSERT_EQ(hub().ExportLoginCount(), 1);
  EXPECT_STREQ(hub().LastExportLogin()->achUser, "dave");
  // A second attempt on the file must fail now, which shows that the login kept its lock after
  // sending the request.
  vexbase::FileLock later(AccountLockFile(vexbase::DataFolder(), "dave"), vexbase::FileLock::Kind::kTryExclusive);
  EXPECT_TRUE(later.HeldElsewhere()) << "the signing-in client holds the account";
  // The lock belongs to the process, not the dialog, so it is released here to keep it from
  // reaching later tests.
  DropAccountLock();
}

// One failure report, with the tip text expected for it.
struct FailureCase {
  int code;
  int residue;
  int lockSeconds;
  const wchar_t* text;
};

// For code 12 a positive lock time wins and is rounded up to whole minutes: 61 seconds gives 2,
// while 60 and 1 both give 1. With a lock time of 0 the remaining attempts are shown instead. The
// other codes choose their text without those two values, passed as -1.
TEST_F(FrontdeskLoginDlgTest, FailuresShowTheirReason) {
  ASSERT_NE(Open(), nullptr);
  const FailureCase cases[] = {
      {12, 0, 61, L"your account has been locked up for 2 minutes, please try again later."},
      {12, 0, 60, L"your account has been locked up for 1 minutes, please try again later."},
      {12, 0, 1, L"your account has been locked up for 1 minutes, please try again later."},
      {12, 3, 0, L"password entry error, residual number 3"},
      {10, -1, -1, L"Account or password you entered is wrong, please input again"},
      {6, -1, -1, L"the time of system is not right"},
      {1, -1, -1, L"The server has been running for a while. Please refresh and try to login again"},
      {3, -1, -1, L"The server has been running for a while. Please refresh and try to login again"},
  };
  // All cases run on one dialog, so each tip must replace the one before it.
  for (const FailureCase& c : cases) {
    Fail(c.code, c.residue, c.lockSeconds);
    EXPECT_EQ(TipText(), c.text) << c.code << " " << c.lockSeconds;
    EXPECT_TRUE(ui().Visible(L"LoginPage"));
  }
  // The height after eight failures equals the height the network check test expects after one, so
  // repeated tips must not keep enlarging the window.
  RECT rc{};
  GetWindowRect(Dialog(), &rc);
  EXPECT_EQ(rc.bottom - rc.top, 350);
}

TEST_F(FrontdeskLoginDlgTest, ARememberedAccountFillsThePasswordUnlessTheRestartSaysOtherwise) {
  // The first record asks for both remembering and automatic login, so the empty password, the
  // cleared boxes and the absent request come from the start state, not from the record.
  hub().login().remembered = {Remembered("xab", "one", 1, 1), Remembered("abc", "two", 1, 0)};
  GetStartState().modifiedPassword = true;
  GetStartState().restart = true;
  ASSERT_NE(Open(), nullptr);
  // -ModifyLog: the first account comes without its password; a restart
  // never logs in by itself and clears the auto-login box.
  EXPECT_EQ(ui().Text(L"EditPwd"), L"");
  EXPECT_FALSE(ui().Selected(L"BtnSave"));
  EXPECT_FALSE(ui().Selected(L"BtnAutoLogin"));
  EXPECT_EQ(hub().ExportLoginCount(), 0);
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(ui().Find(L"CbAccount"));
  ASSERT_NE(combo, nullptr);
  // Item 1 is "abc", the second record. Its password is filled in, so the blanking applies to the
  // account shown at opening and not to a later selection.
  combo->SelectItem(1);
  EXPECT_EQ(ui().Text(L"EditPwd"), L"two");
  EXPECT_TRUE(ui().Selected(L"BtnSave"));
}

// The record has the same flags as the first one in the restart test; without the restart state,
// opening the dialog is enough to send the request.
TEST_F(FrontdeskLoginDlgTest, AnAutoLoginAccountSignsInWhenTheDialogOpens) {
  hub().login().remembered = {Remembered("auto", "pw", 1, 1)};
  ASSERT_NE(Open(), nullptr);
  ASSERT_EQ(hub().ExportLoginCount(), 1);
  EXPECT_STREQ(hub().LastExportLogin()->achPwd, "pw");
  EXPECT_EQ(hub().LastExportLogin()->bAutoLogin, 1);
}

// Both names contain "ab", but only "abc" begins with it, so "xab" at index 0 is hidden.
TEST_F(FrontdeskLoginDlgTest, TypingFiltersTheAccountsByTheirStart) {
  hub().login().remembered = {Remembered("xab", "", 0, 0), Remembered("abc", "", 0, 0)};
  ASSERT_NE(Open(), nullptr);
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(ui().Find(L"CbAccount"));
  ASSERT_NE(combo, nullptr);
  combo->SetText(L"");
  ui().Type(L"CbAccount", L"ab");
  EXPECT_FALSE(combo->GetItemAt(0)->IsVisible());
  EXPECT_TRUE(combo->GetItemAt(1)->IsVisible());
}

TEST_F(FrontdeskLoginDlgTest, TheRepeatLoginTipAndTheNetworkCheck) {
  GetStartState().repeatLogin = true;
  CLoginDlg::SetNetworkProbe([] { return false; });
  ASSERT_NE(Open(), nullptr);
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(TipText().rfind(L"It is detected that your account is logged in from other places.", 0), 0u);
  // The periodic check replaces the repeat-login tip once the probe reports no network, and
  // removes its own tip after the probe reports it up again.
  ui().Advance(5000);
  EXPECT_EQ(TipText(), L"The current network is not available, please check your network configuration");
  CLoginDlg::SetNetworkProbe([] { return true; });
  ui().Advance(5000);
  EXPECT_EQ(TipText(), L"");
}

// The check may clear only the tip it put up itself. Two rounds with the network up must leave the
// login failure's text in place.
TEST_F(FrontdeskLoginDlgTest, ARefusedLoginsReasonOutlastsTheNetworkCheck) {
  ASSERT_NE(Open(), nullptr);
  Fail(12, 3, 0);
  ui().Advance(5000);
  ui().Advance(5000);
  EXPECT_EQ(TipText(), L"password entry error, residual number 3") << "the network is up";
  RECT rc{};
  GetWindowRect(Dialog(), &rc);
  EXPECT_EQ(rc.bottom - rc.top, 350);
}

TEST_F(FrontdeskLoginDlgTest, AnAdminAccountIsWarnedUntilTheBoxIsTicked) {
  ASSERT_NE(Open(), nullptr);
  std::strcpy(hub().login().userInfo.achUserName, "Admin");
  std::strcpy(hub().login().lastLogin.achUser, "Admin");
  std::wstring warning;
  // The answer is registered before the login message is sent, because the box runs modally inside
  // its handling. The note is copied in the callback, as the box is closed by the time the checks
  // run.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& box) {
    warning = ui().Text(L"note");
    ui().Click(L"CBoxTrade");
    box.Close(1);
  });
  SendMessageW(Dialog(), WM_UI_LOGIN_SUCCESS, 0, 0);
  vexwin32::headless::PumpUntilIdle();
  EXPECT_EQ(ui().ModalCount(), 1);
  EXPECT_EQ(warning.rfind(L"It is detected that the account is named after admin", 0), 0u);
  EXPECT_EQ(ReadIniInt(GetUserConfigIniPath(), "MessageTipMode", "IgnoreAdminTipMode", 0), 1);
  EXPECT_EQ(GetAppContext()->hLoginDlg, nullptr) << "the dialog closed";

  // Ticked once: the next login of that account is not warned.
  ASSERT_NE(Open(), nullptr);
  SendMessageW(Dialog(), WM_UI_LOGIN_SUCCESS, 0, 0);
  vexwin32::headless::PumpUntilIdle();
  // The count is cumulative, so 1 means the second login opened no box.
  EXPECT_EQ(ui().ModalCount(), 1);
}

TEST_F(FrontdeskLoginDlgTest, RemovingAnAccountWithItsFilesEmptiesOnlyItsOwnFolder) {
  // The account name is itself a relative path: joined unchanged to a folder one level below
  // DataFolder(), it would lead to shared/. The file kept there shows whether the clean-up strayed
  // outside the folder that UserFolder gives for this name.
  hub().login().remembered = {Remembered("../shared", "pw", 1, 0)};
  const std::string shared = DataFolder() + "shared/";
  ASSERT_TRUE(vexbase::EnsureFolder(shared));
  vextest::WriteFile(shared + "keep.txt", "keep");
  const std::string own = vexbase::UserFolder("../shared");
  ASSERT_TRUE(vexbase::EnsureFolder(own + "snapshot/"));
  vextest::WriteFile(own + "snapshot/a.jpg", "a");
  CLoginDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    ui().Click(L"RadioClearAccountFile");
    ui().Click(L"BtnOk");
  });
  ui().Click(L"BtnClearAccount");
  vexwin32::headless::PumpUntilIdle();
  // The business layer still receives the name exactly as remembered.
  EXPECT_TRUE(hub().Called("HubletLogin.DelUserInfo ../shared"));
  EXPECT_TRUE(hub().login().remembered.empty());
  EXPECT_EQ(vextest::ReadFile(shared + "keep.txt"), "keep");
  struct stat info {};
  // stat returns nonzero when the path no longer exists, so this expects the subfolder to be gone,
  // while the 0 below expects the account's folder to remain.
  EXPECT_NE(stat((own + "snapshot").c_str(), &info), 0);
  EXPECT_EQ(stat(own.c_str(), &info), 0) << "the folder itself stays";
  EXPECT_EQ(ui().Text(L"EditPwd"), L"");
}

}  // namespace
