// Device channels through the facade against the simulator's list, entry
// and stream servers in this process, so the test sees what reached the
// stream server: recorded play from the asked second and a seek within it,
// talk audio reassembled by the server, and a later play token: the channel
// keeps the token its camera logged in with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <regex>

#include "QZMediaPlayer.h"
#include "facade_fixture.h"
#include "player_fixture.h"
#include "road_servers.h"
#include "vexor/base/debug_output.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/windows.h"

namespace facadetest {
namespace {

constexpr int32_t kTokenInvalid = 132;
// "login" and "other" as the token texts the service hands out.
constexpr const char* kToken = "bG9naW4=";
constexpr const char* kOtherToken = "b3RoZXI=";

cloudsim::stream::Bytes BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

class FacadeRoad : public RoadFacadeTest {
 protected:
  void StartRoad(uint32_t clipMs) {
    OpenFacade(clipMs);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(events_.WaitFor(EventKind::NetState, kEntryConfigLoaded)) << events_.Describe();
  }
  bool Play(const DeviceChannel& dc, const char* token) {
    const PlayOption option{nullptr, 0, 1};
    return sdk_->startPlay(&dc, token, window_, &option);
  }
  // The player's position notices (seconds of the caller's time base) since
  // the first `skip` of them.
  std::vector<int64_t> Positions(size_t skip = 0) {
    std::vector<int64_t> positions;
    for (const Event& event : events_.Events()) {
      if (event.kind == EventKind::Player && event.code == VMP_STATUS_POSITION) {
        positions.push_back(std::strtoll(event.text.c_str(), nullptr, 10));
      }
    }
    positions.erase(positions.begin(), positions.begin() + static_cast<std::ptrdiff_t>(std::min(skip, positions.size())));
    return positions;
  }
};

TEST_F(FacadeRoad, RecordedPlayStartsAtTheAskedSecondAndASeekMovesItThere) {
  StartRoad(8000);
  const DeviceChannel dc = RoadServers::Channel(RoadServers::kRecordedChannel);
  ASSERT_TRUE(Play(dc, kToken));
  const int32_t first = static_cast<int32_t>(RoadServers::kRecordStart + 10);
  ASSERT_TRUE(sdk_->seekTo({&dc, first, 60, 1, kDataSourceCard}));
  ASSERT_TRUE(vextest::WaitUntil([&] { return servers_.Stream().RecordQueries().size() == 1; }, 30000))
      << events_.Describe();
  EXPECT_EQ(servers_.Stream().RecordQueries()[0].query.startTime, static_cast<uint32_t>(first));
  ASSERT_TRUE(vextest::WaitUntil([&] { return playertest::PixelAt(window_, 80, 60) != 0; }, 30000))
      << events_.Describe();
  ASSERT_TRUE(vextest::WaitUntil([&] { return !Positions().empty(); }, 30000)) << events_.Describe();
  for (const int64_t position : Positions()) {
    EXPECT_GE(position, first);
    EXPECT_LT(position, first + 8);
  }

  const size_t entryQueries = servers_.Entry().Requests().size();
  const size_t before = Positions().size();
  const int32_t second = static_cast<int32_t>(RoadServers::kRecordStart + 1250);
  ASSERT_TRUE(sdk_->seekTo({&dc, second, 60, 1, kDataSourceCard}));
  ASSERT_TRUE(vextest::WaitUntil([&] { return servers_.Stream().RecordQueries().size() == 2; }, 30000));
  EXPECT_EQ(servers_.Stream().RecordQueries()[1].query.startTime, static_cast<uint32_t>(second));
  EXPECT_EQ(servers_.Entry().Requests().size(), entryQueries) << "the seek goes to the running session";
  ASSERT_TRUE(vextest::WaitUntil([&] { return !Positions(before).empty(); }, 30000)) << events_.Describe();
  for (const int64_t position : Positions(before)) {
    EXPECT_GE(position, second);
    EXPECT_LT(position, second + 8);
  }
  EXPECT_TRUE(sdk_->stopPlay(&dc));
}

// The timestamps of the pictures the player presented, by its log lines,
// from line `from` on.
std::vector<uint32_t> PresentedTimestamps(const std::vector<std::string>& lines, size_t from) {
  static const std::regex presented("UpdateByVideoRender = (\\d+)");
  std::vector<uint32_t> timestamps;
  for (size_t i = from; i < lines.size(); ++i) {
    std::smatch match;
    if (std::regex_search(lines[i], match, presented)) timestamps.push_back(std::stoul(match[1]));
  }
  return timestamps;
}

// The eight-second clip arrives unpaced, so when the user drags from the
// first record (its pictures from 10 s on, at 10000 ms and up) to the second
// (from 50 s into it, at 50000 ms and up) most of the first is still queued
// for the player: none of it is presented after the drag.
TEST_F(FacadeRoad, ADraggedPlaybackPresentsNothingOfTheOldTimeAfterTheDrag) {
  vexbase::DebugOutputCapture log;
  StartRoad(8000);
  const DeviceChannel dc = RoadServers::Channel(RoadServers::kRecordedChannel);
  ASSERT_TRUE(Play(dc, kToken));
  ASSERT_TRUE(sdk_->seekTo({&dc, static_cast<int32_t>(RoadServers::kRecordStart + 10), 60, 1, kDataSourceCard}));
  ASSERT_TRUE(vextest::WaitUntil([&] { return PresentedTimestamps(log.Lines(), 0).size() >= 10; }, 30000))
      << events_.Describe();
  const std::vector<uint32_t> firstTime = PresentedTimestamps(log.Lines(), 0);
  EXPECT_LT(firstTime.back(), 16000u) << "the first record plays";

  ASSERT_TRUE(sdk_->seekTo({&dc, static_cast<int32_t>(RoadServers::kRecordStart + 1250), 60, 1, kDataSourceCard}));
  const size_t mark = log.Lines().size();
  ASSERT_TRUE(vextest::WaitUntil([&] { return PresentedTimestamps(log.Lines(), mark).size() >= 25; }, 30000))
      << events_.Describe();
  for (const uint32_t timestamp : PresentedTimestamps(log.Lines(), mark)) {
    EXPECT_GE(timestamp, 50000u) << "a picture of the first record after the drag";
  }
  EXPECT_TRUE(sdk_->stopPlay(&dc));
}

// Talk audio spoken before the channel has a session waits for a control
// session, which sends it in pieces the stream server puts together again.
TEST_F(FacadeRoad, TalkAudioReachesTheStreamServerWhole) {
  StartRoad(1000);
  const DeviceChannel dc = RoadServers::Channel(RoadServers::kLiveChannel);
  ASSERT_TRUE(Play(dc, kToken));
  std::string spoken(20000, '\0');
  for (size_t i = 0; i < spoken.size(); ++i) spoken[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  ASSERT_TRUE(sdk_->speak(&dc, spoken.data(), static_cast<int32_t>(spoken.size())));
  const auto heard = [&] {
    cloudsim::stream::Bytes whole;
    for (const cloudsim::stream::TalkRecord& piece : servers_.Stream().Talk()) {
      whole.insert(whole.end(), piece.data.begin(), piece.data.end());
    }
    return whole;
  };
  ASSERT_TRUE(vextest::WaitUntil([&] { return heard().size() >= spoken.size(); }, 30000)) << events_.Describe();
  EXPECT_EQ(heard(), BytesOf(spoken));
  EXPECT_EQ(servers_.Stream().Talk()[0].userName, "carol");
  EXPECT_TRUE(sdk_->stopPlay(&dc));
}

// A channel keeps the token its camera logged in with: a later start with
// another token keeps the camera and its running session, asks the entry
// server nothing and logs in nowhere again.
TEST_F(FacadeRoad, ALaterTokenKeepsTheFirstOne) {
  StartRoad(1000);
  const DeviceChannel dc = RoadServers::Channel(RoadServers::kLiveChannel);
  const auto lastEntryToken = [&] {
    const auto requests = servers_.Entry().Requests();
    return requests.empty() ? cloudsim::stream::Bytes{} : requests.back().request.token;
  };
  ASSERT_TRUE(Play(dc, kToken));
  ASSERT_TRUE(sdk_->playLive(&dc));
  ASSERT_TRUE(events_.WaitFor(EventKind::NetState, kStreamLoginDone, dc.serial)) << events_.Describe();
  EXPECT_EQ(lastEntryToken(), BytesOf("login"));
  const IQZMediaPlayer* player = sdk_->getMediaPlayer(&dc);
  ASSERT_NE(player, nullptr);

  const size_t entryQueries = servers_.Entry().Requests().size();
  const size_t logins = servers_.Stream().Logins().size();
  for (const char* token : {kToken, kOtherToken}) {
    SCOPED_TRACE(token);
    ASSERT_TRUE(Play(dc, token));
    ASSERT_TRUE(sdk_->playLive(&dc));
    EXPECT_EQ(sdk_->getMediaPlayer(&dc), player) << "the channel's element is the first one";
  }
  // A rebuilt element (which may even sit at the old one's address) would ask
  // the entry server and log in again within moments, as the first did:
  // give it two seconds to show.
  const bool askedAgain = vextest::WaitUntil(
      [&] {
        return servers_.Entry().Requests().size() != entryQueries || servers_.Stream().Logins().size() != logins;
      },
      2000);
  EXPECT_FALSE(askedAgain) << "entry queries " << servers_.Entry().Requests().size() << ", logins "
                           << servers_.Stream().Logins().size();
  EXPECT_EQ(lastEntryToken(), BytesOf("login"));
  EXPECT_EQ(events_.Count(EventKind::NetState, kTokenInvalid), 0u);
  EXPECT_TRUE(sdk_->stopPlay(&dc));
}

}  // namespace
}  // namespace facadetest
