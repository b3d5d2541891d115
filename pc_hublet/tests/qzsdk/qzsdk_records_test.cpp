// Device-side record lists on the bed: the query stream the timeline's
// query opens on the fake facade, the history answers it fires from the
// facade's thread, the GB28181 list answers as the web-API client queues
// them, and what the segment cache and the client's relay window get.
#include <apigate/gb28181_api.h>
#include <apigate/sdk_result.h>
#include <gtest/gtest.h>
#include <netlet/netlet.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "activity/act_report.h"
#include "hub/notify_queue.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/store_registry.h"
#include "player_bed/player_bed.h"
#include "player_test_records.h"

namespace {

constexpr int32_t kHistoryNow = 1700000000;  // the bed's wall clock
constexpr uint32_t kHistoryWnd = 0x60001;

// The ids here, device 7 and channel 2 of store 11, are the ones HistoryToken and the ability test
// use, so a lookup by serial "sn-7" and one by number meet at the same channel.
SdkChannelInfo HistoryChannel(const char* serial, int32_t deviceType = 1) {
  SdkChannelInfo channel{};
  std::strcpy(channel.achSerial, serial);
  std::strcpy(channel.achDeviceId, "gb-id-7");
  channel.nStoreId = 11;
  channel.nDeviceAutoId = 7;
  channel.nChannelId = 2;
  channel.nDeviceTypeId = deviceType;
  return channel;
}

// Live and playback halves differ in channel (2 and 4) and in token text, so the key and token a
// stream was opened with show which half was taken.
DeviceTokenInfo HistoryToken(const char* serial, const char* live, const char* playback) {
  DeviceTokenInfo token{};
  token.nDeviceAutoId = 7;
  token.nLiveChannelId = 2;
  std::strcpy(token.achLiveDeviceId, live);
  std::strcpy(token.achLiveToken, "live-tok");
  std::strcpy(token.achPlaybackDeviceId, playback);
  token.nPlaybackChannelId = 4;
  std::strcpy(token.achPlaybackToken, "nvr-tok");
  std::strcpy(token.achSerial, serial);
  return token;
}

// Each test starts with one registered channel, "sn-7", and without a play token; a test that
// needs a token adds it itself. The store registry is a process-wide singleton that outlives the
// bed, so the destructor empties it, or the channel would still be known to the next test.
class DeviceRecords : public ::testing::Test {
 protected:
  DeviceRecords() {
    CStoreRegistry::GetInstance()->AddChannel(HistoryChannel("sn-7"));
    // Drops what building the bed made the facade do, so that a check for no calls at all speaks
    // of the test's own steps.
    native().ClearCalls();
  }
  ~DeviceRecords() override { CStoreRegistry::GetInstance()->ClearChannels(); }

  CQzSdk& module() { return bed_.module(); }
  playerbed::FakeNativeSdk& native() { return bed_.native(); }
  playerbed::RecordingRelay& relay() { return bed_.relay(); }

  // Plays the facade's answer to a history query. The callback gets the addresses of the caller's
  // key and ranges and comes from another thread; the pump afterwards runs what it left for the
  // bed's loop, so a test can check the outcome as soon as this returns.
  void Answer(const DeviceChannel& key, int32_t flags, const std::vector<std::pair<int32_t, int32_t>>& ranges) {
    native().FireFromForeignThread(
        [&](IQZNativeSDKCallback& callback) { callback.OnNet_NvrHistoryList(&key, flags, &ranges); });
    bed_.loop().Pump();
  }
  // Uses EXPECT because gtest's fatal assertions need a function returning void. An unknown serial
  // therefore marks the test as failed and hands back an info with nothing filled in.
  RecordSegmentInfo Segments(const char* serial) {
    RecordSegmentInfo info;
    EXPECT_TRUE(module().GetRecordSegments(serial, &info)) << serial;
    return info;
  }

  playerbed::PlayerBed bed_;
};

// A refused query answers 0 and leaves the facade untouched: no stream is opened that somebody
// would have to close.
TEST_F(DeviceRecords, AQueryNeedsASerialAKnownDeviceAndForADeviceStreamACachedToken) {
  EXPECT_EQ(module().QueryLocalHistory("", kHistoryNow - 600, 0), 0);
  EXPECT_EQ(module().QueryLocalHistory("sn-unknown", kHistoryNow - 600, 0), 0);
  EXPECT_EQ(module().QueryLocalHistory("sn-7", kHistoryNow - 600, 0), 0) << "never played: no token";
  EXPECT_TRUE(native().Calls().empty());
}

// An end of 0 means up to now, but a span covers at most one day, both ends counted. The first
// case starts at 1699900000 and so stops at 1699986399, short of the clock's 1700000000; the
// second starts an hour back and reaches the clock; the third keeps its given end, 1699999940.
TEST_F(DeviceRecords, TheTokenChoosesTheDevicesCardOrItsRecorderAndTheSpanEndsAtNow) {
  struct Case {
    const char* name;
    DeviceTokenInfo token;
    int32_t start;
    int32_t end;
    std::string key;
    std::pair<uint32_t, uint32_t> span;
  };
  const std::vector<Case> cases = {
      {"the card of a device without recorder", HistoryToken("sn-7", "cam-7", ""), kHistoryNow - 100000, 0,
       "cam-7/2/1", {kHistoryNow - 100000, kHistoryNow - 100000 + 86399}},
      {"a recorder", HistoryToken("sn-7", "cam-7", "nvr-7"), kHistoryNow - 3600, 0, "nvr-7/4/1",
       {kHistoryNow - 3600, kHistoryNow}},
      {"an end given", HistoryToken("sn-7", "", "nvr-7"), kHistoryNow - 3600, kHistoryNow - 60, "nvr-7/4/1",
       {kHistoryNow - 3600, kHistoryNow - 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    module().Registry().AddToken(c.token);
    native().ClearCalls();
    EXPECT_EQ(module().QueryLocalHistory("sn-7", c.start, c.end), 1);
    EXPECT_EQ(native().CallsOf("startPlay"), (std::vector<std::string>{"startPlay " + c.key}));
    EXPECT_EQ(native().CallsOf("queryNvrHistory"), (std::vector<std::string>{"queryNvrHistory " + c.key}));
    EXPECT_EQ(native().LastHistorySpan(), c.span);
    // Rebuilds the channel key from its text: "nvr-7/4/1" gives the id "nvr-7" from its first five
    // characters and channel 4 from the digit at index 6. A new case needs an id of five
    // characters and a channel of one digit, and its first letter picks the expected token.
    EXPECT_EQ(native().Element(DeviceChannel{c.key.substr(0, 5), static_cast<uint8_t>(c.key[6] - '0'), 1}).token,
              c.key[0] == 'c' ? "live-tok" : "nvr-tok");
    // Taken out by device 7 and live channel 2, also for the recorder cases that play channel 4,
    // so the next case finds just its own token.
    module().Registry().RemoveToken(7, 2);
  }
}

// The return value 1 says that the query was tried, not that an answer will come: with the
// stream's start scripted to fail it is still 1, though no history query goes out.
TEST_F(DeviceRecords, AQueryStreamThatDoesNotStartQueriesNothingButCountsAsTried) {
  module().Registry().AddToken(HistoryToken("sn-7", "cam-7", ""));
  native().Script("startPlay", false);
  EXPECT_EQ(module().QueryLocalHistory("sn-7", kHistoryNow - 600, 0), 1);
  EXPECT_TRUE(native().CallsOf("queryNvrHistory").empty());
}

// The reversed range {300, 200} is turned round and the list sorted by start. Ranges two seconds
// apart join, so {100, 150} and {152, 160} become {100, 160}; {163, 170} begins three seconds
// later and stays on its own.
TEST_F(DeviceRecords, ARecorderAnswerClosesItsStreamAddsMergedRecorderSpansAndTellsTheClient) {
  module().Registry().AddToken(HistoryToken("sn-7", "cam-7", "nvr-7"));
  Answer(DeviceChannel{"nvr-7", 4, 1}, 2 | 16 | 32, {{300, 200}, {100, 150}, {152, 160}, {163, 170}});

  EXPECT_EQ(native().CallsOf("stopPlay"), (std::vector<std::string>{"stopPlay nvr-7/4/1"}));
  const RecordSegmentInfo info = Segments("sn-7");
  EXPECT_EQ(info.recorderSpans, (std::vector<RecordSpan>{{100, 160}, {163, 170}, {200, 300}}));
  EXPECT_TRUE(info.deviceSpans.empty());
  const std::vector<playerbed::Told> told = relay().Of(WM_HUB_NVR_HISTORY_LIST);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].wParam, 4u);
  EXPECT_EQ(told[0].text, "sn-7");
}

// The first answer, with flags 0, is stored silently; the second carries 16 | 32 and brings the
// single notification. Merging works across answers too: 200 and 202 are two seconds apart, which
// leaves one span from 100 to 300.
TEST_F(DeviceRecords, CardAnswersCollectUntilTheLastOneTellsTheClient) {
  module().Registry().AddToken(HistoryToken("sn-7", "cam-7", ""));
  Answer(DeviceChannel{"cam-7", 2, 1}, 0, {{100, 200}});
  EXPECT_TRUE(relay().All().empty());
  Answer(DeviceChannel{"cam-7", 2, 1}, 16 | 32, {{202, 300}});
  EXPECT_EQ(Segments("sn-7").deviceSpans, (std::vector<RecordSpan>{{100, 300}}));
  const std::vector<playerbed::Told> told = relay().Of(WM_HUB_GB28181_QUERY_RECORD_RSP);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].wParam, 1u);
  EXPECT_EQ(told[0].text, "sn-7");
}

// No token links "cam-9" to a serial, so its ranges have nowhere to go. The stream must be stopped
// all the same, or it would stay open after its query was answered.
TEST_F(DeviceRecords, AnAnswerForADeviceWhoseTokenWentClosesItsStreamAndIsDropped) {
  Answer(DeviceChannel{"cam-9", 2, 1}, 16 | 32, {{100, 200}});
  EXPECT_EQ(native().CallsOf("stopPlay"), (std::vector<std::string>{"stopPlay cam-9/2/1"}));
  EXPECT_TRUE(relay().All().empty());
  RecordSegmentInfo info;
  EXPECT_FALSE(module().GetRecordSegments("sn-7", &info));
}

// The two timeline items lie three seconds apart and stay separate. The range {150, 210} would
// bridge them, which makes it a probe: sent with query kind 1 it must leave the list unchanged,
// sent later as a timeline item it joins everything into {100, 300}.
TEST_F(DeviceRecords, Gb28181ListItemsOfTheTimelineAreCollectedAndMergedAtTheirEnd) {
  RecordQueryParam query{};
  std::strcpy(query.key.achDeviceSn, "sn-gb");
  SdkTimelinePair first{100, 200};
  SdkTimelinePair second{203, 300};
  SdkTimelinePair third{150, 210};
  OnHubNotify(SDKMSG_GB28181_QUERY_RECORD_ITEM, &query, &first, sizeof query, sizeof first);
  OnHubNotify(SDKMSG_GB28181_QUERY_RECORD_ITEM, &query, &second, sizeof query, sizeof second);
  RecordQueryParam download = query;
  download.key.dwQueryKind = 1;  // the record-stream module's
  OnHubNotify(SDKMSG_GB28181_QUERY_RECORD_ITEM, &download, &third, sizeof download, sizeof third);
  bed_.loop().Pump();
  EXPECT_EQ(Segments("sn-gb").deviceSpans, (std::vector<RecordSpan>{{100, 200}, {203, 300}}));

  // Here nExtra of the result marks the end as another query's, although the query record passed
  // along is the timeline's own.
  SdkResult other{};
  other.nExtra = 1;
  OnHubNotify(SDKMSG_GB28181_QUERY_RECORD, &other, &query, sizeof other, sizeof query);
  bed_.loop().Pump();
  EXPECT_TRUE(relay().All().empty()) << "another purpose's end";

  OnHubNotify(SDKMSG_GB28181_QUERY_RECORD_ITEM, &query, &third, sizeof query, sizeof third);
  SdkResult done{};
  OnHubNotify(SDKMSG_GB28181_QUERY_RECORD, &done, &query, sizeof done, sizeof query);
  bed_.loop().Pump();
  EXPECT_EQ(Segments("sn-gb").deviceSpans, (std::vector<RecordSpan>{{100, 300}}));
  const std::vector<playerbed::Told> told = relay().Of(WM_HUB_GB28181_QUERY_RECORD_RSP);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].wParam, 1u);
}

// The two serials hold segments of different sources, so the clearing is seen to go by serial and
// not by source. A cleared serial then answers false, as one that was never filled does.
TEST_F(DeviceRecords, ClearingOneDeviceKeepsTheOthersAndAnEmptySerialClearsAll) {
  module().Registry().Segments().AddSegment("sn-a", kRecordSourceDevice, {1, 2});
  module().Registry().Segments().AddSegment("sn-b", kRecordSourceCloud, {1, 2});
  RecordSegmentInfo info;
  EXPECT_EQ(module().ClearRecordSegments("sn-a"), 0);
  EXPECT_FALSE(module().GetRecordSegments("sn-a", &info));
  EXPECT_TRUE(module().GetRecordSegments("sn-b", &info));
  EXPECT_EQ(module().ClearRecordSegments(""), 0);
  EXPECT_FALSE(module().GetRecordSegments("sn-b", &info));
}

// Three answers name the same window, and one of them is passed on: nExtra 0 is no warning, and a
// warning for "sn-other" does not match the device playing there. The window handle alone is thus
// not enough to accept a warning.
TEST_F(DeviceRecords, ALossWarningForTheWindowsDeviceIsToldAndItsSessionIsStillKeptAlive) {
  PlayWndInfo record = playertest::Window(kHistoryWnd, "sn-gb", "gb-id-7");
  record.nDeviceType = kGb28181DeviceTypeId;
  bed_.AddPlaying(record);
  GB28181Session session{};
  session.hPlayWnd = static_cast<int32_t>(kHistoryWnd);
  std::strcpy(session.achDeviceSn, "sn-gb");
  CActReport::GetInstance()->UpdateGbSession(session);
  GB28181Session otherDevice = session;
  std::strcpy(otherDevice.achDeviceSn, "sn-other");

  for (const auto& [warned, answered] : {std::pair{0, session}, std::pair{1, otherDevice}, std::pair{1, session}}) {
    SdkResult result{};
    result.nExtra = warned;
    OnHubNotify(SDKMSG_GB28181_LOSS_RATE, &result, const_cast<GB28181Session*>(&answered), sizeof result,
                sizeof answered);
  }
  bed_.loop().Pump();
  EXPECT_EQ(relay().Of(WM_HUB_GB28181_LOSS_RATE_RSP).size(), 1u);
  const std::vector<GB28181Session> kept = CActReport::GetInstance()->GbSessions();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_STREQ(kept[0].achDeviceSn, "sn-gb");
  // The report object is shared by the whole process, so the session is closed here, or later
  // tests would find it among the kept ones.
  CActReport::GetInstance()->CloseGbSessionByHandle(static_cast<int32_t>(kHistoryWnd));
}

// The capability record names device 7 but no channel; the channel comes from the store registry.
// Channel 2 is registered by the fixture and gets its answer once the record is stored, while
// channel 3 is not registered and gets 0 even with the device's record cached.
TEST_F(DeviceRecords, AChannelAbilityIsReadFromItsDevicesCachedRecord) {
  SdkQueryDeviceFunctionParam ask{11, 7, 2, 0, 0, 0};
  EXPECT_EQ(module().QueryDeviceFunction(&ask), 0) << "nothing cached";
  SdkDeviceFunctionInfo record{};
  record.nDeviceAutoId = 7;
  std::strcpy(record.achDeviceId, "gb-id-7");
  record.anFunction[4] = 6;
  module().Registry().Capabilities().StoreCapability(record);
  EXPECT_EQ(module().QueryDeviceFunction(&ask), 1);
  SdkQueryDeviceFunctionParam unknown{11, 7, 3, 0, 0, 0};
  EXPECT_EQ(module().QueryDeviceFunction(&unknown), 0);
}

}  // namespace
