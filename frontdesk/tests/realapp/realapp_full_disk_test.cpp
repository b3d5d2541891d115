// The real client with its data folder's disk full (started under a file
// size limit of 0, so no file of it can grow, as on a full file system):
// live video still plays; a snapshot and a local recording of the playing
// camera say that the disk is full, in the client's language, and leave no
// empty or cut file behind; a setting changed on the settings dialog is
// said not to be saved, and the dialog stays open with the choice. The web-page host the client starts stays up
// meanwhile (its windows and the client's reach each other without the
// disk), and the runtime folder is left without half-made files. With the
// snapshot and recording folders set on the settings dialog to a folder
// the user may not write, a snapshot and a recording say so and name it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "realapp_harness.h"
#include "realapp_tree.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/testsupport/full_disk.h"
#include "vexor/testsupport/locked_folder.h"

namespace {

constexpr int kFullDiskSignInWaitMs = 60000;

struct LanguageCase {
  const char* name;
  bool english;
  const char* snapshotNotice;   // the start of the notice
  const char* recordingNotice;
  const char* settingsNotice;
  const char* lockedSnapshotNotice;  // in a folder the user may not write
  const char* lockedRecordingNotice;
};

const LanguageCase kLanguages[] = {
    {"English", true, "The disk is full: the snapshot could not be saved in ",
     "The disk is full: the recording could not be saved in ", "The settings could not be saved: ",
     "The snapshot could not be saved in ", "The recording could not be saved in "},
    {"Chinese", false, "磁盘已满：截图无法保存到 ", "磁盘已满：录像无法保存到 ", "设置未能保存：", "截图无法保存到 ",
     "录像无法保存到 "},
};

// A signed-in client in the case's language, and what a user sees of the
// files a playing camera's snapshot and recording leave.
class SavedMediaFixture : public ::testing::TestWithParam<LanguageCase> {
 protected:
  void SignIn() {
    realapp::Session::Options options;
    options.english = GetParam().english;
    std::string error;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kFullDiskSignInWaitMs)) << "signed in by hand-over";
  }

  void PlayEntrance() {
    std::string problem;
    ASSERT_TRUE(realapp::PlayDemoEntranceInFirstCell(session_, &problem))
        << problem << "; " << session_.SaveScreen("entrance-not-playing");
  }

  // The visible text of a control of the client that starts with `start`,
  // waited for; empty when none came.
  std::string NoticeStartingWith(const std::string& start) {
    std::string text;
    realapp::WaitUntil(
        [&] {
          for (const realapp::Control& window : session_.probe().Windows()) {
            for (const realapp::Control& control : session_.probe().Controls(window.className)) {
              if (control.visible && control.text.rfind(start, 0) == 0) text = control.text;
            }
          }
          return !text.empty();
        },
        20000);
    return text;
  }

  // The files below the user's folder with that extension, of any size.
  std::vector<std::string> FilesEndingWith(const std::string& extension) {
    std::vector<std::string> found;
    std::error_code ec;
    const std::string user = session_.client().DataFolder() + "Users/";
    for (auto it = std::filesystem::recursive_directory_iterator(user, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().extension() == extension) found.push_back(it->path().string());
    }
    return found;
  }

  // A button of the live bar's video actions, shown first when the bar
  // holds them folded away.
  bool ClickVideoAction(const std::string& button) {
    if (!session_.Click("VideoWnd0")) return false;
    if (!session_.probe().Find(button).value_or(realapp::Control{}).visible) {
      if (!session_.Click("BtnShowRight") || !session_.WaitForControl(button, 10000)) return false;
    }
    return session_.Click(button);
  }

  // A few seconds of recording of the first cell, as a user records, then
  // its stop.
  bool RecordAFewSeconds() {
    if (!ClickVideoAction("BtnRecordVideo")) return false;
    realapp::WaitUntil([] { return false; }, 4000);
    return session_.Click("BtnRecordVideo");
  }

  void CloseNotice() {
    for (const realapp::Control& control : session_.probe().Controls("CMessageBoxDlg")) {
      if (control.visible && (control.name == "OK_Center" || control.name == "OK") && !control.rect.Empty()) {
        session_.screen().Click(control.rect.CentreX(), control.rect.CentreY());
        return;
      }
    }
  }

  realapp::Session session_;
};

class FrontdeskRealAppFullDisk : public SavedMediaFixture {
 protected:
  void SetUp() override {
    SignIn();
    if (HasFatalFailure()) return;
    std::string error;
    {
      vextest::FullDisk full(0);
      ASSERT_TRUE(session_.RestartClient(true, &error)) << error;
    }
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kFullDiskSignInWaitMs)) << "signed in again, the disk full";
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
    // The client's start ends with its web-page host up.
    ASSERT_TRUE(realapp::WaitUntil(
        [&] { return (eventHost_ = realapp::DescendantProcess(session_.client().Pid(), "evhost")) > 0; },
        kFullDiskSignInWaitMs))
        << "the web-page host started";
    PlayEntrance();
  }

  pid_t eventHost_ = -1;
};

TEST_P(FrontdeskRealAppFullDisk, ASnapshotAndARecordingSayTheDiskIsFullAndLeaveNoFile) {
  ASSERT_TRUE(ClickVideoAction("BtnSnapShot")) << session_.SaveScreen("no-snapshot-button");
  const std::string snapshot = NoticeStartingWith(GetParam().snapshotNotice);
  session_.SaveScreen("snapshot-disk-full");
  EXPECT_FALSE(snapshot.empty()) << "the snapshot says the disk is full";
  EXPECT_NE(snapshot.find("/snapshot"), std::string::npos) << "and names the folder: " << snapshot;
  EXPECT_EQ(FilesEndingWith(".jpg"), std::vector<std::string>()) << "no empty picture is left";
  CloseNotice();

  ASSERT_TRUE(RecordAFewSeconds()) << session_.SaveScreen("no-record-button");
  const std::string recording = NoticeStartingWith(GetParam().recordingNotice);
  session_.SaveScreen("recording-disk-full");
  EXPECT_FALSE(recording.empty()) << "the recording says the disk is full";
  EXPECT_NE(recording.find("/recordsave"), std::string::npos) << "and names the folder: " << recording;
  EXPECT_EQ(FilesEndingWith(".mp4"), std::vector<std::string>()) << "no cut recording is left";

  EXPECT_EQ(realapp::DescendantProcess(session_.client().Pid(), "evhost"), eventHost_) << "the web-page host was not ended and started again";
  std::vector<std::string> halfMade;
  for (const auto& entry : std::filesystem::directory_iterator(session_.client().RuntimeFolder())) {
    if (entry.path().extension() == ".new") halfMade.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(halfMade.size(), 0u) << "half-made files in the runtime folder, the first "
                                 << (halfMade.empty() ? "" : halfMade[0]);
}

TEST_P(FrontdeskRealAppFullDisk, ASettingChosenOnTheSettingsDialogIsSaidNotToBeSavedAndStaysChosen) {
  const std::string configFile = session_.client().DataFolder() + "Users/" + session_.sim().Account() + "/config.ini";
  const std::string before = vextest::ReadFile(configFile);
  ASSERT_TRUE(session_.OpenSettingsFromMenu()) << session_.SaveScreen("no-settings");
  ASSERT_TRUE(session_.ClickUntilShown("BtnLoginSet", "BtnQuitMin")) << "the login tab";
  ASSERT_FALSE(session_.probe().Find("BtnQuitMin")->selected) << "closing the window quits at first";
  ASSERT_TRUE(session_.Click("BtnQuitMin"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Find("BtnQuitMin")->selected; }, 5000));
  ASSERT_TRUE(session_.ClickIn("CCfgContainerDlg", "BtnApply"));
  const std::string notice = NoticeStartingWith(GetParam().settingsNotice);
  session_.SaveScreen("settings-disk-full");
  EXPECT_FALSE(notice.empty()) << "OK says the settings were not saved";
  EXPECT_TRUE(session_.probe().Window("CCfgContainerDlg").value_or(realapp::Control{}).visible)
      << "the dialog stays open";
  EXPECT_TRUE(session_.probe().Find("BtnQuitMin").value_or(realapp::Control{}).selected) << "with the choice made";
  EXPECT_EQ(vextest::ReadFile(configFile), before) << "the settings file is as it was";
}

// The snapshot and recording folders set on the settings dialog, as a user
// types them, to one folder the user may not write.
class FrontdeskRealAppLockedFolder : public SavedMediaFixture {
 protected:
  void SetUp() override {
    locked_ = std::make_unique<vextest::LockedFolder>(folder_.path() + "locked");
    if (!locked_->Locked()) GTEST_SKIP() << "this file system lets every folder be written";
    SignIn();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(session_.OpenSettingsFromMenu()) << session_.SaveScreen("no-settings");
    ASSERT_TRUE(session_.ClickUntilShown("BtnFileSet", "EditSnapShotPath")) << "the files tab";
    ASSERT_TRUE(session_.TypeInto("EditSnapShotPath", LockedPath())) << session_.Problem();
    ASSERT_TRUE(session_.TypeInto("EditRecordPath", LockedPath())) << session_.Problem();
    ASSERT_TRUE(session_.ClickIn("CCfgContainerDlg", "BtnApply"));
    ASSERT_TRUE(realapp::WaitUntil(
        [&] { return !session_.probe().Window("CCfgContainerDlg").value_or(realapp::Control{}).visible; }, 10000))
        << "OK closes the settings";
    PlayEntrance();
  }

  std::string LockedPath() const { return folder_.path() + "locked/"; }

  vextest::TempDir folder_;
  std::unique_ptr<vextest::LockedFolder> locked_;
};

TEST_P(FrontdeskRealAppLockedFolder, ASnapshotAndARecordingSayTheirFolderMayNotBeWrittenAndNameIt) {
  ASSERT_TRUE(ClickVideoAction("BtnSnapShot")) << session_.SaveScreen("no-snapshot-button");
  const std::string snapshot = NoticeStartingWith(GetParam().lockedSnapshotNotice);
  session_.SaveScreen("snapshot-locked-folder");
  EXPECT_NE(snapshot.find(LockedPath()), std::string::npos) << "the snapshot names the folder: \"" << snapshot << "\"";
  CloseNotice();

  ASSERT_TRUE(RecordAFewSeconds()) << session_.SaveScreen("no-record-button");
  const std::string recording = NoticeStartingWith(GetParam().lockedRecordingNotice);
  session_.SaveScreen("recording-locked-folder");
  EXPECT_NE(recording.find(LockedPath()), std::string::npos)
      << "the recording names the folder: \"" << recording << "\"";
}

const auto kLanguageName = [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; };
INSTANTIATE_TEST_SUITE_P(Languages, FrontdeskRealAppFullDisk, ::testing::ValuesIn(kLanguages), kLanguageName);
INSTANTIATE_TEST_SUITE_P(Languages, FrontdeskRealAppLockedFolder, ::testing::ValuesIn(kLanguages), kLanguageName);

}  // namespace
