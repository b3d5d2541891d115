// The message centre end to end: after the organisation and the channels
// are in, the filter answer starts the pull category by category; then the
// unread counts, the push server's address and the push login through
// netlet, whose pushed messages reach the relay window with their texts.
#include <apigate/apigate.h>
#include <netlet/netlet.h>

#include <atomic>
#include <string>
#include <vector>

#include "hublet/hublet.h"
#include "hublet/hublet_cfg.h"
#include "hublet/wm_hub_ids.h"
#include "main_test_support.h"
#include "hub/notify_queue.h"
#include "modules/main/data_cache.h"

namespace {

using maintest::Seen;

constexpr int kPage = 10;  // the page size of the human-alarm and inspection categories
// One full page and two messages over: 12 is 10 + 2, so the start-up pull leaves a next page and a
// single forced pull takes the rest.
constexpr int kExamineMessages = 12;

class MainMessages : public maintest::MainHub {
 protected:
  // A group's status 0 lets its messages be pushed and 1 shields them. The human alarms are set to
  // 0 here because the pull skips shielded categories.
  void EditWorld(cloudsim::World& world) override {
    // Human alarms are pushed here (the world filters them out), and the
    // inspections fill two pages as the human alarms do.
    for (cloudsim::SeedMessageGroup& group : world.messages.groups)
      if (group.title == "human_alarm") group.status = 0;
    // Adds the eleven messages ex-2 to ex-12. With the inspection the world already has, that
    // makes kExamineMessages.
    for (int i = 2; i <= kExamineMessages; ++i) {
      cloudsim::SeedMessage message;
      message.category = "examine";
      message.messageId = "ex-" + std::to_string(i);
      // The id is written twice, in messageId and inside the item's JSON, and both must be the
      // same text.
      message.itemJson = R"({"title":"Examine","message_id":"ex-)" + std::to_string(i) +
                         R"(","type":"2","widget_id":"4","create_time":"2024-05-05 08:00:00","text":"inspection"})";
      world.messages.messages.push_back(message);
    }
  }

  // Signs in and refreshes the organisation; the device module's channel
  // loading then asks for the filter, whose answer starts the pull.
  void SignInAndLoad() {
    // Returns when the groups are ready, while the channels, the filter and the pull are still
    // under way. Tests therefore wait for the unread counts or the push login before they look at
    // messages.
    ASSERT_TRUE(SignIn());
    Main().RefreshOrg();
    WaitFor(WM_HUB_GROUP_LIST_READY);
  }

  // Pumps until a push connection has logged in to the push server.
  bool WaitForPushLogin() {
    // Connections() goes on listing those that have closed, so a login that was dropped later
    // still satisfies this wait. It fits the first login of a test. After a drop, the open
    // connections must be counted instead.
    return hubtest::PumpUntil(
        [&] {
          for (const cloudsim::RecordConnectionInfo& c : PushServer().Connections())
            if (c.loggedIn) return true;
          return false;
        },
        20000);
  }

  int Cached(int category) {
    std::vector<SdkMsgInfo> list;
    return Main().GetMsgListByType(category, &list);
  }
};

TEST_F(MainMessages, TheStartUpPullTakesAPagePerCategoryAndAForcedPullTheNext) {
  SignInAndLoad();
  // The unread counts come after the pull has ended, so once they are here the pull's results can
  // be checked without another wait.
  const Seen unread = WaitFor(WM_HUB_MSG_UNREAD_RSP);
  EXPECT_EQ(Main().IsMsgPullFinished(), 1);
  const std::vector<Seen> finished = SeenOf(WM_HUB_PULL_MSG_FIN);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].wParam, 0u) << "the start-up pull's end";

  const int categories[] = {MSG_CATEGORY_HUMAN_ALARM, MSG_CATEGORY_EXAMINE};
  for (int category : categories) EXPECT_EQ(Cached(category), kPage) << category;
  EXPECT_EQ(Cached(MSG_CATEGORY_FACE), 1);
  EXPECT_EQ(Cached(MSG_CATEGORY_ALARM), 0) << "never part of the start-up pull";
  // Each category has its own bit: bit 3 (value 8) for human alarms and bit 4 (value 16) for
  // inspections. Both are set because 10 of 12 messages were taken, and both are clear after the
  // forced pulls.
  const int flags = Main().GetNewMsgFlags();
  EXPECT_NE(flags & (1 << 3), 0) << "human alarms have a next page";
  EXPECT_NE(flags & (1 << 4), 0) << "inspections have a next page";

  // The start-up pull's end is already recorded as the first, so the forced pulls wait for the
  // second and the third. Their wParam is the category pulled, where the start-up pull gives 0.
  size_t ends = 1;
  for (int category : categories) {
    Main().PullMsg(category);
    const Seen end = WaitFor(WM_HUB_PULL_MSG_FIN, ++ends);
    EXPECT_EQ(static_cast<int>(end.wParam), category);
    EXPECT_EQ(Cached(category), 12) << "the second page follows the first";
  }
  EXPECT_EQ(Main().GetNewMsgFlags() & ((1 << 3) | (1 << 4)), 0) << "no page is left";

  // The unread counts: what the relay was handed and what the cache keeps.
  EXPECT_EQ(unread.result.nCode, 0);
  const SdkMsgUnreadInfo counts = maintest::RecordOf<SdkMsgUnreadInfo>(unread);
  // Starts at -1 so that a missing category is not mistaken for one with no unread messages.
  int humanAlarms = -1;
  for (int i = 0; i < counts.count; ++i)
    if (counts.items[i].category == MSG_CATEGORY_HUMAN_ALARM) humanAlarms = counts.items[i].unread;
  EXPECT_EQ(humanAlarms, 6);
  EXPECT_EQ(CDataCache::GetInstance()->UnreadCounters()[2][1], 6);

  // The retention days of the categories that have them.
  EXPECT_EQ(Main().GetMsgSetting(MSG_CATEGORY_SYSTEM), 7);
  EXPECT_EQ(Main().GetMsgSetting(MSG_CATEGORY_EVENT), 15);
  EXPECT_EQ(Main().GetMsgSetting(MSG_CATEGORY_HUMAN_ALARM), 60);
  EXPECT_EQ(Main().GetMsgSetting(MSG_CATEGORY_CHECK_OVERDUE), 0);
  EXPECT_EQ(Main().GetMsgSetting(9), 0);
}

TEST_F(MainMessages, ThePushLoginIsRetriedAfterARefusedConnectAndPushedMessagesReachTheRelayAsText) {
  // The first push login meets a closed port; once netlet has reported
  // that, the server listens again.
  PushServer().RefuseConnections(true);
  std::atomic<int> failures{0};
  hubtest::ProbeModule logins({NET_NTF_LOGIN_MSG_SERVER_RSP});
  // The counter is raised on each failed login, but just the first failure opens the port again.
  // The later check for exactly 1 therefore also shows that the retry succeeded at once.
  logins.inspect = [&](int, void* data, void*) {
    if (static_cast<const NetResult*>(data)->dwErrID != kNetOk && failures++ == 0) PushServer().RefuseConnections(false);
  };
  // The probe joins before the sign-in, because the first push login follows from it and its
  // failure would otherwise be missed. The port would then stay closed.
  hubtest::JoinDriver(&logins);
  SignInAndLoad();
  ASSERT_TRUE(WaitForPushLogin());
  EXPECT_EQ(failures.load(), 1);
  EXPECT_GE(RequestsOf(cloudsim::kDiscoveryService, "/middleware/tws/node_sorted_get"), 2u)
      << "the failed login asked for the server again";

  // The start-up pull has already filled the cache, so the three pushes are checked as growth over
  // this size.
  const size_t cached = Main().GetMsgCache()->size();
  // Carries a store id but no group name, so the name in the text has to be looked up: 301 gives
  // "North One". The alarm time is rewritten from 2024-01-02 03:04:05 into the Chinese date form
  // of the text.
  PushServer().Push(R"({"type":2,"sub_type":21,"widget_id":2,"images":["http://pics/h.jpg"],)"
                    R"("relation":{"id":9,"store_id":301,"alias":"Cam 0","alarm_time":"2024-01-02 03:04:05"}})");
  // This one brings its own group name, and the text must use "North" as sent and not the
  // registry's name for store 301.
  PushServer().Push(R"({"type":2,"sub_type":23,"widget_id":5,"images":["http://pics/b.jpg"],)"
                    R"("relation":{"store_id":301,"alias":"Door","group_name":"North","arrive_time":"2024-01-02 03:04:05"}})");
  PushServer().Push(R"({"type":2,"sub_type":18,"widget_id":6,"images":["http://pics/f.jpg"],)"
                    R"("relation":{"store_id":301,"user_id":"u-1","arrive_time":"2024-01-02 03:04:05"}})");
  // Waiting for the third notification brings in the first two as well. They are then read by
  // position, in the order they were pushed.
  const Seen third = WaitFor(WM_HUB_SERVER_MSG_PUSH, 3, 20000);
  const std::vector<Seen> pushed = SeenOf(WM_HUB_SERVER_MSG_PUSH);
  ASSERT_EQ(pushed.size(), 3u);
  const SdkMsgInfo alarm = maintest::RecordOf<SdkMsgInfo>(pushed[0]);
  EXPECT_EQ(alarm.category, MSG_CATEGORY_HUMAN_ALARM);
  EXPECT_STREQ(alarm.group_name, "North One") << "named from the registry";
  EXPECT_STREQ(alarm.text, "North One( Cam 0 ),于2024年01月02日03时04分05秒侦测报警。");
  const SdkMsgInfo blacklist = maintest::RecordOf<SdkMsgInfo>(pushed[1]);
  EXPECT_STREQ(blacklist.text, "有一个黑名单顾客，来自门店 North （Door）。");
  EXPECT_EQ(maintest::RecordOf<SdkMsgInfo>(third).category, MSG_CATEGORY_FACE);
  EXPECT_EQ(Main().GetMsgCache()->size(), cached + 3);

  // Each got its picture entry, named by kind and message in the user's
  // picture folder.
  const int kinds[] = {3, 5, 6};
  const SdkMsgInfo records[] = {alarm, blacklist, maintest::RecordOf<SdkMsgInfo>(third)};
  // The two arrays run side by side, so kinds[i] must belong to records[i]. A human alarm with
  // local id 12, for example, gets the file name 3#12#0.jpg.
  for (int i = 0; i < 3; ++i) {
    SdkMsgImageInfo picture{};
    ASSERT_EQ(Main().FindMsg2(kinds[i], records[i].local_id, &picture), 1) << kinds[i];
    EXPECT_EQ(std::string(picture.file_name),
              std::to_string(kinds[i]) + "#" + std::to_string(records[i].local_id) + "#0.jpg");
    EXPECT_NE(std::string(picture.local_path).find("/image/"), std::string::npos);
  }
}

TEST_F(MainMessages, AfterALogoutNothingPushedIsKeptAndTheNextLoginPullsAndLogsInAnew) {
  SignInAndLoad();
  WaitFor(WM_HUB_MSG_UNREAD_RSP);
  const size_t firstPull = Main().GetMsgCache()->size();
  ASSERT_GT(firstPull, 0u);
  Logout();
  EXPECT_TRUE(Main().GetMsgCache()->empty()) << "the messages were the session's";
  // A push that was under way when the session ended.
  NetResult ok{};
  SdkMsgInfo late{};
  // Sub type 42 is not held back by the filter, as the tests below show. If this message is
  // missing from the relay and the cache, the ended session is the reason.
  late.push_kind = 2;
  late.sub_type = 42;
  // Enters by the same notification entry point with a good result, so the module has to refuse
  // the message by its session state and not because of an error.
  OnHubNotify(NET_NTF_PUSH_MESSAGE, &ok, &late, sizeof(ok), sizeof(late));
  hubtest::PumpIdle();
  EXPECT_EQ(CountOf(WM_HUB_SERVER_MSG_PUSH), 0u);
  EXPECT_TRUE(Main().GetMsgCache()->empty());

  SignInAndLoad();
  // The first session's counts remain recorded after the logout, so the new session's answer is
  // the second.
  WaitFor(WM_HUB_MSG_UNREAD_RSP, 2);
  // A larger number would mean that messages of the first session were kept or that the pull ran
  // twice.
  EXPECT_EQ(Main().GetMsgCache()->size(), firstPull) << "pulled again, once";
  EXPECT_TRUE(WaitForRequests(cloudsim::kDiscoveryService, "/middleware/tws/node_sorted_get", 2));
}

TEST_F(MainMessages, AChangedFilterGatesThePushedMessagesThatFollow) {
  SignInAndLoad();
  ASSERT_TRUE(WaitForPushLogin());
  HubletCfg* config = GetConfigPtr();
  MsgFilterSetting filter{};
  // Starts from the filter in force and changes just two switches, because SetFilterMsg sends the
  // whole setting and a blank one would overwrite the other categories too.
  config->GetMsgFilter(&filter);
  ASSERT_EQ(filter.face.push_on, 1);
  const struct {
    int alarmPushed;
    size_t notified;  // pushes that reached the relay so far
  } rows[] = {{1, 2}, {0, 3}};
  // The counts run on across the rows. In the first, the shielded face still arrives as an alarm
  // and the marker follows, which makes 2. In the second, alarms are off as well, so just the
  // marker is added, which makes 3.
  for (const auto& row : rows) {
    filter.face.push_on = 0;
    filter.alarm.push_on = row.alarmPushed;
    ASSERT_EQ(Main().SetFilterMsg(&filter), 0);
    // The setting takes effect with the service's answer and not with the call. A push sent before
    // that would still be judged by the old filter.
    ASSERT_TRUE(hubtest::PumpUntil([&] {
      MsgFilterSetting held{};
      config->GetMsgFilter(&held);
      return held.face.push_on == 0 && held.alarm.push_on == row.alarmPushed;
    })) << "the answer's filter is kept";
    // The marker has no images, so a larger picture cache after it could only come from the face
    // message.
    const size_t pictures = Main().GetMsgCache2()->size();
    PushServer().Push(R"({"type":2,"sub_type":18,"widget_id":6,"images":["http://pics/f.jpg"],)"
                      R"("relation":{"store_id":301,"user_id":"u-1","arrive_time":"2024-01-02 03:04:05"}})");
    // A message the filter keeps out is known only by the one that follows.
    PushServer().Push(R"({"type":2,"sub_type":42,"widget_id":8,"text":"marker"})");
    WaitFor(WM_HUB_SERVER_MSG_PUSH, row.notified, 20000);
    EXPECT_EQ(Main().GetMsgCache2()->size(), pictures) << "a shielded face brings no picture";
  }
  const std::vector<Seen> pushed = SeenOf(WM_HUB_SERVER_MSG_PUSH);
  std::vector<int> subTypes;
  for (const Seen& seen : pushed) subTypes.push_back(maintest::RecordOf<SdkMsgInfo>(seen).sub_type);
  EXPECT_EQ(subTypes, (std::vector<int>{18, 42, 42})) << "kept as an alarm while alarms are pushed, then dropped";
}

TEST_F(MainMessages, TwoDroppedPushConnectionsInARowEachLogInAgainAndPushesReachTheMessageCentre) {
  SignInAndLoad();
  ASSERT_TRUE(WaitForPushLogin());
  // Counts connections that are logged in and not closed, since dropped ones stay in the list.
  const auto openPushConnections = [&] {
    size_t open = 0;
    for (const cloudsim::RecordConnectionInfo& c : PushServer().Connections()) open += c.loggedIn && !c.closed;
    return open;
  };
  const std::string texts[] = {"after the first drop", "after the second drop"};
  for (size_t drop = 0; drop < std::size(texts); ++drop) {
    // Taken before the drop, so that the query which the loss sets off is sure to be counted as a
    // new one.
    const size_t serverQueries = RequestsOf(cloudsim::kDiscoveryService, "/middleware/tws/node_sorted_get");
    const size_t cached = Main().GetMsgCache()->size();
    ASSERT_EQ(PushServer().DropPushConnections(), 1) << drop;
    ASSERT_TRUE(WaitForRequests(cloudsim::kDiscoveryService, "/middleware/tws/node_sorted_get", serverQueries + 1))
        << "the loss asks for the server's address again";
    // Both conditions are needed. After the first drop there must be 2 connections in the list and
    // after the second 3, with one of them open. The open count alone could still be met by the
    // old connection.
    ASSERT_TRUE(hubtest::PumpUntil(
        [&] { return PushServer().Connections().size() == drop + 2 && openPushConnections() == 1; }, 20000))
        << "logged in again after drop " << drop;
    // The text is pasted into the JSON as it is, so the strings in texts must not contain quotes
    // or backslashes.
    ASSERT_EQ(PushServer().Push(R"({"type":2,"sub_type":42,"widget_id":8,"text":")" + texts[drop] + R"("})"), 1);
    const Seen pushed = WaitFor(WM_HUB_SERVER_MSG_PUSH, drop + 1, 20000);
    EXPECT_STREQ(maintest::RecordOf<SdkMsgInfo>(pushed).text, texts[drop].c_str());
    ASSERT_EQ(Main().GetMsgCache()->size(), cached + 1) << "kept in the message centre";
    // The new message must be the last in the cache, so this also shows that a push is appended
    // after the pulled messages.
    EXPECT_STREQ(Main().GetMsgCache()->back().text, texts[drop].c_str());
  }
}

class MainMessagesAllShielded : public MainMessages {
 protected:
  // Replaces the base class's world and does not call it, so the extra inspections are not added
  // and the human alarms are shielded like the other groups.
  void EditWorld(cloudsim::World& world) override {
    for (cloudsim::SeedMessageGroup& group : world.messages.groups) group.status = 1;
  }
};

TEST_F(MainMessagesAllShielded, TheStartUpPullEndsAtOnceAndStillAsksForThePushServer) {
  SignInAndLoad();
  // With nothing to pull there is no end-of-pull notification, so a client cannot wait for one
  // here. The unread counts still come and mark the end of the start-up.
  WaitFor(WM_HUB_MSG_UNREAD_RSP);
  EXPECT_EQ(Main().IsMsgPullFinished(), 1);
  EXPECT_EQ(CountOf(WM_HUB_PULL_MSG_FIN), 0u) << "nothing was pulled";
  EXPECT_TRUE(Main().GetMsgCache()->empty());
  EXPECT_EQ(RequestsOf(cloudsim::kMessageService, "/user/message/cursor"), 0u);
  // The push login must not depend on a pull having run. Otherwise a user who shields everything
  // would get no connection, and a filter changed later would have nothing to act on.
  EXPECT_TRUE(WaitForRequests(cloudsim::kDiscoveryService, "/middleware/tws/node_sorted_get", 1));
}

}  // namespace
