// All or nothing: a damaged update of any kind leaves the installation byte
// for byte as it was, a file the update does not carry stays, and an update
// stopped halfway (the process killed) is rolled back at the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vexor/base/folders.h>

#include <filesystem>
#include <functional>

#include "install_journal.h"
#include "installer_test_support.h"
#include "patchrun_app.h"
#include "patchrun_test_support.h"
#include "update_worker.h"

namespace {

using patchruntest::MessageRecorder;
using patchruntest::SnapshotTree;
using patchruntest::UpdateFile;
using patchruntest::WriteFile;

// Bytes that deflate does not shrink much, so that a byte in the middle of
// an archive lies inside the entry's compressed data.
std::string JournalTestNoise(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

class UpdateAllOrNothingTest : public patchruntest::PatchrunWorld {
 protected:
  void SetUp() override {
    PatchrunWorld::SetUp();
    WriteFile(install_ + "vexor", "old client", 0755);
    WriteFile(install_ + "keep.txt", "kept");
    WriteFile(install_ + "ResCfg/LOGIN_DLG.xml", "<login/>");
    WriteFile(install_ + "ResCfg/old.xml", "<old/>");
    WriteFile(install_ + "plugins/a.so", "old plugin");
  }
  void RunWorker() {
    ASSERT_TRUE(InitApp());
    CPatchrunApp* app = CPatchrunApp::GetInstance();
    recorder_.received.clear();
    worker_.Start(app->GetUpdateDir(), app->GetInstallDir(), recorder_.hwnd());
    ASSERT_TRUE(recorder_.PumpUntilEnd());
    worker_.Join();
  }

 public:
  std::string Package(const std::vector<installertest::PayloadEntry>& entries) {
    return installertest::MakeZip(temp_.File("made.zip"), entries);
  }
  std::string GoodPackage() {
    return Package({{"plugins/"}, {"plugins/a.so", JournalTestNoise(6000)}, {"ResCfg/main.xml", "<main/>"}});
  }

 protected:

  MessageRecorder recorder_;
  CUpdateWorker worker_;
};

TEST_F(UpdateAllOrNothingTest, ADamagedUpdateOfAnyKindEndsWithAnErrorAndTheInstallationExactlyAsItWas) {
  struct DamageCase {
    const char* what;
    std::function<void(UpdateAllOrNothingTest&)> prepare;
  };
  const std::vector<DamageCase> cases = {
      {"a truncated package whose manifest MD5 matches its bytes",
       [](UpdateAllOrNothingTest& t) {
         const std::string package = t.GoodPackage();
         t.WriteUpdate({{"vexor", "new client"}, {"pack.zip", package.substr(0, package.size() / 2)}});
       }},
      {"a package with a flipped byte whose manifest MD5 matches its bytes",
       [](UpdateAllOrNothingTest& t) {
         std::string package = t.GoodPackage();
         package[package.size() / 2] ^= 0x5A;
         t.WriteUpdate({{"vexor", "new client"}, {"pack.zip", package}});
       }},
      {"a package with a flipped byte against the manifest's MD5",
       [](UpdateAllOrNothingTest& t) {
         std::string package = t.GoodPackage();
         t.WriteUpdate({{"vexor", "new client"}, {"pack.zip", package}});
         package[package.size() / 2] ^= 0x5A;
         WriteFile(t.update_ + "pack.zip", package);
       }},
      {"a file that does not match the manifest",
       [](UpdateAllOrNothingTest& t) {
         t.WriteUpdate({{"vexor", "new client"}, {"pack.zip", t.GoodPackage()}});
         WriteFile(t.update_ + "vexor", "new client, altered");
       }},
      {"a package entry that leaves the folder",
       [](UpdateAllOrNothingTest& t) {
         t.WriteUpdate({{"vexor", "new client"},
                        {"pack.zip", t.Package({{"keep.txt", "inside"}, {"../../zip-escape.txt", "outside"}})}});
       }},
      {"a listed name that leaves the folder",
       [](UpdateAllOrNothingTest& t) { t.WriteUpdate({{"vexor", "new client"}, {"../escape.txt", "outside"}}); }},
      {"an empty package file", [](UpdateAllOrNothingTest& t) { t.WriteUpdate({{"vexor", "x"}, {"pack.zip", ""}}); }},
  };
  const auto before = SnapshotTree(install_);
  for (const DamageCase& damage : cases) {
    SCOPED_TRACE(damage.what);
    std::filesystem::remove_all(update_);
    damage.prepare(*this);
    RunWorker();
    EXPECT_EQ(recorder_.Last(WM_UPDATE_FAILED), kUpdateRefused);
    EXPECT_EQ(recorder_.Last(WM_UPDATE_DONE), -1) << "never reported as completed";
    EXPECT_EQ(SnapshotTree(install_), before);
    EXPECT_FALSE(std::filesystem::exists(install_ + "../escape.txt"));
    EXPECT_FALSE(std::filesystem::exists(vexbase::DataFolder() + "zip-escape.txt"));
  }
  EXPECT_NE(Log().find("升级包无法完整解压，拒绝更新：pack.zip"), std::string::npos);
}

TEST_F(UpdateAllOrNothingTest, AnUpdateReplacesOnlyTheFilesItCarriesAndEmptiesNoFolder) {
  WriteUpdate({{"vexor", "new client"}, {"pack.zip", GoodPackage()}});
  RunWorker();
  ASSERT_EQ(recorder_.Last(WM_UPDATE_DONE), 0);
  const auto tree = SnapshotTree(install_);
  EXPECT_EQ(tree.at("vexor"), "new client");
  EXPECT_EQ(tree.at("plugins/a.so"), JournalTestNoise(6000));
  EXPECT_EQ(tree.at("ResCfg/main.xml"), "<main/>");
  EXPECT_EQ(tree.at("ResCfg/LOGIN_DLG.xml"), "<login/>") << "a layout the update does not carry stays";
  EXPECT_EQ(tree.at("ResCfg/old.xml"), "<old/>");
  EXPECT_EQ(tree.at("keep.txt"), "kept");
  for (const auto& [path, bytes] : tree) {
    EXPECT_EQ(path.find(".patchrun-"), std::string::npos) << path << ": no journal or old version is left";
  }
}

// The update's replacements made in a child process that is killed after
// `replaced` of them, as a crash or a kill -9 would leave them.
class UpdateKilledHalfwayTest : public UpdateAllOrNothingTest {
 protected:
  void KillAfter(size_t replaced, const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string stage = temp_.File("stage/");
    std::filesystem::create_directories(stage);
    for (size_t i = 0; i < files.size(); ++i) WriteFile(stage + std::to_string(i), files[i].second);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CInstallJournal journal;
      if (!journal.Begin(install_)) ::_exit(3);
      for (size_t i = 0; i < replaced; ++i) {
        const std::string& name = files[i].first;
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos && !journal.EnsureFolder(name.substr(0, slash))) ::_exit(4);
        if (!journal.Replace(stage + std::to_string(i), name)) ::_exit(5);
      }
      ::kill(::getpid(), SIGKILL);
      ::_exit(6);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "exit " << WEXITSTATUS(status);
  }
};

TEST_F(UpdateKilledHalfwayTest, TheNextStartRollsBackWhateverTheKilledRunHadReplaced) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"keep.txt", "changed"}, {"new/added.txt", "added"}, {"vexor", "new client"}, {"ResCfg/old.xml", "<new/>"}};
  const auto before = SnapshotTree(install_);
  for (size_t replaced = 0; replaced <= files.size(); ++replaced) {
    SCOPED_TRACE(replaced);
    KillAfter(replaced, files);
    ASSERT_TRUE(std::filesystem::exists(install_ + kInstallJournalName)) << "the killed run left its journal";
    if (replaced > 0) {
      ASSERT_NE(SnapshotTree(install_), before) << "the run had changed the installation";
    }

    ASSERT_TRUE(InitApp());  // the update installer's next start

    EXPECT_EQ(SnapshotTree(install_), before);
    EXPECT_NE(Log().find(replaced > 0 ? "上次更新未完成，已恢复更新前的全部文件"
                                      : "上次更新未更改任何文件，已删除其更新记录"),
              std::string::npos);
  }
  // And the update runs normally after the recovery.
  WriteUpdate({{"keep.txt", "renewed"}});
  RunWorker();
  EXPECT_EQ(recorder_.Last(WM_UPDATE_DONE), 0);
  EXPECT_EQ(vextest::ReadFile(install_ + "keep.txt"), "renewed");
}

// The states a crash can leave between the steps of one replacement, and a
// commit stopped before it cleaned up, as the journal and the files show.
TEST_F(UpdateAllOrNothingTest, EveryStateACrashCanLeaveIsRecoveredAtTheNextStart) {
  struct CrashState {
    const char* what;
    std::string journal;
    std::function<void(const std::string& install)> leave;
    std::map<std::string, std::string> expected;  // changes against the snapshot before
  };
  const std::string header = "vexor-update-journal 1\n";
  const std::vector<CrashState> cases = {
      {"noted, the old version not yet kept",
       header + "R keep.txt\n",
       [](const std::string& i) { WriteFile(i + "keep.txt.patchrun-new", "changed"); },
       {}},
      {"old version kept, the new one not yet in place",
       header + "R keep.txt\n",
       [](const std::string& i) {
         WriteFile(i + "keep.txt.patchrun-new", "changed");
         std::filesystem::create_hard_link(i + "keep.txt", i + "keep.txt.patchrun-old");
       },
       {}},
      {"the new version in place",
       header + "R keep.txt\n",
       [](const std::string& i) {
         std::filesystem::rename(i + "keep.txt", i + "keep.txt.patchrun-old");
         WriteFile(i + "keep.txt", "changed");
       },
       {}},
      {"killed while the journal was made: empty", "", [](const std::string&) {}, {}},
      {"killed while the journal was made: its header cut short", header.substr(0, 9), [](const std::string&) {}, {}},
      {"noted, the new copy cut short beside the installed file",
       header + "N added.txt\n",
       [](const std::string& i) { WriteFile(i + "added.txt.patchrun-new", "add"); },
       {}},
      {"a new file and folder, a line cut short",
       header + "D new\nN new/added.txt\nR vex",
       [](const std::string& i) { WriteFile(i + "new/added.txt", "added"); },
       {}},
      {"committed, old versions not yet dropped",
       header + "R keep.txt\nN added.txt\nC\n",
       [](const std::string& i) {
         std::filesystem::rename(i + "keep.txt", i + "keep.txt.patchrun-old");
         WriteFile(i + "keep.txt", "changed");
         WriteFile(i + "added.txt", "added");
       },
       {{"keep.txt", "changed"}, {"added.txt", "added"}}},
  };
  const auto before = SnapshotTree(install_);
  for (const CrashState& state : cases) {
    SCOPED_TRACE(state.what);
    state.leave(install_);
    WriteFile(install_ + kInstallJournalName, state.journal);
    ASSERT_TRUE(InitApp());
    auto expected = before;
    for (const auto& [path, bytes] : state.expected) expected[path] = bytes;
    EXPECT_EQ(SnapshotTree(install_), expected) << "no journal, no .patchrun-new or -old file is left";
    std::filesystem::remove(install_ + "added.txt");
    WriteFile(install_ + "keep.txt", "kept");
  }
}

TEST_F(UpdateAllOrNothingTest, AJournalOfARunKilledAsItBeganDoesNotBlockTheNextUpdate) {
  for (const std::string journal : {"", "vexor-update-jour", "vexor-update-journal 1\n"}) {
    SCOPED_TRACE(journal.size());
    WriteFile(install_ + kInstallJournalName, journal);
    WriteUpdate({{"keep.txt", "renewed " + std::to_string(journal.size())}});
    RunWorker();
    EXPECT_EQ(recorder_.Last(WM_UPDATE_DONE), 0);
    EXPECT_EQ(vextest::ReadFile(install_ + "keep.txt"), "renewed " + std::to_string(journal.size()));
    EXPECT_FALSE(std::filesystem::exists(install_ + kInstallJournalName));
  }
}

TEST_F(UpdateAllOrNothingTest, AJournalThatCannotBeReadIsLeftAndNoUpdateRuns) {
  WriteFile(install_ + kInstallJournalName, "vexor-update-journal 1\nR ../../etc/passwd\n");
  WriteUpdate({{"keep.txt", "renewed"}});
  const auto before = SnapshotTree(install_);
  RunWorker();
  EXPECT_EQ(recorder_.Last(WM_UPDATE_FAILED), kUpdateReplaceFailed);
  EXPECT_EQ(SnapshotTree(install_), before);
  EXPECT_NE(Log().find("无法读取"), std::string::npos);
}

}  // namespace
