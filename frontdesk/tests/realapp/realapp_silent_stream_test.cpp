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
// The client closes a stream without media after 20 s; the looks, each a
// second of the other cells' streams at least, cover that and its reconnect.
constexpr int kSilenceLooks = 24;
// The looks at most until turned-off cells stand still, and how long each.
constexpr int kTurnedOffLooks = 15;
constexpr int kStillLookMs = 1000;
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

  bool Fault(const std::string& kind) {
    Json::Value fault(Json::objectValue);
    fault["server"] = server_;
    fault["kind"] = kind;
    fault["at_frame"] = 0;
    return session_.sim().Command("/stream/fault", fault);
  }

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

  // Looks until the first cell stands still (at most `looks`); every other
  // cell moves at each look. True once it stood still.
  bool FirstCellStandsStill(int looks, size_t cells, const std::string& when) {
    for (int look = 0; look < looks; ++look) {
      const std::vector<bool> moved = Look(cells);
      ExpectOthersMoved(moved, when + ", look " + std::to_string(look));
      if (!moved[0]) return true;
    }
    return false;
  }

  // Sound on in the cell from its menu (right click, "Sound on"), until the
  // camera's sound reaches the output.
  void SoundOnIn(size_t cell) {
    const realapp::Rect area = CellArea(cell);
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          if (session_.probe().Find("menu_change_sound").value_or(realapp::Control{}).visible)
            return session_.Click("menu_change_sound");
          session_.screen().Click(area.CentreX(), area.CentreY(), 3);
          return false;
        },
        20000))
        << "the cell's \"Sound on\"";
    const long before = SoundWrites();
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
    ASSERT_TRUE(Fault(c.kind));
    int standing = 0;
    for (int look = 0; look < kSilenceLooks; ++look) {
      const std::vector<bool> moved = Look(std::size(kCameras));
      ExpectOthersMoved(moved, std::string("after ") + c.kind + ", look " + std::to_string(look));
      standing += !moved[0];
    }
    if (c.cell == SilentCell::kStandsStill) {
      EXPECT_GT(standing, 0) << "the silent cell stood still";
    } else if (c.cell == SilentCell::kPlaysOn) {
      EXPECT_LE(standing, 1) << "the cell played on";
    }
    session_.SaveScreen(std::string("after-") + c.kind);
    // A dropped connection ends whatever is left of the silence (a stream
    // with sound but no pictures is not silent to the client); the cell
    // plays again before the next way.
    ASSERT_TRUE(Fault("drop-connection"));
    EXPECT_TRUE(realapp::WaitUntil([&] { return Moving(0, 1500); }, 60000))
        << "the cell plays again; " << session_.SaveScreen(std::string("still-after-") + c.kind);
  }
}

TEST_F(FrontdeskRealAppSilentStream, TheUserClosesReplaysSwitchesAndTurnsOffCellsWhileOneStreamIsSilent) {
  ASSERT_NO_FATAL_FAILURE(PlayFourCells());
  const size_t four = std::size(kCameras);

  // The silent cell closed by its cross.
  ASSERT_TRUE(Fault("silence"));
  ASSERT_TRUE(FirstCellStandsStill(30, four, "before the close")) << session_.SaveScreen("silent-cell-moves");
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
  ASSERT_TRUE(Fault("silence"));
  ASSERT_TRUE(FirstCellStandsStill(30, four, "before the split")) << session_.SaveScreen("silent-cell-moves");
  ASSERT_TRUE(session_.PickSplit(9)) << session_.Problem();
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.VideoCells().size() == 9; }, kAnswerMs))
      << session_.SaveScreen("no-nine-cells");
  session_.SaveScreen("nine-cells-one-silent");
  // Its last picture laid out afresh on the new grid, it stands still there.
  EXPECT_TRUE(FirstCellStandsStill(5, four, "on nine cells")) << session_.SaveScreen("silent-cell-moves-on-nine");
  bool playsAgain = false;
  for (int look = 0; look < kSilenceLooks + 6 && !playsAgain; ++look) {
    const std::vector<bool> moved = Look(four);
    ExpectOthersMoved(moved, "on nine cells, look " + std::to_string(look));
    playsAgain = moved[0];
  }
  EXPECT_TRUE(playsAgain) << "the silent cell plays again by itself; " << session_.SaveScreen("never-again");

  // Every cell turned off while one stream is silent.
  ASSERT_TRUE(Fault("silence"));
  ASSERT_TRUE(FirstCellStandsStill(30, four, "before turning off")) << session_.SaveScreen("silent-cell-moves");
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
