/*
 * Table-driven tests of the accessors that read a play request: which stream rate is chosen,
 * whether a play time lies in the cloud window, and which device id, channel and token apply. The
 * tests build a PlayRequest with playertest::Request, overwrite the fields under test and compare
 * the accessor's answer, printing the row's name when a table row fails. They use neither the
 * player module nor an event loop, and every request is a local value, so the tests share no state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "modules/qzsdk/play/play_request_access.h"
#include "player_test_records.h"

namespace {

struct RateCase {
  const char* name;
  int32_t desired;
  std::vector<int32_t> offered;
  bool gb28181;
  int32_t chosen;
};

// The count is taken from the same list that fills nRates, so the two agree. A row's list must fit
// nRates, as the loop stores by index.
PlayRequest RateRequest(const RateCase& c) {
  PlayRequest request = playertest::Request(0x10000, "sn");
  request.stChannel.nUploadRate = c.desired;
  if (c.gb28181) request.stChannel.nDeviceTypeId = kGb28181DeviceTypeId;
  request.stToken.nRateCount = static_cast<int32_t>(c.offered.size());
  for (size_t i = 0; i < c.offered.size(); ++i) request.stToken.nRates[i] = c.offered[i];
  return request;
}

TEST(PlayRequestChooseRate, PicksTheOfferedRateNearerThanTheDesiredIsToZero) {
  // The distance to beat starts as the desired rate's own distance from 0, and a later rate must
  // be strictly nearer to replace an earlier one. For 1000, the offer 3000 is 2000 away, which is
  // not below 1000, so 1000 stays; 700 and 1300 are both 300 away, so the first is kept. A desired
  // 0 starts with distance 0, which nothing can beat. A desired -5 read as unsigned is a huge
  // distance, so 100 wins.
  const RateCase cases[] = {
      {"farther than the desired is from 0", 1000, {3000}, false, 1000},
      {"equally close: the first wins", 1000, {700, 1300}, false, 700},
      {"an exact match ends the search", 1000, {800, 1000, 900}, false, 1000},
      {"nearer one later in the list", 1000, {1300, 1100}, false, 1100},
      {"desired 0 stays", 0, {5, 10}, false, 0},
      {"nothing offered", 1000, {}, false, 1000},
      {"GB28181 keeps the desired", 1000, {900}, true, 1000},
      {"negative desired: any rate is nearer (unsigned best)", -5, {100}, false, 100},
  };
  for (const RateCase& c : cases) {
    EXPECT_EQ(play_request::ChooseRate(RateRequest(c)), c.chosen) << c.name;
  }
}

// A count beyond the list would read the cloud window start as a rate.
TEST(PlayRequestChooseRate, ACountBeyondTheListReadsOnlyTheList) {
  PlayRequest request = RateRequest({"", 1000, {}, false, 0});
  // The entries are all 3000, too far from 1000 to be chosen, while 999 in the cloud window start
  // is only 1 away. A read past the list would therefore show up as 999 in the result.
  for (int32_t& rate : request.stToken.nRates) rate = 3000;
  request.stToken.llCloudStart = 999;
  request.stToken.nRateCount = 1000;
  EXPECT_EQ(play_request::ChooseRate(request), 1000);
  request.stToken.nRateCount = -3;
  EXPECT_EQ(play_request::ChooseRate(request), 1000);
}

struct CoverCase {
  const char* name;
  bool gb28181;
  int64_t playTime;
  int32_t mode;
  bool covered;
};

TEST(PlayRequestIsPlayTimeCovered, OnlySeeksInsideTheCloudWindowOrGb28181) {
  // The window is half open: 1000 is covered, 2000 is not, and a seek counts only in mode 2. A
  // GB28181 device is covered whatever its time and mode, as the last two rows show with 0 and
  // 99999.
  const CoverCase cases[] = {
      {"start of the window", false, 1000, 2, true},
      {"inside", false, 1500, 2, true},
      {"end of the window", false, 2000, 2, false},
      {"before the window", false, 999, 2, false},
      {"not mode 2", false, 1500, 3, false},
      {"live", false, 0, 2, false},
      {"GB28181 live", true, 0, 0, true},
      {"GB28181 far outside", true, 99999, 3, true},
  };
  for (const CoverCase& c : cases) {
    PlayRequest request = playertest::Request(0x10000, "sn");
    if (c.gb28181) request.stChannel.nDeviceTypeId = kGb28181DeviceTypeId;
    request.llPlayTime = c.playTime;
    request.nRecordSource = c.mode;
    request.stToken.llCloudStart = 1000;
    request.stToken.llCloudEnd = 2000;
    EXPECT_EQ(play_request::IsPlayTimeCovered(request), c.covered) << c.name;
  }
}

// liveId and playbackId go into the token; deviceId, channel and token are the answers expected
// from the accessors.
struct SideCase {
  const char* name;
  bool gb28181;
  int64_t playTime;
  int32_t mode;
  const char* liveId;
  const char* playbackId;
  const char* deviceId;
  int32_t channel;
  const char* token;
};

TEST(PlayRequestSides, TheLiveOrPlaybackSideOfTheTokenAppliesAsTheRequestSays) {
  // Mode 2 mixes the sides: the token is the playback one even when the live id is present and
  // supplies id and channel. Playback in mode 3 needs a playback id, else all three answers fall
  // back to the live side. GB28181 ignores the token record and takes id and channel from the
  // channel record, with the serial standing in as token.
  const SideCase cases[] = {
      {"live", false, 0, 0, "live", "pb", "live", 1, "live-token"},
      {"playback with a playback id", false, 50, 3, "live", "pb", "pb", 9, "pb-token"},
      {"playback without a playback id", false, 50, 3, "live", "", "live", 1, "live-token"},
      {"mode 2 with a live id", false, 50, 2, "live", "pb", "live", 1, "pb-token"},
      {"mode 2 without a live id", false, 50, 2, "", "pb", "pb", 9, "pb-token"},
      {"GB28181", true, 50, 2, "live", "pb", "gb-id", 4, "sn"},
  };
  for (const SideCase& c : cases) {
    // Channel 4 belongs to the channel record, and the token's channels are set to 1 and 9 below,
    // so the number returned tells which source was read. Request also copies 4 into
    // nLiveChannelId, which is why that field must be set again afterwards.
    PlayRequest request = playertest::Request(0x10000, "sn", 7, 4);
    if (c.gb28181) request.stChannel.nDeviceTypeId = kGb28181DeviceTypeId;
    std::strcpy(request.stChannel.achDeviceId, "gb-id");
    request.llPlayTime = c.playTime;
    request.nRecordSource = c.mode;
    DeviceTokenInfo& token = request.stToken;
    std::strcpy(token.achLiveDeviceId, c.liveId);
    std::strcpy(token.achPlaybackDeviceId, c.playbackId);
    std::strcpy(token.achLiveToken, "live-token");
    std::strcpy(token.achPlaybackToken, "pb-token");
    token.nLiveChannelId = 1;
    token.nPlaybackChannelId = 9;
    EXPECT_EQ(play_request::DeviceId(request), c.deviceId) << c.name;
    EXPECT_EQ(play_request::ChannelIndex(request), c.channel) << c.name;
    EXPECT_EQ(play_request::DeviceToken(request), c.token) << c.name;
    EXPECT_EQ(play_request::DeviceSerial(request), "sn") << c.name;
  }
}

TEST(PlayRequestSides, AFullSerialFieldIsReadWithinItsBounds) {
  PlayRequest request = playertest::Request(0x10000, "");
  // The field is filled to its last byte with no terminating zero, so the accessor has to stop at
  // the field's size instead of searching for the end of a string.
  std::memset(request.stChannel.achSerial, 'a', sizeof(request.stChannel.achSerial));
  EXPECT_EQ(play_request::DeviceSerial(request).size(), sizeof(request.stChannel.achSerial));
  EXPECT_EQ(play_request::Window(request), 0x10000u);
}

}  // namespace
