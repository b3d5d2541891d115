// The update program's start: only the listed regular file whose MD5 still
// matches starts, with its one argument; anything else is failure step 6.
#include <corekit/md5.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vexor/base/folders.h>

#include <filesystem>
#include <fstream>

#include "base/app_context.h"
#include "shell/update_launch.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"

namespace {

// The update program here is a small shell script that writes its arguments to a file, so a test
// can tell whether it ran and with what. Two separate recording windows stand for the update
// dialog and the main window, which keeps a failure message apart from the request to exit.
class FrontdeskUpdateLaunchTest : public FrontdeskUiTest {
 public:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    folder_ = UpdateFolder();
    std::filesystem::create_directories(folder_);
    output_ = DataFolder() + "updated-args.txt";
    // The script prints each argument on a line of its own, so a second argument or one split at a
    // space would show up as an extra line.
    program_ = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + output_ + "'\n";
    // LaunchUpdateProgram reports failures to this window and sends nothing when the handle is
    // null.
    GetAppContext()->hUpdateDlg = dialog_.hwnd();
  }
  void WriteProgram(const std::string& text) { std::ofstream(folder_ + "updated", std::ios::trunc) << text; }
  // The wanted entry comes second, after one for vexor, so the lookup has to go past a name that
  // doesn't match.
  void WriteManifest(const std::string& name, const std::string& md5) {
    std::ofstream(folder_ + "upgrademd5.ini", std::ios::trunc)
        << "[Summary]\nCount=2\n[File0]\nFileName=vexor\nMD5=00\n[File1]\nFileName=" << name << "\nMD5=" << md5
        << "\n";
  }
  // A file that doesn't exist reads as empty, which is how the tests see that the script has not
  // run.
  std::string ReadOutput() {
    std::ifstream in(output_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Step 6 is checked, not just the message, because a folder that can't be updated in place
  // reports step 7.
  bool SawFailedStep6() {
    for (const auto& r : dialog_.received()) {
      if (r.msg == WM_UI_UPDATE_FAILED && r.wParam == 6) return true;
    }
    return false;
  }
  bool SawExit() {
    for (const auto& r : main_.received()) {
      if (r.msg == WM_UI_EXIT_FOR_UPDATE) return true;
    }
    return false;
  }

  std::string folder_;
  std::string output_;
  std::string program_;
  RecordingTarget dialog_;
  RecordingTarget main_;
};

TEST_F(FrontdeskUpdateLaunchTest, TheListedMatchingProgramStartsWithTheProgramFolderAndTheClientLeaves) {
  WriteProgram(program_);
  WriteManifest("updated", MD5(program_).toString());
  // Without the execute bit the script can start only if the launch adds it.
  chmod((folder_ + "updated").c_str(), 0600);
  ASSERT_TRUE(LaunchUpdateProgram(main_.hwnd()));
  // The exit request is posted, not sent, so it arrives only once the queue is pumped.
  ui().Pump();
  EXPECT_TRUE(SawExit());
  EXPECT_FALSE(SawFailedStep6());
  // The program runs detached, so its output may come after the launch has returned.
  ASSERT_TRUE(vextest::WaitUntil([&] { return !ReadOutput().empty(); }));
  EXPECT_EQ(ReadOutput(), "-startupgrade#" + vexbase::ProgramFolder() + "\n");
  struct stat info {};
  ASSERT_EQ(stat((folder_ + "updated").c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR) << "made executable for its owner";
}

TEST_F(FrontdeskUpdateLaunchTest, AnythingButTheListedMatchingRegularFileIsFailureStep6) {
  struct Case {
    const char* name;
    void (*prepare)(FrontdeskUpdateLaunchTest&);
  };
  const Case cases[] = {
      {"missing", [](FrontdeskUpdateLaunchTest& t) { t.WriteManifest("updated", MD5(t.program_).toString()); }},
      {"not listed",
       [](FrontdeskUpdateLaunchTest& t) {
         t.WriteProgram(t.program_);
         t.WriteManifest("other", MD5(t.program_).toString());
       }},
      {"changed after the download",
       [](FrontdeskUpdateLaunchTest& t) {
         // The manifest keeps the MD5 of the original script, and the added line makes the file
         // differ from it.
         t.WriteManifest("updated", MD5(t.program_).toString());
         t.WriteProgram(t.program_ + "echo more\n");
       }},
      {"a link to the listed file",
       [](FrontdeskUpdateLaunchTest& t) {
         // The link's target has the right content and MD5, so only the refusal to follow links
         // can stop this case.
         std::ofstream(vexbase::DataFolder() + "real", std::ios::trunc) << t.program_;
         symlink((vexbase::DataFolder() + "real").c_str(), (t.folder_ + "updated").c_str());
         t.WriteManifest("updated", MD5(t.program_).toString());
       }},
      {"a folder", [](FrontdeskUpdateLaunchTest& t) {
         // A folder can be opened for reading, so it is the file type check that turns it down.
         std::filesystem::create_directory(t.folder_ + "updated");
         t.WriteManifest("updated", MD5(std::string()).toString());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder and empty message lists, so nothing from the case
    // before can decide its result.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    dialog_.Clear();
    main_.Clear();
    c.prepare(*this);
    EXPECT_FALSE(LaunchUpdateProgram(main_.hwnd()));
    ui().Pump();
    EXPECT_TRUE(SawFailedStep6());
    EXPECT_FALSE(SawExit());
  }
  // The output lies outside the update folder and is not removed between cases, so one check at
  // the end covers them all.
  EXPECT_TRUE(ReadOutput().empty()) << "nothing ever ran";
}

}  // namespace
