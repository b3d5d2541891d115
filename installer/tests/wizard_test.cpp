#include <corekit/ini_file.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/edit.h>
#include <vexor/directui/progress.h>
#include <vexor/shell/recording_shell.h>
#include <vexor/testsupport/scoped_clock.h>
#include <vexor/testsupport/scoped_env.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/uidriver/ui_driver.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <thread>

#include "installer_dlg.h"
#include "installer_lang.h"
#include "installer_startup.h"
#include "installer_test_support.h"
#include "lang_sel_dlg.h"
#include "message_box_dlg.h"
#include "process_logic.h"

// Handed to posix_spawn so that the child gets this process's environment.
extern char** environ;

namespace {

using installertest::PayloadEntry;

constexpr DWORD kWizardStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// CProcessLogic is a singleton, and the language, the environment and the shell backend are also
// process-wide, so SetUp puts each of them in a known state before a test uses it.
class WizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "Asia/Shanghai", 1);
    setenv("HOME", temp_.File("home").c_str(), 1);
    setenv("XDG_DATA_HOME", temp_.File("xdgdata").c_str(), 1);
    setenv("XDG_CONFIG_HOME", temp_.File("config").c_str(), 1);
    setenv("XDG_DESKTOP_DIR", temp_.File("Desktop").c_str(), 1);
    vexbase::EnsureFolder(temp_.File("home"));
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
    // A login.ini left by an earlier test would choose the language and confuse the checks on what
    // finishing writes.
    std::remove((vexbase::DataFolder() + "login.ini").c_str());
    clock_->SetAutoAdvance(true);
    logic_ = CProcessLogic::GetInstance();
    logic_->Reset();
    // 0 is Chinese and 2 is English in these tests; a test that wants English sets it before
    // opening a window.
    g_nInstallerLang = 0;
    // The smallest useful payload: two programs with the execute bit, and a language file in a
    // subfolder.
    vexorZip_ = installertest::MakeZip(temp_.File("vexor.zip"), {{"targetdir/"},
                                                                 {"targetdir/vexor", "client", 0755},
                                                                 {"targetdir/vexord", "daemon", 0755},
                                                                 {"targetdir/I18N/"},
                                                                 {"targetdir/I18N/English.lang", "A=b\n"}});
    systemZip_ = installertest::MakeZip(temp_.File("system.zip"), {{"systemdir/"}});
    logic_->resources = {installertest::kTestSetupIni, vexorZip_, systemZip_};
    // Must follow the assignment of resources, since the settings the wizard shows, such as the
    // 345 MB needed, come from the ini text in it.
    ASSERT_TRUE(logic_->ExportSetting());
    // Notes the command line and claims success, so finishing the wizard starts nothing.
    logic_->runProgram = [this](const std::vector<std::string>& argv) {
      started_.push_back(argv);
      return true;
    };
    auto shell = std::make_unique<vexshell::RecordingShell>();
    // The plain pointer is taken before the move, as the unique_ptr is empty afterwards. It is
    // good until TearDown replaces the backend.
    shell_ = shell.get();
    vexshell::SetShellBackend(std::move(shell));
  }
  void TearDown() override {
    // PeekMessageW also delivers messages sent from other threads, so a worker waiting on a send
    // can go on and the wait below can end.
    while (PeekMessageW(&msg_, nullptr, 0, 0, PM_REMOVE)) {
    }
    logic_->WaitOperate();
    // The hooks are cleared only after the worker has ended. The one for programs captures this
    // fixture, and the logic object outlives it.
    logic_->runProgram = nullptr;
    logic_->startThread = nullptr;
    logic_->resources = {};
    logic_->RemoveWorkFolder();
    logic_->m_hNotifyWnd = nullptr;
    vexshell::SetShellBackend(nullptr);
  }

  // Returns a wizard that is created, shown and pumped once, so its first page is ready. Tests end
  // it through its window and do not delete it; after that only hwnd_ may be used. EXPECT is used
  // because ASSERT cannot leave a function that returns a value.
  CInstallerDlg* OpenWizard() {
    auto* wizard = new CInstallerDlg();
    EXPECT_TRUE(wizard->Create(nullptr, L"Vexor Setup", kWizardStyle, 0));
    wizard->CenterWindow();
    wizard->ShowWindow(true);
    hwnd_ = wizard->GetHWND();
    driver_.Pump();
    return wizard;
  }
  // Runs the wizard's messages (the worker's sends among them) until `done`.
  template <typename Done>
  bool PumpUntil(Done done) {
    // Gives up after 2000 rounds of 5 ms, about 10 seconds of real time plus the pumping. The
    // sleep is a real one because the worker is a real thread and the manual clock does not make
    // it run.
    for (int i = 0; i < 2000 && !done(); ++i) {
      driver_.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asked once more, so a condition met in the last round still counts.
    return done();
  }
  void TypePath(const std::string& path) {
    auto* edit = driver_.Find(L"PathEdit");
    ASSERT_NE(edit, nullptr);
    // Emptied first so that the typed text replaces the proposed path instead of joining it.
    edit->SetText(L"");
    driver_.Type(L"PathEdit", vexbase::Utf8ToWide(path));
  }
  std::string LoginIni() const { return vextest::ReadFile(vexbase::DataFolder() + "login.ini"); }

  vextest::TempDir temp_;
  vextest::ScopedManualClock clock_;
  // Built from clock_, so it must be declared after it; members are initialised in order of
  // declaration.
  vexuidriver::UiDriver driver_{&*clock_};
  CProcessLogic* logic_ = nullptr;
  vexshell::RecordingShell* shell_ = nullptr;
  std::vector<std::vector<std::string>> started_;
  std::string vexorZip_;
  std::string systemZip_;
  HWND hwnd_ = nullptr;
  MSG msg_{};
};

TEST_F(WizardTest, TheWizardInstallsThroughEveryPageAndFinishes) {
  g_nInstallerLang = 2;
  CInstallerDlg* wizard = OpenWizard();
  EXPECT_EQ(wizard->CurrentPage(), 1);
  EXPECT_FALSE(driver_.Visible(L"BtnPrevious"));
  EXPECT_TRUE(driver_.Visible(L"LogoWithName"));
  EXPECT_EQ(driver_.Text(L"BtnNext"), L"Next(<u>N</u>)");
  EXPECT_TRUE(driver_.SavePng(hwnd_, temp_.File("welcome.png")));

  ASSERT_TRUE(driver_.Click(L"BtnNext"));
  EXPECT_EQ(wizard->CurrentPage(), 2);
  EXPECT_EQ(driver_.Text(L"PathEdit"), vexbase::Utf8ToWide(temp_.File("home/.local/opt/vexor/")));
  EXPECT_EQ(driver_.Text(L"InstallLoc"), L"Install Location");
  // Only the start of the line is compared, as the free space after it depends on the machine. The
  // 345 is SpaceNeed from the test ini.
  EXPECT_EQ(driver_.Text(L"InstallSpace").rfind(L"The required space:345.00M the rest space:", 0), 0u);
  // Previous goes back; coming again keeps what the page holds.
  ASSERT_TRUE(driver_.Click(L"BtnPrevious"));
  EXPECT_EQ(wizard->CurrentPage(), 1);
  ASSERT_TRUE(driver_.Click(L"BtnNext"));
  const std::string install = temp_.File("apps/vexor");
  // Two slashes are typed on purpose: the registry check further down expects the path with
  // exactly one.
  TypePath(install + "//");
  EXPECT_FALSE(driver_.Text(L"InstallSpace").empty());
  EXPECT_TRUE(driver_.SavePng(hwnd_, temp_.File("path.png")));
  EXPECT_EQ(driver_.Pixel(hwnd_, 300, 20), 0xFFEBECF1u);

  ASSERT_TRUE(driver_.Click(L"BtnNext"));
  EXPECT_EQ(wizard->CurrentPage(), 3);
  EXPECT_FALSE(driver_.Visible(L"BtnNext"));
  EXPECT_FALSE(driver_.Enabled(L"BtnCancelOrFinish"));
  EXPECT_FALSE(driver_.Enabled(L"BtnClose"));
  // Neither the buttons nor the system's Close leave a running installation.
  driver_.Click(L"BtnClose");
  // Sent straight to the window, this does not depend on the close button being disabled, so the
  // wizard itself has to refuse it.
  SendMessageW(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(hwnd_));

  // The worker's messages are handled inside this pump, so the page can change only here, not
  // during the click that started the run.
  ASSERT_TRUE(PumpUntil([&] { return wizard->CurrentPage() == 4; }));
  EXPECT_EQ(driver_.ModalCount(), 0);
  EXPECT_EQ(wizard->InstallingPage()->LastProgress(), 100);
  auto* bar = dynamic_cast<DirectUICore::CProgressUI*>(driver_.Find(L"InstallingProgress"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetValue(), 100);
  EXPECT_EQ(driver_.Text(L"BtnCancelOrFinish"), L"Finish(<u>F</u>)");
  EXPECT_TRUE(driver_.Enabled(L"BtnCancelOrFinish"));
  EXPECT_EQ(driver_.Text(L"InstallComplete"), L"Installation is complete");
  EXPECT_TRUE(driver_.SavePng(hwnd_, temp_.File("finish.png")));
  EXPECT_EQ(vextest::ReadFile(install + "/vexor"), "client");
  EXPECT_EQ(installertest::RegistryText(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstallLocation"),
            vexbase::Utf8ToWide(install + "/"));
  const std::string menuEntry = vextest::ReadFile(temp_.File("xdgdata/applications/vexor.desktop"));
  EXPECT_NE(menuEntry.find("Name=VEXOR\n"), std::string::npos);

  // Ticks the two boxes that start unticked. The first accounts for the web address in the shell's
  // calls, the second for the autostart file; the program start comes from BtnExperience, which is
  // ticked already.
  for (const wchar_t* box : {L"BtnWebsite", L"BtnNewFeatures"}) ASSERT_TRUE(driver_.Click(box));
  ASSERT_TRUE(driver_.Click(L"BtnCancelOrFinish"));
  driver_.Pump();
  EXPECT_FALSE(IsWindow(hwnd_));
  // The setup's own language and the client's, each under its own key: a
  // text search for "Type=2" would also find it inside "InstallType=2".
  lIniFile login(vexbase::DataFolder() + "login.ini");
  EXPECT_EQ(login.readInteger("Language", "InstallType", 0), 2);
  EXPECT_EQ(login.readInteger("Language", "Type", 0), 2);
  ASSERT_EQ(started_.size(), 1u);
  // The program gets no arguments, and its path has a single slash although two were typed.
  EXPECT_EQ(started_[0], (std::vector<std::string>{install + "/vexor"}));
  const auto calls = shell_->Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].find("https://www.example.com/vexor"), std::string::npos);
  const std::string autostart = vextest::ReadFile(temp_.File("config/autostart/vexor.desktop"));
  EXPECT_NE(autostart.find("Exec=" + install + "/vexor"), std::string::npos);
  bool bom = false;
  EXPECT_NE(installertest::ReadLog(logic_->m_strLogFile, &bom).find("[CInstallerDlg::InstallComplete]"),
            std::string::npos);
}

TEST_F(WizardTest, FinishWithNothingTickedOnlyWritesTheLanguageAndDropsStartAtLogin) {
  // Puts an autostart entry in place beforehand, so that its absence at the end proves finishing
  // removed it.
  vexbase::EnsureFolder(temp_.File("config/autostart"));
  vextest::WriteFile(temp_.File("config/autostart/vexor.desktop"), "[Desktop Entry]\n");
  OpenWizard();
  // Completion leads to the finish page from wherever the wizard is.
  SendMessageW(hwnd_, WM_INSTALL_COMPLETE, 0, 0);
  // Only "start now" is ticked at first: the web site and the start at
  // login are the user's to ask for.
  EXPECT_TRUE(driver_.Selected(L"BtnExperience"));
  EXPECT_FALSE(driver_.Selected(L"BtnWebsite"));
  EXPECT_FALSE(driver_.Selected(L"BtnNewFeatures"));
  // Unticks the last box, so that finishing has no program to start and no page to open.
  ASSERT_TRUE(driver_.Click(L"BtnExperience"));
  EXPECT_FALSE(driver_.Selected(L"BtnExperience"));
  // The close button also finishes on the last page, without a question.
  ASSERT_TRUE(driver_.Click(L"BtnClose"));
  driver_.Pump();
  EXPECT_EQ(driver_.ModalCount(), 0);
  EXPECT_FALSE(IsWindow(hwnd_));
  // The language is written even when nothing is ticked; 0 is the value SetUp gave it.
  EXPECT_NE(LoginIni().find("InstallType=0"), std::string::npos);
  EXPECT_TRUE(started_.empty());
  EXPECT_TRUE(shell_->Calls().empty());
  struct stat info{};
  // A result other than 0 means stat found no such file.
  EXPECT_NE(::stat(temp_.File("config/autostart/vexor.desktop").c_str(), &info), 0);
}

TEST_F(WizardTest, TheNextStepActsOnThePathCheck) {
  CInstallerDlg* wizard = OpenWizard();
  ASSERT_TRUE(driver_.Click(L"BtnNext"));
  // An ordinary file, so that plainfile/vexor below names a folder that cannot be made.
  vextest::WriteFile(temp_.File("plainfile"), "x");
  struct Case {
    std::string folder;
    int code;
  } cases[] = {{"relative/vexor", 1},
               {temp_.File("a/../vexor"), 1},
               {temp_.File("./vexor"), 1},
               {temp_.File("plainfile/vexor"), 1},
               {temp_.File("tab\there"), 1},
               {"", 1},
               {temp_.File("new/deeper/vexor"), 0},
               {"/", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // Set by code (a tab cannot be typed), so the space line is computed here.
    driver_.Find(L"PathEdit")->SetText(vexbase::Utf8ToWide(c.folder));
    wizard->PathPage()->UpdateSpaceInfo(vexbase::Utf8ToWide(c.folder));
    wizard->PathPage()->CheckPath();
    EXPECT_EQ(wizard->PathPage()->m_nCheckCode, c.code);
  }
  TypePath(temp_.File("a/../vexor"));
  // The answer to the refusal box must be waiting before Next is clicked.
  driver_.AnswerModal(1);
  ASSERT_TRUE(driver_.Click(L"BtnNext"));
  EXPECT_EQ(driver_.ModalCount(), 1);
  EXPECT_EQ(wizard->CurrentPage(), 2);
  // The chosen path gets a closing slash, but its dot parts are kept as typed, not resolved.
  EXPECT_EQ(wizard->PathPage()->GetSelectedPath(), vexbase::Utf8ToWide(temp_.File("a/../vexor/")));
  TypePath("/");
  // The root already ends in a slash and must not become two.
  EXPECT_EQ(wizard->PathPage()->GetSelectedPath(), L"/");
  // The exit question answered with Cancel leaves the wizard as it was.
  driver_.AnswerModal(2);
  ASSERT_TRUE(driver_.Click(L"BtnCancelOrFinish"));
  EXPECT_TRUE(IsWindow(hwnd_));
  // With 1 the same question is agreed to, and this time the window closes.
  driver_.AnswerModal(1);
  ASSERT_TRUE(driver_.Click(L"BtnCancelOrFinish"));
  driver_.Pump();
  EXPECT_FALSE(IsWindow(hwnd_));
}

TEST_F(WizardTest, TheSpaceLineUsesGigabytesAboveOneThousandMegabytes) {
  CInstallerDlg* wizard = OpenWizard();
  CPathSelImpl* page = wizard->PathPage();
  page->UpdateSpaceInfo(vexbase::Utf8ToWide(temp_.path()));
  const unsigned long long freeBytes = FreeBytesFor(vexbase::Utf8ToWide(temp_.path()));
  ASSERT_GT(freeBytes, 0u);
  // Shifting by 20 turns bytes into megabytes: 5368709120 bytes are 5120, over 1024, so the line
  // uses G. Exactly 1024 still shows as M.
  const bool gigabytes = (freeBytes >> 20) > 1024;
  EXPECT_NE(page->m_strSpaceText.find(gigabytes ? L" G" : L" M"), std::wstring::npos);
  EXPECT_EQ(page->m_strSpaceText.rfind(L"所需空间：345.00 M  剩余空间：", 0), 0u);
  // A path that cannot be measured empties the line and also sets the check code, so
  // UpdateSpaceInfo alone is enough to have it refused.
  page->UpdateSpaceInfo(L"no/such/relative");
  EXPECT_EQ(page->m_strSpaceText, L"");
  EXPECT_EQ(page->m_nCheckCode, 1);
  // Ends the wizard directly, without the exit question a click on Cancel would raise.
  DestroyWindow(hwnd_);
}

TEST_F(WizardTest, AWorkerThatCannotStartLeavesAWayOut) {
  // Reports failure without running the function it was given, so no completion or failure message
  // will ever come from a worker.
  logic_->startThread = [](std::thread*, std::function<void()>) { return false; };
  CInstallerDlg* wizard = OpenWizard();
  ASSERT_TRUE(driver_.Click(L"BtnNext"));
  TypePath(temp_.File("apps/vexor"));
  driver_.AnswerModal(1);  // the *thread failed* box
  ASSERT_TRUE(driver_.Click(L"BtnNext"));
  EXPECT_EQ(driver_.ModalCount(), 1);
  EXPECT_EQ(wizard->CurrentPage(), 3);
  // On this page the button is disabled during a normal run. Here it has to be usable, since
  // nothing else would ever move the wizard on.
  EXPECT_TRUE(driver_.Enabled(L"BtnCancelOrFinish"));
  driver_.AnswerModal(1);  // the exit question
  ASSERT_TRUE(driver_.Click(L"BtnCancelOrFinish"));
  driver_.Pump();
  EXPECT_FALSE(IsWindow(hwnd_));
}

TEST_F(WizardTest, AFailedRunIsSaidAndClosesTheWizard) {
  // The second entry climbs out of the target folder, which makes the copying step fail while the
  // rest of the setup is in order.
  vexorZip_ = installertest::MakeZip(temp_.File("bad.zip"), {{"targetdir/"}, {"targetdir/../../x", "x"}});
  logic_->resources.vexorZip = vexorZip_;
  CInstallerDlg* wizard = OpenWizard();
  ASSERT_TRUE(driver_.Click(L"BtnNext"));
  TypePath(temp_.File("apps/vexor"));
  std::wstring shown;
  // The text is read while the box is open, as its controls are gone once it closes. The box
  // appears during the pump below, when the worker's failure arrives.
  driver_.AnswerModal([&](DirectUICore::CWindowWnd& box) {
    if (auto* note = driver_.Find(L"note")) shown = note->GetText();
    box.Close(1);
  });
  ASSERT_TRUE(driver_.Click(L"BtnNext"));
  EXPECT_EQ(wizard->CurrentPage(), 3);
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd_); }));
  EXPECT_EQ(shown, L"文件复制到目标路径失败，安装失败！");
  // A failed run must not leave an uninstall entry behind.
  EXPECT_EQ(installertest::RegistryText(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstallLocation"), L"<no key>");
}

TEST_F(WizardTest, TheProgressBarCountsMovedFilesAgainstTheTotalAndStopsFull) {
  CInstallerDlg* wizard = OpenWizard();
  // Set by hand, as no worker runs here and the bar needs a total to divide by.
  logic_->m_nTotalFiles = 400;
  auto* bar = dynamic_cast<DirectUICore::CProgressUI*>(driver_.Find(L"InstallingProgress"));
  ASSERT_NE(bar, nullptr);
  const struct {
    LPARAM moved;
    int shown;
  } steps[] = {{1, 0}, {100, 25}, {200, 50}, {400, 100}, {450, 100}};
  for (const auto& step : steps) {
    const std::wstring path = L"/x";
    // SendMessageW returns only after the message is handled, so a pointer to the local string is
    // good for long enough.
    SendMessageW(hwnd_, WM_INSTALL_PROGRESS, reinterpret_cast<WPARAM>(path.c_str()), step.moved);
    EXPECT_EQ(bar->GetValue(), step.shown) << step.moved;
  }
  EXPECT_EQ(wizard->InstallingPage()->LastProgress(), 100);
  DestroyWindow(hwnd_);
}

TEST_F(WizardTest, AnEarlierInstallationsFolderIsProposedOnce) {
  // Both values are set before the wizard opens, as a setup that found an earlier installation
  // would have them.
  logic_->m_bInstalled = 1;
  logic_->SetInstallPath(vexbase::Utf8ToWide(temp_.File("earlier/vexor")));
  OpenWizard();
  ASSERT_TRUE(driver_.Click(L"BtnNext"));
  EXPECT_EQ(driver_.Text(L"PathEdit"), vexbase::Utf8ToWide(temp_.File("earlier/vexor/")));
  TypePath(temp_.File("typed"));
  ASSERT_TRUE(driver_.Click(L"BtnPrevious"));
  ASSERT_TRUE(driver_.Click(L"BtnNext"));
  // The typed path survives leaving the page. It has no closing slash, which shows the text is the
  // user's and not a fresh proposal.
  EXPECT_EQ(driver_.Text(L"PathEdit"), vexbase::Utf8ToWide(temp_.File("typed")));
  DestroyWindow(hwnd_);
}

// An earlier installation on another disk than the proposed folder's: the
// space line the page shows (and checks) is that disk's.
TEST_F(WizardTest, AnEarlierInstallationsFolderShowsTheFreeSpaceOfItsOwnDisk) {
  std::string other = "/dev/shm/vexor-earlier-XXXXXX";
  // mkdtemp replaces the X letters inside the string itself, so other then holds the real folder
  // name.
  if (!::mkdtemp(other.data())) GTEST_SKIP() << "no /dev/shm";
  const auto freeGigabytes = [](const std::string& folder) {
    return static_cast<double>(FreeBytesFor(vexbase::Utf8ToWide(folder)) >> 20) / 1024.0;
  };
  const double home = freeGigabytes(temp_.File("home/"));
  const double earlier = freeGigabytes(other);
  // Skips when the disks differ by less than 1 GB, as either figure would then pass, or when the
  // second has under 1 GB, as the line would then be in megabytes.
  if (std::fabs(home - earlier) < 1.0 || earlier < 1.0) {
    std::filesystem::remove_all(other);
    GTEST_SKIP() << "the two disks' free space cannot be told apart";
  }
  logic_->m_bInstalled = 1;
  logic_->SetInstallPath(vexbase::Utf8ToWide(other));
  OpenWizard();
  ASSERT_TRUE(driver_.Click(L"BtnNext"));
  EXPECT_EQ(driver_.Text(L"PathEdit"), vexbase::Utf8ToWide(other + "/"));
  const std::wstring line = driver_.Text(L"InstallSpace");
  const std::wstring rest = L"剩余空间：";
  const size_t at = line.find(rest);
  ASSERT_NE(at, std::wstring::npos) << vexbase::WideToUtf8(line);
  // wcstod reads the number after the label and stops at the unit.
  const double shown = std::wcstod(line.c_str() + at + rest.size(), nullptr);
  // The tolerance allows for other programs writing meanwhile, yet is below the 1 GB gap required
  // above: with 100 and 101 GB, the wrong disk would be off by 1.
  EXPECT_NEAR(shown, earlier, 0.5) << "the proposed folder's disk has " << home << " G";
  DestroyWindow(hwnd_);
  std::filesystem::remove_all(other);
}

TEST_F(WizardTest, TheLanguageDialogFollowsLoginIniAndSwitchesEveryText) {
  // Stored before the dialog is created, because it picks its language from this file while
  // opening.
  vextest::WriteFile(vexbase::DataFolder() + "login.ini", "[Language]\r\nInstallType=2\r\n");
  auto* dialog = new CLangSelDlg();
  ASSERT_TRUE(dialog->Create(nullptr, L"Vexor Setup", kWizardStyle, 0));
  const HWND hwnd = dialog->GetHWND();
  dialog->ShowWindow(true);
  driver_.Pump();
  EXPECT_EQ(g_nInstallerLang, 2);
  EXPECT_EQ(driver_.Text(L"TitleText"), L"Vexor Installation Wizard");
  EXPECT_EQ(driver_.Text(L"LangTip"), L"Language：");
  auto* list = dynamic_cast<DirectUICore::CComboUI*>(driver_.Find(L"LangType"));
  ASSERT_NE(list, nullptr);
  // Positions in the list are not language numbers: item 0 sets language 0, and item 1 stands for
  // language 2.
  EXPECT_EQ(list->GetCurSel(), 1);
  // The texts checked next change in the open dialog, without creating it again.
  list->SelectItem(0);
  EXPECT_EQ(g_nInstallerLang, 0);
  EXPECT_EQ(driver_.Text(L"TitleText"), L"Vexor 安装向导");
  EXPECT_EQ(driver_.Text(L"BtnNext"), L"下一步(<u>N</u>)");
  EXPECT_TRUE(driver_.SavePng(hwnd, temp_.File("language.png")));
  // Alt+F4 does nothing; Cancel asks, and Cancel to the question keeps the dialog.
  SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  driver_.Pump();
  EXPECT_TRUE(IsWindow(hwnd));
  RECT boxRect{};
  driver_.AnswerModal([&](DirectUICore::CWindowWnd& box) {
    // Measured inside the callback, since the box has no window left once it is closed.
    GetWindowRect(box.GetHWND(), &boxRect);
    box.Close(2);
  });
  ASSERT_TRUE(driver_.Click(L"BtnCancel"));
  EXPECT_EQ(driver_.ModalCount(), 1);
  EXPECT_TRUE(IsWindow(hwnd));
  // The question sits centred on the dialog, moved 25 right and 45 down.
  RECT dialogRect{};
  GetWindowRect(hwnd, &dialogRect);
  const int boxWidth = boxRect.right - boxRect.left;
  const int boxHeight = boxRect.bottom - boxRect.top;
  // For a dialog at 100 that is 500 wide and a box 300 wide, this is 100 + 100 + 25 = 225.
  EXPECT_EQ(boxRect.left, dialogRect.left + (dialogRect.right - dialogRect.left - boxWidth) / 2 + 25);
  EXPECT_EQ(boxRect.top, dialogRect.top + (dialogRect.bottom - dialogRect.top - boxHeight) / 2 + 45);
  // Next closes the dialog without a question, so no further answer is queued.
  ASSERT_TRUE(driver_.Click(L"BtnNext"));
  driver_.Pump();
  EXPECT_FALSE(IsWindow(hwnd));
}

// A first setup (no language stored by an earlier one) offers the client's
// language: the user's choice, else the system's locale.
TEST_F(WizardTest, AFirstSetupOffersTheClientsLanguage) {
  struct Case {
    const char* login;
    const char* locale;
    int language;
    const wchar_t* title;
  };
  // The rows give the order of preference. With an empty file the locale decides, Type=2 beats a
  // Chinese locale, and InstallType=1 beats both Type=2 and an English locale and gives language
  // 0.
  const Case cases[] = {
      {"", "en_US.UTF-8", 2, L"Vexor Installation Wizard"},
      {"", "zh_CN.UTF-8", 0, L"Vexor \u5b89\u88c5\u5411\u5bfc"},
      {"[Language]\r\nType=2\r\n", "zh_CN.UTF-8", 2, L"Vexor Installation Wizard"},
      {"[Language]\r\nType=2\r\nInstallType=1\r\n", "en_US.UTF-8", 0, L"Vexor \u5b89\u88c5\u5411\u5bfc"},
  };
  // Restores LANG when the test ends; the loop only changes its value.
  vextest::ScopedEnv locale("LANG", "C");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.login) + " " + c.locale);
    vextest::WriteFile(vexbase::DataFolder() + "login.ini", c.login);
    locale.Set(c.locale);
    auto* dialog = new CLangSelDlg();
    ASSERT_TRUE(dialog->Create(nullptr, L"Vexor Setup", kWizardStyle, 0));
    const HWND hwnd = dialog->GetHWND();
    dialog->ShowWindow(true);
    driver_.Pump();
    EXPECT_EQ(g_nInstallerLang, c.language);
    EXPECT_EQ(driver_.Text(L"TitleText"), c.title);
    auto* list = dynamic_cast<DirectUICore::CComboUI*>(driver_.Find(L"LangType"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCurSel(), c.language == 2 ? 1 : 0);
    // Closes the dialog before the next round, so that the driver's lookups by name find the
    // controls of one dialog only.
    ASSERT_TRUE(driver_.Click(L"BtnNext"));
    driver_.Pump();
    EXPECT_FALSE(IsWindow(hwnd));
  }
}

TEST_F(WizardTest, TheMessageBoxShowsTheButtonsOfItsType) {
  struct Case {
    int type;
    bool ok, okCenter, cancel;
    const wchar_t* okText;
  } cases[] = {{0, false, true, false, L"Ok"}, {1, true, false, true, L"Ok"}, {2, true, false, true, L"Yes"}};
  g_nInstallerLang = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    bool ok = false, okCenter = false, cancel = false;
    std::wstring okText;
    driver_.AnswerModal([&](DirectUICore::CWindowWnd& box) {
      ok = driver_.Visible(L"OK");
      okCenter = driver_.Visible(L"OK_Center");
      cancel = driver_.Visible(L"Cancel");
      // The label is read from the button that this type shows.
      okText = driver_.Text(c.type == 0 ? L"OK_Center" : L"OK");
      // Closing the box by its corner button must return 2, the same answer as Cancel.
      driver_.Click(L"Close");
      (void)box;
    });
    EXPECT_EQ(RunInstallerBox(nullptr, L"text", L"Note", c.type), 2);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(okCenter, c.okCenter);
    EXPECT_EQ(cancel, c.cancel);
    EXPECT_EQ(okText, c.okText);
  }
}

// Copies the sleep program to the given path and runs it, so that a real process has the client's
// file as its program. It ends by itself after 30 seconds if nothing stops it. The caller must
// collect it with waitpid.
pid_t StartClientStandIn(const std::string& path) {
  vextest::WriteFile(path, vextest::ReadFile("/bin/sleep"));
  ::chmod(path.c_str(), 0755);
  char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("30"), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
  return pid;
}

TEST_F(WizardTest, ARunningClientIsEndedOnlyAfterConsent) {
  const std::string folder = temp_.File("opt/vexor/");
  vexbase::EnsureFolder(folder);
  const pid_t client = StartClientStandIn(folder + "vexor");
  const std::wstring wideFolder = vexbase::Utf8ToWide(folder);
  // A new process may not be visible at once, so the test waits before relying on it.
  ASSERT_TRUE(vextest::WaitUntil([&] { return IsClientProcessRunning(wideFolder); }));
  driver_.AnswerModal(2);
  // True means the client still runs and the setup may not go on.
  EXPECT_TRUE(CheckClientRunning(wideFolder));
  int status = 0;
  // With WNOHANG, 0 means the child has not ended: declining left it alone.
  EXPECT_EQ(::waitpid(client, &status, WNOHANG), 0);
  driver_.AnswerModal(1);
  EXPECT_FALSE(CheckClientRunning(wideFolder));
  // A successful waitpid collects the child, so the wait must stop at the first match; a second
  // call would find no such child.
  ASSERT_TRUE(vextest::WaitUntil([&] { return ::waitpid(client, &status, WNOHANG) == client; }));
  // Death by signal shows that it was ended, as a sleep that ran its full time would exit
  // normally.
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(driver_.ModalCount(), 2);
}

TEST_F(WizardTest, ASecondInstallerEndsAtOnce) {
  // The existence of the name is what counts, not ownership, so the mutex is created unowned. It
  // must stay open while the startup runs.
  HANDLE first = CreateMutexW(nullptr, FALSE, L"Vexor_Installer");
  ASSERT_NE(first, nullptr);
  driver_.AnswerModal(1);
  // The startup returns after one box. The two log lines checked below show that it got as far as
  // the mutex and turned back there.
  EXPECT_EQ(RunInstallerStartup(), 0);
  EXPECT_EQ(driver_.ModalCount(), 1);
  bool bom = false;
  const std::string log = installertest::ReadLog(logic_->m_strLogFile, &bom);
  EXPECT_NE(log.find("[_tWinMain]Before CreateMutex"), std::string::npos);
  EXPECT_NE(log.find("[_tWinMain]ERROR_ALREADY_EXISTS"), std::string::npos);
  // Frees the name, so that a later startup in this process does not take itself for a second one.
  CloseHandle(first);
}

}  // namespace
