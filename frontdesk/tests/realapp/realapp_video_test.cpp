// The real client plays live video as a user opens it: signed in to the
// demonstration world, a camera of the device tree double-clicked, the
// cell's pixels on the X screen change within seconds and keep changing
// (the picture moves), and the screenshot with the video is kept; the
// snapshot and the local recording of the playing cell are files that an
// image reader and ffprobe accept.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kVideoSignInWaitMs = 60000;
// The world's first store and its first camera channel (online).
constexpr char kStore[] = "Harbour City Store 1";
constexpr char kChannel[] = "Entrance[";
constexpr int64_t kFirstDevice = 50001;  // the first camera
// A recorder's channel served by another stream server than the first camera's.
constexpr char kOtherStore[] = "Lakeside Store 2";
constexpr char kOtherChannel[] = "Tills[";
constexpr int64_t kOtherDevice = 50010;

class FrontdeskRealAppVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.Start({}, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kVideoSignInWaitMs)) << "signed in by hand-over";
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
  }

  // The live grid starts as its 2x2 split, with cells that fill the area
  // (no split is picked first: the first layout alone sizes them).
  void ExpectFourNormalCells() {
    std::vector<realapp::Control> cells;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          cells = session_.VideoCells();
          return cells.size() == 4 && cells[0].rect.Height() > 100 && cells[0].rect.Width() > 100;
        },
        10000))
        << "four cells of normal size; the first is "
        << (cells.empty() ? std::string("missing") : cells[0].rect.Text());
  }

  // Opens the world's first camera from the device tree: the groups down to
  // its store open by a click each, the store's channels by a double click,
  // and a double click on the channel plays it in the selected cell.
  void OpenTheFirstCamera() {
    std::string problem;
    ASSERT_TRUE(realapp::OpenDemoCamera(session_, "East region", "Harbour City", kStore, kChannel, &problem)) << problem;
  }

  // Waits for the camera's picture in `cell`: many colours where the empty
  // cell had a flat fill.
  void WaitForPicture(const realapp::Rect& cell, const realapp::Image& empty, realapp::Image* picture) {
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          *picture = session_.screen().Grab(cell);
          return picture->DiffersFrom(empty) > picture->pixels.size() / 4 && picture->DistinctColours() > 200;
        },
        15000))
        << "no picture in the cell; it holds " << picture->DistinctColours() << " colours; " << EntryListAnswers();
  }

  void PlayTheFirstCamera() {
    ASSERT_NO_FATAL_FAILURE(ExpectFourNormalCells());
    const realapp::Rect cell = session_.probe().Find("VideoWnd0")->rect.Inset(4);
    const realapp::Image empty = session_.screen().Grab(cell);
    ASSERT_NO_FATAL_FAILURE(OpenTheFirstCamera());
    realapp::Image picture;
    ASSERT_NO_FATAL_FAILURE(WaitForPicture(cell, empty, &picture));
  }

  // The live page's side panel of video actions (snapshot, recording).
  void ShowTheVideoActions() {
    if (session_.probe().Find("BtnSnapShot").value_or(realapp::Control{}).visible) return;
    ASSERT_TRUE(session_.Click("BtnShowRight"));
    ASSERT_TRUE(session_.WaitForControl("BtnSnapShot", 10000)) << "the video actions";
  }

  // A file below `folder` of at least `bytes` bytes whose name ends with
  // `suffix` (the first found).
  static bool NewFileIn(const std::string& folder, std::string* file, uintmax_t bytes = 1,
                        const std::string& suffix = "") {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      const bool named = name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
      if (named && entry.is_regular_file(ec) && entry.file_size(ec) >= bytes) {
        *file = entry.path().string();
        return true;
      }
    }
    return false;
  }

  // Reads a picture file of any kind ffmpeg knows, through a PNG copy.
  bool ReadPicture(const std::string& file, realapp::Image* picture) {
    const std::string png = session_.ArtifactFolder() + "snapshot-as.png";
    std::remove(png.c_str());
    realapp::CommandOutput("ffmpeg -v error -y -i '" + file + "' -frames:v 1 '" + png + "' 2>&1");
    return realapp::LoadPng(png, picture);
  }

  std::string WindowList() {
    std::string list;
    for (const realapp::Control& window : session_.probe().Windows()) {
      if (window.visible) list += window.className + " " + window.rect.Text() + "; ";
    }
    return list;
  }

  // What the config service answered the client's entry-list requests.
  std::string EntryListAnswers() {
    std::string statuses = "the entry list was asked for";
    for (const Json::Value& entry : session_.sim().JournalFor(18, "/device_status_info.dat")) {
      statuses += " " + std::to_string(entry["status"].asInt());
    }
    return statuses;
  }

  // Opens `group` in the device tree, then `store`, and double-clicks the
  // channel row starting with `channel` below the store's row (rows of the
  // same name under stores opened before stand above it).
  void OpenAChannelBelow(const char* group, const char* store, const char* channel) {
    ASSERT_TRUE(session_.ClickText(group)) << group;
    ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().FindText(store).has_value(); }, 10000)) << store;
    ASSERT_TRUE(session_.DoubleClickText(store)) << store;
    const int storeTop = session_.probe().FindText(store)->rect.top;
    std::optional<realapp::Control> row;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          row.reset();
          for (const realapp::Control& control : session_.probe().Controls("CMainWnd")) {
            if (control.visible && control.rect.top > storeTop && control.text.rfind(channel, 0) == 0) {
              if (!row || control.rect.top < row->rect.top) row = control;
            }
          }
          return row.has_value();
        },
        10000))
        << "the channels of " << store;
    session_.screen().DoubleClick(row->rect.CentreX(), row->rect.CentreY());
  }

  // The loading notice ("The video stream load: n%") shown over `cell`, if
  // one is.
  std::optional<realapp::Control> LoadingNoticeIn(const realapp::Rect& cell) {
    const std::optional<realapp::Control> notice = session_.probe().FindText("The video stream load");
    if (!notice || !notice->visible) return std::nullopt;
    const realapp::Rect& at = notice->rect;
    const bool inside = at.CentreX() >= cell.left && at.CentreX() < cell.right && at.CentreY() >= cell.top &&
                        at.CentreY() < cell.bottom;
    return inside ? notice : std::nullopt;
  }

  bool Moving(const realapp::Rect& area, int ms) { return session_.screen().Moves(area, ms); }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppVideo, ACameraDoubleClickedInTheTreePlaysMovingVideoInTheCell) {
  ASSERT_NO_FATAL_FAILURE(ExpectFourNormalCells());
  const realapp::Rect cell = session_.probe().Find("VideoWnd0")->rect.Inset(4);
  const realapp::Image empty = session_.screen().Grab(cell);
  ASSERT_NO_FATAL_FAILURE(OpenTheFirstCamera());
  realapp::Image first;
  ASSERT_NO_FATAL_FAILURE(WaitForPicture(cell, empty, &first));
  // It moves: later pictures differ from the first.
  realapp::Image later;
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        later = session_.screen().Grab(cell);
        return later.DiffersFrom(first) > later.pixels.size() / 20;
      },
      10000))
      << "the picture stands still";
  const std::optional<realapp::Control> tip = session_.probe().Find("TipText");
  EXPECT_FALSE(tip && tip->visible && !session_.probe().Text("TipText").value_or("").empty())
      << "a notice over the playing cell: " << session_.probe().Text("TipText").value_or("");
  const std::string shot = session_.SaveScreen("live-video");
  realapp::Image saved;
  ASSERT_TRUE(realapp::LoadPng(shot, &saved));
  EXPECT_EQ(saved.width, session_.screen().Width());
  std::printf("the screenshot with the live video: %s\n", shot.c_str());
}

// A stream server dies while two cells play: the cell it served shows the
// failure and plays again once the server is back; the cell of another
// server keeps playing throughout.
TEST_F(FrontdeskRealAppVideo, ACellWhoseStreamServerDiesShowsItAndPlaysAgainWhileAnotherKeepsPlaying) {
  ASSERT_NO_FATAL_FAILURE(PlayTheFirstCamera());
  const realapp::Rect first = session_.probe().Find("VideoWnd0")->rect.Inset(4);
  const realapp::Rect second = session_.probe().Find("VideoWnd1")->rect.Inset(4);
  const realapp::Image emptySecond = session_.screen().Grab(second);
  ASSERT_TRUE(session_.Click("VideoWnd1")) << "the second cell is selected";
  // The first store's group closes, so the other group's rows come into view.
  std::optional<realapp::Control> group;
  for (const realapp::Control& control : session_.probe().Controls("CMainWnd")) {
    if (control.visible && control.text.rfind("Harbour City", 0) == 0 && control.text.find("Store") == std::string::npos)
      group = control;
  }
  ASSERT_TRUE(group.has_value()) << "the first store's group row";
  session_.screen().Click(group->rect.CentreX(), group->rect.CentreY());
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> sibling = session_.probe().FindText("Harbour City Store 2");
        return !sibling || !sibling->visible;
      },
      10000))
      << "the first store's group closes";
  ASSERT_NO_FATAL_FAILURE(OpenAChannelBelow("Lakeside", kOtherStore, kOtherChannel));
  realapp::Image secondPicture;
  ASSERT_NO_FATAL_FAILURE(WaitForPicture(second, emptySecond, &secondPicture));

  const int server = session_.sim().StreamServerOf(kFirstDevice);
  ASSERT_GE(server, 0) << "the first camera's stream server";
  ASSERT_NE(server, session_.sim().StreamServerOf(kOtherDevice)) << "the cells play from different stream servers";
  Json::Value which(Json::objectValue);
  which["server"] = server;
  ASSERT_TRUE(session_.sim().Command("/stream/stop", which));
  ASSERT_TRUE(realapp::WaitUntil([&] { return !Moving(first, 1500); }, 20000)) << "the dead stream still moves";
  // The client notices the silent stream and shows the cell loading again.
  ASSERT_TRUE(realapp::WaitUntil([&] { return LoadingNoticeIn(first).has_value(); }, 60000))
      << "the cell shows the failure; " << session_.SaveScreen("stream-server-down");
  EXPECT_TRUE(Moving(second, 3000)) << "the other server's cell keeps playing";
  EXPECT_FALSE(LoadingNoticeIn(second)) << "the other cell shows no notice";

  ASSERT_TRUE(session_.sim().Command("/stream/start", which));
  EXPECT_TRUE(realapp::WaitUntil([&] { return !LoadingNoticeIn(first) && Moving(first, 1500); }, 60000))
      << "the cell plays again; " << session_.SaveScreen("stream-server-back");
  EXPECT_TRUE(Moving(second, 3000)) << "the other cell still plays";
}

TEST_F(FrontdeskRealAppVideo, TheSnapshotOfAPlayingCellIsAPictureFile) {
  ASSERT_NO_FATAL_FAILURE(PlayTheFirstCamera());
  ASSERT_NO_FATAL_FAILURE(ShowTheVideoActions());
  const std::string folder = session_.client().DataFolder() + "Users/" + session_.sim().Account() + "/snapshot/";
  ASSERT_TRUE(session_.Click("BtnSnapShot"));
  std::string file;
  ASSERT_TRUE(realapp::WaitUntil([&] { return NewFileIn(folder, &file); }, 30000))
      << "no snapshot file in " << folder << "; windows: " << WindowList();
  realapp::Image picture;
  ASSERT_TRUE(ReadPicture(file, &picture)) << file;
  EXPECT_GE(picture.width, 320) << file;
  EXPECT_GE(picture.height, 180) << file;
  EXPECT_GT(picture.DistinctColours(), 50u) << "the picture of the camera";
}

TEST_F(FrontdeskRealAppVideo, ALocalRecordingOfAPlayingCellIsAVideoFile) {
  ASSERT_NO_FATAL_FAILURE(PlayTheFirstCamera());
  ASSERT_NO_FATAL_FAILURE(ShowTheVideoActions());
  const std::string folder = session_.client().DataFolder() + "Users/" + session_.sim().Account() + "/recordsave/";
  ASSERT_TRUE(session_.Click("BtnRecordVideo"));
  // The recording grows in a file of its own while it runs ...
  std::string growing;
  ASSERT_TRUE(realapp::WaitUntil([&] { return NewFileIn(folder, &growing, 256 * 1024); }, 60000))
      << "no growing recording in " << folder << "; windows: " << WindowList();
  ASSERT_TRUE(session_.Click("BtnRecordVideo")) << "stop";
  // ... and becomes an MP4 file once stopped.
  std::string file;
  std::string probe;
  ASSERT_TRUE(realapp::WaitUntil([&] { return NewFileIn(folder, &file, 1, ".mp4"); }, 30000))
      << "no MP4 file in " << folder << " after the stop (the recording was " << growing << ")";
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        probe = realapp::CommandOutput("ffprobe -v error -show_entries stream=codec_type,width,height -show_entries format=duration "
                    "-of default=noprint_wrappers=1 '" + file + "' 2>&1");
        return probe.find("codec_type=video") != std::string::npos && probe.find("duration=") != std::string::npos &&
               probe.find("duration=N/A") == std::string::npos;
      },
      30000))
      << file << ": " << probe;
  EXPECT_NE(probe.find("width="), std::string::npos) << probe;
  // Every picture of it decodes.
  EXPECT_EQ(realapp::CommandOutput("ffmpeg -v error -i '" + file + "' -f null - 2>&1 && echo decoded"), "decoded\n") << file;
}

// On the playback page a camera opened from the device tree plays in the
// selected cell; its record-download dialog holds the main window: a
// click on the live tab does nothing while the dialog is open, and once it
// is closed the same click switches the tab.
TEST_F(FrontdeskRealAppVideo, TheRecordDownloadDialogKeepsClicksOffTheMainWindowUntilItCloses) {
  ASSERT_TRUE(session_.Click("BtnRecordReplay"));
  ASSERT_TRUE(session_.WaitForControl("ReplayWnd1")) << "the playback page";
  ASSERT_NO_FATAL_FAILURE(OpenTheFirstCamera());
  ASSERT_TRUE(session_.WaitForControl("BtnVideoDownLoad"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        std::optional<realapp::Control> dialog = session_.probe().Window("CDownLoadDlg");
        if (dialog && dialog->visible) return true;
        // A click before the cell played is told "without video playback"
        // in a prompt that holds the window: the user closes it and tries
        // again.
        const std::optional<realapp::Control> prompt = session_.probe().Window("CMessageBoxDlg");
        if (prompt && prompt->visible) {
          if (!session_.ClickIn("CMessageBoxDlg", "OK_Center")) session_.ClickIn("CMessageBoxDlg", "OK");
          return false;
        }
        session_.Click("BtnVideoDownLoad");
        return false;
      },
      30000))
      << "the download dialog opens once the cell plays; windows: " << WindowList();
  const realapp::Rect live = session_.probe().Find("BtnRealVideo")->rect;
  session_.screen().Click(live.CentreX(), live.CentreY());
  // The click has two seconds to switch the tab, which a working click
  // does well within.
  EXPECT_FALSE(realapp::WaitUntil(
      [&] { return session_.probe().Find("VideoWnd0").value_or(realapp::Control{}).visible; }, 2000))
      << "the live tab opened under the dialog";
  EXPECT_TRUE(session_.probe().Find("ReplayWnd1").value_or(realapp::Control{}).visible) << "the playback page stays";
  ASSERT_TRUE(session_.Click("BtnClose")) << "the dialog's close button";
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        std::optional<realapp::Control> dialog = session_.probe().Window("CDownLoadDlg");
        return !dialog || !dialog->visible;
      },
      10000));
  session_.screen().Click(live.CentreX(), live.CentreY());
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Find("VideoWnd0").value_or(realapp::Control{}).visible; },
                                 10000))
      << "with the dialog gone the tab switches";
}

// On the playback page the playing cell's own "full screen" menu item
// lifts the cell over the whole screen (the main window no longer shows
// anywhere), and the menu's exit item gives the screen back to the main
// window.
TEST_F(FrontdeskRealAppVideo, APlaybackCellsFullScreenMenuItemCoversTheScreenAndItsExitItemGivesItBack) {
  ASSERT_TRUE(session_.Click("BtnRecordReplay"));
  ASSERT_TRUE(session_.WaitForControl("ReplayWnd1")) << "the playback page";
  ASSERT_NO_FATAL_FAILURE(OpenTheFirstCamera());
  const uint32_t main = session_.probe().Window("CMainWnd")->window;
  const realapp::Rect tab = session_.probe().Find("BtnRealVideo")->rect;
  const realapp::Rect cell = session_.probe().Find("ReplayWnd1")->rect;
  ASSERT_EQ(session_.screen().TopWindowAt(tab.CentreX(), tab.CentreY()), main);
  // The cell's menu comes once it plays; its full-screen item is picked.
  // A right click again while the menu is on its way would close it; a
  // menu opened as the cell's play began may close with that change.
  const auto pick = [&](const std::string& item) {
    return realapp::RepeatUntil(
        [&] { session_.screen().Click(cell.CentreX(), cell.CentreY(), 3); },
        [&] { return session_.probe().Find(item).value_or(realapp::Control{}).visible && session_.Click(item); },
        60000);
  };
  ASSERT_TRUE(pick("menu_full")) << "the cell's menu with its full-screen item; windows: " << WindowList();
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const uint32_t top = session_.screen().TopWindowAt(tab.CentreX(), tab.CentreY());
        const uint32_t corner = session_.screen().TopWindowAt(session_.screen().Width() - 5, session_.screen().Height() - 5);
        return top != 0 && top != main && corner == top;
      },
      10000))
      << "the cell covers the screen; windows: " << WindowList();
  ASSERT_TRUE(pick("menu_exit_fullscreen")) << "the full-screen cell's exit item";
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        return session_.screen().TopWindowAt(tab.CentreX(), tab.CentreY()) == main &&
               session_.screen().TopWindowAt(cell.CentreX(), cell.CentreY()) == main;
      },
      10000))
      << "the main window shows again, with the cell back inside it: " << main << " "
      << session_.screen().TopWindowAt(cell.CentreX(), cell.CentreY()) << "; windows: " << WindowList();
}

}  // namespace
