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

#include <strings.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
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

bool IsSystemLibrary(const std::string& name) {
  struct stat info{};
  for (const char* folder : {"/lib/x86_64-linux-gnu/", "/usr/lib/x86_64-linux-gnu/", "/lib/", "/usr/lib/"}) {
    if (::stat((std::string(folder) + name).c_str(), &info) == 0) return true;
  }
  return false;
}

// Whether `relative` names an entry of `folder` when letter case is ignored
// in each step (the programs look names up that way, Windows names kept).
bool ExistsIgnoringCase(const std::string& folder, const std::string& relative) {
  std::filesystem::path at(folder);
  std::istringstream steps(relative);
  std::string step;
  while (std::getline(steps, step, '/')) {
    if (step.empty()) continue;
    std::error_code error;
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(at, error)) {
      if (strcasecmp(entry.path().filename().c_str(), step.c_str()) == 0) {
        at = entry.path();
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

// The paths under `folder` that the traced processes looked for and did not
// find although the build's program folder (the payload's source) holds
// them, read from an `strace -f -e trace=%file` log. The loader's search of
// the program folder for the system's own libraries, and a name found under
// another letter case, are not counted; nor is a file the build has not
// either (a layout may name a picture it can do without).
std::set<std::string> MissingUnder(const std::string& traceLog, const std::string& folder) {
  std::set<std::string> missing;
  std::istringstream lines(traceLog);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("= -1 ENOENT") == std::string::npos) continue;
    const size_t at = line.find("\"" + folder);
    if (at == std::string::npos) continue;
    const size_t end = line.find('"', at + 1);
    const std::string path = line.substr(at + 1, end - at - 1);
    const std::string relative = path.substr(folder.size());
    const std::string name = relative.substr(relative.find_last_of('/') + 1);
    const std::string top = relative.substr(0, relative.find('/'));
    const bool loaderProbe = top == "glibc-hwcaps" || top == "tls" || top == "x86_64" || top == "haswell" ||
                             (name.rfind("lib", 0) == 0 && name.find(".so") != std::string::npos &&
                              IsSystemLibrary(name));
    if (!loaderProbe && !ExistsIgnoringCase(folder, relative) && ExistsIgnoringCase(vexbase::ProgramFolder(), relative))
      missing.insert(relative);
  }
  return missing;
}

std::string Joined(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + "\n";
  return text;
}

// Runs a program of the installation with the test's environment but no
// display; its exit status.
int RunInstalled(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "DISPLAY=", 8) != 0) envp.push_back(*entry);
  }
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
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
    ASSERT_TRUE(driver.Click(L"BtnCancelOrFinish"));
    driver.Pump();
    EXPECT_FALSE(IsWindow(hwnd));
  }

  // The installed client, headless and traced (strace, into `traceFile`),
  // signs in by hand-over to a simulator and is ended.
  void RunInstalledClientUntilSignedIn(const std::string& folder, const std::string& traceFile) {
    std::string error;
    auto sim = cloudsim::testing::StartSmallWorld(cloudsim::testing::WorldOptions("demo"), &error);
    ASSERT_TRUE(sim) << error;
    const cloudsim::Account account = sim->WorldCopy().accounts.front();
    vextest::TempDir clientData;
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    ASSERT_EQ(std::system("command -v strace >/dev/null 2>&1"), 0) << "strace is listed in scripts/packages";
    std::string tracer = "strace";
    std::string traceOptions = "-fqq";
    std::string traceSet = "-etrace=%file";
    std::string traceOutput = "-o" + traceFile;
    std::string program = folder + "vexor";
    std::string login = "normalLoginFull:" + account.account + ",-";
    char* argv[] = {tracer.data(), traceOptions.data(), traceSet.data(), traceOutput.data(),
                    program.data(), login.data(), nullptr};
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
    ASSERT_EQ(posix_spawnp(&pid, tracer.c_str(), &actions, nullptr, argv, envp.data()), 0);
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
    // The traced client is strace's child: its pid is the one named vexor.
    const std::string clientPid = RunAndRead("pgrep -P " + std::to_string(pid) + " -x vexor");
    ::kill(clientPid.empty() ? pid : std::atoi(clientPid.c_str()), SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    sim->Stop();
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
  for (const char* name : {"targetdir/vexor 8\n", "targetdir/vexord 8\n", "targetdir/patchrun 8\n",
                           "targetdir/screenlet 8\n", "targetdir/evhost 8\n", "targetdir/pytable.txt 8\n",
                           "targetdir/libhublet.so 8\n", "targetdir/setupmd5.ini 8\n", "targetdir/ResCfg/",
                           "targetdir/I18N/English.lang 8\n",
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
  for (const char* name : {"vexord", "patchrun", "screenlet", "evhost"}) {
    EXPECT_NE(manifest.readString(name, "MD5", "missing"), "missing") << name;
  }
  // A disk with SpaceNeed free holds what the installation takes there.
  uint64_t allocated = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    struct stat info{};
    if (::lstat(entry.path().c_str(), &info) == 0) allocated += static_cast<uint64_t>(info.st_blocks) * 512;
  }
  int spaceNeed = -1;
  ASSERT_TRUE(logic_->ReadSetupInt(L"SetupInfo", L"SpaceNeed", &spaceNeed));
  EXPECT_GE(static_cast<uint64_t>(spaceNeed) << 20, allocated) << "SpaceNeed " << spaceNeed << " M";
  // Data files are shipped but are not programs to compare digests of.
  EXPECT_FALSE(vextest::ReadFile(folder + "pytable.txt").empty());
  EXPECT_EQ(manifest.readString("pytable.txt", "MD5", "none"), "none");
  EXPECT_EQ(installertest::RegistryText(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstallLocation"),
            vexbase::Utf8ToWide(folder));
  EXPECT_EQ(vextest::ReadFile(temp_.File("config/mimeapps.list")),
            "[Default Applications]\nx-scheme-handler/vexord=vexord.desktop;\n");
  if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
    for (const char* entry : {"xdgdata/applications/vexor.desktop", "xdgdata/applications/vexord.desktop"}) {
      EXPECT_EQ(std::system(("desktop-file-validate '" + temp_.File(entry) + "'").c_str()), 0) << entry;
    }
  }

  // The client runs traced: every file it and the programs it starts look
  // for in the program folder must be there.
  RunInstalledClientUntilSignedIn(folder, temp_.File("client.trace"));
  // The event host, traced too, with a host window that is none: it sets
  // up and ends.
  EXPECT_EQ(RunInstalled({"strace", "-fqq", "-etrace=%file", "-o" + temp_.File("evhost.trace"), folder + "evhost", "-h",
                          "1"}),
            0);
  const std::string trace = vextest::ReadFile(temp_.File("client.trace"));
  EXPECT_NE(trace.find("\"" + folder + "ResCfg/"), std::string::npos) << "the trace holds the client's own reads";
  const std::string evhostTrace = vextest::ReadFile(temp_.File("evhost.trace"));
  EXPECT_NE(evhostTrace.find("\"" + folder + "evhost\""), std::string::npos) << "the event host ran";
  std::set<std::string> missing = MissingUnder(trace, folder);
  missing.merge(MissingUnder(evhostTrace, folder));
  EXPECT_TRUE(missing.empty()) << "looked for in the program folder but not installed:\n" << Joined(missing);
}

// The regular files below `folder` (its own path relative), none when it is gone.
std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file() || it->is_symlink()) files.push_back(it->path().string().substr(folder.size()));
  }
  return files;
}

bool RegistryKeyExists(HKEY root, const wchar_t* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

TEST_F(InstallerE2eTest, TheUninstallerLeavesNothingOfTheInstallationButTheUsersData) {
  const std::string folder = temp_.File("prefix/opt/vexor/");
  InstallThroughTheWizard(folder);
  const std::string applications = temp_.File("xdgdata/applications/");
  for (const char* entry : {"vexor.desktop", "vexord.desktop", "vexor-uninstall.desktop"}) {
    EXPECT_FALSE(vextest::ReadFile(applications + entry).empty()) << entry;
  }
  EXPECT_NE(vextest::ReadFile(applications + "vexor-uninstall.desktop").find(folder + "uninst"), std::string::npos);
  ASSERT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, L"vexord\\shell\\open\\command"));
  ASSERT_EQ(installertest::RegistryText(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString"),
            vexbase::Utf8ToWide(folder + "uninst"));

  // The client's files run: the client signs in, its helper cleans logs.
  RunInstalledClientUntilSignedIn(folder, temp_.File("client.trace"));
  EXPECT_EQ(RunInstalled({folder + "vexord", "-deletelogfile#\"" + temp_.File("home") + "\""}), 0);
  ASSERT_TRUE(vexbase::EnsureFolder(vexbase::DataFolder() + "Users/demo/snapshot/"));
  vextest::WriteFile(vexbase::DataFolder() + "Users/demo/snapshot/kept.jpg", "picture");

  // Asked without a display and without --yes, it removes nothing.
  EXPECT_EQ(RunInstalled({folder + "uninst"}), 2);
  EXPECT_FALSE(FilesBelow(folder).empty());

  EXPECT_EQ(RunInstalled({folder + "uninst", "--yes"}), 0);
  EXPECT_FALSE(std::filesystem::exists(folder)) << "left in the program folder:\n" << FilesBelow(folder).size();
  for (const char* root : {"home", "xdgdata", "config", "Desktop"}) {
    const std::vector<std::string> left = FilesBelow(temp_.File(root) + "/");
    EXPECT_TRUE(left.empty()) << root << " still holds " << (left.empty() ? "" : left.front());
  }
  EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, L"vexord"));
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kFirstStartKey));
  std::wstring previous;
  EXPECT_FALSE(FindPreviousInstall(&previous));
  EXPECT_EQ(vextest::ReadFile(vexbase::DataFolder() + "Users/demo/snapshot/kept.jpg"), "picture");
}

}  // namespace
