// The real client under Xvfb against the simulator's demonstration world:
// a snapshot of a playing playback cell saved as a user saves it, then
// "Open" in the saved-file dialog. The client starts the desktop's opener
// through PATH, here a stand-in: one that opens is given the snapshots' folder
// and shows nothing more; one that fails (a desktop that cannot open
// folders) makes the client say so, with the folder to look in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kFolderSignInWaitMs = 60000;
constexpr char kCannotOpen[] = "This desktop cannot open folders";

struct OpenerCase {
  const char* name;
  int exitCode;    // the stand-in opener's
  bool tellsUser;  // the client says it could not open the folder
};

const OpenerCase kOpenerCases[] = {{"OpenerOpens", 0, false}, {"OpenerFails", 1, true}};

class FrontdeskRealAppSnapshotFolder : public ::testing::TestWithParam<OpenerCase> {
 protected:
  void SetUp() override {
    // Outside the artefact folder, which the session's start empties.
    char folder[] = "/tmp/vexor-opener-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    bin_ = folder;
    const std::string bin = bin_;
    opened_ = bin_ + "/opened.txt";
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << opened_ << "'\nexit "
                                     << GetParam().exitCode << "\n";
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + path_).c_str(), 1);
    std::string error;
    ASSERT_TRUE(session_.Start({}, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kFolderSignInWaitMs)) << "signed in by hand-over";
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
  }

  void TearDown() override {
    setenv("PATH", path_.c_str(), 1);
    std::error_code ec;
    if (!bin_.empty()) std::filesystem::remove_all(bin_, ec);
  }

  std::string Opened() const {
    std::ifstream file(opened_);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  realapp::Session session_;
  std::string bin_;
  std::string opened_;
  std::string path_;
};

TEST_P(FrontdeskRealAppSnapshotFolder, OpenInTheSavedFileDialogRevealsTheSnapshotOrSaysWhereItIs) {
  std::string problem;
  ASSERT_TRUE(realapp::PlayDemoEntranceInFirstReplayCell(session_, &problem))
      << problem << "; " << session_.SaveScreen("no-picture");
  ASSERT_TRUE(session_.Click("BtnReplaySnapShot"));
  ASSERT_TRUE(session_.WaitForControl("EditFilePath", 20000)) << "the snapshot dialog";
  const std::string name = session_.probe().Text("EditFilePath").value_or("");
  ASSERT_FALSE(name.empty());
  ASSERT_TRUE(session_.ClickIn("CSnapShotDlg", "BtnSave")) << session_.SaveScreen("no-save");
  ASSERT_TRUE(session_.WaitForControl("OpenDir", 20000)) << "the saved-file dialog; " << session_.SaveScreen("no-saved");
  ASSERT_TRUE(session_.Click("OpenDir"));
  if (GetParam().tellsUser) {
    std::optional<realapp::Control> notice;
    ASSERT_TRUE(realapp::WaitUntil([&] { return (notice = session_.probe().FindText(kCannotOpen)).has_value(); }, 10000))
        << "the client says the folder did not open; " << session_.SaveScreen("silent");
    std::string text;
    for (const realapp::Control& window : session_.probe().Windows()) {
      if (window.window != notice->window) continue;
      for (const realapp::Control& control : session_.probe().Controls(window.className)) {
        if (control.visible && control.text.rfind(kCannotOpen, 0) == 0) text = control.text;
      }
    }
    EXPECT_NE(text.find("/snapshot"), std::string::npos) << "the folder to look in: " << text;
    EXPECT_NE(session_.screen().TopWindowAt(notice->rect.CentreX(), notice->rect.CentreY()), 0u)
        << "the notice is on the screen";
  } else {
    ASSERT_TRUE(realapp::WaitUntil([&] { return Opened().find("/snapshot") != std::string::npos; }, 10000))
        << "the opener was given the snapshot folder: " << Opened();
    realapp::WaitUntil([&] { return session_.probe().FindText(kCannotOpen).has_value(); }, 2000);
    EXPECT_FALSE(session_.probe().FindText(kCannotOpen).has_value()) << session_.SaveScreen("told");
  }
}

INSTANTIATE_TEST_SUITE_P(Openers, FrontdeskRealAppSnapshotFolder, ::testing::ValuesIn(kOpenerCases),
                         [](const ::testing::TestParamInfo<OpenerCase>& info) { return info.param.name; });

}  // namespace
