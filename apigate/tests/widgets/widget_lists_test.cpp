// The widget lists end to end: widget channels into the channel cache with
// the telephone map refreshed first, the telephone map alone, widget stores
// into the store cache, widget scenes and the business account, with the
// service's codes reported as they arrived.
#include "widget_fixture.h"

namespace {

// Runs each list request through the real pool against the simulator and checks the target sent,
// the notices returned and the caches left in the manager. Run posts a request and waits for its
// final notice; RunChannels, RunTelephone and RunStores wrap it and require that notice to be the
// sole one. Scripts and faults on the simulator can outlast a request, so tests clear them before
// moving to another kind of answer. Channels and stores are handed out by their getters, so those
// caches must be filled again before another check.
constexpr char kChannelPath[] = "/device/get_widget_control_device";
constexpr char kStorePath[] = "/widget/filter/store";
constexpr char kScenePath[] = "/business/config/widget_scene";
constexpr char kAccountPath[] = "/billing/account/payment_deadline";

SdkWidgetChannelListParam ChannelParam(int storeId, const char* widgetId, int userData) {
  SdkWidgetChannelListParam param{};
  param.nStoreId = storeId;
  // The record is zero-filled and one byte is held back, so the id stays terminated even when it
  // is cut to fit.
  std::strncpy(param.achWidgetID, widgetId, sizeof(param.achWidgetID) - 1);
  param.nUserData = userData;
  return param;
}

class ApigateWidgetLists : public WidgetFixture {
 protected:
  // Posts one request and returns what it sent up to its final result,
  // which follows every cache update (the caches live in the manager, so the
  // pool is not stopped here).
  template <typename Post>
  std::vector<RecordedNotice> Run(Post post, int finalId) {
    // Both counts are taken before the post, since a test may run the same request several times:
    // with one earlier result, the wait is for the second and is not satisfied by the first.
    const size_t before = host_.Notices().size();
    const size_t finals = OfId(host_.Notices(), finalId).size();
    EXPECT_EQ(post(), 0);
    WaitFor(finalId, finals + 1);
    return Since(before);
  }

  SdkResult RunChannels(SdkWidgetChannelListParam param) {
    const auto notices = Run([&] { return Sdk_Get_Widget_Channel_List(&param); }, SDKMSG_GET_WIDGET_CHANNEL_LIST);
    // A single notice also means the telephone refresh made on the way reports no result of its
    // own.
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices.back().extra.empty());
    return notices.back().Result();
  }

  SdkResult RunTelephone(SdkWidgetChannelListParam param) {
    const auto notices = Run([&] { return Sdk_Get_Hum_Tel_Channel_List(&param); }, SDKMSG_GET_HUM_TEL_CHANNEL_LIST);
    EXPECT_EQ(notices.size(), 1u);
    return notices.back().Result();
  }

  SdkResult RunStores(const char* widgetId) {
    const auto notices = Run([&] { return Sdk_Get_Widget_Store_List(widgetId); }, SDKMSG_GET_WIDGET_STORE_LIST);
    EXPECT_EQ(notices.size(), 1u);
    return notices.back().Result();
  }

  std::map<std::string, int32_t> TelephoneMap() {
    std::map<std::string, int32_t> map;
    // Reading does not empty the map, so a test can look at it before and after a request to see
    // that it was kept.
    Get_HumanAlarmTelList(&map);
    return map;
  }

  // Hands the cached channels over, so the next call sees just what later answers added.
  std::vector<SdkChannelInfo> TakeChannels() {
    std::vector<SdkChannelInfo> channels;
    Get_ChannelList(&channels);
    return channels;
  }
};

TEST_F(ApigateWidgetLists, ChannelListRefreshesTheTelephoneMapThenFillsTheCache) {
  const SdkResult result = RunChannels(ChannelParam(0, "", 0x77));
  const auto sent = Sent(kBase, kChannelPath);
  ASSERT_EQ(sent.size(), 2u);
  const std::string start = std::string(kChannelPath) + "?&av=1&platform=pc&token=" + Token();
  // An empty widget id and store 0 in the parameter give a request with the id 1000063 and no
  // store_ids; the telephone refresh before it uses its own id, 1000128.
  EXPECT_EQ(sent[0].request.target, start + "&widget_id=1000128");
  EXPECT_EQ(sent[1].request.target, start + "&widget_id=1000063");
  EXPECT_EQ(result.nCode, 0);
  EXPECT_EQ(result.nExtra, 0x77);
  EXPECT_STREQ(result.achReserved, "");

  // Keys join device, channel and property ids with &&, so device 7001, channel 1 and property 11
  // make 7001&&1&&11.
  const std::map<std::string, int32_t> expectedMap = {{"7001&&1&&11", 1}, {"7002&&2&&22", 1}};
  EXPECT_EQ(TelephoneMap(), expectedMap) << "channels whose status is not 1 are left out";

  const auto channels = TakeChannels();
  ASSERT_EQ(channels.size(), 3u);
  EXPECT_EQ(channels[0].nStoreId, 301);
  EXPECT_EQ(channels[0].nDeviceAutoId, 7001);
  EXPECT_EQ(channels[0].nChannelId, 1);
  EXPECT_EQ(channels[0].nChannelStatus, 1);
  EXPECT_STREQ(channels[0].achAlias, "Door");
  EXPECT_EQ(channels[2].nStoreId, 302);
  EXPECT_EQ(channels[2].nChannelId, 2);
  // Status 0 does not keep a channel out of this cache, unlike the telephone map, which takes
  // status 1 alone.
  EXPECT_EQ(channels[2].nChannelStatus, 0);
  EXPECT_STREQ(channels[2].achAlias, "Aisle");
  EXPECT_EQ(channels[2].nPropertyId, 0) << "only the listed fields are filled";

  // A store filter reaches both requests; the cache grows by each answer.
  RunChannels(ChannelParam(301, "1000094", 1));
  EXPECT_EQ(LastTarget(kBase, kChannelPath), start + "&store_ids=301&widget_id=1000094");
  // Index 2 is the third request of the test, the telephone refresh of the second run; it takes
  // over the store filter but not the caller's widget id.
  EXPECT_EQ(Sent(kBase, kChannelPath)[2].request.target, start + "&store_ids=301&widget_id=1000128");
  const auto filtered = TakeChannels();
  // One channel and not four, because the first three were already handed out above.
  ASSERT_EQ(filtered.size(), 1u);
  EXPECT_EQ(filtered[0].nDeviceAutoId, 7004);
  EXPECT_EQ(TelephoneMap(), (std::map<std::string, int32_t>{{"7001&&1&&11", 1}}));
}

TEST_F(ApigateWidgetLists, ChannelListCodesAreTheServicesOwn) {
  Script(kBase, "GET", kChannelPath, 100001, "[]");
  EXPECT_EQ(RunChannels(ChannelParam(0, "", 0)).nCode, 100001) << "not mapped";
  sim_->ClearScripts();
  Script(kBase, "GET", kChannelPath, 0, "[]");
  EXPECT_EQ(RunChannels(ChannelParam(0, "", 0)).nCode, 0);
  EXPECT_TRUE(TakeChannels().empty());
  sim_->ClearScripts();
  Fault(kBase, kChannelPath, cloudsim::Fault::NonJson());
  EXPECT_EQ(RunChannels(ChannelParam(0, "", 0)).nCode, 2);
}

TEST_F(ApigateWidgetLists, TelephoneFailureInsideTheChannelListIsSilent) {
  // Fills the map first, so that a kept map can be told from one that was never loaded.
  RunTelephone(ChannelParam(0, "", 0));
  ASSERT_EQ(TelephoneMap().size(), 2u);
  // Only the first request (the telephone one) loses its connection.
  sim_->InjectFault(cloudsim::RouteKey{kBase, "GET", kChannelPath}, [] {
    cloudsim::Fault fault = cloudsim::Fault::Close(0);
    // Limited to one use because both requests go to the same path; otherwise the channel list
    // would fail too.
    fault.times = 1;
    return fault;
  }());
  const SdkResult result = RunChannels(ChannelParam(0, "", 5));
  EXPECT_EQ(result.nCode, 0);
  EXPECT_EQ(TelephoneMap().size(), 2u) << "the cached map stays";
  EXPECT_EQ(TakeChannels().size(), 3u);
}

TEST_F(ApigateWidgetLists, TelephoneMapIsReplacedByEveryAnswer) {
  SdkResult result = RunTelephone(ChannelParam(302, "ignored", 9));
  // The widget id in the parameter is not sent; the target has 1000128 although the caller put
  // another text there.
  EXPECT_EQ(LastTarget(kBase, kChannelPath),
            std::string(kChannelPath) + "?&av=1&platform=pc&token=" + Token() + "&store_ids=302&widget_id=1000128");
  EXPECT_EQ(result.nCode, 0);
  EXPECT_EQ(result.nExtra, 9);
  EXPECT_EQ(TelephoneMap(), (std::map<std::string, int32_t>{{"7002&&2&&22", 1}}));

  // Two channels with the same ids make one key; numbers count as texts.
  ScriptBody(kBase, kChannelPath,
             R"({"code":0,"data":[{"device_auto_id":"8","channel_id":"1","property_id":"3","status":"1"},
                 {"device_auto_id":8,"channel_id":1,"property_id":3,"status":1},
                 {"device_auto_id":"9","channel_id":"1","property_id":"3","status":"2"}, null]})");
  EXPECT_EQ(RunTelephone(ChannelParam(0, "", 0)).nCode, 0);
  // The text and number forms of 8, 1 and 3 fall on one key, status 2 and the null element are
  // skipped, and the earlier 7002 entry is gone.
  EXPECT_EQ(TelephoneMap(), (std::map<std::string, int32_t>{{"8&&1&&3", 1}}));

  sim_->ClearScripts();
  Fault(kBase, kChannelPath, cloudsim::Fault::Close(0));
  // Code 1 is a lost connection and code 2 an answer that could not be read; the map is kept after
  // the first and emptied after the second.
  EXPECT_EQ(RunTelephone(ChannelParam(0, "", 0)).nCode, 1);
  EXPECT_EQ(TelephoneMap().size(), 1u) << "an answer that never came changes nothing";

  sim_->ClearScripts();
  Fault(kBase, kChannelPath, cloudsim::Fault::NonJson());
  EXPECT_EQ(RunTelephone(ChannelParam(0, "", 0)).nCode, 2);
  EXPECT_TRUE(TelephoneMap().empty()) << "an unreadable answer leaves an empty map";
}

TEST_F(ApigateWidgetLists, WidgetStoresReplaceTheStoreCache) {
  const SdkResult result = RunStores("1000063");
  EXPECT_EQ(LastTarget(kStandard, kStorePath),
            std::string(kStorePath) + "?&av=1&platform=pc&token=" + Token() + "&widget_id=1000063");
  EXPECT_EQ(result.nCode, 0);
  std::vector<SdkStoreInfo> stores;
  Get_StoreList(&stores);
  ASSERT_EQ(stores.size(), 5u) << "three groups and two stores";
  EXPECT_EQ(stores[0].nStoreId, 10);
  EXPECT_STREQ(stores[0].achStoreName, "Test Mart");
  EXPECT_EQ(stores[0].bIsStore, 0);
  EXPECT_EQ(stores[3].nStoreId, 301);
  EXPECT_STREQ(stores[3].achStoreName, "North One");
  EXPECT_EQ(stores[3].bIsStore, 1);

  ScriptBody(kStandard, kStorePath,
             R"({"code":0,"data":[{"group_id":"5","group_name":"A","is_store":"2"},
                 {"group_id":6,"group_name":"B","is_store":"0"}]})");
  EXPECT_EQ(RunStores("1000094").nCode, 0);
  stores.clear();
  Get_StoreList(&stores);
  ASSERT_EQ(stores.size(), 2u);
  EXPECT_EQ(stores[0].bIsStore, 1) << "any flag but 0 is a store";
  EXPECT_EQ(stores[1].nStoreId, 6);
  EXPECT_EQ(stores[1].bIsStore, 0);
}

TEST_F(ApigateWidgetLists, FailedOrEmptyWidgetStoresKeepTheCache) {
  struct Case {
    std::string body;
    int code;
  };
  // Four answers that must leave the cache untouched: an empty list with code 0, a service error
  // that still brings a group, text that is not JSON, and an object without a code, which is
  // reported as 2 like unreadable text.
  const Case cases[] = {{R"({"code":0,"data":[]})", 0},
                        {R"({"code":100001,"msg":"no","data":[{"group_id":"5"}]})", 100001},
                        {"<html>", 2},
                        {R"({"msg":"no code"})", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // Refilled for each case because reading the cache below empties it; three blank entries
    // cannot be mistaken for an answer, as none here brings more than one.
    manager_->SetStoreList({SdkStoreInfo{}, SdkStoreInfo{}, SdkStoreInfo{}});
    sim_->ClearScripts();
    ScriptBody(kStandard, kStorePath, c.body);
    EXPECT_EQ(RunStores(nullptr).nCode, c.code);
    std::vector<SdkStoreInfo> stores;
    Get_StoreList(&stores);  // hands the cache out
    EXPECT_EQ(stores.size(), 3u);
  }
  EXPECT_NE(LastTarget(kStandard, kStorePath).find("&widget_id="), std::string::npos);
}

TEST_F(ApigateWidgetLists, SceneItemsComeBeforeTheSceneResult) {
  // With store, device and channel at 0 the target ends after scene_type; the store request below
  // adds all three.
  SdkWidgetSceneParam general{1, 0, 0, 0};
  auto notices = Run([&] { return Sdk_Get_Widget_Scence(&general); }, SDKMSG_GET_WIDGET_SCENCE);
  EXPECT_EQ(LastTarget(kStandard, kScenePath),
            std::string(kScenePath) + "?token=" + Token() + "&av=1&platform=pc&scene_type=1");
  ASSERT_EQ(notices.size(), 2u);
  const auto item = Record<SdkWidgetSceneItem>(notices[0].data);
  EXPECT_STREQ(item.achWidgetID, "1000063");
  EXPECT_STREQ(item.achModelID, "m1");
  EXPECT_STREQ(item.achValue, "30");
  EXPECT_STREQ(item.achTitle, "Dwell time");
  EXPECT_EQ(notices[1].msgId, SDKMSG_GET_WIDGET_SCENCE);
  EXPECT_EQ(notices[1].Result().nCode, 0);

  SdkWidgetSceneParam store{1, 301, 7001, 1};
  notices = Run([&] { return Sdk_Get_Widget_Scence(&store); }, SDKMSG_GET_WIDGET_SCENCE);
  EXPECT_NE(LastTarget(kStandard, kScenePath).find("&scene_type=1&store_id=301&device_auto_id=7001&channel_id=1"),
            std::string::npos);
  // Two items and the result, so index 1 is the second item and the final notice is still last.
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_STREQ(Record<SdkWidgetSceneItem>(notices[1].data).achTitle, "Crowd size");

  SdkWidgetSceneParam wrongStore{1, 302, 7001, 1};
  notices = Run([&] { return Sdk_Get_Widget_Scence(&wrongStore); }, SDKMSG_GET_WIDGET_SCENCE);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Result().nCode, 300004) << "the service's code as it arrived";
}

TEST_F(ApigateWidgetLists, SceneAnswersWithoutItems) {
  struct Case {
    std::string body;
    int code;
  };
  const Case cases[] = {{R"({"code":0,"data":null})", 0},
                        {R"({"code":0,"data":{"items":[]}})", 0},
                        {R"({"code":0,"data":{"items":[null]}})", 0},
                        {R"({"code":5,"data":{"items":[{"title":"x"}]}})", 5},
                        {"[1,2]", 2}};
  SdkWidgetSceneParam param{2, 0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    sim_->ClearScripts();
    ScriptBody(kStandard, kScenePath, c.body);
    const auto notices = Run([&] { return Sdk_Get_Widget_Scence(&param); }, SDKMSG_GET_WIDGET_SCENCE);
    // One notice means no item was sent: a null element is skipped, and an item that arrives with
    // code 5 is dropped.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].Result().nCode, c.code);
  }
}

TEST_F(ApigateWidgetLists, BusinessAccountCarriesTheCallerValues) {
  auto notices = Run([] { return Sdk_Get_Business_Account(41, -42); }, SDKMSG_GET_BUSINESS_ACCOUNT);
  EXPECT_EQ(LastTarget(kStandard, kAccountPath), std::string(kAccountPath) + "?token=" + Token() + "&av=2&platform=pc");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  auto account = Record<SdkBusinessAccountInfo>(notices[0].extra);
  EXPECT_EQ(account.nCallerValue1, 41);
  EXPECT_EQ(account.nCallerValue2, -42);
  EXPECT_EQ(account.nIsKa, 1);
  EXPECT_EQ(account.nPaymentDueTime, 1798761600);
  EXPECT_EQ(account.nStatus, 1);

  struct Case {
    std::string body;
    int code;
  };
  // Text that is not JSON gives 3 here, where the other lists give 2. An account with is_ka alone
  // counts as success but none of its fields are taken over, and neither are those that come with
  // an error code.
  const Case cases[] = {{"not json", 3},
                        {R"({"code":0,"data":{"is_ka":"1"}})", 0},
                        {R"({"code":0,"data":null})", 0},
                        {R"({"code":100001,"msg":"x","data":{"is_ka":"1","status":"1"}})", 100001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    sim_->ClearScripts();
    ScriptBody(kStandard, kAccountPath, c.body);
    notices = Run([] { return Sdk_Get_Business_Account(7, 8); }, SDKMSG_GET_BUSINESS_ACCOUNT);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].Result().nCode, c.code);
    account = Record<SdkBusinessAccountInfo>(notices[0].extra);
    // The caller's values come back in the failure cases too, so an answer can still be matched to
    // its request.
    EXPECT_EQ(account.nCallerValue1, 7);
    EXPECT_EQ(account.nCallerValue2, 8);
    EXPECT_EQ(account.nIsKa + account.nPaymentDueTime + account.nStatus, 0);
  }
  sim_->ClearScripts();
  Fault(kStandard, kAccountPath, cloudsim::Fault::Close(0));
  notices = Run([] { return Sdk_Get_Business_Account(1, 2); }, SDKMSG_GET_BUSINESS_ACCOUNT);
  EXPECT_EQ(notices[0].Result().nCode, 1);
  EXPECT_EQ(Record<SdkBusinessAccountInfo>(notices[0].extra).nCallerValue2, 2);
}

}  // namespace
