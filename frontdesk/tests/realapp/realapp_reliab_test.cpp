// The real client through faults of the service and of its streams.
//
// Its push channel survives server losses: signed in through its login
// dialog to the demonstration world, its push connection is ended twice by
// the simulator; after each loss the client asks the service for the push
// server again and logs in, and a store event pushed once it is back pops
// up as a tip with its text and joins the message centre's event list
// beside the one pushed before the losses.
//
// Its live cells survive broken streams: with three cells playing from
// three stream servers, each fault the simulator can put into a stream
// (broken messages, a dropped or silent connection, the forced-offline
// notice, cut or lost pictures, a timestamp jump, a resolution change) hits
// the first cell's stream; that cell keeps playing or stops and plays again
// (the forced-offline notice ends the stream for good: the user opens the
// camera again), and the other two cells keep playing throughout. With
// four cells playing, a silent stream stands only its own cell still until
// the client plays it again by itself. With the data folder's disk full,
// live video still plays.
//
// A cell whose stream server dies says within ten seconds that it waits for
// its service; its play token, refused while it restarts the stream, is
// asked for again while it waits, and it plays again by itself once the
// service answers. With the whole service killed for 40 seconds and started
// again on the same addresses, every cell says it waits throughout and
// plays again by itself, in the same signed-in client.
//
// The heat-map fusion page takes the floor plan a user picks: one of 50 MiB
// draws the size notice and is still taken and shown; one whose picture is
// beyond the decoder's memory bound shows the failure picture, not an
// empty frame. The desktop's file dialog is a stand-in program that answers
// the file the test chose.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <vexor/testsupport/full_disk.h>

#include "../oversized_jpeg.h"
#include "realapp_harness.h"
#include "realapp_live_cells.h"
#include "realapp_tree.h"

namespace {

constexpr int kPushSignInWaitMs = 60000;
constexpr int kPushBackWaitMs = 60000;
constexpr char kPushServerPath[] = "/middleware/tws/node_sorted_get";
constexpr int kDiscoveryServiceIndex = 17;

class FrontdeskRealAppPushReconnect : public ::testing::Test {
 protected:
  void SignInThroughTheDialog() {
    realapp::Session::Options options;
    options.signIn = false;  // a hand-over sign-in shows no pushed messages
    std::string error;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CLoginDlg", kPushSignInWaitMs));
    ASSERT_TRUE(session_.DismissUpdateOffer()) << "the world's newer client is offered and cancelled";
    ASSERT_TRUE(session_.SubmitLogin(session_.sim().Account(), session_.sim().Password())) << session_.Problem();
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kPushSignInWaitMs)) << "signed in";
    // The world's bulletins pop up after a sign-in of the user's own; the
    // user closes them.
    ASSERT_TRUE(session_.DismissAnnouncement()) << "the world's announcement";
  }

  // Pushes a store event once a push connection is logged in to take it.
  bool PushEventOnceConnected(const std::string& text) {
    Json::Value command(Json::objectValue);
    command["message"]["type"] = 2;
    command["message"]["sub_type"] = 0;
    command["message"]["widget_id"] = 1;
    command["message"]["text"] = text;
    command["message"]["relation"]["storeid"] = "2001";
    return realapp::WaitUntil(
        [&] { return session_.sim().CommandAnswer("/push", command)["reached"].asInt() == 1; }, kPushBackWaitMs);
  }

  bool TipShows(const std::string& text) {
    return realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> tip = session_.probe().FindText(text);
          return tip && tip->visible && !tip->rect.Empty();
        },
        15000);
  }

  // The rows of the message centre's shown list (each has its time).
  size_t CentreRows() {
    size_t rows = 0;
    for (const realapp::Control& control : session_.probe().Controls("CMsgCenterDlg"))
      rows += control.name == "MsgItemTime" && control.visible && !control.rect.Empty();
    return rows;
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppPushReconnect, EventsPushedAfterEachOfTwoLostConnectionsReachTheMessageCentre) {
  ASSERT_NO_FATAL_FAILURE(SignInThroughTheDialog());
  const std::string events[] = {"Cooler door open before the losses", "Cooler door open after the first loss",
                                "Cooler door open after the second loss"};
  ASSERT_TRUE(PushEventOnceConnected(events[0])) << "the client's push connection";
  EXPECT_TRUE(TipShows(events[0]));
  for (int loss = 1; loss <= 2; ++loss) {
    const size_t asked = session_.sim().JournalFor(kDiscoveryServiceIndex, kPushServerPath).size();
    ASSERT_EQ(session_.sim().CommandAnswer("/push/drop")["dropped"].asInt(), 1) << loss;
    ASSERT_TRUE(PushEventOnceConnected(events[loss])) << "logged in again after loss " << loss;
    EXPECT_EQ(session_.sim().JournalFor(kDiscoveryServiceIndex, kPushServerPath).size(), asked + 1)
        << "the push server was asked for once more";
    EXPECT_TRUE(TipShows(events[loss])) << loss;
    session_.SaveScreen("tip-after-loss-" + std::to_string(loss));
  }

  ASSERT_TRUE(session_.Click("BtnMsg"));
  ASSERT_TRUE(session_.WaitForWindow("CMsgCenterDlg", 15000));
  ASSERT_TRUE(session_.Click("EventMsg")) << "the store-event tab";
  // The world's one stored event and the three pushed.
  EXPECT_TRUE(realapp::WaitUntil([&] { return CentreRows() == 4; }, 15000)) << CentreRows();
  session_.SaveScreen("message-centre-after-two-losses");
}

using realapp::CellCamera;
using realapp::kCellCameras;
using realapp::kCellsCity;
using realapp::kCellsRegion;
using realapp::kCellsSignInWaitMs;
using realapp::kCellsStore;

// The looks (a second each, and each other cell's) at most until a stopped
// stream's cell stands still.
constexpr int kStillLooks = 30;
// The looks at most until a silent stream's cell stands still or the
// client logs in again: well beyond the client's own wait for a silent
// stream.
constexpr int kSilentLooks = 90;

// The notice boxes on screen: their OK buttons.
std::optional<realapp::Control> NoticeButton(realapp::Session& session) {
  for (const realapp::Control& control : session.probe().Controls("CMessageBoxDlg")) {
    if (control.visible && (control.name == "OK_Center" || control.name == "OK") && !control.rect.Empty()) return control;
  }
  return std::nullopt;
}

// How soon after a loss a cell says that it waits for its service.
constexpr int kNoticeWithinMs = 10000;

class FrontdeskRealAppLiveCells : public realapp::LiveCellsTest {
 protected:
  // Whether the cell shows that it waits for its service.
  bool WaitingNoticeIn(size_t cell, const std::string& camera = "Entrance") {
    const std::optional<realapp::Control> notice =
        session_.probe().FindText("Equipment [" + camera + "] is waiting for the service");
    if (!notice || !notice->visible || notice->rect.Empty()) return false;
    const realapp::Rect area = CellArea(cell);
    const int x = notice->rect.CentreX();
    const int y = notice->rect.CentreY();
    return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
  }
  size_t TokenAnswers(int status) {
    size_t count = 0;
    for (const Json::Value& entry : session_.sim().JournalFor(realapp::kPlayTokenService, realapp::kPlayTokenPath))
      count += entry["status"].asInt() == status;
    return count;
  }
};

// The world's cameras show vertical colour bars. A picture drawn whole
// shows the same bar in every column near its top and near its bottom; a
// picture of one size laid into a frame of another shows the bars of two
// sizes, one above the other. Columns are compared by which of the three
// colour channels are bright, over the left half (clear of the caption).
// The clip's moving shapes pass over the bars: a column's colour in a band
// of rows is the one at least half of its pixels there have (grey ones do
// not count), and a column with none such in a band is not compared.
int BandColour(const realapp::Image& picture, int x, int fromRow, int toRow) {
  int counts[8] = {};
  for (int y = fromRow; y < toRow; ++y) {
    const uint32_t pixel = picture.At(x, y);
    const int r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
    if (std::max({r, g, b}) - std::min({r, g, b}) < 64) continue;
    ++counts[(r > 127 ? 4 : 0) | (g > 127 ? 2 : 0) | (b > 127 ? 1 : 0)];
  }
  const int* most = std::max_element(std::begin(counts), std::end(counts));
  return *most * 2 >= toRow - fromRow ? static_cast<int>(most - counts) : -1;
}

bool BarsRunTopToBottom(const realapp::Image& picture) {
  if (picture.Empty()) return false;
  const int h = picture.height;
  int same = 0;
  int columns = 0;
  int looked = 0;
  for (int x = picture.width / 50; x < picture.width / 2; ++x, ++looked) {
    const int high = BandColour(picture, x, h * 5 / 100, h * 20 / 100);
    const int low = BandColour(picture, x, h * 80 / 100, h * 95 / 100);
    if (high < 0 || low < 0) continue;
    ++columns;
    same += high == low;
  }
  return columns * 3 >= looked && same * 10 >= columns * 9;
}

enum class FaultedCell {
  kKeepsPlaying,     // the stream goes on through the fault
  kPlaysAgain,       // the picture stands still, then the client plays it again by itself
  kOpenedAgain,      // the stream ends for good; the user's double click plays it again
};

struct StreamFaultCase {
  const char* kind;
  FaultedCell cell;
  bool wholePictures;  // every picture is drawn whole (a resolution change)
};

TEST_F(FrontdeskRealAppLiveCells, EachStreamFaultInOneCellLeavesItPlayingOrPlayingAgainAndTheOtherCellsPlay) {
  for (size_t cell = 0; cell < std::size(kCellCameras); ++cell) {
    ASSERT_TRUE(PlayIn(cell, kCellCameras[cell])) << kCellCameras[cell].channel << "; " << session_.SaveScreen("not-playing");
  }
  const int server = session_.sim().StreamServerOf(kCellCameras[0].device);
  ASSERT_GE(server, 0);
  for (size_t cell = 1; cell < std::size(kCellCameras); ++cell) {
    ASSERT_NE(session_.sim().StreamServerOf(kCellCameras[cell].device), server) << "the other cells play from other servers";
  }
  ASSERT_TRUE(BarsRunTopToBottom(session_.screen().Grab(CellArea(0)))) << "the check holds for a picture drawn whole";

  const StreamFaultCase cases[] = {
      {"bad-length-prefix", FaultedCell::kKeepsPlaying, false},
      {"over-long-prefix", FaultedCell::kKeepsPlaying, false},
      {"bad-body", FaultedCell::kKeepsPlaying, false},
      {"truncated-frames", FaultedCell::kKeepsPlaying, false},
      {"lost-frames", FaultedCell::kKeepsPlaying, false},
      {"timestamp-jump", FaultedCell::kKeepsPlaying, false},
      {"resolution-change", FaultedCell::kKeepsPlaying, true},
      {"drop-connection", FaultedCell::kKeepsPlaying, false},
      {"silence", FaultedCell::kPlaysAgain, false},
      {"offline-notice", FaultedCell::kOpenedAgain, false},
  };
  for (const StreamFaultCase& c : cases) {
    SCOPED_TRACE(c.kind);
    Json::Value fault(Json::objectValue);
    fault["server"] = server;
    fault["kind"] = c.kind;
    fault["at_frame"] = 0;
    const int loginsBefore = session_.sim().StreamLogins(server);
    ASSERT_GE(loginsBefore, 1);
    ASSERT_TRUE(session_.sim().Command("/stream/fault", fault));
    // Six seconds of the fault's aftermath, a look every second: the other
    // cells move at every look; a stream that keeps playing moves too. A
    // fault that stops the stream is looked at until the cell stands still:
    // a loaded client plays the pictures it received before the fault for a
    // while (and a fault put in meanwhile would hit the stopped connection
    // instead of the one the client opens next). A client that decodes
    // slower than the stream comes can still be playing what it held back
    // when it gives a silent stream up and logs in again: that login ends
    // the looks too.
    const bool stops = c.cell != FaultedCell::kKeepsPlaying;
    const auto loggedInAgain = [&] { return session_.sim().StreamLogins(server) > loginsBefore; };
    int standing = 0;
    bool lastMoving = false;
    bool broken = false;
    const auto stillLooking = [&](int look) {
      if (look < 6) return true;
      if (!stops || standing > 0) return false;
      if (c.cell == FaultedCell::kPlaysAgain) return look < kSilentLooks && !loggedInAgain();
      return look < kStillLooks;
    };
    for (int look = 0; stillLooking(look); ++look) {
      lastMoving = Moving(0, 1000);
      standing += !lastMoving;
      if (c.wholePictures) {
        const realapp::Image picture = session_.screen().Grab(CellArea(0));
        if (!BarsRunTopToBottom(picture)) {
          broken = true;
          picture.SavePng(session_.ArtifactFolder() + "broken-cell-" + std::to_string(look) + ".png");
        }
      }
      for (size_t cell = 1; cell < std::size(kCellCameras); ++cell) {
        EXPECT_TRUE(Moving(cell, 1000)) << "cell " << cell;
      }
    }
    if (c.wholePictures) {
      EXPECT_FALSE(broken) << session_.SaveScreen(std::string("broken-") + c.kind);
    }
    if (c.cell == FaultedCell::kKeepsPlaying) {
      // A second's hitch at most (a second of pictures lost), and moving at the end.
      EXPECT_LE(standing, 1);
      EXPECT_TRUE(lastMoving);
    } else if (c.cell == FaultedCell::kOpenedAgain) {
      EXPECT_GT(standing, 0) << "the picture stood still";
    } else {
      // The client gives a silent stream up only after its own wait; until
      // it has logged in to the stream server again, pictures it held back
      // can still move the cell, and the next fault would hit the silent
      // connection it is about to drop.
      EXPECT_TRUE(standing > 0 || loggedInAgain()) << "the picture stood still";
      EXPECT_TRUE(realapp::WaitUntil(loggedInAgain, 90000))
          << "the client logs in to the stream server again; "
          << session_.SaveScreen(std::string("no-login-after-") + c.kind);
    }
    if (c.cell == FaultedCell::kOpenedAgain) {
      EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().FindText("Equipment [Entrance] has closed").has_value(); },
                                     60000))
          << "the cell says its stream ended; " << session_.SaveScreen(std::string("still-") + c.kind);
      session_.SaveScreen(std::string("closed-by-") + c.kind);
      ASSERT_TRUE(session_.Click("VideoWnd0"));
      ASSERT_TRUE(session_.DoubleClickText(kCellCameras[0].channel));
    }
    EXPECT_TRUE(realapp::WaitUntil([&] { return Moving(0, 1500); }, 60000))
        << "the faulted cell plays again; " << session_.SaveScreen(std::string("after-") + c.kind);
    for (size_t cell = 1; cell < std::size(kCellCameras); ++cell) {
      EXPECT_TRUE(Moving(cell, 3000)) << "cell " << cell;
    }
    session_.SaveScreen(std::string("playing-after-") + c.kind);
  }
}

// Four cells play; the first one's stream server goes silent on its
// connection. Only that cell stands still: the other three move at every
// look until the first plays again by itself.
TEST_F(FrontdeskRealAppLiveCells, ASilentStreamStandsOnlyItsOwnCellStill) {
  const CellCamera cameras[] = {kCellCameras[0], kCellCameras[1], kCellCameras[2], realapp::kFourthCellCamera};
  for (size_t cell = 0; cell < std::size(cameras); ++cell) {
    ASSERT_TRUE(PlayIn(cell, cameras[cell])) << cameras[cell].channel << "; " << session_.SaveScreen("not-playing");
  }
  const int server = session_.sim().StreamServerOf(cameras[0].device);
  for (size_t cell = 1; cell < std::size(cameras); ++cell) {
    ASSERT_NE(session_.sim().StreamServerOf(cameras[cell].device), server) << "the other cells play from other servers";
  }
  ASSERT_TRUE(session_.Click("VideoWnd0")) << "the user looks at the first cell";
  // The cell stands still once it showed the pictures that were on their
  // way when its stream fell silent, and plays again by itself once the
  // client gave the stream up and logged in again; every other cell moves
  // at every look.
  Silenced silenced;
  ASSERT_TRUE(SilenceFirstCellUntilStill(server, "silence", std::size(cameras), "after the silence", &silenced))
      << "the silent cell stood still; " << session_.SaveScreen("silent-cell-moves");
  EXPECT_TRUE(LookUntilFirstCellPlaysAgain(silenced, std::size(cameras), "after the silence"))
      << "the silent cell plays again by itself; " << session_.SaveScreen("silent-cell-still");
}

// A full disk: the client, started again with its data folder's disk full
// (no file of it may grow, its cached entry-server list gone), still plays
// live video, which needs no disk.
TEST_F(FrontdeskRealAppLiveCells, LiveVideoPlaysWithTheDataFoldersDiskFull) {
  // Nothing the first start kept helps: no cached entry-server list, and
  // the tree's groups start closed again. Both go once the first client is
  // gone: it may still take the click that opened the store and save the
  // tree's open groups again.
  const auto forgetCaches = [&] {
    std::error_code ec;
    std::filesystem::remove(session_.client().DataFolder() + "log/entry_config.dat", ec);
    for (const auto& user : std::filesystem::directory_iterator(session_.client().DataFolder() + "Users", ec))
      std::filesystem::remove(user.path() / "Groupinfo.db", ec);
  };
  std::string error;
  {
    vextest::FullDisk full(0);
    ASSERT_TRUE(session_.RestartClient(true, &error, forgetCaches)) << error;
  }
  ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kCellsSignInWaitMs)) << "signed in by hand-over";
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.VideoCells().size() == 4; }, 10000));
  ASSERT_TRUE(session_.LastRowStartingWith("All stores", kCellsSignInWaitMs)) << "the device tree";
  EXPECT_FALSE(session_.probe().FindText(kCellsRegion)) << "the chain's group starts closed; "
                                                         << session_.SaveScreen("full-disk-tree-open");
  std::string problem;
  ASSERT_TRUE(realapp::OpenDemoStore(session_, kCellsRegion, kCellsCity, kCellsStore, &problem)) << problem;
  EXPECT_TRUE(PlayIn(0, kCellCameras[0])) << session_.SaveScreen("full-disk-not-playing");
  session_.SaveScreen("full-disk-playing");
  EXPECT_FALSE(std::filesystem::exists(session_.client().DataFolder() + "log/entry_config.dat"));
}

// The stream server of a playing cell dies while the service answers play
// tokens with a failure: the cell says it waits for its service within ten
// seconds of the loss, asks for its play token again and again while it
// waits (no notice box, nothing closed), and plays again by itself once the
// service and the stream server answer, without a double click. The other
// cell plays throughout.
TEST_F(FrontdeskRealAppLiveCells, ACellWhoseStreamAndPlayTokenFailWaitsAndPlaysAgainByItselfWhenTheServiceAnswers) {
  ASSERT_TRUE(PlayIn(0, kCellCameras[0]));
  ASSERT_TRUE(PlayIn(1, kCellCameras[1]));
  const size_t refusedBefore = TokenAnswers(500);
  Json::Value refuse(Json::objectValue);
  refuse["service"] = realapp::kPlayTokenService;
  refuse["method"] = "GET";
  refuse["path"] = realapp::kPlayTokenPath;
  refuse["status"] = 500;
  refuse["body"] = "internal error";
  ASSERT_TRUE(session_.sim().Command("/script", refuse));
  Json::Value server(Json::objectValue);
  server["server"] = session_.sim().StreamServerOf(kCellCameras[0].device);
  ASSERT_TRUE(session_.sim().Command("/stream/stop", server));
  EXPECT_TRUE(realapp::WaitUntil([&] { return WaitingNoticeIn(0); }, kNoticeWithinMs))
      << "the cell says it waits; " << session_.SaveScreen("no-waiting-notice");
  session_.SaveScreen("stream-lost-waiting");
  ASSERT_TRUE(realapp::WaitUntil([&] { return TokenAnswers(500) >= refusedBefore + 3; }, 120000))
      << "the cell's restart asks for its play token, and again after each failure; "
      << session_.SaveScreen("token-not-asked-again");
  EXPECT_TRUE(WaitingNoticeIn(0)) << session_.SaveScreen("not-waiting-while-asking");
  EXPECT_FALSE(NoticeButton(session_)) << "no notice box; " << session_.SaveScreen("notice-box");
  EXPECT_FALSE(session_.probe().FindText("Equipment [Entrance] has closed")) << "the camera was never closed";
  EXPECT_TRUE(Moving(1, 3000)) << "the other cell plays on";
  session_.SaveScreen("token-refused-waiting");

  // The service and the stream server are back: nobody clicks anything.
  const size_t grantedBefore = TokenAnswers(200);
  ASSERT_TRUE(session_.sim().Command("/clear"));
  ASSERT_TRUE(session_.sim().Command("/stream/start", server));
  EXPECT_TRUE(realapp::WaitUntil([&] { return TokenAnswers(200) > grantedBefore; }, 20000))
      << "asked again by itself; " << session_.SaveScreen("not-asked-again");
  EXPECT_TRUE(realapp::WaitUntil([&] { return Moving(0, 1500) && !WaitingNoticeIn(0); }, 40000))
      << "the camera plays again by itself; " << session_.SaveScreen("not-playing-again");
  EXPECT_FALSE(NoticeButton(session_)) << "no notice box";
  session_.SaveScreen("playing-again");
}

// The whole service goes down for 40 seconds (the simulator program is
// killed) and comes back on the same addresses with the same certificate
// and sessions: within ten seconds every playing cell says it waits for its
// service, and keeps saying so throughout, with no notice box, nothing
// closed and the client still the same signed-in process; once the service
// is back, every cell plays again by itself.
TEST_F(FrontdeskRealAppLiveCells, TheWholeServiceDownFortySecondsAndBackEveryCellSaysItWaitsAndPlaysAgainByItself) {
  const CellCamera cameras[] = {kCellCameras[0], kCellCameras[1]};
  const char* const names[] = {"Entrance", "Front door"};
  for (size_t cell = 0; cell < std::size(cameras); ++cell) {
    ASSERT_TRUE(PlayIn(cell, cameras[cell])) << cameras[cell].channel << "; " << session_.SaveScreen("not-playing");
  }
  const pid_t client = session_.client().Pid();
  const auto allWaiting = [&] {
    for (size_t cell = 0; cell < std::size(cameras); ++cell) {
      if (!WaitingNoticeIn(cell, names[cell])) return false;
    }
    return true;
  };
  ASSERT_TRUE(session_.sim().Kill()) << "the service is down";
  const auto down = std::chrono::steady_clock::now();
  EXPECT_TRUE(realapp::WaitUntil(allWaiting, kNoticeWithinMs))
      << "every cell says it waits; " << session_.SaveScreen("no-waiting-notice");
  session_.SaveScreen("service-down");
  int look = 0;
  while (std::chrono::steady_clock::now() - down < std::chrono::seconds(40)) {
    ++look;
    EXPECT_TRUE(allWaiting()) << "look " << look << "; " << session_.SaveScreen("not-waiting-" + std::to_string(look));
    EXPECT_FALSE(NoticeButton(session_)) << "look " << look << "; " << session_.SaveScreen("notice-box");
    for (const char* name : names) {
      EXPECT_FALSE(session_.probe().FindText(std::string("Equipment [") + name + "] has closed")) << name;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
  session_.SaveScreen("service-down-forty-seconds");

  std::string error;
  ASSERT_TRUE(session_.sim().StartAgain(&error)) << error;
  for (size_t cell = 0; cell < std::size(cameras); ++cell) {
    EXPECT_TRUE(realapp::WaitUntil([&] { return Moving(cell, 1500) && !WaitingNoticeIn(cell, names[cell]); }, 40000))
        << names[cell] << " plays again by itself; " << session_.SaveScreen("not-playing-again");
  }
  EXPECT_EQ(session_.client().Pid(), client) << "the client did not start again";
  EXPECT_TRUE(session_.probe().Find("VideoWnd0").has_value()) << "the same signed-in main window";
  EXPECT_FALSE(NoticeButton(session_)) << "no notice box";
  session_.SaveScreen("service-back-playing");
}

constexpr uint32_t kPlanColour = 0x3366CC;
constexpr uint32_t kNoticeButtonColour = 0x2D6CDF;

class FrontdeskRealAppFloorPlan : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file dialog: a program of the dialog's name first on the path,
    // answering the file named in `answer_`.
    dialogFolder_ = std::filesystem::temp_directory_path() / ("vexor-dialog-" + std::to_string(getpid()));
    std::filesystem::create_directories(dialogFolder_);
    answer_ = (dialogFolder_ / "answer").string();
    const std::string program = (dialogFolder_ / "zenity").string();
    std::ofstream(program) << "#!/bin/sh\ncat '" << answer_ << "'\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    setenv("PATH", (dialogFolder_.string() + ":" + oldPath_).c_str(), 1);
    std::string error;
    ASSERT_TRUE(session_.Start({}, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kCellsSignInWaitMs)) << "signed in by hand-over";
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(dialogFolder_, ec);
  }
  bool WaitUsable(const char* name) {
    return realapp::WaitUntil(
        [&] {
          const auto control = session_.probe().Find(name);
          return control && control->visible && control->enabled && !control->rect.Empty();
        },
        45000);
  }
  // Picks `file` through the page's upload button.
  bool Pick(const std::string& file) {
    std::ofstream(answer_) << file << "\n";
    return session_.Click("btnUploadMuliHotPic");
  }
  realapp::Image PlanArea() {
    return session_.screen().Grab(session_.probe().Find("picMuliHotCad").value_or(realapp::Control{}).rect.Inset(2));
  }
  static size_t PixelsOf(const realapp::Image& image, uint32_t colour) {
    size_t count = 0;
    for (uint32_t pixel : image.pixels) {
      const auto near = [&](int shift) {
        return std::abs(static_cast<int>(pixel >> shift & 0xFF) - static_cast<int>(colour >> shift & 0xFF)) < 24;
      };
      count += near(16) && near(8) && near(0);
    }
    return count;
  }

  std::filesystem::path dialogFolder_;
  std::string answer_;
  std::string oldPath_;
  realapp::Session session_;
};

TEST_F(FrontdeskRealAppFloorPlan, AFiftyMebibytePlanIsTakenWithTheNoticeAndAPlanBeyondTheDecodersBoundShowsTheFailurePicture) {
  ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnAppTool"));
  ASSERT_TRUE(session_.Click("BtnAppTool"));
  ASSERT_TRUE(WaitUsable("btnUploadMuliHotPic")) << "the heat-map fusion page, step 1";

  // A plan of 50 MiB: a plain picture with the rest of the file after its end.
  const std::string large = (dialogFolder_ / "large-plan.jpg").string();
  ASSERT_TRUE(vexgfx::Picture(800, 500, 0xFF000000 | kPlanColour).SaveJpeg(large));
  std::filesystem::resize_file(large, 52428800);
  ASSERT_TRUE(Pick(large));
  std::optional<realapp::Control> ok;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> text = session_.probe().FindText("The file is larger than 50 MB!");
        ok = NoticeButton(session_);
        // Drawn on the screen: its blue OK button.
        return text && text->visible && ok && PixelsOf(session_.screen().Grab(ok->rect.Inset(2)), kNoticeButtonColour) >
                                                   session_.screen().Grab(ok->rect.Inset(2)).pixels.size() / 2;
      },
      15000))
      << "the size notice; " << session_.SaveScreen("no-size-notice");
  session_.SaveScreen("plan-size-notice");
  session_.screen().Click(ok->rect.CentreX(), ok->rect.CentreY());
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("lbMuliHotCad").value_or("") == large; }, 15000))
      << "the plan is taken: " << session_.probe().Text("lbMuliHotCad").value_or("");
  EXPECT_TRUE(realapp::WaitUntil([&] { return PixelsOf(PlanArea(), kPlanColour) > PlanArea().pixels.size() / 2; }, 15000))
      << "the plan is drawn; " << session_.SaveScreen("large-plan-not-drawn");
  session_.SaveScreen("large-plan-taken");

  // A plan whose picture is 8192 x 8190: refused by the decoder's bound.
  const std::string huge = (dialogFolder_ / "huge-plan.jpg").string();
  std::ofstream(huge, std::ios::binary) << OversizedJpeg();
  ASSERT_TRUE(Pick(huge));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("lbMuliHotCad").value_or("") == huge; }, 15000));
  realapp::Image shown;
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        shown = PlanArea();
        return PixelsOf(shown, kPlanColour) == 0 && shown.DistinctColours() > 2;
      },
      15000))
      << "the failure picture, not an empty frame (" << shown.DistinctColours() << " colours); "
      << session_.SaveScreen("huge-plan-not-failed");
  session_.SaveScreen("huge-plan-failure-picture");
}

}  // namespace
