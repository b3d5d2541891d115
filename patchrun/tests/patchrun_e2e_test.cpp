// The update end to end: the setup program made the installation, the
// simulator's update repository offers an update whose "updated" is the
// update installer itself, the real business layer downloads it, the
// client's launch step starts it, and it replaces the installed files. An
// update file altered after the download is refused and the installation
// stays byte for byte as it was.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/testsupport/temp_dir.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "sim_start.h"
#include "hublet/hublet.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "shell/update_launch.h"
#include "testkit/ui_fixture.h"

extern char** environ;

namespace {

std::string E2eRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::map<std::string, std::string> E2eTree(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    tree[std::filesystem::relative(entry.path(), root).string()] = entry.is_directory() ? "<dir>" : E2eRead(entry.path());
  }
  return tree;
}

int E2eRun(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs this thread's messages (the client leaves its loop for the update:
// its quit request is passed over) until `done`, 15 s at the most.
template <typename Done>
bool E2ePumpUntil(Done done) {
  for (int i = 0; i < 3000 && !done(); ++i) {
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message != WM_QUIT) DispatchMessageW(&msg);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

class PatchrunE2eTest : public FrontdeskUiBase {
 protected:
  void SetUp() override {
    std::string error;
    sim_ = cloudsim::testing::StartSmallWorld(cloudsim::testing::WorldOptions("demo"), &error);
    ASSERT_TRUE(sim_) << error;
    FrontdeskUiBase::SetUp();
    setenv("XDG_DATA_HOME", temp_.File("xdgdata").c_str(), 1);
    setenv("XDG_DESKTOP_DIR", temp_.File("Desktop").c_str(), 1);
    install_ = temp_.File("opt/vexor/");
    ASSERT_EQ(E2eRun({std::string(PATCHRUN_PROGRAM_DIR) + "patchrun_make_prefix", install_}), 0);
    ASSERT_EQ(E2eRead(install_ + "notes.txt"), "version 1\n");
    const std::string patchrun = E2eRead(std::string(PATCHRUN_PROGRAM_DIR) + "patchrun_served");
    ASSERT_FALSE(patchrun.empty());
    sim_->EditWorld([&](cloudsim::World& world) {
      world.updateFiles = {
          cloudsim::UpdateFile{"patchrun", patchrun, 1, "", true, true, "", false},
          cloudsim::UpdateFile{"updated", patchrun, 1, "", true, true, "", false},
          cloudsim::UpdateFile{"notes.txt", "version 2\n", 1, "", true, true, "", false},
          cloudsim::UpdateFile{"ResCfg/MAIN_WND.xml", "<Window version=\"2\"/>", 1, "", true, true, "", false}};
    });
  }
  void TearDown() override {
    EndUpdateInstallers();
    FreeHublet();
    FrontdeskUiBase::TearDown();
    if (sim_) sim_->Stop();
  }
  // The update installer's logs, decoded.
  std::string Log() const {
    std::string text;
    if (!std::filesystem::exists(DataFolder() + "log")) return text;
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder() + "log")) {
      if (entry.path().filename().string().find("_patchrun_log") == std::string::npos) continue;
      const std::string bytes = E2eRead(entry.path());
      std::u16string units;
      for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
      text += vexbase::Utf16ToUtf8(units);
    }
    return text;
  }
  // The update installer waits for its user on its finished or failed
  // page; the test ends it.
  void EndUpdateInstallers() {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string exe = std::filesystem::read_symlink(entry.path() / "exe", ignored_).string();
      if (exe == UpdateFolder() + "updated") kill(std::stoi(entry.path().filename().string()), SIGKILL);
    }
  }

  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
  vextest::TempDir temp_;
  std::string install_;
  std::error_code ignored_;
};

TEST_F(PatchrunE2eTest, TheClientsForcedUpdateInstallsItAndAnAlteredDownloadIsRefused) {
  // Update mode 0 forces the offered version: the client downloads it and
  // starts "updated", which is the update installer.
  CFrontdeskApp app(L"vexor");
  ASSERT_TRUE(app.Init());
  ASSERT_TRUE(GetConfigPtr()->SetUpdateMode(0));
  ASSERT_TRUE(E2ePumpUntil([&] { return E2eRead(install_ + "notes.txt") == "version 2\n"; })) << Log();
  EXPECT_EQ(E2eRead(install_ + "ResCfg/MAIN_WND.xml"), "<Window version=\"2\"/>");
  EXPECT_EQ(E2eRead(install_ + "vexor"), "client version 1") << "what the update does not list stays";
  EXPECT_FALSE(std::filesystem::exists(install_ + "updated"));
  EXPECT_FALSE(std::filesystem::exists(install_ + "upgrademd5.ini"));
  ASSERT_TRUE(E2ePumpUntil([&] { return Log().find("文件覆盖成功，Vexor已更新到最新版本") != std::string::npos; }));
  EndUpdateInstallers();

  // A file of the update folder altered after the download: the client's
  // launch step still starts the (unaltered) installer, which refuses the
  // update before anything changes.
  std::ofstream(UpdateFolder() + "notes.txt", std::ios::trunc) << "tampered\n";
  const auto before = E2eTree(install_);
  ASSERT_EQ(StartUpdateProgram(UpdateFolder(), vexbase::ProgramFolder()), 0);
  ASSERT_TRUE(E2ePumpUntil([&] { return Log().find("升级文件校验失败，拒绝更新：notes.txt") != std::string::npos; }));
  EndUpdateInstallers();
  EXPECT_EQ(E2eTree(install_), before);
}

}  // namespace
