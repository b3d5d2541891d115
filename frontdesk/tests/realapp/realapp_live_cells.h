#pragma once
// Live cells of the demonstration world's cameras in the real client,
// watched by their pixels: signed in by hand-over with the 2x2 grid and the
// world's first store open in the device tree, a camera played into a cell
// as a user does it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace realapp {

inline constexpr int kCellsSignInWaitMs = 60000;
// How long a camera double-clicked into a cell may take to show a moving
// picture on a loaded machine.
inline constexpr int kCellsPlayWaitMs = 90000;
// A look lasts until every other cell was handed this many new pictures (a
// second of the demonstration cameras' stream, however long a loaded
// machine takes to show them) and changed its picture on the screen.
inline constexpr uint64_t kCellsLookPictures = 25;
inline constexpr int kCellsLookWaitMs = 30000;
// The looks at most while a cell waits for an event of the client (its
// reconnect falls due 20 s after its stream fell silent): a backstop, each
// look being a second of the other cells' streams at least.
inline constexpr int kCellsMostLooks = 120;
// How often a silence is started again when the client gave the stream up
// before its cell stood still.
inline constexpr int kCellsSilenceTries = 3;
inline constexpr char kCellsRegion[] = "East region";
inline constexpr char kCellsCity[] = "Harbour City";
inline constexpr char kCellsStore[] = "Harbour City Store 1";

// One camera of the world's first store.
struct CellCamera {
  const char* channel;  // the start of its row in the device tree
  int64_t device;
};
// Three cameras of the first store, each on a stream server of its own,
// and a fourth on the third one's server.
inline constexpr CellCamera kCellCameras[] = {{"Entrance[", 50001}, {"Front door[", 50101}, {"Door counter[", 50104}};
inline constexpr CellCamera kFourthCellCamera{"Shop floor A[", 7003};

class LiveCellsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.Start({}, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kCellsSignInWaitMs)) << "signed in by hand-over";
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
    ASSERT_TRUE(WaitUntil([&] { return session_.VideoCells().size() == 4; }, 10000)) << "the 2x2 grid";
    std::string problem;
    ASSERT_TRUE(OpenDemoStore(session_, kCellsRegion, kCellsCity, kCellsStore, &problem)) << problem;
  }

  Rect CellArea(size_t cell) {
    return session_.probe().Find("VideoWnd" + std::to_string(cell)).value_or(Control{}).rect.Inset(4);
  }
  // Plays `camera` in `cell` as a user does: a click selects the cell, a
  // double click on the camera's row plays it there; true once the cell
  // shows a picture that moves. The window the first cell's pictures are
  // counted for is learnt as it first plays.
  bool PlayIn(size_t cell, const CellCamera& camera) {
    const std::map<uint32_t, uint64_t> before = PresentedByWindow();
    if (!session_.Click("VideoWnd" + std::to_string(cell))) return false;
    if (!session_.DoubleClickText(camera.channel)) return false;
    if (!WaitUntil([&] { return session_.screen().Grab(CellArea(cell)).DistinctColours() > 200 && Moving(cell, 1500); },
                   kCellsPlayWaitMs)) {
      return false;
    }
    for (const auto& [window, presented] : PresentedByWindow()) {
      if (cell == 0 && presented > 0 && !before.count(window)) firstCellWindow_ = window;
    }
    return true;
  }
  // Whether the picture in the cell changes within `ms`.
  bool Moving(size_t cell, int ms) { return session_.screen().Moves(CellArea(cell), ms); }

  // One look at the first `cells` cells, all grabbed at once: which of them
  // changed their picture on the screen while every cell but the first was
  // handed a second of its stream and changed its own. The first cell is
  // judged over pictures shown in the others, not over wall time: a starved
  // client drawing nothing for a while makes no cell look still, and a
  // stream that falls silent still shows the pictures already on their way
  // before it stands.
  std::vector<bool> Look(size_t cells) {
    const std::vector<Image> before = GrabCells(cells);
    const std::map<uint32_t, uint64_t> start = PresentedByWindow();
    std::vector<bool> moved(cells, false);
    WaitUntil(
        [&] {
          MarkMoved(before, &moved);
          const bool othersMoved = std::all_of(moved.begin() + 1, moved.end(), [](bool cell) { return cell; });
          return othersMoved && PresentedBesideFirstCell(start) >= kCellsLookPictures * (cells - 1);
        },
        kCellsLookWaitMs);
    return moved;
  }

  // The pictures of the first `cells` cells, grabbed at once.
  std::vector<Image> GrabCells(size_t cells) {
    std::vector<Image> pictures;
    for (size_t cell = 0; cell < cells; ++cell) pictures.push_back(session_.screen().Grab(CellArea(cell)));
    return pictures;
  }
  // Marks each cell whose picture now differs from `before`.
  void MarkMoved(const std::vector<Image>& before, std::vector<bool>* moved) {
    for (size_t cell = 0; cell < before.size(); ++cell) {
      if (!(*moved)[cell]) (*moved)[cell] = session_.screen().Grab(CellArea(cell)).DiffersFrom(before[cell]) > 0;
    }
  }

  void ExpectOthersMoved(const std::vector<bool>& moved, const std::string& when) {
    for (size_t cell = 1; cell < moved.size(); ++cell) {
      EXPECT_TRUE(moved[cell]) << "cell " << cell << " stood still " << when << "; "
                               << session_.SaveScreen("still-" + std::to_string(cell));
    }
  }

  // The sessions logged in to stream server `server` now (the simulator's
  // /stream/sessions), in login order; empty when it does not answer.
  Json::Value StreamSessions(int server) {
    Json::Value command(Json::objectValue);
    command["server"] = server;
    return session_.sim().CommandAnswer("/stream/sessions", command).get("sessions", Json::Value(Json::arrayValue));
  }
  // The connection a cell plays on now from `server` (each test's silenced
  // cell is the only one that server serves): the newest live session
  // there, a replaced one may not be gone yet; 0 when there is none.
  int PlayingConnection(int server) {
    int newest = 0;
    for (const Json::Value& each : StreamSessions(server)) {
      if (each["live"].asBool()) newest = std::max(newest, each["connection"].asInt());
    }
    return newest;
  }
  // The session of `connection` on `server`; null once it is gone.
  Json::Value StreamSession(int server, int connection) {
    for (const Json::Value& each : StreamSessions(server)) {
      if (each["connection"].asInt() == connection) return each;
    }
    return Json::Value();
  }
  // Breaks the stream of exactly `connection` as `kind` says (the faults
  // of the simulator's /stream/fault); true once the server took it.
  bool FaultConnection(int server, int connection, const std::string& kind) {
    Json::Value fault(Json::objectValue);
    fault["server"] = server;
    fault["kind"] = kind;
    fault["connection"] = connection;
    return session_.sim().Command("/stream/fault", fault);
  }

  // A stream the first cell played, silenced by a fault.
  struct Silenced {
    int server = 0;
    int connection = 0;
    uint64_t picturesSent = 0;  // what the connection had been sent when the fault hit
    uint64_t decodedAtHit = 0;  // the first cell's decoded pictures then
  };
  // Silences the stream the first cell plays now from `server` as `kind`
  // says, and waits until the fault hit that connection (the client may
  // have replaced it meanwhile: then the one it plays on next).
  bool SilenceFirstCell(int server, const std::string& kind, Silenced* silenced) {
    silenced->server = server;
    for (int attempt = 0; attempt < kCellsSilenceTries; ++attempt) {
      if (!WaitUntil([&] { return (silenced->connection = PlayingConnection(server)) != 0; }, kCellsLookWaitMs) ||
          !FaultConnection(server, silenced->connection, kind)) {
        continue;
      }
      std::optional<uint64_t> sent;
      WaitUntil(
          [&] {
            const Json::Value hit = StreamSession(server, silenced->connection);
            if (hit.isMember("pictures_at_fault")) sent = hit["pictures_at_fault"].asUInt64();
            return sent || hit.isNull();
          },
          kCellsLookWaitMs);
      if (!sent) continue;
      silenced->picturesSent = *sent;
      silenced->decodedAtHit = FirstCellDecoded();
      return true;
    }
    return false;
  }

  // Looks after a silence until the first cell stands still (true) or the
  // client gave the silent stream up and logged in again (false): a loaded
  // client may still be showing the pictures that were on their way when
  // the stream fell silent (it keeps those of a replaced stream too). At
  // every look where the cell moved, a picture was decoded for it, or the
  // client was giving the stream up. Every other cell moves at every look.
  bool LookUntilFirstCellStands(const Silenced& silenced, size_t cells, const std::string& when) {
    uint64_t decoded = silenced.decodedAtHit;
    for (int look = 0; look < kCellsMostLooks; ++look) {
      const std::vector<bool> moved = Look(cells);
      const std::string which = when + ", look " + std::to_string(look) + " (" +
                                std::to_string(silenced.picturesSent) + " pictures sent, " +
                                std::to_string(silenced.decodedAtHit) + " decoded at the fault, " +
                                std::to_string(FirstCellDecoded()) + " now)";
      ExpectOthersMoved(moved, which);
      if (!moved[0]) return true;
      if (PlayingConnection(silenced.server) != silenced.connection) return false;
      const uint64_t now = FirstCellDecoded();
      if (now <= decoded) {
        // No picture moved it: only the client's giving the stream up may.
        EXPECT_TRUE(WaitUntil([&] { return PlayingConnection(silenced.server) != silenced.connection; },
                              kCellsLookWaitMs))
            << "the silent cell moved without a picture, " << which << "; "
            << session_.SaveScreen("moved-without-a-picture");
        return false;
      }
      decoded = now;
    }
    ADD_FAILURE() << "the silent cell neither stood still nor played again, " << when;
    return false;
  }

  // Silences the first cell's stream until it stands still, as often as the
  // client gives a stream up and logs in again before its cell showed all
  // it had been given (at most kCellsSilenceTries times).
  // The silence it stood still in goes to `stood`.
  bool SilenceFirstCellUntilStill(int server, const std::string& kind, size_t cells, const std::string& when,
                                  Silenced* stood = nullptr) {
    for (int attempt = 0; attempt < kCellsSilenceTries; ++attempt) {
      Silenced silenced;
      if (!SilenceFirstCell(server, kind, &silenced)) {
        ADD_FAILURE() << "the fault did not hit the first cell's stream, " << when;
        return false;
      }
      if (LookUntilFirstCellStands(silenced, cells, when + ", try " + std::to_string(attempt))) {
        if (stood) *stood = silenced;
        return true;
      }
      if (::testing::Test::HasFailure()) return false;
    }
    return false;
  }

  // Looks until the client logged in to `server` again after the silence
  // and the first cell moves; every other cell moves at every look.
  bool LookUntilFirstCellPlaysAgain(const Silenced& silenced, size_t cells, const std::string& when) {
    for (int look = 0; look < kCellsMostLooks; ++look) {
      const std::vector<bool> moved = Look(cells);
      ExpectOthersMoved(moved, when + ", look " + std::to_string(look));
      if (moved[0] && PlayingConnection(silenced.server) != silenced.connection) return true;
    }
    return false;
  }

  // The pictures the client decoded for the first cell's window so far.
  uint64_t FirstCellDecoded() {
    for (const PictureCount& count : session_.probe().Pictures()) {
      if (count.window == firstCellWindow_) return count.decoded;
    }
    return 0;
  }

  // The pictures handed to each window of the client's players so far.
  std::map<uint32_t, uint64_t> PresentedByWindow() {
    std::map<uint32_t, uint64_t> presented;
    for (const PictureCount& count : session_.probe().Pictures()) presented[count.window] = count.presented;
    return presented;
  }
  // The pictures handed to every window but the first cell's since `start`.
  uint64_t PresentedBesideFirstCell(const std::map<uint32_t, uint64_t>& start) {
    uint64_t pictures = 0;
    for (const auto& [window, presented] : PresentedByWindow()) {
      if (window == firstCellWindow_) continue;
      const auto before = start.find(window);
      pictures += presented - (before == start.end() ? 0 : before->second);
    }
    return pictures;
  }

  // The window the first cell's pictures are counted for (0 until known).
  uint32_t firstCellWindow_ = 0;
  Session session_;
};

}  // namespace realapp
