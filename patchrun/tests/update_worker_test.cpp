// The update run on temporary folders: what it installs, what it refuses
// before anything changes, and how a failure puts every file back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "installer_test_support.h"
#include "patchrun_app.h"
#include "patchrun_test_support.h"
#include "process_logic.h"
#include "update_worker.h"

namespace {

using patchruntest::MessageRecorder;
using patchruntest::SnapshotTree;
using patchruntest::UpdateFile;
using patchruntest::WriteFile;

class UpdateWorkerTest : public patchruntest::PatchrunWorld {
 protected:
  void SetUp() override {
    PatchrunWorld::SetUp();
    WriteFile(install_ + "vexor", "old client", 0755);
    WriteFile(install_ + "keep.txt", "kept");
    WriteFile(install_ + "ResCfg/old.xml", "<old/>");
  }
  // Runs the worker to its end; the posted messages are in recorder_.
  void RunWorker() {
    ASSERT_TRUE(InitApp());
    CPatchrunApp* app = CPatchrunApp::GetInstance();
    worker_.Start(app->GetUpdateDir(), app->GetInstallDir(), recorder_.hwnd());
    ASSERT_TRUE(recorder_.PumpUntilEnd());
    worker_.Join();
  }

  MessageRecorder recorder_;
  CUpdateWorker worker_;
};

TEST_F(UpdateWorkerTest, ListedFilesAndPackageContentsReplaceTheInstalledOnesAndTheEntriesAreRenewed) {
  const std::string package = installertest::MakeZip(
      temp_.File("pack.zip"), {{"plugins/"}, {"plugins/a.so", "plugin"}, {"I18N/English.lang", "A=b\n"}});
  WriteUpdate({{"vexor", "new client"},
               {"ResCfg\\main.xml", "<main/>"},
               {"updated", "the update program"},
               {"pack.zip", package},
               {"sub/patchrun.exe", "old installer"},
               {"sub/upgrademd5.ini", "[x]"},
               {"fonts/msyh.ttf", "", true}});
  WriteFile(update_ + "unlisted.sh", "#!/bin/sh\n");
  // Not downloaded: the installed copy is the listed one already.
  WriteFile(install_ + "fonts/msyh.ttf", "");
  WriteFile(vexbase::DataFolder() + "login.ini", "[Start]\r\nA=1\r\n[Language]\r\nType=1\r\n");

  RunWorker();

  EXPECT_EQ(recorder_.Last(WM_UPDATE_DONE), 0);
  EXPECT_EQ(worker_.ErrorCode(), kUpdateNoError);
  // The manifest, five staged listed files and two package entries; every
  // one is counted and passed, whether copied or not.
  EXPECT_EQ(recorder_.Last(WM_UPDATE_TOTAL), 9);
  EXPECT_EQ(recorder_.Last(WM_UPDATE_PROGRESS), 9);
  const auto tree = SnapshotTree(install_);
  const std::map<std::string, std::string> expected = {
      {"vexor", "new client"},        {"keep.txt", "kept"}, {"ResCfg", "<dir>"},        {"ResCfg/main.xml", "<main/>"},
      {"ResCfg/old.xml", "<old/>"},   {"plugins", "<dir>"}, {"plugins/a.so", "plugin"}, {"I18N", "<dir>"},
      {"I18N/English.lang", "A=b\n"}, {"sub", "<dir>"},     {"localStorage", "<dir>"},  {"fonts", "<dir>"},
      {"fonts/msyh.ttf", ""}};
  EXPECT_EQ(tree, expected);
  struct stat info{};
  ASSERT_EQ(::stat((install_ + "vexor").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u) << "a replaced program keeps its installed mode";
  ASSERT_EQ(::stat((install_ + "ResCfg/main.xml").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u) << "a new file has the checked copy's mode, at most rwxr-xr-x";

  const std::string login = vextest::ReadFile(vexbase::DataFolder() + "login.ini");
  EXPECT_NE(login.find("HasUpdated=1"), std::string::npos);
  EXPECT_EQ(login.find("[Start]"), std::string::npos);
  EXPECT_EQ(installertest::RegistryText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion"), L"4.9.1");
  DWORD number = 7;
  ASSERT_TRUE(installertest::RegistryNumber(HKEY_LOCAL_MACHINE, kUninstallKey, L"MicroVersion", &number));
  EXPECT_EQ(number, 1u);
  ASSERT_TRUE(installertest::RegistryNumber(HKEY_LOCAL_MACHINE, kUninstallKey, L"UnInstalled", &number));
  EXPECT_EQ(number, 0u);
  EXPECT_EQ(installertest::RegistryText(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstallDate"), LocalDateText());
  ASSERT_TRUE(installertest::RegistryNumber(HKEY_CURRENT_USER, kFirstStartKey, L"OnlineUpdate", &number));
  EXPECT_EQ(number, 1u);
  const std::string entry = vextest::ReadFile(temp_.File("xdgdata/applications/vexor.desktop"));
  EXPECT_NE(entry.find(install_ + "vexor"), std::string::npos);
  EXPECT_NE(entry.find("Name=VEXOR\nName[zh_CN]=霁川\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Icon=" + install_ + "ResCfg/APP_ICON_VEXOR.png\n"), std::string::npos) << entry;
  EXPECT_TRUE(std::filesystem::exists(temp_.File("xdgdata/applications/vexord.desktop")));
  EXPECT_NE(vextest::ReadFile(temp_.File("xdgdata/applications/vexor-uninstall.desktop")).find(install_ + "uninst"),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(temp_.File("Desktop/vexor.desktop")));

  const std::string log = Log();
  EXPECT_NE(log.find("文件覆盖成功，Vexor已更新到最新版本"), std::string::npos);
  EXPECT_NE(log.find("  更新文件的个数：9\r\n"), std::string::npos) << "two blanks after the time";
  EXPECT_NE(UpdateLogPath().find("/log/2023-11-15_patchrun_log.txt"), std::string::npos) << UpdateLogPath();
  for (const auto& item : std::filesystem::directory_iterator(vexbase::DataFolder())) {
    EXPECT_EQ(item.path().filename().string().find(".patchrun-stage"), std::string::npos) << "staging is removed";
  }
}

// Each case leaves the installation byte for byte as it was.
TEST_F(UpdateWorkerTest, AnUpdateThatFailsItsCheckChangesNothing) {
  struct RefusalCase {
    const char* what;
    std::function<void(UpdateWorkerTest&)> prepare;
  };
  const std::vector<RefusalCase> cases = {
      {"a file altered after the download",
       [](UpdateWorkerTest& t) {
         t.WriteUpdate({{"vexor", "new client"}, {"ResCfg/main.xml", "<main/>"}});
         WriteFile(t.update_ + "ResCfg/main.xml", "<tampered/>");
       }},
      {"a name with a parent step",
       [](UpdateWorkerTest& t) {
         t.WriteUpdate({{"vexor", "x"}, {"../escape", "x"}});
       }},
      {"an absolute name",
       [](UpdateWorkerTest& t) {
         t.WriteUpdate({{"/tmp/abs", "x"}});
       }},
      {"a listed file that is a link",
       [](UpdateWorkerTest& t) {
         t.WriteUpdate({{"vexor", "new client"}, {"linked", "x"}});
         std::filesystem::remove(t.update_ + "linked");
         std::filesystem::create_symlink(t.install_ + "keep.txt", t.update_ + "linked");
       }},
      {"a listed file without an MD5",
       [](UpdateWorkerTest& t) {
         t.WriteUpdate({{"vexor", "new client"}});
         WriteFile(t.update_ + "upgrademd5.ini", "[Summary]\r\nCount=1\r\n[File0]\r\nFileName=vexor\r\n");
       }},
      {"an update folder others may write",
       [](UpdateWorkerTest& t) {
         t.WriteUpdate({{"vexor", "new client"}});
         ::chmod(t.update_.c_str(), 0777);
       }},
      {"a listed file missing while the installed one is not the listed version",
       [](UpdateWorkerTest& t) {
         t.WriteUpdate({{"vexor", "new client"}, {"keep.txt", "renewed", true}});
       }},
      {"a listed file missing that is not installed",
       [](UpdateWorkerTest& t) {
         t.WriteUpdate({{"vexor", "new client"}, {"plugins/new.so", "added", true}});
       }},
  };
  const auto before = SnapshotTree(install_);
  for (const RefusalCase& refusal : cases) {
    SCOPED_TRACE(refusal.what);
    std::filesystem::remove_all(update_);
    refusal.prepare(*this);
    recorder_.received.clear();
    RunWorker();
    EXPECT_EQ(recorder_.Last(WM_UPDATE_FAILED), kUpdateRefused);
    EXPECT_EQ(recorder_.Last(WM_UPDATE_TOTAL), -1) << "nothing was started";
    EXPECT_EQ(SnapshotTree(install_), before);
  }
  EXPECT_FALSE(std::filesystem::exists(temp_.File("escape")));
  EXPECT_NE(Log().find("升级文件缺失，拒绝更新：keep.txt"), std::string::npos);
  EXPECT_NE(Log().find("升级文件缺失，拒绝更新：plugins/new.so"), std::string::npos);
}

TEST_F(UpdateWorkerTest, WithoutAnythingListedToInstallTheRunEndsWithErrorThree) {
  const auto before = SnapshotTree(install_);
  RunWorker();  // no update folder at all
  EXPECT_EQ(recorder_.Last(WM_UPDATE_FAILED), kUpdateNoFiles);
  recorder_.received.clear();
  WriteUpdate({});
  WriteFile(update_ + "stray.bin", "not listed");
  std::filesystem::remove(update_ + "upgrademd5.ini");
  RunWorker();  // files, but no manifest: nothing of them is installed
  EXPECT_EQ(recorder_.Last(WM_UPDATE_FAILED), kUpdateNoFiles);
  EXPECT_EQ(SnapshotTree(install_), before);
  EXPECT_NE(Log().find("没有更新文件，无法进行更新操作"), std::string::npos);
}

TEST_F(UpdateWorkerTest, AClientThatDoesNotEndFailsWithErrorOneAndARetryAfterItEndedInstalls) {
  WriteUpdate({{"keep.txt", "renewed"}});
  const pid_t stubborn = StartStub("vexor", "stubborn");
  StartStub("uninst", "stay");
  const auto before = SnapshotTree(install_);

  RunWorker();

  EXPECT_EQ(recorder_.Last(WM_UPDATE_FAILED), kUpdateClientsRunning);
  EXPECT_EQ(worker_.FailureList(), L"vexor") << "the uninstaller ended when asked";
  EXPECT_EQ(SnapshotTree(install_), before);
  EXPECT_NE(Log().find("进程vexor关闭失败"), std::string::npos);

  ::kill(stubborn, SIGKILL);
  recorder_.received.clear();
  RunWorker();
  EXPECT_EQ(recorder_.Last(WM_UPDATE_DONE), 0);
  EXPECT_EQ(vextest::ReadFile(install_ + "keep.txt"), "renewed");
}

class UpdateReplaceFailureTest : public UpdateWorkerTest {
 protected:
  void SetUp() override {
    UpdateWorkerTest::SetUp();
    // Sorted, "zz" comes last: every other file is replaced before it fails.
    WriteFile(install_ + "zz/inside.txt", "a folder where the update puts a file");
    WriteUpdate({{"vexor", "new client"},
                 {"ResCfg/main.xml", "<main/>"},
                 {"new/added.txt", "added"},
                 {"keep.txt", "changed"},
                 {"zz", "file"}});
  }
};

TEST_F(UpdateReplaceFailureTest, AFileThatCannotBeReplacedPutsEveryFileBack) {
  const auto before = SnapshotTree(install_);
  RunWorker();
  EXPECT_EQ(recorder_.Last(WM_UPDATE_FAILED), kUpdateReplaceFailed);
  EXPECT_EQ(recorder_.Last(WM_UPDATE_DONE), -1);
  EXPECT_EQ(SnapshotTree(install_), before);
  const std::string log = Log();
  EXPECT_NE(log.find("zz 文件覆盖失败"), std::string::npos);
  EXPECT_NE(log.find("已恢复更新前的全部文件"), std::string::npos);
  EXPECT_EQ(vextest::ReadFile(vexbase::DataFolder() + "login.ini").find("HasUpdated"), std::string::npos);
}

TEST_F(UpdateReplaceFailureTest, AFileFreedDuringARetryPauseIsReplaced) {
  clock_->SetAutoAdvance(false);
  ASSERT_TRUE(InitApp());
  CPatchrunApp* app = CPatchrunApp::GetInstance();
  worker_.Start(app->GetUpdateDir(), app->GetInstallDir(), recorder_.hwnd());
  // The run pauses before it moves files and only for a retry after that;
  // the log is read before each step of the clock, so the first retry pause
  // (15 steps) is where the file is freed.
  bool freed = false;
  for (int round = 0; round < 20000 && !freed; ++round) {
    if (Log().find("开始移动文件...") != std::string::npos && clock_->Sleepers() > 0) {
      std::filesystem::remove_all(install_ + "zz");
      freed = true;
      clock_->AdvanceMs(kUpdateRetryPauseMs);
    } else if (clock_->Sleepers() > 0) {
      clock_->AdvanceMs(10);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(freed);
  ASSERT_TRUE(recorder_.PumpUntilEnd());
  worker_.Join();
  EXPECT_EQ(recorder_.Last(WM_UPDATE_DONE), 0);
  EXPECT_EQ(vextest::ReadFile(install_ + "zz"), "file");
  EXPECT_EQ(vextest::ReadFile(install_ + "new/added.txt"), "added");
  EXPECT_NE(Log().find("zz 文件覆盖成功(第1次重试覆盖)"), std::string::npos);
}

// The client of the tests that needs a library of its own, and the two
// versions of that library (the first lacks a function the client calls).
class UpdateClientStartTest : public UpdateWorkerTest {
 protected:
  void SetUp() override {
    UpdateWorkerTest::SetUp();
    std::filesystem::copy_file(PATCHRUN_STUB_CLIENT, install_ + "vexor",
                               std::filesystem::copy_options::overwrite_existing);
    ::chmod((install_ + "vexor").c_str(), 0755);
  }
  static std::string NeedyClient() { return vextest::ReadFile(PATCHRUN_NEEDY_CLIENT); }
  static std::string Library(int version) {
    return vextest::ReadFile(version == 1 ? PATCHRUN_NEEDED_V1 : PATCHRUN_NEEDED_V2);
  }
  // The client of the installation, started as the update installer starts
  // it at its end: true once it said it started.
  bool ClientStarts() {
    std::filesystem::remove(stubLog_);
    if (!RelaunchClient()) return false;
    for (int i = 0; i < 6000 && vextest::ReadFile(stubLog_).empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::string line = vextest::ReadFile(stubLog_);
    return line.size() > 1 && line.substr(line.find(' ')) == " start\n";
  }
};

// Each update's client needs libpatchrun_needed.so with its second function,
// which the update does not ship: the installation stays byte for byte as it
// was, and its client starts again.
TEST_F(UpdateClientStartTest, AnUpdateWhoseClientCannotStartIsPutBackAndTheClientOfBeforeStarts) {
  struct Case {
    const char* what;
    bool oldLibraryInstalled;
    bool clientInAPackage;
    const char* logged;
  };
  const Case cases[] = {
      {"a library the installation does not have", false, false, "libpatchrun_needed.so"},
      {"a function the installed library does not have", true, false, "patchrun_needed_second"},
      {"the client in a package, its library too old", true, true, "patchrun_needed_second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(install_ + "libpatchrun_needed.so");
    if (c.oldLibraryInstalled) WriteFile(install_ + "libpatchrun_needed.so", Library(1));
    std::filesystem::remove_all(update_);
    if (c.clientInAPackage) {
      WriteUpdate({{"client.zip", installertest::MakeZip(temp_.File("client.zip"), {{"vexor", NeedyClient(), 0755}})},
                   {"keep.txt", "renewed"}});
    } else {
      WriteUpdate({{"vexor", NeedyClient()}, {"keep.txt", "renewed"}});
    }
    const auto before = SnapshotTree(install_);
    recorder_.received.clear();
    std::filesystem::remove(UpdateLogPath());

    RunWorker();

    EXPECT_EQ(recorder_.Last(WM_UPDATE_FAILED), kUpdateClientCannotStart);
    EXPECT_EQ(recorder_.Last(WM_UPDATE_DONE), -1);
    EXPECT_TRUE(SnapshotTree(install_) == before) << "every file is put back";
    const std::string log = Log();
    EXPECT_NE(log.find("更新后的客户端无法启动"), std::string::npos) << log;
    EXPECT_NE(log.find(c.logged), std::string::npos) << "the loader's reason is logged";
    EXPECT_EQ(vextest::ReadFile(vexbase::DataFolder() + "login.ini").find("HasUpdated"), std::string::npos);
    EXPECT_TRUE(ClientStarts());
  }
}

TEST_F(UpdateClientStartTest, AnUpdateThatShipsTheLibraryItsClientNeedsIsKeptAndItsClientStarts) {
  WriteFile(install_ + "libpatchrun_needed.so", Library(1));
  WriteUpdate({{"vexor", NeedyClient()}, {"libpatchrun_needed.so", Library(2)}});

  RunWorker();

  EXPECT_EQ(recorder_.Last(WM_UPDATE_DONE), 0);
  EXPECT_EQ(vextest::ReadFile(install_ + "vexor"), NeedyClient());
  EXPECT_EQ(vextest::ReadFile(install_ + "libpatchrun_needed.so"), Library(2));
  EXPECT_TRUE(ClientStarts());
}

// The manifest's count is its own claim: a claim of every int visits only
// the sections the manifest holds, a far-numbered one included.
TEST_F(UpdateWorkerTest, AHugeManifestCountInstallsTheListedFilesWithoutVisitingEveryNumber) {
  WriteUpdate({{"vexor", "new client"}, {"ResCfg/main.xml", "<main/>"}});
  std::string manifest = vextest::ReadFile(update_ + "upgrademd5.ini");
  manifest.replace(manifest.find("Count=2"), 7, "Count=2147483647");
  manifest.replace(manifest.find("[File1]"), 7, "[File2000000000]");
  WriteFile(update_ + "upgrademd5.ini", manifest);

  RunWorker();

  EXPECT_EQ(worker_.ErrorCode(), kUpdateNoError);
  EXPECT_EQ(recorder_.Last(WM_UPDATE_DONE), 0);
  const auto tree = SnapshotTree(install_);
  EXPECT_EQ(tree.at("vexor"), "new client");
  EXPECT_EQ(tree.at("ResCfg/main.xml"), "<main/>");
  const std::string log = Log();
  EXPECT_NE(log.find("nFileCount = 2147483647"), std::string::npos);
  EXPECT_NE(log.find("strItem = File2000000000, strFileName = ResCfg/main.xml"), std::string::npos);
  EXPECT_EQ(log.find("strItem = File1,"), std::string::npos) << "an absent section is not visited";
}

TEST_F(UpdateWorkerTest, WithoutAnInstallFolderTheProgramDoesNotStart) {
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
  EXPECT_FALSE(InitApp());
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  const DWORD uninstalled = 1;
  RegSetValueExW(key, L"UnInstalled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&uninstalled), sizeof(uninstalled));
  RegCloseKey(key);
  EXPECT_FALSE(InitApp());
  EXPECT_NE(Log().find("**********更新时间："), std::string::npos);
}

}  // namespace
