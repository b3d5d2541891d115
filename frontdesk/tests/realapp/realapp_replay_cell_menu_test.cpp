// The real client under Xvfb against the simulator's demonstration world: a
// playback cell that plays yesterday's recording, its context menu opened
// with the right button and "Snapshot" or "Create event" picked, as a user
// takes evidence from a recording. Each opens the snapshot dialog with its own
// title; the snapshot saved lands as a JPEG file in the snapshot folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kMenuSignInWaitMs = 60000;
constexpr char kCaptureFailed[] = "Snapshot fails";

struct MenuCase {
  const char* name;
  const char* item;   // the menu item picked
  const char* title;  // the snapshot dialog's title it opens
};

const MenuCase kMenuCases[] = {
    {"Snapshot", "menu_snap_shot", "Video Capture"},
    {"CreateEvent", "menu_create_event", "Create event - Video Capture"},
};

class FrontdeskRealAppReplayCellMenu : public ::testing::TestWithParam<MenuCase> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.Start({}, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kMenuSignInWaitMs)) << "signed in by hand-over";
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
  }

  // Yesterday's button (on the first of a month the month arrow, which
  // keeps the day) clicked, until the recording plays from its pictures.
  bool PlayYesterday() {
    const std::string control = realapp::YesterdayControl();
    const std::string before = session_.probe().Text("BtnReplayTime").value_or("");
    if (!session_.Click(control)) return false;
    return realapp::WaitUntil(
        [&] {
          return session_.probe().Find("BtnRePause").value_or(realapp::Control{}).visible &&
                 session_.probe().Text("BtnReplayTime").value_or("") != before;
        },
        30000);
  }

  // The capture the item asks for did not come in the main window's time
  // (a loaded machine): the notice a user reads before trying again.
  bool CaptureFailedNotice() {
    for (const realapp::Control& control : session_.probe().Controls("CMessageBoxDlg")) {
      if (control.visible && control.text.rfind(kCaptureFailed, 0) == 0) return true;
    }
    return false;
  }

  // The item picked from the cell's menu until the dialog titled `title`
  // shows; a capture that failed is closed and the item picked again, as a
  // user tries once more.
  bool OpensFromCellMenu(const std::string& cell, const std::string& item, const std::string& title) {
    if (!realapp::PickFromCellMenu(session_, cell, item)) return false;
    return realapp::WaitUntil(
        [&] {
          if (DialogTitled(title)) return true;
          if (CaptureFailedNotice() &&
              (session_.ClickIn("CMessageBoxDlg", "OK_Center") || session_.ClickIn("CMessageBoxDlg", "OK"))) {
            realapp::PickFromCellMenu(session_, cell, item);
          }
          return false;
        },
        60000);
  }

  // The dialog's title as drawn: a visible control of the snapshot dialog
  // whose text is exactly `title`.
  bool DialogTitled(const std::string& title) {
    for (const realapp::Control& control : session_.probe().Controls("CSnapShotDlg")) {
      if (control.visible && control.text == title) return true;
    }
    return false;
  }

  // A JPEG file in `folder` whose name begins with `name`.
  static bool JpegNamed(const std::string& folder, const std::string& name) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (entry.path().filename().string().rfind(name, 0) != 0) continue;
      std::ifstream file(entry.path(), std::ios::binary);
      unsigned char head[3] = {};
      file.read(reinterpret_cast<char*>(head), 3);
      if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return true;
    }
    return false;
  }

  realapp::Session session_;
};

TEST_P(FrontdeskRealAppReplayCellMenu, APlayingRecordingsMenuItemOpensTheSnapshotDialog) {
  std::string problem;
  ASSERT_TRUE(realapp::PlayDemoEntranceInFirstReplayCell(session_, &problem))
      << problem << "; " << session_.SaveScreen("no-picture");
  ASSERT_TRUE(PlayYesterday()) << "yesterday's recording plays; " << session_.SaveScreen("no-yesterday");
  ASSERT_TRUE(OpensFromCellMenu("ReplayWnd1", GetParam().item, GetParam().title))
      << "the snapshot dialog titled \"" << GetParam().title << "\"; " << session_.SaveScreen("no-dialog");
  const std::optional<realapp::Control> dialog = session_.probe().Window("CSnapShotDlg");
  ASSERT_TRUE(dialog.has_value());
  EXPECT_NE(session_.screen().TopWindowAt(dialog->rect.CentreX(), dialog->rect.CentreY()), 0u)
      << "the dialog is on the screen";
  if (std::string(GetParam().item) != "menu_snap_shot") return;
  const std::string name = session_.probe().Text("EditFilePath").value_or("");
  ASSERT_FALSE(name.empty()) << "the snapshot's name";
  ASSERT_TRUE(session_.ClickIn("CSnapShotDlg", "BtnSave")) << session_.SaveScreen("no-save");
  ASSERT_TRUE(session_.WaitForControl("OpenDir", 20000)) << "the saved-file dialog; " << session_.SaveScreen("no-saved");
  const std::string folder = session_.client().DataFolder() + "Users/demo/snapshot";
  EXPECT_TRUE(JpegNamed(folder, name)) << "\"" << name << "\" saved in " << folder;
}

INSTANTIATE_TEST_SUITE_P(Items, FrontdeskRealAppReplayCellMenu, ::testing::ValuesIn(kMenuCases),
                         [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

}  // namespace
