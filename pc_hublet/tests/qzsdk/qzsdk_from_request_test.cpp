// The window record a token-answered request starts: stream, channel and
// rate chosen for live, playback and GB28181 requests.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include <string>

#include "modules/qzsdk/play/play_wnd_from_request.h"
#include "player_test_records.h"

namespace {

// Each row holds the request's inputs and then the five record fields that vary with them; fields
// expected to be the same for every row are checked directly in the test body.
struct FromRequestCase {
  const char* name;
  int64_t playTime;
  int32_t recordSource;
  int32_t channelRate;
  std::vector<int32_t> rates;
  const char* liveId;
  const char* playbackId;
  bool gb28181;
  const char* url;
  // Expected:
  const char* streamId;
  int32_t channelIndex;
  int32_t rate;
  int32_t state;
};

class PlayWndFromRequest : public ::testing::TestWithParam<FromRequestCase> {};

TEST_P(PlayWndFromRequest, ChoosesStreamChannelAndRate) {
  const FromRequestCase& c = GetParam();
  PlayRequest request = playertest::Request(0x50001, "dev-sn", 7, 1);
  request.llPlayTime = c.playTime;
  request.nRecordSource = c.recordSource;
  request.stChannel.nUploadRate = c.channelRate;
  // The channel record (9, "gb-id") and the token's live side (1) and playback side (4) all carry
  // different numbers, so the expected channel index shows which source was used.
  request.stChannel.nChannelId = 9;
  std::strcpy(request.stChannel.achDeviceId, "gb-id");
  std::strcpy(request.stChannel.achAlias, "door");
  if (c.gb28181) request.stChannel.nDeviceTypeId = kGb28181DeviceTypeId;
  request.stToken.nLiveChannelId = 1;
  request.stToken.nPlaybackChannelId = 4;
  std::strcpy(request.stToken.achLiveDeviceId, c.liveId);
  std::strcpy(request.stToken.achPlaybackDeviceId, c.playbackId);
  // Rates are appended through the request's own counter, so a row with an empty list leaves the
  // token offering no rates at all.
  for (int32_t rate : c.rates) request.stToken.nRates[request.stToken.nRateCount++] = rate;

  const PlayWndInfo record = play_wnd::FromRequest(request, c.url);
  EXPECT_EQ(record.hWnd, 0x50001u);
  EXPECT_STREQ(record.achDeviceId, c.streamId);
  EXPECT_EQ(record.nChannelIndex, c.channelIndex);
  EXPECT_EQ(record.nRate, c.rate);
  EXPECT_EQ(record.emState, c.state);
  EXPECT_STREQ(record.achDeviceSn, "dev-sn");
  EXPECT_STREQ(record.achAlias, "door");
  EXPECT_EQ(record.llPlayTime, c.playTime);
  EXPECT_EQ(record.nDeviceAutoId, 7);
}

// With rate 3 wanted and 1, 5 and 2 offered, the distances are 2, 2 and 1, so 2 is chosen. A
// wanted 0 stays 0 whatever is offered. The GB28181 row keeps 6 although only 1 and 5 are offered,
// because neither its rate nor its stream comes from the token. Playback rows expect rate 0, or 2
// once a URL is given.
INSTANTIATE_TEST_SUITE_P(
    Requests, PlayWndFromRequest,
    ::testing::Values(
        FromRequestCase{"LiveRateZeroStaysZero", 0, 0, 0, {1, 5, 2}, "live", "back", false, "", "live", 1, 0, em_RVC},
        FromRequestCase{"LiveNearestRateFirstOnTies", 0, 0, 3, {1, 5, 2}, "live", "", false, "", "live", 1, 2, em_RVC},
        FromRequestCase{"CloudWithoutLiveIdPlaysThePlaybackSide", 1700000000, 2, 3, {}, "", "back", false, "", "back",
                        4, 0, em_Playback},
        FromRequestCase{"DeviceRecordsWithoutPlaybackIdPlayTheLiveSide", 1700000000, 1, 3, {}, "live", "", false, "",
                        "live", 1, 0, em_Playback},
        FromRequestCase{"PlaybackOfAUrlIsALink", 1700000000, 1, 3, {}, "live", "back", false, "https://m/x.m3u8",
                        "back", 4, 2, em_Playback},
        FromRequestCase{"Gb28181UsesTheChannelRecord", 0, 0, 6, {1, 5}, "live", "", true, "", "gb-id", 9, 6, em_RVC}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayWndFromRequestVolume, AVolumeBelowOneStartsMuted) {
  for (const int32_t volume : {0, -3, 1, 60}) {
    PlayRequest request = playertest::Request(1, "sn");
    // The starting volume travels as a raw int32 in the first bytes of abHost2, so it is copied in
    // bytewise.
    std::memcpy(request.abHost2, &volume, sizeof(volume));
    const PlayWndInfo record = play_wnd::FromRequest(request, nullptr);
    // The volume is kept as given, even -3; only the mute flag is derived from it, so 0 and -3
    // give 1 while 1 and 60 give 0.
    EXPECT_EQ(record.nVolume, volume);
    EXPECT_EQ(record.nMute, volume < 1 ? 1 : 0) << volume;
  }
}

}  // namespace
