// End to end: the payload the build made is checked with python3's own ZIP
// reader, installed by the driven wizard into a temporary prefix and data
// folder, checked against its setupmd5.ini, and the installed client signs
// in to the simulator on the headless window layer by hand-over.
#include <corekit/ini_file.h>
#include <corekit/md5.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/control.h>
#include <vexor/testsupport/scoped_clock.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/uidriver/ui_driver.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "installer_dlg.h"
#include "installer_lang.h"
#include "installer_test_support.h"
#include "payload_embedded.h"
#include "process_logic.h"
#include "sim_start.h"

extern char** environ;

namespace {

std::string RunAndRead(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, got);
  ::pclose(pipe);
  return output;
}

// Top-level programs and libraries of a folder: executable files and ".so" files.
std::vector<std::string> ProgramsAndLibraries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  while (dir) {
    const dirent* entry = ::readdir(dir);
    if (!entry) break;
    const std::string name = entry->d_name;
    struct stat info{};
    if (::stat((folder + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if ((info.st_mode & S_IXUSR) || name.find(".so") != std::string::npos) names.push_back(name);
  }
  if (dir) ::closedir(dir);
  return names;
}

class InstallerE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [name, folder] : {std::pair{"HOME", "home"}, {"XDG_DATA_HOME", "xdgdata"},
                                       {"XDG_CONFIG_HOME", "config"}, {"XDG_DESKTOP_DIR", "Desktop"}}) {
      setenv(name, temp_.File(folder).c_str(), 1);
      vexbase::EnsureFolder(temp_.File(folder));
    }
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
    logic_ = CProcessLogic::GetInstance();
    logic_->Reset();
    logic_->resources = EmbeddedResources();
    logic_->runProgram = [](const std::vector<std::string>&) { return true; };
    ASSERT_TRUE(logic_->ExportSetting());
  }
  void TearDown() override {
    logic_->WaitOperate();
    logic_->runProgram = nullptr;
    logic_->RemoveWorkFolder();
  }

  // Drives the wizard from the welcome page to Finish, installing into `folder`.
  void InstallThroughTheWizard(const std::string& folder) {
    vextest::ScopedManualClock clock;
    clock->SetAutoAdvance(true);
    vexuidriver::UiDriver driver(&*clock);
    auto* wizard = new CInstallerDlg();
    ASSERT_TRUE(wizard->Create(nullptr, L"Vexor Setup", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0));
    const HWND hwnd = wizard->GetHWND();
    wizard->ShowWindow(true);
    ASSERT_TRUE(driver.Click(L"BtnNext"));
    driver.Find(L"PathEdit")->SetText(L"");
    ASSERT_TRUE(driver.Type(L"PathEdit", vexbase::Utf8ToWide(folder)));
    ASSERT_TRUE(driver.Click(L"BtnNext"));
    for (int i = 0; i < 12000 && wizard->CurrentPage() != 4; ++i) {
      driver.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(wizard->CurrentPage(), 4);
    EXPECT_EQ(wizard->InstallingPage()->LastProgress(), 100);
    for (const wchar_t* box : {L"BtnWebsite", L"BtnNewFeatures"}) driver.Click(box);
    ASSERT_TRUE(driver.Click(L"BtnCancelOrFinish"));
    driver.Pump();
    EXPECT_FALSE(IsWindow(hwnd));
  }

  vextest::TempDir temp_;
  CProcessLogic* logic_ = nullptr;
};

TEST_F(InstallerE2eTest, ThePayloadIsAnOrdinaryZipOfTheProgramFolder) {
  vextest::WriteFile(temp_.File("vexor.zip"), std::string(logic_->resources.vexorZip));
  vextest::WriteFile(temp_.File("system.zip"), std::string(logic_->resources.systemZip));
  const std::string script =
      "import sys, zipfile\n"
      "for path in sys.argv[1:]:\n"
      "    z = zipfile.ZipFile(path)\n"
      "    assert z.testzip() is None, path\n"
      "    for info in z.infolist():\n"
      "        print(info.filename, info.compress_type)\n";
  vextest::WriteFile(temp_.File("check.py"), script);
  const std::string listing =
      RunAndRead("python3 '" + temp_.File("check.py") + "' '" + temp_.File("vexor.zip") + "' 2>&1");
  EXPECT_NE(listing.find("targetdir/ 0\n"), std::string::npos) << listing.substr(0, 500);
  for (const char* name : {"targetdir/vexor 8\n", "targetdir/vexord 8\n", "targetdir/libhublet.so 8\n",
                           "targetdir/setupmd5.ini 8\n", "targetdir/ResCfg/", "targetdir/I18N/English.lang 8\n",
                           // the pictures drawn at build time beside the layouts
                           "targetdir/ResCfg/CHECK_BOX.png ", "targetdir/ResCfg/Human_Alarm/BTN_SELECTDATE.png "}) {
    EXPECT_NE(listing.find(name), std::string::npos) << name;
  }
  size_t start = 0;
  while (start < listing.size()) {
    const size_t end = listing.find('\n', start);
    EXPECT_EQ(listing.compare(start, 10, "targetdir/"), 0) << listing.substr(start, end - start);
    start = end == std::string::npos ? listing.size() : end + 1;
  }
  EXPECT_EQ(RunAndRead("python3 '" + temp_.File("check.py") + "' '" + temp_.File("system.zip") + "' 2>&1"),
            "systemdir/ 0\n");
}

TEST_F(InstallerE2eTest, TheWizardInstallsThePayloadAndTheClientSignsIn) {
  const std::string folder = temp_.File("prefix/opt/vexor/");
  InstallThroughTheWizard(folder);

  // Every top-level program and library is listed with its digest.
  const std::string manifestBytes = vextest::ReadFile(folder + "setupmd5.ini");
  ASSERT_GE(manifestBytes.size(), 4u);
  EXPECT_EQ(manifestBytes.substr(0, 4), std::string("\xFF\xFE\r\0", 4));
  lIniFile manifest(folder + "setupmd5.ini");
  const std::vector<std::string> installed = ProgramsAndLibraries(folder);
  EXPECT_GE(installed.size(), 10u);
  for (const std::string& name : installed) {
    MD5 md5(vextest::ReadFile(folder + name));
    EXPECT_EQ(manifest.readString(name, "MD5", "missing"), md5.toString()) << name;
  }
  EXPECT_NE(manifest.readString("vexord", "MD5", "missing"), "missing");
  EXPECT_EQ(installertest::RegistryText(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstallLocation"),
            vexbase::Utf8ToWide(folder));
  EXPECT_EQ(vextest::ReadFile(temp_.File("config/mimeapps.list")),
            "[Default Applications]\nx-scheme-handler/vexord=vexord.desktop;\n");
  if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
    for (const char* entry : {"xdgdata/applications/vexor.desktop", "xdgdata/applications/vexord.desktop"}) {
      EXPECT_EQ(std::system(("desktop-file-validate '" + temp_.File(entry) + "'").c_str()), 0) << entry;
    }
  }

  // The installed client, headless, signs in by hand-over.
  std::string error;
  auto sim = cloudsim::testing::StartSmallWorld(cloudsim::testing::WorldOptions("demo"), &error);
  ASSERT_TRUE(sim) << error;
  const cloudsim::Account account = sim->WorldCopy().accounts.front();
  vextest::TempDir clientData;
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  std::string program = folder + "vexor";
  std::string login = "normalLoginFull:" + account.account + ",-";
  char* argv[] = {program.data(), login.data(), nullptr};
  std::vector<std::string> env{"VEXOR_DATA_DIR=" + clientData.path(),
                               "VEXOR_RUNTIME_DIR=" + vexbase::DataFolder() + "run/"};
  for (const char* name : {"PATH", "HOME", "VEXOR_SERVICE_INI", "TMPDIR"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_addclose(&actions, input[1]);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  const std::string line = account.password + "\n";
  EXPECT_EQ(::write(input[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
  ::close(input[1]);
  bool signedIn = false;
  for (int i = 0; i < 1200 && !signedIn; ++i) {
    signedIn = FindWindowW(L"CMainWnd", nullptr) != nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(signedIn);
  EXPECT_EQ(FindWindowW(L"CLoginDlg", nullptr), nullptr);
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  sim->Stop();
}

}  // namespace
