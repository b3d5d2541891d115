/*
 * Runs the install worker of CProcessLogic inside the test process and checks what it leaves
 * behind: installed files, registry values, desktop entries, the log and the messages sent to the
 * wizard window. The fixture points the desktop folders into a temporary folder, and UsePayload
 * packs small archives and exports the setup settings. OperateFun then does the run, with
 * NotifyRecorder standing where the wizard window would be and a manual clock measuring the time.
 * CProcessLogic is one shared instance, so SetUp must reset it before a test or a further round of
 * a loop uses it. The process tests at the end start real child programs and must reap them.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/testsupport/full_disk.h>
#include <vexor/testsupport/scoped_clock.h>
#include <vexor/testsupport/temp_dir.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>

#include "installer_lang.h"
#include "installer_test_support.h"
#include "process_logic.h"

extern char** environ;

namespace {

using installertest::NotifyRecorder;
using installertest::PayloadEntry;

class InstallWorkerTest : public ::testing::Test {
 protected:
  // Two tests call this again by hand for each round of a loop, on the same temporary folder and
  // with no TearDown in between. It must therefore work on a fixture that was already used:
  // folders may exist, and the registry key and the state of the shared instance may be left from
  // the round before.
  void SetUp() override {
    // The install date and the log times are expected in local time. 1'700'000'000 s is still 14
    // November 22:13 in UTC, so without this zone the expected 20231115 would not match. tzset
    // makes the C library take up the changed variable.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    setenv("XDG_DATA_HOME", temp_.File("xdgdata").c_str(), 1);
    setenv("XDG_CONFIG_HOME", temp_.File("config").c_str(), 1);
    setenv("XDG_DESKTOP_DIR", temp_.File("Desktop").c_str(), 1);
    ::mkdir(temp_.File("Desktop").c_str(), 0755);
    // The key may remain from an earlier test or round. With it gone, a later "<no key>" proves
    // that the run under test registered nothing.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
    // Pauses move the manual clock forward instead of taking real time, which lets the tests
    // compare run times to the exact millisecond.
    clock_->SetAutoAdvance(true);
    logic_ = CProcessLogic::GetInstance();
    logic_->Reset();
    g_nInstallerLang = 0;
    // The closing slash matters: the tests append file names directly to install_.
    install_ = temp_.File("opt/vexor/");
    vexbase::EnsureFolder(install_);
    logic_->SetInstallPath(vexbase::Utf8ToWide(install_));
    logic_->m_hNotifyWnd = recorder_.hwnd();
  }
  // The shared instance outlives the fixture, so the window handle is taken from it before
  // recorder_ is destroyed, and the resources are cleared while the archive strings they were set
  // from still exist.
  void TearDown() override {
    logic_->m_hNotifyWnd = nullptr;
    logic_->resources = {};
    logic_->RemoveWorkFolder();
  }

  // The system archive defaults to a bare folder entry because a run with a real file in it fails,
  // as the "system files" case below checks. ExportSetting comes last since it needs the resources
  // in place, and it must succeed before OperateFun or RegComponent is called.
  void UsePayload(const std::vector<PayloadEntry>& program, const std::vector<PayloadEntry>& system = {{"systemdir/"}}) {
    vexorZip_ = installertest::MakeZip(temp_.File("vexor.zip"), program);
    systemZip_ = installertest::MakeZip(temp_.File("system.zip"), system);
    logic_->resources = {installertest::kTestSetupIni, vexorZip_, systemZip_};
    ASSERT_TRUE(logic_->ExportSetting());
  }

  std::string LoginIni() const { return vexbase::DataFolder() + "login.ini"; }
  std::wstring Registered(const wchar_t* name) const {
    return installertest::RegistryText(HKEY_LOCAL_MACHINE, kUninstallKey, name);
  }

  vextest::TempDir temp_;
  vextest::ScopedManualClock clock_;
  NotifyRecorder recorder_;
  CProcessLogic* logic_ = nullptr;
  std::string install_;
  std::string vexorZip_;
  std::string systemZip_;
};

// Five entries but three files: the expected progress count of 3 depends on folders not being
// counted.
const std::vector<PayloadEntry> kSmallProgram = {{"targetdir/"},
                                                 {"targetdir/vexor", "client program", 0755},
                                                 {"targetdir/vexord", "daemon program", 0755},
                                                 {"targetdir/ResCfg/"},
                                                 {"targetdir/ResCfg/MAIN_WND.xml", "<Window/>"}};

TEST_F(InstallWorkerTest, ARunMovesThePayloadRegistersAndReportsAfterFifteenSeconds) {
  UsePayload(kSmallProgram);
  vexbase::EnsureFolder(temp_.File("config"));
  // Holds an old handler for vexord among unrelated lines, so the comparison at the end shows that
  // just this one value is replaced and the rest is kept byte for byte.
  vextest::WriteFile(temp_.File("config/mimeapps.list"),
                     "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/vexord=old.desktop\n"
                     "[Added Associations]\nimage/png=viewer.desktop;\n");
  // The run must drop the whole [Start] section with its FirstStart and leave the sections before
  // and after it alone.
  vextest::WriteFile(LoginIni(), "[Language]\r\nInstallType=2\r\n[Start]\r\nFirstStart=0\r\n[Other]\r\nx=1\r\n");
  const uint64_t start = clock_->MonotonicMs();
  logic_->OperateFun();

  EXPECT_EQ(vextest::ReadFile(install_ + "vexor"), "client program");
  EXPECT_EQ(vextest::ReadFile(install_ + "ResCfg/MAIN_WND.xml"), "<Window/>");
  struct stat info{};
  ASSERT_EQ(::stat((install_ + "vexord").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  // The payload has no such entry, so the run itself must have created it.
  EXPECT_EQ(::stat((install_ + "localStorage").c_str(), &info), 0);

  ASSERT_EQ(recorder_.Count(WM_INSTALL_PROGRESS), 3u);
  EXPECT_EQ(logic_->m_nTotalFiles.load(), 3u);
  // Index 2 is the third message, which relies on the three progress messages arriving before any
  // other. Its lParam is the running count, here 3 of 3, and its text must begin with the install
  // folder.
  EXPECT_EQ(recorder_.received[2].lParam, 3);
  EXPECT_EQ(recorder_.received[2].text.rfind(vexbase::Utf8ToWide(install_), 0), 0u);
  ASSERT_EQ(recorder_.Count(WM_INSTALL_COMPLETE), 1u);
  EXPECT_EQ(recorder_.received.back().msg, WM_INSTALL_COMPLETE);
  EXPECT_EQ(recorder_.received.back().atMs - start, kMinimumRunMs) << "the installing page stays 15 s";

  // 1'700'000'000 s is 2023-11-15 06:13 in Shanghai.
  EXPECT_EQ(Registered(L"InstallDate"), L"20231115");
  EXPECT_EQ(Registered(L"InstallLocation"), vexbase::Utf8ToWide(install_));
  EXPECT_EQ(Registered(L"DisplayIcon"), vexbase::Utf8ToWide(install_ + "vexor"));
  EXPECT_EQ(Registered(L"DisplayVersion"), L"4.9.1");
  EXPECT_EQ(Registered(L"Publisher"), L"栎岚");
  EXPECT_EQ(Registered(L"ProductGuid"), kProductGuid);
  // 99 is neither of the values expected below, so a read that left the variable untouched would
  // not pass.
  DWORD number = 99;
  ASSERT_TRUE(installertest::RegistryNumber(HKEY_LOCAL_MACHINE, kUninstallKey, L"NoModify", &number));
  EXPECT_EQ(number, 1u);
  ASSERT_TRUE(installertest::RegistryNumber(HKEY_LOCAL_MACHINE, kUninstallKey, L"UnInstalled", &number));
  EXPECT_EQ(number, 0u);
  ASSERT_TRUE(installertest::RegistryNumber(HKEY_CURRENT_USER, kFirstStartKey, L"FirstStart", &number));
  EXPECT_EQ(number, 1u);

  const std::string login = vextest::ReadFile(LoginIni());
  EXPECT_EQ(login.find("[Start]"), std::string::npos);
  EXPECT_EQ(login.find("FirstStart"), std::string::npos);
  EXPECT_NE(login.find("InstallType=2"), std::string::npos);
  EXPECT_NE(login.find("[Other]"), std::string::npos);

  bool bom = false;
  const std::string log = installertest::ReadLog(logic_->m_strLogFile, &bom);
  EXPECT_TRUE(bom);
  EXPECT_NE(log.find("   [CProcessLogic::OperateFun]CopyFile to brightrunedir Success!\r\n"), std::string::npos);
  // This line appears when a short run is stretched to the minimum time; the 400-file test checks
  // that it is absent from a long one.
  EXPECT_NE(log.find("[CProcessLogic::OperateFun]Sleep( 14 * 1000 );"), std::string::npos);
  // The seconds are left out because the clock moves during the run. It starts at 06:13:20 and
  // ends 15 s later at 06:13:35, still within the same minute.
  EXPECT_NE(log.find("2023-11-15 06:13:"), std::string::npos);
  EXPECT_NE(log.find("移动文件:"), std::string::npos);

  const std::string menuEntry = vextest::ReadFile(temp_.File("xdgdata/applications/vexor.desktop"));
  EXPECT_NE(menuEntry.find("Name=VEXOR\nName[zh_CN]=霁川\n"), std::string::npos) << "named in both languages";
  EXPECT_NE(menuEntry.find("Icon=" + install_ + "ResCfg/APP_ICON_VEXOR.png\n"), std::string::npos) << menuEntry;
  EXPECT_NE(menuEntry.find("Exec=" + install_ + "vexor\n"), std::string::npos);
  EXPECT_EQ(vextest::ReadFile(temp_.File("Desktop/vexor.desktop")), menuEntry);
  const std::string urlEntry = vextest::ReadFile(temp_.File("xdgdata/applications/vexord.desktop"));
  EXPECT_NE(urlEntry.find("MimeType=x-scheme-handler/vexord;\n"), std::string::npos);
  EXPECT_NE(urlEntry.find("Exec=" + install_ + "vexord %u\n"), std::string::npos);
  EXPECT_EQ(vextest::ReadFile(temp_.File("config/mimeapps.list")),
            "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/vexord=vexord.desktop;\n"
            "[Added Associations]\nimage/png=viewer.desktop;\n");

  std::wstring previous;
  ASSERT_TRUE(FindPreviousInstall(&previous));
  EXPECT_EQ(previous, vexbase::Utf8ToWide(install_));
}

TEST_F(InstallWorkerTest, TheEntriesPassTheDesktopFileValidator) {
  if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) GTEST_SKIP() << "no desktop-file-validate";
  UsePayload(kSmallProgram);
  logic_->OperateFun();
  for (const char* entry : {"xdgdata/applications/vexor.desktop", "xdgdata/applications/vexord.desktop"}) {
    const std::string command = "desktop-file-validate '" + temp_.File(entry) + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << entry;
  }
}

// With 400 files the pauses alone make up the whole run time, so nothing may be added at the end.
// This holds as long as 400 times kPauseAfterFileMs is not below kMinimumRunMs; if either constant
// changes, the file count may have to change too.
TEST_F(InstallWorkerTest, ALongRunIsNotLengthened) {
  std::vector<PayloadEntry> many = {{"targetdir/"}};
  for (int i = 0; i < 400; ++i) many.push_back({"targetdir/f" + std::to_string(i), "x"});
  UsePayload(many);
  const uint64_t start = clock_->MonotonicMs();
  logic_->OperateFun();
  ASSERT_EQ(recorder_.Count(WM_INSTALL_COMPLETE), 1u);
  EXPECT_EQ(recorder_.received.back().atMs - start, 400u * kPauseAfterFileMs);
  bool bom = false;
  EXPECT_EQ(installertest::ReadLog(logic_->m_strLogFile, &bom).find("Sleep( 14"), std::string::npos);
}

TEST_F(InstallWorkerTest, AFailedStepStopsTheRunBeforeAnythingIsRegistered) {
  // The two flags spoil the install folder after the payload is set up: one removes it, the other
  // puts an obstacle in the way of a file.
  struct Case {
    const char* what;
    std::vector<PayloadEntry> program;
    std::vector<PayloadEntry> system;
    bool removeInstallFolder;
    bool blockMove;
  } cases[] = {
      {"unsafe entry", {{"targetdir/"}, {"targetdir/../../escape", "x"}, {"targetdir/vexor", "c"}}, {{"systemdir/"}}, false, false},
      {"system files", kSmallProgram, {{"systemdir/"}, {"systemdir/libfoo.so", "x"}}, false, false},
      {"missing install folder", kSmallProgram, {{"systemdir/"}}, true, false},
      {"failed move", kSmallProgram, {{"systemdir/"}}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts the round afresh: it deletes the registry key, resets the shared instance and makes
    // the install folder again, which the "missing install folder" round has removed.
    SetUp();
    UsePayload(c.program, c.system);
    if (c.removeInstallFolder) logic_->DeleteDir(vexbase::Utf8ToWide(install_.substr(0, install_.size() - 1)));
    if (c.blockMove) {
      // A non-empty folder where a program goes: the rename cannot replace it.
      vexbase::EnsureFolder(install_ + "vexord/keep");
      vextest::WriteFile(install_ + "vexord/keep/file", "x");
    }
    // The recorder lives as long as the fixture, so without this the failure of the previous round
    // would be counted again.
    recorder_.received.clear();
    logic_->OperateFun();
    EXPECT_EQ(recorder_.Count(WM_INSTALL_COMPLETE), 0u);
    ASSERT_EQ(recorder_.Count(WM_INSTALL_FAILED), 1u);
    EXPECT_FALSE(recorder_.received.back().text.empty());
    EXPECT_EQ(Registered(L"InstallLocation"), L"<no key>");
    struct stat info{};
    // lstat also finds a symbolic link whose target is missing, so even a dangling entry would be
    // noticed.
    EXPECT_NE(::lstat(temp_.File("xdgdata/applications/vexor.desktop").c_str(), &info), 0);
    // Joined to the install folder, the entry's ../../escape leads from opt/vexor/ up two levels,
    // to exactly this path.
    EXPECT_NE(::lstat(temp_.File("escape").c_str(), &info), 0);
  }
}

// The install folder on another disk than the work folder, which fills up
// after the first file: the run fails and leaves the folder as it found it,
// no file cut short; an older installation there stays whole and runnable,
// the file already renewed put back too.
TEST_F(InstallWorkerTest, ADiskThatFillsUpMidwayFailsTheRunAndLeavesTheFolderAsItWas) {
  // The disk is later limited to a quarter of this, 65536 bytes, so that not even one further file
  // of 262144 bytes fits.
  constexpr size_t kFileBytes = 256 * 1024;
  std::vector<PayloadEntry> program = {{"targetdir/"}};
  for (const char* name : {"vexor", "vexord", "libhublet.so", "uninst"}) {
    std::string bytes(kFileBytes, '\0');
    // Gives each position a computed byte. For "vexor" and i = 1 it is (7919 + 118) >> 3 = 1004,
    // cut to the low byte 236. Only the first letter of the name enters, so vexor and vexord have
    // equal contents.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919u + name[0]) >> 3);
    program.push_back({std::string("targetdir/") + name, bytes, 0755});
  }
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "over an older installation" : "into a new folder");
    SetUp();
    UsePayload(program);
    // Another disk than the work folder's, where the files must be copied
    // (a rename cannot cross to it) and so can meet a full disk.
    std::string other = "/dev/shm/vexor-install-XXXXXX";
    struct stat shm{}, work{};
    if (::stat("/dev/shm", &shm) != 0 || !::mkdtemp(other.data())) GTEST_SKIP() << "no /dev/shm";
    // The work folder is looked up after UsePayload, whose ExportSetting has to have run for it to
    // exist.
    ASSERT_EQ(::stat(vexbase::WideToUtf8(logic_->m_strDecompressionDir).c_str(), &work), 0);
    // On the same device a rename would succeed without writing any data, and a full disk would
    // never be met. The folder is removed first because GTEST_SKIP returns from the test at once.
    if (shm.st_dev == work.st_dev) {
      std::filesystem::remove_all(other);
      GTEST_SKIP() << "/dev/shm is on the work folder's file system";
    }
    const std::string folder = other + "/";
    if (older) {
      // Starts at 1 to pass over the folder entry; substr(10) cuts off "targetdir/", which is ten
      // characters long.
      for (size_t i = 1; i < program.size(); ++i) vextest::WriteFile(folder + program[i].name.substr(10), "older");
    }
    // Replaces the path given by SetUp, so it must come after it; the next round's SetUp sets the
    // usual folder again.
    logic_->SetInstallPath(vexbase::Utf8ToWide(folder));
    recorder_.received.clear();
    std::optional<vextest::FullDisk> full;
    // Limits the disk at the first progress message and not again, since `full` then holds a
    // value.
    recorder_.onReceived = [&](const installertest::NotifyRecorder::Received& r) {
      if (r.msg == WM_INSTALL_PROGRESS && !full) full.emplace(kFileBytes / 4);
    };
    logic_->OperateFun();
    // The limit is lifted before the checks, and the callback is cleared because it refers to
    // `full`, which ends with this round.
    full.reset();
    recorder_.onReceived = nullptr;

    EXPECT_EQ(recorder_.Count(WM_INSTALL_COMPLETE), 0u);
    EXPECT_EQ(recorder_.Count(WM_INSTALL_FAILED), 1u);
    EXPECT_EQ(Registered(L"InstallLocation"), L"<no key>");
    // A run that failed on its very first file would pass the folder checks below with nothing to
    // put back, so two messages are required.
    ASSERT_GE(recorder_.Count(WM_INSTALL_PROGRESS), 2u) << "the disk filled after the first file";
    // Sets are compared because a directory is listed in no particular order. For a new folder the
    // loop below does not run, and `expected` stays empty.
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) left.insert(entry.path().filename().string());
    std::set<std::string> expected;
    for (size_t i = 1; older && i < program.size(); ++i) {
      const std::string name = program[i].name.substr(10);
      expected.insert(name);
      const std::string bytes = vextest::ReadFile(folder + name);
      // Compared inside EXPECT_TRUE so that a failure prints the size and not 256 KiB of binary
      // data.
      EXPECT_TRUE(bytes == "older") << name << ": " << bytes.size() << " bytes, not the older file";
    }
    EXPECT_EQ(left, expected);
    std::filesystem::remove_all(other);
  }
}

// A registration that cannot be written is said, and the run goes on: the
// client is installed with its shortcuts and the wizard is told it is done.
TEST_F(InstallWorkerTest, AFailedRegistrationIsSaidAndTheShortcutsAndTheCompletionFollow) {
  UsePayload(kSmallProgram);
  // A folder where the key store's file goes: no key can be written.
  const std::string store = vexbase::DataFolder() + "registry.txt";
  // A folder cannot be made where a file of that name stands, so the store's file has to go first.
  std::filesystem::remove(store);
  vexbase::EnsureFolder(store + "/held");
  recorder_.received.clear();
  logic_->OperateFun();
  // Clears the way again, so that later registry writes can succeed.
  std::filesystem::remove_all(store);

  ASSERT_EQ(recorder_.Count(WM_INSTALL_FAILED), 1u);
  // The assertion above guarantees a match, so the iterator can be dereferenced.
  const auto failed = std::find_if(recorder_.received.begin(), recorder_.received.end(),
                                   [](const auto& got) { return got.msg == WM_INSTALL_FAILED; });
  // The lParam tells the wizard that this failure does not end the run.
  EXPECT_EQ(failed->lParam, kRunGoesOn);
  EXPECT_NE(failed->text.find(L"安装失败"), std::wstring::npos);
  EXPECT_EQ(vextest::ReadFile(install_ + "vexor"), "client program");
  struct stat info{};
  EXPECT_EQ(::lstat(temp_.File("xdgdata/applications/vexor.desktop").c_str(), &info), 0) << "the menu entry";
  EXPECT_EQ(::lstat(temp_.File("Desktop/vexor.desktop").c_str(), &info), 0) << "the desktop entry";
  EXPECT_NE(::lstat(temp_.File("xdgdata/applications/vexord.desktop").c_str(), &info), 0)
      << "no URL protocol after the uninstall entry failed";
  ASSERT_EQ(recorder_.Count(WM_INSTALL_COMPLETE), 1u);
  EXPECT_EQ(recorder_.received.back().msg, WM_INSTALL_COMPLETE);
}

TEST_F(InstallWorkerTest, AnUninstalledOrMissingEntryIsNoEarlierInstallation) {
  std::wstring found = L"unchanged";
  EXPECT_FALSE(FindPreviousInstall(&found));
  UsePayload(kSmallProgram);
  logic_->OperateFun();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  // Changes the mark alone; InstallLocation is still registered, so the entry must be rejected
  // because of the mark.
  logic_->RegKey(key, L"UnInstalled", static_cast<DWORD>(1));
  RegCloseKey(key);
  EXPECT_FALSE(FindPreviousInstall(&found));
  // Even when nothing is found the output is emptied, and the caller's old text does not survive.
  EXPECT_EQ(found, L"");
  // Installing again resets the mark.
  logic_->RegComponent();
  EXPECT_TRUE(FindPreviousInstall(&found));
}

TEST_F(InstallWorkerTest, OldShortcutsAreRemovedByTheirExactNamesOnly) {
  vexbase::EnsureFolder(temp_.File("xdgdata/applications"));
  // The last two share the beginning or the end of a removed name, so a match by prefix or suffix
  // would delete them and fail the test.
  for (const char* name : {"vexor.desktop", "vexord.desktop", "vexor-notes.desktop", "myvexor.desktop"}) {
    vextest::WriteFile(temp_.File(std::string("xdgdata/applications/") + name), "[Desktop Entry]\n");
  }
  vextest::WriteFile(temp_.File("Desktop/vexor.desktop"), "[Desktop Entry]\n");
  logic_->RemoveOldShortcuts();
  struct stat info{};
  EXPECT_NE(::stat(temp_.File("xdgdata/applications/vexor.desktop").c_str(), &info), 0);
  EXPECT_NE(::stat(temp_.File("xdgdata/applications/vexord.desktop").c_str(), &info), 0);
  EXPECT_NE(::stat(temp_.File("Desktop/vexor.desktop").c_str(), &info), 0);
  EXPECT_EQ(::stat(temp_.File("xdgdata/applications/vexor-notes.desktop").c_str(), &info), 0);
  EXPECT_EQ(::stat(temp_.File("xdgdata/applications/myvexor.desktop").c_str(), &info), 0);
}

TEST_F(InstallWorkerTest, EachRunStartsANewLogWithItsByteOrderMark) {
  logic_->WriteLog(L"first run");
  logic_->Reset();
  logic_->WriteLog(L"[_tWinMain]Before CreateMutex");
  logic_->WriteLog(nullptr);
  bool bom = false;
  const std::string log = installertest::ReadLog(logic_->m_strLogFile, &bom);
  EXPECT_TRUE(bom);
  EXPECT_EQ(log.find("first run"), std::string::npos);
  // Skips the 19 characters of a time such as "2023-11-15 06:13:20". Comparing everything after it
  // also proves that the null message added no line.
  EXPECT_EQ(log.substr(19), "   [_tWinMain]Before CreateMutex\r\n");
}

// Runs a copy of sleep under the given path, so the process has the wanted program name and
// folder. It ends by itself after 30 s, which bounds how long a test may rely on it. The caller
// has to reap the child.
pid_t StartProgramCopy(const std::string& path) {
  vextest::WriteFile(path, vextest::ReadFile("/bin/sleep"));
  ::chmod(path.c_str(), 0755);
  const std::string program = path;
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("30"), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  return pid;
}

// Polls without blocking: waitpid gives 0 while the child runs and its pid once it has ended. That
// call also reaps it, so this can succeed once per child, and `status` is meaningful only after
// true.
bool EndedBySignal(pid_t pid, int* status) {
  return vextest::WaitUntil([&] { return ::waitpid(pid, status, WNOHANG) == pid; });
}

TEST_F(InstallWorkerTest, OnlyTheClientOfTheInstallFolderIsEnded) {
  vexbase::EnsureFolder(temp_.File("other"));
  const pid_t client = StartProgramCopy(install_ + "vexor");
  const pid_t sameName = StartProgramCopy(temp_.File("other/vexor"));
  // The started program may take a moment to become visible as the client, and ending it earlier
  // could miss it.
  ASSERT_TRUE(vextest::WaitUntil([&] { return IsClientProcessRunning(vexbase::Utf8ToWide(install_)); }));
  EXPECT_TRUE(logic_->KillProcessByName(vexbase::Utf8ToWide(install_), L"vexor"));
  int status = 0;
  ASSERT_TRUE(EndedBySignal(client, &status));
  EXPECT_TRUE(WIFSIGNALED(status));
  // 0 means the child is still running: the program of the same name in another folder was spared.
  EXPECT_EQ(::waitpid(sameName, &status, WNOHANG), 0);
  EXPECT_FALSE(IsClientProcessRunning(vexbase::Utf8ToWide(install_)));
  ::kill(sameName, SIGKILL);
  ::waitpid(sameName, &status, 0);
}

}  // namespace

namespace {

TEST_F(InstallWorkerTest, MissingRegInfoKeysAreWrittenAsMinusOneOrEmpty) {
  vexorZip_ = installertest::MakeZip(temp_.File("vexor.zip"), kSmallProgram);
  systemZip_ = installertest::MakeZip(temp_.File("system.zip"), {{"systemdir/"}});
  // Sets the resources by hand because UsePayload would bring its own setup text. This one leaves
  // out NoModify and Publisher, so their fallbacks show.
  logic_->resources = {"[SetupInfo]\nProductENName=Vexor\n\n[RegInfo]\nDisplayVersion=4.9.1\n", vexorZip_, systemZip_};
  ASSERT_TRUE(logic_->ExportSetting());
  ASSERT_EQ(logic_->RegComponent(), 0);
  DWORD number = 0;
  ASSERT_TRUE(installertest::RegistryNumber(HKEY_LOCAL_MACHINE, kUninstallKey, L"NoModify", &number));
  // The missing number is taken as -1, which stored as an unsigned 32-bit value reads back as
  // 0xFFFFFFFF.
  EXPECT_EQ(number, 0xFFFFFFFFu);
  EXPECT_EQ(Registered(L"Publisher"), L"");
  EXPECT_EQ(Registered(L"DisplayVersion"), L"4.9.1");
}

}  // namespace
