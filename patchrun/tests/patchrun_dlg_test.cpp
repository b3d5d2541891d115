// The update progress window driven headless: the finished page and the
// client's restart, failure 1 with Retry, and the system close refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/progress.h>
#include <vexor/directui/text_cuts.h>
#include <vexor/uidriver/ui_driver.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <vexor/testsupport/scoped_env.h>

#include "patchrun_app.h"
#include "patchrun_dlg.h"
#include "patchrun_test_support.h"
#include "process_logic.h"

namespace {

using patchruntest::WriteFile;

// Adds the update window to the patchrun test world. The worker reports by posted messages only,
// so after Open() a test sees progress, failure or the finished page only while it pumps this
// thread's messages. The usual order is therefore Open(), PumpUntil() on a control's state, then
// the checks.
class PatchrunDlgTest : public patchruntest::PatchrunWorld {
 protected:
  void SetUp() override {
    PatchrunWorld::SetUp();
    WriteUpdate({{"vexor", "new client"}, {"ResCfg/main.xml", "<main/>"}});
  }
  // Uses EXPECT because the ASSERT macros need a function returning void. A null dialog leaves
  // hwnd_ null, so callers that go on see failing checks rather than the window of an earlier
  // round.
  CPatchrunDlg* Open() {
    EXPECT_TRUE(InitApp());
    CPatchrunDlg* dialog = OpenPatchrunDlg();
    EXPECT_NE(dialog, nullptr);
    hwnd_ = dialog ? dialog->GetHWND() : nullptr;
    return dialog;
  }
  // Gives up after 3000 rounds of 5 ms, about 15 s plus the pumping itself. The condition is asked
  // once more at the end, and a timeout is only returned as false, so callers wrap the call in
  // ASSERT_TRUE.
  template <typename Done>
  bool PumpUntil(Done done) {
    for (int i = 0; i < 3000 && !done(); ++i) {
      driver_.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  // Returns -1 when the control is missing or is no progress bar, which keeps that case apart from
  // a bar standing at 0.
  int ProgressValue() {
    auto* bar = dynamic_cast<DirectUICore::CProgressUI*>(driver_.Find(L"PrgInstalling"));
    return bar ? bar->GetValue() : -1;
  }

  // Initialized while the fixture is constructed, before SetUp runs, so the base class must
  // already hold its clock by then.
  vexuidriver::UiDriver driver_{&*clock_};
  HWND hwnd_ = nullptr;
};

TEST_F(PatchrunDlgTest, TheFinishedPageClosesOnlyByItsButtonsAndTheClientStartsAfterwards) {
  Open();
  // No PumpUntil has run yet, so this is the page as it stands before the run's result is waited
  // for.
  EXPECT_EQ(driver_.Text(L"LbInstallingNote"), L"更新进行中，请稍候...");
  EXPECT_FALSE(driver_.Visible(L"BtnClose"));
  ASSERT_TRUE(PumpUntil([&] { return driver_.Visible(L"InstallFin"); }));
  EXPECT_FALSE(driver_.Visible(L"Installing"));
  EXPECT_EQ(driver_.Text(L"LbInstallFinNote"), L"更新完成，已更新到最新版本！");
  EXPECT_EQ(driver_.Text(L"BtnComplete"), L"完  成");
  EXPECT_TRUE(driver_.Enabled(L"BtnComplete"));
  EXPECT_EQ(vextest::ReadFile(install_ + "ResCfg/main.xml"), "<main/>");

  // SendMessageW returns after the window has handled the command; the pump that follows also runs
  // anything the handler may have posted, so a delayed close would be noticed too.
  SendMessageW(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
  driver_.Pump();
  EXPECT_TRUE(IsWindow(hwnd_)) << "the system close does nothing";
  ASSERT_TRUE(driver_.Click(L"BtnComplete"));
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd_); }));

  // The client of the install folder starts again, without arguments.
  std::filesystem::copy_file(PATCHRUN_STUB_CLIENT, install_ + "vexor",
                             std::filesystem::copy_options::overwrite_existing);
  // The update left the plain text "new client" as vexor, which cannot run as a program; the stub
  // copied over it can, and it writes the start to stubLog_.
  ASSERT_TRUE(RelaunchClient());
  ASSERT_TRUE(PumpUntil([&] { return !vextest::ReadFile(stubLog_).empty(); }));
  const std::string line = vextest::ReadFile(stubLog_);
  // Compares everything from the first space to the end, so a further argument or a second logged
  // start would fail here.
  EXPECT_EQ(line.substr(line.find(' ')), " start\n");
}

// The window and the log speak the client's language: the one the user
// chose, else the system's locale (as the client decides it).
TEST_F(PatchrunDlgTest, TheWindowAndTheLogFollowTheClientsLanguage) {
  struct Case {
    const char* login;
    const char* locale;
    const wchar_t* note;
    const char* logged;
  };
  // The choice and the locale are set against each other: Type=1 gives Chinese under en_GB, Type=2
  // gives English under zh_CN. The two cases without a choice follow the locale.
  const Case cases[] = {
      {"", "en_GB.UTF-8", L"Updating.please be patient\u2026", "Update time: "},
      {"[Language]\r\nType=1\r\n", "en_GB.UTF-8", L"\u66f4\u65b0\u8fdb\u884c\u4e2d\uff0c\u8bf7\u7a0d\u5019...",
       "\xE6\x9B\xB4\xE6\x96\xB0\xE6\x97\xB6\xE9\x97\xB4"},
      {"[Language]\r\nType=2\r\n", "zh_CN.UTF-8", L"Updating.please be patient\u2026", "Update time: "},
      {"", "zh_CN.UTF-8", L"\u66f4\u65b0\u8fdb\u884c\u4e2d\uff0c\u8bf7\u7a0d\u5019...",
       "\xE6\x9B\xB4\xE6\x96\xB0\xE6\x97\xB6\xE9\x97\xB4"},
  };
  vextest::ScopedEnv locale("LANG", "C");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.login) + " " + c.locale);
    WriteFile(vexbase::DataFolder() + "login.ini", c.login);
    // Without this, a line from an earlier round could satisfy the search below: the first and
    // third cases both look for "Update time: ".
    std::filesystem::remove(UpdateLogPath());
    locale.Set(c.locale);
    CPatchrunDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(driver_.Text(L"LbInstallingNote"), c.note);
    EXPECT_NE(Log().find(c.logged), std::string::npos) << Log().substr(0, 200);
    ASSERT_TRUE(PumpUntil([&] { return driver_.Visible(L"InstallFin"); }));
    ASSERT_TRUE(driver_.Click(L"BtnComplete"));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd_); }));
    // The next round waits for the finished page again and needs files to install; with none the
    // run would end in failure 3.
    WriteUpdate({{"vexor", "new client"}});
  }
}

TEST_F(PatchrunDlgTest, TheUserIsNeverLeftWithoutAClient) {
  // Counts the starts by the line ends in the stub's log.
  const auto starts = [&] {
    const std::string log = vextest::ReadFile(stubLog_);
    return std::count(log.begin(), log.end(), '\n');
  };
  // A client of the installation that still runs is not started twice.
  const pid_t running = StartStub("vexor", "stay");
  ASSERT_EQ(starts(), 1);
  EXPECT_TRUE(RelaunchClient());
  ::kill(running, SIGKILL);
  ::waitpid(running, nullptr, 0);
  // The process is already reaped and its number may be given to another one, so it must not stay
  // in the list.
  stubs_.erase(std::remove(stubs_.begin(), stubs_.end(), running), stubs_.end());
  EXPECT_EQ(starts(), 1);

  // Without an installation record (a client the setup program did not
  // install), the client that started the update runs again.
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
  char program[] = "patchrun";
  // StarterFolder takes what follows the '#', here the absolute install folder with its closing
  // slash. The string has to outlive argv, which points into it.
  std::string flag = "-startupgrade#" + install_;
  char* argv[] = {program, flag.data(), nullptr};
  const std::string starter = StarterFolder(2, argv);
  EXPECT_EQ(starter, install_);
  ASSERT_TRUE(RelaunchClient(starter));
  ASSERT_TRUE(PumpUntil([&] { return starts() == 2; }));
  char relative[] = "-startupgrade#vexor";
  char* badArgv[] = {program, relative, nullptr};
  EXPECT_EQ(StarterFolder(2, badArgv), "") << "only an absolute folder";
  // Neither an installation record nor a starter folder is left to name a client, so nothing can
  // be started.
  EXPECT_FALSE(RelaunchClient());
}

// The update's client needs a library the update does not ship: the
// window says it was not kept, in the client's language, and closes.
TEST_F(PatchrunDlgTest, AnUpdateWhoseClientCannotStartIsToldAndTheWindowCloses) {
  struct Case {
    const char* login;
    const wchar_t* note;
    const wchar_t* close;
  };
  const Case cases[] = {
      {"[Language]\r\nType=2\r\n",
       L"The updated client cannot start on this computer, so the version from before the update is kept. Please "
       L"download the latest setup from the portal website and install it by hand!",
       L"Close"},
      {"[Language]\r\nType=1\r\n",
       L"更新后的客户端无法在本机启动，已恢复为更新前的版本。请到门户网站上下载最新的安装程序，手动安装！", L"关  闭"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.login);
    WriteFile(vexbase::DataFolder() + "login.ini", c.login);
    // Each round begins with a working client installed, so the comparison after the failure shows
    // that exactly these bytes came back.
    WriteFile(install_ + "vexor", vextest::ReadFile(PATCHRUN_STUB_CLIENT), 0755);
    WriteUpdate({{"vexor", vextest::ReadFile(PATCHRUN_NEEDY_CLIENT)}});
    Open();
    // The button is enabled on the finished page as well; the note and the hidden InstallFin below
    // tell the two outcomes apart.
    ASSERT_TRUE(PumpUntil([&] { return driver_.Enabled(L"BtnComplete"); }));
    EXPECT_EQ(driver_.Text(L"LbInstallingNote"), c.note);
    EXPECT_EQ(driver_.Text(L"BtnComplete"), c.close);
    EXPECT_FALSE(driver_.Visible(L"BtnRetry"));
    EXPECT_FALSE(driver_.Visible(L"InstallFin"));
    EXPECT_EQ(vextest::ReadFile(install_ + "vexor"), vextest::ReadFile(PATCHRUN_STUB_CLIENT));
    ASSERT_TRUE(driver_.Click(L"BtnComplete"));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd_); }));
  }
}

// Every failure the window can show, in both languages, is drawn whole in
// the note under the bar (some take three lines).
TEST_F(PatchrunDlgTest, EveryFailureIsToldInWholeLines) {
  // A client that does not end: failure 1 names it.
  const pid_t stubborn = StartStub("vexor", "stubborn");
  DirectUICore::TextCutLog::Enable(true);
  for (const char* login : {"[Language]\r\nType=2\r\n", "[Language]\r\nType=1\r\n"}) {
    WriteFile(vexbase::DataFolder() + "login.ini", login);
    Open();
    // One real failure comes first, so that the worker's list of processes is filled before the
    // codes are sent by hand.
    ASSERT_TRUE(PumpUntil([&] { return driver_.Visible(L"BtnRetry"); })) << "failure 1";
    ASSERT_NE(driver_.Text(L"LbInstallingNote").find(L"\nvexor"), std::wstring::npos);
    for (const UpdateErrorCode code :
         {kUpdateClientsRunning, kUpdateNoFiles, kUpdateReplaceFailed, kUpdateRefused, kUpdateClientCannotStart}) {
      SCOPED_TRACE(std::string(login) + " failure " + std::to_string(code));
      SendMessageW(hwnd_, WM_UPDATE_FAILED, code, 0);
      // Throws away the cuts recorded so far, so that those taken after the picture belong to this
      // code's note alone.
      DirectUICore::TextCutLog::Take();
      ASSERT_TRUE(driver_.SavePng(hwnd_, temp_.File("failure.png")));
      for (const DirectUICore::TextCut& cut : DirectUICore::TextCutLog::Take()) {
        ADD_FAILURE() << vexbase::WideToUtf8(cut.how) << " in " << vexbase::WideToUtf8(cut.control) << ": \""
                      << vexbase::WideToUtf8(cut.text) << "\"";
      }
    }
    ASSERT_TRUE(driver_.Click(L"BtnComplete"));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd_); }));
  }
  DirectUICore::TextCutLog::Enable(false);
  ::kill(stubborn, SIGKILL);
}

TEST_F(PatchrunDlgTest, FailureOneNamesTheProcessesAndRetryRunsTheUpdateAgain) {
  WriteFile(vexbase::DataFolder() + "login.ini", "[Language]\r\nType=2\r\n");
  WriteFile(install_ + "vexor", "old client", 0755);
  const pid_t stubborn = StartStub("vexor", "stubborn");
  Open();
  ASSERT_TRUE(PumpUntil([&] { return driver_.Visible(L"BtnRetry"); }));
  EXPECT_EQ(driver_.Text(L"LbInstallingNote"),
            L"Failed to close the following processes.please close these processes and then retry\nvexor");
  EXPECT_EQ(driver_.Text(L"BtnComplete"), L"Close");
  EXPECT_TRUE(driver_.Visible(L"BtnClose"));
  EXPECT_TRUE(driver_.Visible(L"Installing"));

  // The bar never overflows.
  SendMessageW(hwnd_, WM_UPDATE_TOTAL, 5, 0);
  // With a total of 5, a count of 99 is held at 5.
  SendMessageW(hwnd_, WM_UPDATE_PROGRESS, 99, 0);
  EXPECT_EQ(ProgressValue(), 5);
  // WPARAM is unsigned, so -3 arrives as a huge number. The expected 0 shows that it is read back
  // as signed; taken as unsigned it would be held at 5.
  SendMessageW(hwnd_, WM_UPDATE_PROGRESS, static_cast<WPARAM>(-3), 0);
  EXPECT_EQ(ProgressValue(), 0);

  ::kill(stubborn, SIGKILL);
  // The stubborn client was killed just before, so the new run no longer stops at failure 1 and
  // can replace the old file.
  ASSERT_TRUE(driver_.Click(L"BtnRetry"));
  EXPECT_FALSE(driver_.Visible(L"BtnRetry"));
  ASSERT_TRUE(PumpUntil([&] { return driver_.Visible(L"InstallFin"); }));
  EXPECT_EQ(driver_.Text(L"LbInstallFinNote"), L"Completed to updata.your Brightrune is the latest version!");
  EXPECT_EQ(vextest::ReadFile(install_ + "vexor"), "new client");
  ASSERT_TRUE(driver_.Click(L"BtnClose"));
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd_); }));
}

}  // namespace
