// Channel lists, device status, viewer counts, play tokens and stream
// limits end to end, the channel cache read back through Get_ChannelList.
#include "store_fixture.h"

#include "requests/stores/webinterface_stores.h"
#include "vexor/base/clock.h"

namespace {

// The tests share Play, which fills in the channel half of a play request; the token half starts
// out cleared and is what the service's answer has to supply.
class ApigateStoreDevices : public StoreFixture {
 protected:
  // The serial is the same for every device passed in, so only the numeric arguments tell the
  // requests apart.
  static PlayRequest Play(int32_t device, int32_t channel, int32_t rate) {
    PlayRequest play{};
    play.stChannel.nDeviceAutoId = device;
    play.stChannel.nChannelId = channel;
    play.stChannel.nUploadRate = rate;
    std::strcpy(play.stChannel.achSerial, "VXT000000000003");
    return play;
  }
};

TEST_F(ApigateStoreDevices, ChannelListAppendsFreshRecordsToTheCache) {
  ASSERT_EQ(Sdk_Get_Channel_List("301,302"), 0);
  auto notices = WaitNotices(1);
  EXPECT_EQ(notices[0].msgId, SDKMSG_GET_CHANNEL_LIST);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  EXPECT_EQ(SentTo(kBase).back().request.Value("store_id"), "301,302");
  std::vector<SdkChannelInfo> channels;
  // The notice carries only the outcome; the channels themselves are read from the library's
  // cache, so this call belongs after it.
  Get_ChannelList(&channels);
  ASSERT_EQ(channels.size(), 9u);
  for (size_t i = 0; i < channels.size(); ++i) {
    // Positions run from 0 to 8 through both stores and do not restart with the second one.
    EXPECT_EQ(channels[i].nListPos, static_cast<int32_t>(i));
    EXPECT_EQ(channels[i].bListed, 1);
  }
  EXPECT_EQ(channels[3].nDeviceAutoId, 7003);
  EXPECT_EQ(channels[3].nChannelStatus, 1);
  EXPECT_EQ(channels[5].nChannelStatus, 0) << "the stock-room channel is off";
  EXPECT_EQ(channels[7].nChannelStatus, 0) << "the offline device";
  EXPECT_EQ(channels[8].nDeviceTypeId, kGb28181DeviceTypeId);
  EXPECT_STREQ(channels[8].achDeviceId, "Gb34020000001320000005");

  // An element without "index", "channel_status" or "device_id" does not
  // inherit them from the element before it.
  Script(kBase, "GET", "/fastDevice/channel_list", 0,
         R"([{"device_auto_id":"1","channel_id":"1","device_id":"Gbx","index":5,"channel_status":1,)"
         R"("device_type_id":2},{"device_auto_id":"2","channel_id":"1","device_id":"gb","device_type_id":"2"}])");
  ASSERT_EQ(Sdk_Get_Channel_List("1"), 0);
  WaitNotices(2);
  channels.clear();
  Get_ChannelList(&channels);
  // Two records and not eleven: the second list took the place of the first in the cache.
  ASSERT_EQ(channels.size(), 2u);
  // The "Gb" prefix of the device id decides the type and overrides the device_type_id of 2 in the
  // answer.
  EXPECT_EQ(channels[0].nDeviceTypeId, kGb28181DeviceTypeId);
  // Index and channel status are read here although the element gives them as numbers and not as
  // strings.
  EXPECT_EQ(channels[0].nIndex, 5);
  EXPECT_EQ(channels[1].nIndex, 0);
  EXPECT_EQ(channels[1].nChannelStatus, 0);
  EXPECT_EQ(channels[1].nDeviceTypeId, 2) << "a lower-case g is no GB28181 id";
}

TEST_F(ApigateStoreDevices, FlashListPagesAndSkipsMisshapenRows) {
  ASSERT_EQ(Sdk_Get_FastChannel_List(256), 0);
  auto notices = WaitNotices(1);
  EXPECT_EQ(notices[0].msgId, SDKMSG_GET_FAST_CHANNEL_LIST);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  // An argument of 256 asks for page 0, and then the page key is left out of the request.
  EXPECT_EQ(SentTo(kBase).back().request.Find("page"), nullptr);
  EXPECT_EQ(SentTo(kBase).back().request.Value("limit"), "12000");
  std::vector<SdkChannelInfo> channels;
  Get_ChannelList(&channels);
  EXPECT_EQ(channels.size(), 9u);

  Script(kBase, "GET", "/FastDevice/flash_channel_list", 0,
         R"({"data":[["1","d","2","3","a","1","1000","2","0","0","1"],["1","d","2","3","a","1","1000","2","0","0"],)"
         R"(["1","Gbq","4","1","b","1","700","1","2","0","0"]]})");
  ASSERT_EQ(Sdk_Get_FastChannel_List(300), 0);
  notices = WaitNotices(2);
  // The page comes from the part above 256: 300 - 256 = 44, both in the request and in the result.
  EXPECT_EQ(notices[1].Result().nExtra, 44);
  EXPECT_EQ(SentTo(kBase).back().request.Value("page"), "44");
  channels.clear();
  Get_ChannelList(&channels);
  // Complete rows have eleven entries. The middle row has ten and is dropped without failing the
  // rest of the page.
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_EQ(channels[1].nListPos, 1) << "the short row does not count";
  EXPECT_EQ(channels[1].nDeviceTypeId, kGb28181DeviceTypeId);
  // The index is the ninth entry of the row, the only 2 in it.
  EXPECT_EQ(channels[1].nIndex, 2);

  sim_->ClearScripts();
  Script(kBase, "GET", "/FastDevice/flash_channel_list", 0, R"({"data":[]})");
  ASSERT_EQ(Sdk_Get_FastChannel_List(1), 0);
  notices = WaitNotices(3);
  EXPECT_EQ(notices[2].Result().nCode, 2) << "an empty page";
}

TEST_F(ApigateStoreDevices, DeviceStatusAndViewerCounts) {
  SdkChannelInfo channel{};
  channel.nStoreId = 301;
  channel.nDeviceAutoId = 7003;
  // Only the store and the device id are filled in; the rest of the record stays zero.
  ASSERT_EQ(Sdk_Get_Device_Status(&channel), 0);
  auto notices = WaitNotices(1);
  ASSERT_EQ(notices[0].msgId, SDKMSG_GET_DEVICE_STATUS);
  const auto status = Record<SdkDeviceStatusInfo>(notices[0].extra);
  EXPECT_EQ(status.nStoreId, 301);
  EXPECT_EQ(status.nStatus, 1);
  ASSERT_EQ(status.nChannelCount, 4);
  EXPECT_EQ(status.stChannels[2].nChannelId, 3);
  // Channel 3 is the stock-room channel, off here just as in the channel list.
  EXPECT_EQ(status.stChannels[2].nStatus, 0);
  EXPECT_EQ(SentTo(kBase).back().request.rawQuery.find("&av=1.1&device_id=7003&platform=pc") != std::string::npos,
            true);

  sim_->InjectFault(cloudsim::RouteKey{kBase, "GET", "/device/device_status"}, cloudsim::Fault::Refuse());
  ASSERT_EQ(Sdk_Get_Device_Status(&channel), 0);
  notices = WaitNotices(2);
  EXPECT_EQ(notices[1].Result().nCode, 1);
  // On failure the extra bytes have the size of the channel record that was posted, not of a
  // status record, so a reader must look at the code before decoding them.
  EXPECT_EQ(notices[1].extra.size(), sizeof(SdkChannelInfo));
  sim_->ClearScripts();

  ASSERT_EQ(Sdk_Get_Devices_Viewing("7003,0,7001"), 0);
  // The zero in the list is skipped, which leaves two devices: two results and five viewer items
  // make seven notices.
  notices = WaitNotices(2 + 7);
  const auto results = OfId(notices, SDKMSG_GET_DEVICE_VIEWING);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].Result().nExtra, 7003);
  EXPECT_EQ(results[1].Result().nExtra, 7001);
  const auto items = OfId(notices, SDKMSG_GET_DEVICE_VIEWING_ITEM);
  ASSERT_EQ(items.size(), 5u);
  const auto front = Record<SdkDeviceViewingItem>(items[0].data);
  EXPECT_EQ(front.nDeviceAutoId, 7003);
  EXPECT_EQ(front.nViews, 1);
  EXPECT_EQ(Sent(kStats, "/device/viewing").size(), 2u);
}

// Twelve viewer counts held by a slow service take five workers; an
// unrelated request runs on the sixth at once, not after them.
TEST_F(ApigateStoreDevices, ASlowEndpointDoesNotHoldAnUnrelatedRequest) {
  // The delay of 60,000 ms is far longer than the test should take; ReleaseHeld ends it early.
  sim_->InjectFault(cloudsim::RouteKey{kStats, "GET", "/device/viewing"}, cloudsim::Fault::Delay(60'000));
  for (int i = 0; i < 12; ++i) ASSERT_EQ(Sdk_Get_Device_Viewing(7001), 0);
  SdkChannelInfo channel{};
  channel.nStoreId = 301;
  channel.nDeviceAutoId = 7003;
  ASSERT_EQ(Sdk_Get_Device_Status(&channel), 0);
  // Waiting for a single notice is the point: had the status request queued behind the viewer
  // counts, none would arrive while they are held.
  const auto first = WaitNotices(1);
  EXPECT_EQ(first[0].msgId, SDKMSG_GET_DEVICE_STATUS);
  EXPECT_EQ(first[0].Result().nCode, 0);
  EXPECT_TRUE(OfId(host_.Notices(), SDKMSG_GET_DEVICE_VIEWING).empty()) << "the viewer counts are still held";

  // The held answers are released before the fault is lifted; requests that had not started by
  // then run without a delay.
  sim_->ReleaseHeld();
  sim_->ClearScripts();
  // All twelve results must arrive, so requests for the same device neither replace each other nor
  // get lost while they wait.
  ASSERT_TRUE(vextest::WaitUntil([&] { return OfId(host_.Notices(), SDKMSG_GET_DEVICE_VIEWING).size() == 12u; }));
  const auto viewing = OfId(host_.Notices(), SDKMSG_GET_DEVICE_VIEWING);
  for (const RecordedNotice& notice : viewing) EXPECT_EQ(notice.Result().nExtra, 7001);
}

TEST_F(ApigateStoreDevices, DevicesStatusReportsEveryChannelOfTheStores) {
  ASSERT_EQ(Sdk_Get_Devices_Status("302"), 0);
  // One result notice is followed by one item for each of the store's three channels.
  const auto notices = WaitNotices(4);
  EXPECT_EQ(notices[0].msgId, SDKMSG_GET_DEVICES_STATUS);
  const auto gate = Record<SdkChannelInfo>(notices[3].data);
  EXPECT_EQ(gate.nDeviceAutoId, 7005);
  EXPECT_STREQ(gate.achDeviceId, "Gb34020000001320000005");
  EXPECT_EQ(gate.nChannelStatus, 1);
}

TEST_F(ApigateStoreDevices, PlayTokenCarriesTheStreamIdentityOfTheDevice) {
  PlayRequest play = Play(7003, 1, 700);
  // The second argument is the kind of play: 1 is live, 2 a seek and 6 a restart.
  ASSERT_EQ(Sdk_Get_Device_Token(&play, 6), 0);
  const auto notices = WaitNotices(1);
  ASSERT_EQ(notices[0].msgId, SDKMSG_GET_DEVICE_TOKEN);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  EXPECT_EQ(notices[0].Result().nExtra, 1) << "restart is reported as live";
  const auto answer = Record<PlayRequest>(notices[0].extra);
  // The request was posted with nSeq 0; the number is filled in on the way.
  EXPECT_EQ(answer.nSeq, 1);
  EXPECT_EQ(answer.stToken.nDeviceAutoId, 7003);
  EXPECT_STREQ(answer.stToken.achLiveDeviceId, "VlhUMDAwMDAwMDAwMDAz");
  EXPECT_STREQ(answer.stToken.achSerial, "VXT000000000003");
  EXPECT_EQ(std::strlen(answer.stToken.achLiveToken) % 4, 0u);
  // Making one side a std::string compares the characters; two plain arrays would compare as
  // addresses and always differ.
  EXPECT_NE(std::string(answer.stToken.achLiveToken), answer.stToken.achPlaybackToken);
  ASSERT_EQ(answer.stToken.nRateCount, 3);
  EXPECT_EQ(answer.stToken.nRates[2], 700);
  // The cloud span covers seven days, 604,800 seconds.
  EXPECT_EQ(answer.stToken.llCloudEnd - answer.stToken.llCloudStart, 7 * 24 * 3600);
  EXPECT_EQ(answer.stToken.nPlaybackChannelId, 1);
  EXPECT_EQ(Sent(kStandard, "/device/channel/batch_check").size(), 0u) << "the widget flag is clear";
}

// The simulator's recordings end a minute before its server time: the span
// ends at the earlier of the two, never at the server time.
TEST_F(ApigateStoreDevices, TheCloudSpanEndsAtTheEarlierOfServerTimeAndEndTime) {
  // The clock is read before and after the request, so the server time used in the answer lies
  // between the two readings, both cut to whole seconds.
  const int64_t before = vexbase::Clock().WallTimeMs() / 1000;
  PlayRequest play = Play(7003, 1, 700);
  ASSERT_EQ(Sdk_Get_Device_Token(&play, 6), 0);
  const auto notices = WaitNotices(1);
  ASSERT_EQ(notices[0].msgId, SDKMSG_GET_DEVICE_TOKEN);
  ASSERT_EQ(notices[0].Result().nCode, 0);
  const int64_t after = vexbase::Clock().WallTimeMs() / 1000;
  const auto answer = Record<PlayRequest>(notices[0].extra);
  // With readings of 1000 and 1002, the end must lie between 940 and 942. A span that ran to the
  // server time would end at 1000 or later and break the upper bound.
  EXPECT_GE(answer.stToken.llCloudEnd, before - 60);
  EXPECT_LE(answer.stToken.llCloudEnd, after - 60) << "the span must not run to the server time";
}

TEST_F(ApigateStoreDevices, ViewingCheckRefusesAFullStoreAndAFailedCheckLeavesTheTokenStanding) {
  // The viewing check runs only with this flag set; the token test above leaves it clear and sends
  // none.
  manager_->SetWidgetFlag(1);
  PlayRequest play = Play(7003, 2, 700);
  // The token request itself succeeds; the code 120 below comes from the check that follows it and
  // replaces the token's result.
  ASSERT_EQ(Sdk_Get_Device_Token(&play, 1), 0);
  auto notices = WaitNotices(1);
  EXPECT_EQ(notices[0].Result().nCode, 120) << "store 301 has its two streams open";
  const auto checks = Sent(kStandard, "/device/channel/batch_check");
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].request.body, "devices=[{\"device_auto_id\":\"7003\",\"channel_id\":\"2\",\"type\":\"sub\"}]");

  sim_->InjectFault(cloudsim::RouteKey{kStandard, "POST", "/device/channel/batch_check"}, cloudsim::Fault::NonJson());
  ASSERT_EQ(Sdk_Get_Device_Token(&play, 1), 0);
  notices = WaitNotices(2);
  EXPECT_EQ(notices[1].Result().nCode, 0) << "a check that cannot be read leaves the token's result";
  // The token is delivered along with the result, so playing can go on without the check.
  EXPECT_NE(Record<PlayRequest>(notices[1].extra).stToken.achLiveToken[0], 0);
  sim_->InjectFault(cloudsim::RouteKey{kStandard, "POST", "/device/channel/batch_check"}, cloudsim::Fault::Close());
  ASSERT_EQ(Sdk_Get_Device_Token(&play, 1), 0);
  notices = WaitNotices(3);
  EXPECT_EQ(notices[2].Result().nCode, 0) << "a check that cannot be sent leaves the token's result";

  // Seeks never run the check.
  ASSERT_EQ(Sdk_Get_Device_Token(&play, 2), 0);
  notices = WaitNotices(4);
  EXPECT_EQ(notices[3].Result().nCode, 0);
  // The three checks are the refused one, the unreadable one and the one whose connection was
  // closed; the seek added none.
  EXPECT_EQ(Sent(kStandard, "/device/channel/batch_check").size(), 3u);
}

TEST_F(ApigateStoreDevices, BatchCheckChangesOnlyTheChannelsTheAnswerNames) {
  Script(kStandard, "POST", "/device/channel/batch_check", 0,
         R"({"items":[{"device_auto_id":"7002","channel_id":"2","is_opened":"0"}]})");
  // The fields are device, channel, kind of stream and nIsOpened. The 7 is a marker that shows
  // which entries the answer changed.
  SdkDeviceLimitItem items[3] = {{7002, 1, 0, 7}, {7002, 2, 4, 7}, {7001, 1, 2, 7}};
  ASSERT_EQ(Sdk_Check_Device_Limit(items, 3), 0);
  auto notices = WaitNotices(1);
  ASSERT_EQ(notices[0].msgId, SDKMSG_GET_DEVICE_TOKEN2);
  EXPECT_EQ(notices[0].Result().nExtra, 3);
  // Three records of four 32-bit integers, 3 * 16 = 48 bytes.
  ASSERT_EQ(notices[0].extra.size(), 48u);
  SdkDeviceLimitItem back[3];
  std::memcpy(back, notices[0].extra.data(), sizeof(back));
  // Device 7002 is named in the answer, but with channel 2. An entry matches only if both device
  // and channel agree, so channel 1 keeps its 7.
  EXPECT_EQ(back[0].nIsOpened, 7);
  EXPECT_EQ(back[1].nIsOpened, 0);
  EXPECT_EQ(back[2].nIsOpened, 7);
  std::string url;
  std::string body;
  // The builder is called directly to compare the whole body: stream kinds 0, 4 and 2 become
  // "master", "sub" and "playback".
  BuildChannelBatchCheckUrl(items, 3, &url, &body);
  EXPECT_EQ(body,
            "devices=[{\"device_auto_id\":\"7002\",\"channel_id\":\"1\",\"type\":\"master\"},"
            "{\"device_auto_id\":\"7002\",\"channel_id\":\"2\",\"type\":\"sub\"},"
            "{\"device_auto_id\":\"7001\",\"channel_id\":\"1\",\"type\":\"playback\"}]");

  ASSERT_EQ(Sdk_Check_Device_Limit(items, 1), 0);
  // The single check brings no notice, so the journal is watched for a second request to be sure
  // it was really sent.
  ASSERT_TRUE(WaitSent(kStandard, "/device/channel/batch_check", 2));
  ASSERT_EQ(Sdk_Check_Store_Limit(nullptr), 0);  // its result closes the wait
  // The batch of three and the store limit make two notices; one from the single check would stand
  // between them or make a third.
  notices = WaitNotices(2);
  EXPECT_EQ(notices.size(), 2u) << "a single check reports nothing";
  EXPECT_EQ(notices[1].msgId, SDKMSG_CHECK_STORE_LIMIT);
}

TEST_F(ApigateStoreDevices, StoreLimitReadsItsOwnCodes) {
  SdkStoreLimitParam param{0x10001, 301, 77, 0};
  ASSERT_EQ(Sdk_Check_Store_Limit(&param), 0);
  auto notices = WaitNotices(1);
  EXPECT_EQ(notices[0].Result().nCode, 2) << "two of two open: within the limit";
  auto back = Record<SdkStoreLimitParam>(notices[0].extra);
  // The window handle and the check time are not sent to the service; they come back so the caller
  // can match the answer to its window.
  EXPECT_EQ(back.hPlayWnd, 0x10001u);
  EXPECT_EQ(back.nCheckTime, 77);
  EXPECT_EQ(Sent(kStandard, "/device/channel/limit/all")[0].request.body, "store_ids=301");

  Script(kStandard, "POST", "/device/channel/limit/all", 0,
         R"({"items":[{"is_effective":"1","allowed_opened_count":"4","real_opened_count":"6"}]})");
  ASSERT_EQ(Sdk_Check_Store_Limit(&param), 0);
  notices = WaitNotices(2);
  // Here code 0 means the store is over its limit, while 2 above means it is within it, so 0 must
  // not be read as all clear.
  EXPECT_EQ(notices[1].Result().nCode, 0);
  // Six streams are open and four are allowed, which leaves 6 - 4 = 2 too many.
  EXPECT_EQ(Record<SdkStoreLimitParam>(notices[1].extra).nExceedCount, 2);
}

TEST(ApigateStorePlayRate, NearestRateOfTheTokenList) {
  // Each row gives the requested rate, the rates the token offers, the device type and the rate
  // expected to be played.
  struct Case {
    int32_t requested;
    std::vector<int32_t> rates;
    int32_t type;
    int32_t expected;
  } cases[] = {
      {700, {2000, 1000}, 0, 1000}, {700, {700, 2000}, 0, 700}, {500, {1200}, 0, 500},
      {700, {2000, 1000}, kGb28181DeviceTypeId, 700}, {1500, {2000, 1000, 1400}, 0, 1400},
  };
  // From 2000, 1000 and 1400, a request for 1500 takes 1400, which is 100 away against 500 for the
  // others. A list with a single rate and a GB28181 device both keep the requested rate, even
  // where the list does not offer it.
  for (const Case& c : cases) {
    PlayRequest play{};
    play.stChannel.nUploadRate = c.requested;
    play.stChannel.nDeviceTypeId = c.type;
    // The count must be set along with the rates, since the array itself does not show how many of
    // its entries are in use.
    play.stToken.nRateCount = static_cast<int32_t>(c.rates.size());
    for (size_t i = 0; i < c.rates.size(); ++i) play.stToken.nRates[i] = c.rates[i];
    EXPECT_EQ(NearestPlayRate(&play), c.expected) << c.requested;
  }
}

}  // namespace
