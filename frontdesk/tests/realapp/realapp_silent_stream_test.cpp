// One silent stream in the real client stands only its own cell still.
//
// Four cells play from the demonstration world's stream servers; the first
// cell's server falls silent on its connection in each way the simulator
// has (no more pictures while the sound goes on, a server that stops
// reading, a message cut in the middle; and, the cell playing on, no more
// sound or a frozen clock), with the sound of that cell on. At every look
// until the client has closed and reopened the silent connection, every
// other cell's picture moves.
//
// While a stream is silent the user acts on the grid: closes the silent
// cell by its cross, plays the camera there again, switches to nine cells
// while the client's reconnect of the silent stream falls due, and turns
// every cell off. Each action shows within seconds, and the other cells
// keep moving meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "realapp_harness.h"
#include "realapp_live_cells.h"

namespace {

using realapp::CellCamera;
using realapp::kCellCameras;

constexpr CellCamera kCameras[] = {kCellCameras[0], kCellCameras[1], kCellCameras[2], realapp::kFourthCellCamera};
// The looks after a fault whose stream plays on (no sound, a frozen clock),
// each a second of the other cells' streams at least: longer than the
// client's 20 s wait for a stream without media.
constexpr int kPlayingOnLooks = 24;
// The looks at most until turned-off cells stand still, and how long each.
constexpr int kTurnedOffLooks = 15;
constexpr int kStillLookMs = 1000;
// The looks a cell laid out afresh on a new grid may take to stand still.
constexpr int kRelaidLooks = 5;
// How soon an action of the user shows.
constexpr int kAnswerMs = 30000;

class FrontdeskRealAppSilentStream : public realapp::LiveCellsTest {
 protected:
  void PlayFourCells() {
    for (size_t cell = 0; cell < std::size(kCameras); ++cell) {
      ASSERT_TRUE(PlayIn(cell, kCameras[cell])) << kCameras[cell].channel << "; " << session_.SaveScreen("not-playing");
    }
    server_ = session_.sim().StreamServerOf(kCameras[0].device);
    ASSERT_GE(server_, 0);
    for (size_t cell = 1; cell < std::size(kCameras); ++cell) {
      ASSERT_NE(session_.sim().StreamServerOf(kCameras[cell].device), server_) << "the other cells play from other servers";
    }
  }

  // The fault on the stream the first cell plays now (a replaced stream's
  // connection may still be open beside it).
  bool Fault(const std::string& kind) { return FaultConnection(server_, PlayingConnection(server_), kind); }

  // Which of the first `cells` cells changed their picture within a second
  // (all grabbed at once, then watched together): for cells that must stand
  // still, which a starved client cannot fake.
  std::vector<bool> ChangedWithinASecond(size_t cells) {
    const std::vector<realapp::Image> before = GrabCells(cells);
    std::vector<bool> moved(cells, false);
    realapp::WaitUntil(
        [&] {
          MarkMoved(before, &moved);
          return std::all_of(moved.begin(), moved.end(), [](bool cell) { return cell; });
        },
        kStillLookMs);
    return moved;
  }

  // The first cell's stream silenced until the cell stands still.
  bool SilencedUntilStill(const std::string& when, Silenced* stood = nullptr) {
    return SilenceFirstCellUntilStill(server_, "silence", std::size(kCameras), when, stood);
  }

  // Sound on in the cell from its menu (right click, "Sound on"), until the
  // camera's sound reaches the output. The menu closes on the click that
  // picked its item.
  void SoundOnIn(size_t cell) {
    const std::string name = "VideoWnd" + std::to_string(cell);
    const long before = SoundWrites();
    ASSERT_TRUE(realapp::PickFromCellMenu(session_, name, "menu_change_sound")) << "the cell's \"Sound on\"";
    ASSERT_TRUE(realapp::WaitUntil(
        [&] { return !session_.probe().Find("menu_change_sound").value_or(realapp::Control{}).visible; }, kAnswerMs))
        << "the menu took the click; " << session_.SaveScreen("menu-stays");
    ASSERT_TRUE(realapp::WaitUntil([&] { return SoundWrites() > before + 8; }, 60000)) << "the cell sounds";
  }

  long SoundWrites() {
    std::istringstream answer(session_.probe().Request("sound"));
    std::string ok;
    long writes = -1;
    answer >> ok >> writes;
    return writes;
  }

  // The camera's cell says it closed.
  bool ClosedNoticeShows(const std::string& camera) {
    return realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> text = session_.probe().FindText("Equipment [" + camera + "] has closed");
          return text && text->visible && !text->rect.Empty();
        },
        kAnswerMs);
  }

  int server_ = -1;
};

enum class SilentCell {
  kStandsStill,
  kPlaysOn,
  // A frozen clock: while it sounds, the picture may wait for the sound's
  // clock, which stands with the stream's (seen both ways); only the other
  // cells are judged.
  kEither,
};

struct SilenceCase {
  const char* kind;
  SilentCell cell;
};

TEST_F(FrontdeskRealAppSilentStream, EachWayOneStreamFallsSilentWhileItSoundsLeavesEveryOtherCellMoving) {
  ASSERT_NO_FATAL_FAILURE(PlayFourCells());
  ASSERT_NO_FATAL_FAILURE(SoundOnIn(0));
  const SilenceCase cases[] = {
      {"video-silence", SilentCell::kStandsStill}, {"stall", SilentCell::kStandsStill},
      {"cut-message", SilentCell::kStandsStill},   {"audio-silence", SilentCell::kPlaysOn},
      {"frozen-clock", SilentCell::kEither},
  };
  for (const SilenceCase& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string after = std::string("after ") + c.kind;
    if (c.cell == SilentCell::kStandsStill) {
      // Until the client gives the stream up, the cell stands still once it
      // showed the pictures that were on their way.
      EXPECT_TRUE(SilenceFirstCellUntilStill(server_, c.kind, std::size(kCameras), after))
          << "the silent cell stood still; " << session_.SaveScreen(std::string("moving-after-") + c.kind);
    } else {
      ASSERT_TRUE(Fault(c.kind));
      int standing = 0;
      for (int look = 0; look < kPlayingOnLooks; ++look) {
        const std::vector<bool> moved = Look(std::size(kCameras));
        ExpectOthersMoved(moved, after + ", look " + std::to_string(look));
        standing += !moved[0];
      }
      if (c.cell == SilentCell::kPlaysOn) {
        EXPECT_LE(standing, 1) << "the cell played on";
      }
    }
    session_.SaveScreen(std::string("after-") + c.kind);
    // A dropped connection ends whatever is left of the silence (a stream
    // with sound but no pictures is not silent to the client); the cell
    // plays again on a new connection before the next way.
    const int dropped = PlayingConnection(server_);
    ASSERT_TRUE(FaultConnection(server_, dropped, "drop-connection"));
    EXPECT_TRUE(realapp::WaitUntil(
        [&] {
          const int playing = PlayingConnection(server_);
          return playing != 0 && playing != dropped && Moving(0, 1500);
        },
        60000))
        << "the cell plays again; " << session_.SaveScreen(std::string("still-after-") + c.kind);
  }
}

TEST_F(FrontdeskRealAppSilentStream, TheUserClosesReplaysSwitchesAndTurnsOffCellsWhileOneStreamIsSilent) {
  ASSERT_NO_FATAL_FAILURE(PlayFourCells());
  const size_t four = std::size(kCameras);

  // The silent cell closed by its cross.
  ASSERT_TRUE(SilencedUntilStill("before the close")) << session_.SaveScreen("silent-cell-moves");
  const realapp::Rect first = CellArea(0);
  session_.screen().Move(first.CentreX(), first.CentreY());
  std::optional<realapp::Control> cross;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        cross = session_.probe().Find("BtnVideoClose");
        return cross && cross->visible && !cross->rect.Empty();
      },
      kAnswerMs))
      << "the cell's cross";
  session_.screen().Click(cross->rect.CentreX(), cross->rect.CentreY());
  EXPECT_TRUE(ClosedNoticeShows("Entrance")) << session_.SaveScreen("not-closed");
  for (int look = 0; look < 3; ++look) ExpectOthersMoved(Look(four), "after the close");
  session_.SaveScreen("silent-cell-closed");

  // Played there again while the server still holds the silent connection.
  EXPECT_TRUE(PlayIn(0, kCameras[0])) << session_.SaveScreen("not-played-again");

  // Nine cells while the stream is silent; the client's reconnect of it
  // falls due on the new grid.
  Silenced silenced;
  ASSERT_TRUE(SilencedUntilStill("before the split", &silenced)) << session_.SaveScreen("silent-cell-moves");
  ASSERT_TRUE(session_.PickSplit(9)) << session_.Problem();
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.VideoCells().size() == 9; }, kAnswerMs))
      << session_.SaveScreen("no-nine-cells");
  session_.SaveScreen("nine-cells-one-silent");
  // Its last picture laid out afresh on the new grid, it stands still there
  // (unless the client's reconnect fell due meanwhile).
  bool stoodOnNine = false;
  bool reconnected = false;
  for (int look = 0; look < kRelaidLooks && !stoodOnNine && !reconnected; ++look) {
    const std::vector<bool> moved = Look(four);
    ExpectOthersMoved(moved, "on nine cells, look " + std::to_string(look));
    stoodOnNine = !moved[0];
    reconnected = PlayingConnection(server_) != silenced.connection;
  }
  EXPECT_TRUE(stoodOnNine || reconnected) << session_.SaveScreen("silent-cell-moves-on-nine");
  EXPECT_TRUE(LookUntilFirstCellPlaysAgain(silenced, four, "on nine cells"))
      << "the silent cell plays again by itself; " << session_.SaveScreen("never-again");

  // Every cell turned off while one stream is silent.
  ASSERT_TRUE(SilencedUntilStill("before turning off")) << session_.SaveScreen("silent-cell-moves");
  ASSERT_TRUE(session_.Click("BtnStopAll"));
  for (const char* camera : {"Entrance", "Front door", "Door counter", "Shop floor A"}) {
    EXPECT_TRUE(ClosedNoticeShows(camera)) << camera << "; " << session_.SaveScreen("not-turned-off");
  }
  // The notices are set before the cells are drawn black: the cells may
  // still change while that paint comes, then stand still.
  std::vector<bool> moved;
  for (int look = 0; look < kTurnedOffLooks; ++look) {
    moved = ChangedWithinASecond(four);
    if (std::none_of(moved.begin(), moved.end(), [](bool cell) { return cell; })) break;
    session_.SaveScreen("turned-off-changing-" + std::to_string(look));
  }
  for (size_t cell = 0; cell < four; ++cell) EXPECT_FALSE(moved[cell]) << "cell " << cell << " still plays";
  session_.SaveScreen("all-turned-off");
}

}  // namespace
