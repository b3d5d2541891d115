// Guard plans end to end against the simulator: the list with the aliases,
// devices and receivers handed over by Sdk_GetHumanSetExInfo, a plan added,
// changed, switched, retimed, given receivers and deleted, the lists each
// change was posted with, and a store-name filter full of user text.
#include <algorithm>
#include <string>
#include <vector>

#include "core/result_codes.h"
#include "human_alarm_fixture.h"

namespace {

// Runs the guard-plan requests end to end and follows the lists of aliases, devices and receivers
// that the library keeps staged between calls. A list answer or an add fills them, an edit empties
// them, and Sdk_GetHumanSetExInfo hands them over and leaves nothing behind. Plans refer to them
// by position, and a change posted without devices sends those still staged. The order of calls
// within a test therefore matters: a hand-over between two requests changes what the second one
// sends. The helpers build records, post them and wait for the notice.
class HumanGuardPlans : public HumanAlarmFixture {
 protected:
  // The default status stands for no filter and is left out of the query, while 0 is sent and
  // selects the plans switched off. The name is copied into a fixed array, so it must fit there
  // with its terminator.
  RecordedNotice List(int32_t status = kHumanAlarmSetAnyStatus, const std::string& storeName = "") {
    SdkHumanAlarmSetQueryParam query{};
    query.page_size = 10;
    query.page_num = 1;
    query.status = status;
    std::strcpy(query.store_name, storeName.c_str());
    return RunOne([&] { return Sdk_Query_HumanAlarmSet(&query); }, SDKMSG_QUERY_HUMAN_ALARM_SET);
  }

  // Running a list also restages the aliases, devices and receivers, so a test that cares what is
  // staged must take them out afterwards.
  std::vector<SdkHumanAlarmSet> Plans(int32_t status = kHumanAlarmSetAnyStatus) {
    return Page<SdkHumanAlarmSet>(List(status));
  }

  // The id is enough for a receiver: the form carries ids only, such as "501,503".
  static SdkUserInfo User(int32_t id) {
    SdkUserInfo user{};
    user.dwUserId = id;
    return user;
  }

  // The number becomes the plan's id for an edit and the store's id for an add, and the other one
  // stays 0. The time runs from 21:30 to 23:05; its single-digit minute shows the padding in the
  // "23:05" that is sent.
  static SdkHumanAlarmSet Plan(int32_t storeOrPlanId, bool edit) {
    SdkHumanAlarmSet plan{};
    (edit ? plan.id : plan.store_id) = storeOrPlanId;
    plan.plan_status = 1;
    plan.time_count = 1;
    plan.times[0] = SdkHumanAlarmTime{21, 30, 23, 5};
    return plan;
  }

  // The lists are pointers so that a test can pass null for one it does not give; for devices,
  // those still staged are then sent.
  RecordedNotice Add(const SdkHumanAlarmSet& plan, const std::vector<SdkHumanAlarmSetDevice>* devices,
                     const std::vector<SdkUserInfo>* users) {
    return RunOne([&] { return Sdk_Add_HumanAlarmSet(&plan, devices, users); }, SDKMSG_ADD_HUMAN_ALARM_SET);
  }

  RecordedNotice Change(int msgId, const std::function<int()>& post) { return RunOne(post, msgId); }

  // Gives the raw body, not decoded values, so that separators and key order can be compared. A
  // request must have reached the path before, as back() needs an entry.
  std::string FormOf(const char* path) { return Sent(kBase, path).back().request.body; }
};

TEST_F(HumanGuardPlans, TheListHandsOverAliasesDevicesAndReceiversByPosition) {
  const RecordedNotice notice = List();
  ASSERT_EQ(notice.Result().nCode, 0);
  EXPECT_EQ(LastTarget(kBase, "/Human/list_store_alarm"),
            "/Human/list_store_alarm?token=" + Token() + "&page_num=1&page_size=10&av=1&platform=pc");
  const std::vector<SdkHumanAlarmSet> plans = Page<SdkHumanAlarmSet>(notice);
  ASSERT_EQ(plans.size(), 2u);
  EXPECT_EQ(plans[0].id, 61);
  EXPECT_EQ(plans[0].store_id, 301);
  EXPECT_STREQ(plans[0].store_name, "North One");
  EXPECT_STREQ(plans[0].sms_phone_notice, "1");
  ASSERT_EQ(plans[0].time_count, 2);
  EXPECT_EQ(plans[0].times[0].start_hour, 22);
  EXPECT_EQ(plans[0].times[0].end_minute, 59);
  EXPECT_EQ(plans[0].times[1].end_hour, 6);
  // Positions count from 1 and include both ends. The first plan has aliases 1 to 2 and receiver
  // 1; the second goes on with alias 3 and receivers 2 to 3.
  EXPECT_EQ((std::vector<int32_t>{plans[0].alias_first, plans[0].alias_last, plans[0].device_first,
                                  plans[0].device_last, plans[0].user_first, plans[0].user_last}),
            (std::vector<int32_t>{1, 2, 1, 2, 1, 1}));
  EXPECT_EQ((std::vector<int32_t>{plans[1].alias_first, plans[1].alias_last, plans[1].device_first,
                                  plans[1].device_last, plans[1].user_first, plans[1].user_last}),
            (std::vector<int32_t>{3, 3, 3, 3, 2, 3}));

  // The entry put in beforehand must be gone afterwards: a hand-over replaces the contents and
  // does not append.
  std::vector<std::string> aliases{"kept"};
  std::vector<SdkHumanAlarmSetDevice> devices;
  std::vector<SdkUserInfo> users;
  EXPECT_EQ(Sdk_GetHumanSetExInfo(&aliases, &devices, &users), 1);
  EXPECT_EQ(aliases, (std::vector<std::string>{"Door", "Front", "Aisle"}));
  ASSERT_EQ(devices.size(), 3u);
  // Index 2 is position 3, the second plan's only device.
  EXPECT_EQ(devices[2].nDeviceAutoId, 7002);
  EXPECT_EQ(devices[2].nChannelId, 2);
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(users[1].dwUserId, 502);
  EXPECT_STREQ(users[1].achUserName, "bob@testmart.example");
  EXPECT_STREQ(users[1].achRealName, "Bob Clerk");

  // The return value is 1 again, so it does not tell whether anything was handed over.
  EXPECT_EQ(Sdk_GetHumanSetExInfo(&aliases, &devices, &users), 1);
  EXPECT_EQ(aliases.size(), 3u) << "nothing left to hand over: the containers stay";
  EXPECT_EQ(devices.size(), 3u);

  const std::vector<SdkHumanAlarmSet> closed = Plans(0);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].id, 62);
  EXPECT_EQ(SentValue(kBase, "/Human/list_store_alarm", "status"), "0");
}

TEST_F(HumanGuardPlans, AStoreNameFilterReachesTheServiceAsOneValue) {
  const RecordedNotice notice = List(kHumanAlarmSetAnyStatus, kHumanUserText);
  EXPECT_EQ(notice.Result().nCode, 0);
  EXPECT_EQ(Page<SdkHumanAlarmSet>(notice).size(), 0u);
  const cloudsim::Request sent = Sent(kBase, "/Human/list_store_alarm").back().request;
  EXPECT_EQ(sent.Value("store_name"), kHumanUserText);
  // Sent unescaped, the '&' in the name would add a key and the '#' would end the query early,
  // losing what follows.
  EXPECT_EQ(sent.query.size(), 6u) << "token, page_num, page_size, store_name, av, platform";
  // A name that does match finds its plan, so the empty page above is not the work of a filter
  // that lets nothing through.
  EXPECT_EQ(Page<SdkHumanAlarmSet>(List(kHumanAlarmSetAnyStatus, "South")).size(), 1u);
}

TEST_F(HumanGuardPlans, APlanAddedChangedSwitchedRetimedGivenReceiversAndDeleted) {
  const std::vector<SdkHumanAlarmSetDevice> storeroom{{7004, 1}};
  const std::vector<SdkUserInfo> bob{User(502)};
  SdkHumanAlarmSet plan = Plan(301, false);
  // Set only to be found again in the notice's nExtra. The id used for the later changes is read
  // from the list.
  plan.id = 77;
  std::strcpy(plan.sms_phone_notice, "0");
  RecordedNotice notice = Add(plan, &storeroom, &bob);
  EXPECT_EQ(notice.Result().nCode, 0);
  EXPECT_EQ(notice.Result().nExtra, 77) << "the request plan's id";
  const cloudsim::Request added = Sent(kBase, "/Human/set_store_alarm").back().request;
  EXPECT_EQ(added.Value("devices"), R"([{"device_auto_id":7004,"channel_id":1}])");
  EXPECT_EQ(added.Value("execute_time"), R"([{"s_tm":"21:30","e_tm":"23:05"}])");
  EXPECT_EQ(added.Value("accept_user_id"), "502");
  EXPECT_EQ(added.Value("sms_phone_notice"), "0");
  EXPECT_EQ(added.Value("platform"), "pc");

  std::vector<std::string> aliases;
  std::vector<SdkHumanAlarmSetDevice> staged;
  std::vector<SdkUserInfo> users;
  Sdk_GetHumanSetExInfo(&aliases, &staged, &users);
  EXPECT_EQ(staged.size(), 1u) << "an add leaves its lists staged";
  EXPECT_EQ(users.size(), 1u);

  std::vector<SdkHumanAlarmSet> plans = Plans();
  ASSERT_EQ(plans.size(), 3u);
  const int32_t id = plans[2].id;
  EXPECT_EQ(plans[2].time_count, 1);
  EXPECT_EQ(plans[2].times[0].end_minute, 5);
  // Empties what the listing just staged. Without this the edit below, posted with null devices,
  // would send those and not "[]".
  Sdk_GetHumanSetExInfo(&aliases, &staged, &users);

  const std::vector<SdkUserInfo> receivers{User(501), User(503)};
  const SdkHumanAlarmSet edit = Plan(id, true);
  notice = Change(SDKMSG_UPDATE_HUMAN_ALARM_SET, [&] { return Sdk_Update_HumanAlarmSet(&edit, nullptr, &receivers); });
  EXPECT_EQ(notice.Result().nCode, 0);
  const cloudsim::Request edited = Sent(kBase, "/Human/edit_store_alarm").back().request;
  EXPECT_EQ(edited.Value("plan_id"), std::to_string(id));
  EXPECT_EQ(edited.Value("devices"), "[]") << "nothing was staged any more";
  EXPECT_EQ(edited.Value("accept_user_id"), "501,503");
  EXPECT_EQ(edited.Value("source"), "pc");
  // A marker: had the edit left devices staged, the hand-over would replace this entry.
  staged = {{1, 1}};
  EXPECT_EQ(Sdk_GetHumanSetExInfo(&aliases, &staged, &users), 1);
  EXPECT_EQ(staged.size(), 1u) << "an edit empties the staged lists";
  EXPECT_EQ(staged[0].nDeviceAutoId, 1);

  const std::string both = "61," + std::to_string(id);
  notice = Change(SDKMSG_UPDATE_HUMAN_ALARM_SET_STATE, [&] { return Sdk_Update_HumanAlarmSet_State(both.c_str(), 0); });
  EXPECT_EQ(notice.Result().nCode, 0);
  EXPECT_EQ(FormOf("/Human/status_store_alarm"), "plan_id=61," + std::to_string(id) + "&plan_status=0");
  // The same change again: the service answers with a message that nothing changed, and the result
  // still counts as success.
  notice = Change(SDKMSG_UPDATE_HUMAN_ALARM_SET_STATE, [&] { return Sdk_Update_HumanAlarmSet_State(both.c_str(), 0); });
  EXPECT_EQ(notice.Result().nCode, 0) << "already so counts as done";
  EXPECT_STREQ(notice.Result().achReserved, "state unchanged");
  // Plan 62 was off from the start and the other two have just been switched off, so none is left
  // with status 1.
  EXPECT_EQ(Plans(1).size(), 0u);

  // Here the caller supplies the JSON itself and it must arrive unchanged, whereas an add builds
  // it from the plan's time records.
  const char* evening = R"([{"s_tm":"20:00","e_tm":"22:00"},{"s_tm":"23:00","e_tm":"23:30"}])";
  notice =
      Change(SDKMSG_UPDATE_HUMAN_ALARM_SET_TIME, [&] { return Sdk_Update_HumanAlarmSet_Time(both.c_str(), evening); });
  EXPECT_EQ(notice.Result().nCode, 0);
  EXPECT_EQ(SentValue(kBase, "/Human/batchAlarmTime", "execute_time"), evening);
  notice =
      Change(SDKMSG_UPDATE_HUMAN_ALARM_SET_USER, [&] { return Sdk_Update_HumanAlarmSet_User(both.c_str(), "502"); });
  EXPECT_EQ(notice.Result().nCode, 0);
  plans = Plans();
  ASSERT_EQ(plans.size(), 3u);
  EXPECT_EQ(plans[0].time_count, 2);
  EXPECT_EQ(plans[2].times[1].start_hour, 23);
  // Both ends are included, so equal positions mean one receiver: after one for plan 61 and two
  // for plan 62, the new plan has 4 to 4.
  EXPECT_EQ(plans[2].user_last - plans[2].user_first, 0) << "one receiver";
  Sdk_GetHumanSetExInfo(&aliases, &staged, &users);
  // The new plan is listed last, so its receiver ends the list: 502 has replaced 501 and 503.
  EXPECT_EQ(users.back().dwUserId, 502);

  const std::string planId = std::to_string(id);
  notice = Change(SDKMSG_DELETE_HUMAN_ALARM_SET, [&] { return Sdk_Delete_HumanAlarmSet(planId.c_str()); });
  EXPECT_EQ(notice.Result().nCode, 0);
  EXPECT_EQ(FormOf("/Human/del_store_alarm"), "&plan_id=" + planId + "&is_del=1");
  // Deleting again also counts as success, and only the text tells the two apart.
  notice = Change(SDKMSG_DELETE_HUMAN_ALARM_SET, [&] { return Sdk_Delete_HumanAlarmSet(planId.c_str()); });
  EXPECT_EQ(notice.Result().nCode, 0);
  EXPECT_STREQ(notice.Result().achReserved, "plan already deleted");
  EXPECT_EQ(Plans().size(), 2u);
}

TEST_F(HumanGuardPlans, EachAddSendsTheListsStagedWhenItWasPosted) {
  const std::vector<SdkHumanAlarmSetDevice> door{{7001, 1}};
  const std::vector<SdkHumanAlarmSetDevice> front{{7003, 1}};
  const SdkHumanAlarmSet plan = Plan(301, false);
  const size_t before = host_.Notices().size();
  // The three posts follow each other without a wait, so the second may restage the devices before
  // the first has run. Each request must therefore carry the lists as they were when it was
  // posted; read later, the first could send the second's.
  ASSERT_EQ(Sdk_Add_HumanAlarmSet(&plan, &door, nullptr), 0);
  ASSERT_EQ(Sdk_Add_HumanAlarmSet(&plan, &front, nullptr), 0);
  ASSERT_EQ(Sdk_Add_HumanAlarmSet(&plan, nullptr, nullptr), 0);
  EXPECT_TRUE(vextest::WaitUntil([&] { return OfId(Since(before), SDKMSG_ADD_HUMAN_ALARM_SET).size() == 3; }));
  Drain();
  std::vector<std::string> sent;
  for (const cloudsim::JournalEntry& entry : Sent(kBase, "/Human/set_store_alarm")) {
    sent.push_back(entry.request.Value("devices"));
  }
  // The requests may reach the service in any order. Sorted, 7001 comes before the two with 7003.
  std::sort(sent.begin(), sent.end());
  const std::string doorJson = R"([{"device_auto_id":7001,"channel_id":1}])";
  const std::string frontJson = R"([{"device_auto_id":7003,"channel_id":1}])";
  EXPECT_EQ(sent, (std::vector<std::string>{doorJson, frontJson, frontJson}))
      << "the third add, without devices, sends those still staged";
}

TEST_F(HumanGuardPlans, FailedAnswersLeaveTheStagedListsAndKeepTheirCodes) {
  // Stages the lists of a good answer and leaves them there, so that the refused one has something
  // it could wrongly clear.
  List();
  InjectFault("GET", "/Human/list_store_alarm", cloudsim::Fault::ServiceCode(300012, "refused"));
  RecordedNotice notice = List();
  EXPECT_EQ(notice.Result().nCode, ServerCodeToSdkCode(300012));
  EXPECT_TRUE(notice.extra.empty());
  std::vector<std::string> aliases;
  std::vector<SdkHumanAlarmSetDevice> devices;
  std::vector<SdkUserInfo> users;
  Sdk_GetHumanSetExInfo(&aliases, &devices, &users);
  EXPECT_EQ(devices.size(), 3u) << "the first answer's lists stay";

  InjectFault("POST", "/Human/edit_store_alarm", cloudsim::Fault::NonJson());
  const SdkHumanAlarmSet edit = Plan(61, true);
  notice = Change(SDKMSG_UPDATE_HUMAN_ALARM_SET, [&] { return Sdk_Update_HumanAlarmSet(&edit, nullptr, nullptr); });
  EXPECT_EQ(notice.Result().nCode, 2);

  InjectFault("POST", "/Human/set_store_alarm", cloudsim::Fault::Close());
  SdkHumanAlarmSet plan = Plan(301, false);
  // The id comes back from the request's own record, so it is there even though the connection
  // closes without an answer.
  plan.id = 5;
  notice = Add(plan, nullptr, nullptr);
  EXPECT_EQ(notice.Result().nCode, 1);
  EXPECT_EQ(notice.Result().nExtra, 5) << "the plan's id also when nothing came back";
}

}  // namespace
