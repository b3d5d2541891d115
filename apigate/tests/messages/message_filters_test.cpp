// The push filter and the retention days end to end against the small
// world: the groups read, changed and read again, the days of every
// category, and each failure with its own code and record.
#include <cstring>
#include <string>

#include "apigate/message_records.h"
#include "widgets/widget_fixture.h"

namespace {

// Answer is the common path of the requests here: it counts the notices of an id, asks, and waits
// for one more. ReadFilter and ChangeFilter build on it, so a test can ask repeatedly and get the
// newest answer each time.
class MessageFiltersTest : public WidgetFixture {
 protected:
  // The last answer of `msgId` after asking once more with `ask`.
  template <typename Ask>
  RecordedNotice Answer(int msgId, Ask ask) {
    const size_t before = OfId(host_.Notices(), msgId).size();
    EXPECT_EQ(ask(), 0);
    WaitFor(msgId, before + 1);
    return OfId(host_.Notices(), msgId).back();
  }

  // Insists on code 0. Requests that are meant to fail go through Answer directly.
  MsgFilterSetting ReadFilter() {
    const RecordedNotice n = Answer(SDKMSG_GET_FILTER_MSG, [] { return Sdk_Get_Filter_Msg(); });
    EXPECT_EQ(n.Result().nCode, 0);
    return Record<MsgFilterSetting>(n.extra);
  }

  RecordedNotice ChangeFilter(const MsgFilterSetting& setting) {
    // The setting is passed by address. Answer waits for the result before it returns, so the
    // caller's record outlives the request.
    return Answer(SDKMSG_SET_FILTER_MSG, [&] { return Sdk_Set_Filter_Msg(&setting); });
  }

  static void ExpectGroup(const MsgFilterGroup& group, int32_t id, int32_t pushOn, const char* name) {
    EXPECT_EQ(group.group_id, id) << name;
    EXPECT_EQ(group.push_on, pushOn) << name;
  }
};

TEST_F(MessageFiltersTest, TheFilterIsReadChangedAndReadAgain) {
  MsgFilterSetting setting = ReadFilter();
  EXPECT_EQ(LastTarget(kBase, "/user/unpush_list"), "/user/unpush_list?token=" + Token() + "&av=1&platform=pc");
  ExpectGroup(setting.event, 1, 1, "event");
  ExpectGroup(setting.alarm, 2, 1, "alarm");
  ExpectGroup(setting.system, 7, 1, "system");
  ExpectGroup(setting.human_alarm, 4, 0, "human alarm (filtered out in the world)");
  ExpectGroup(setting.face, 3, 1, "face");
  ExpectGroup(setting.detachment, 8, 1, "detachment");

  // System and face off, human alarm on: system is listed first although
  // its entry lies after event and alarm.
  setting.system.push_on = 0;
  setting.face.push_on = 0;
  setting.human_alarm.push_on = 1;
  const RecordedNotice changed = ChangeFilter(setting);
  EXPECT_EQ(changed.Result().nCode, 0);
  // The result carries back the record that was sent, compared over all its bytes and not group by
  // group.
  EXPECT_EQ(std::memcmp(changed.extra.data(), &setting, sizeof(setting)), 0) << "the request's own record";
  EXPECT_EQ(LastTarget(kBase, "/user/unpush"),
            "/user/unpush?token=" + Token() + "&message_group_ids=7,3&av=1&platform=pc");

  // Reading again asks the service, so this shows the change was stored there and not merely
  // echoed.
  const MsgFilterSetting after = ReadFilter();
  ExpectGroup(after.system, 7, 0, "system");
  ExpectGroup(after.face, 3, 0, "face");
  ExpectGroup(after.human_alarm, 4, 1, "human alarm");
  ExpectGroup(after.event, 1, 1, "event");

  // Every group pushed: the key goes out without a value.
  MsgFilterSetting all = after;
  // Human alarm was switched on above, so with these two no group is left to list.
  all.system.push_on = all.face.push_on = 1;
  EXPECT_EQ(ChangeFilter(all).Result().nCode, 0);
  EXPECT_NE(LastTarget(kBase, "/user/unpush").find("&message_group_ids=&av=1"), std::string::npos);
  ExpectGroup(ReadFilter().system, 7, 1, "system again");
}

TEST_F(MessageFiltersTest, FilterAnswersAreReadByTitleOnly) {
  // An entry with status 1 reads as push_on 0. The two face entries differ in id and status, so
  // the result of 10 and 0 can come only from the second. The null entry in between must not stop
  // the reading.
  ScriptBody(kBase, "/user/unpush_list",
             R"({"code":0,"msg":"ok","data":[{"id":"12","title":"system","status":1},null,)"
             R"({"id":"40","title":"dianjian_vaduzo","status":0},{"id":"9","title":"face","status":0},)"
             R"({"id":"10","title":"face","status":1}]})");
  const MsgFilterSetting setting = ReadFilter();
  ExpectGroup(setting.system, 12, 0, "system");
  ExpectGroup(setting.face, 10, 0, "face: the later entry wins");
  // A group that is not listed has id 0 as well as push_on 0. The id tells it from a listed group
  // that is switched off, such as system with id 12.
  ExpectGroup(setting.event, 0, 0, "event: not listed");
  // The expected record is built from zeros and the two groups that were listed. Comparing the
  // whole of it shows that neither the null entry nor group 40 left a trace in another field.
  MsgFilterSetting zero{};
  zero.system = setting.system;
  zero.face = setting.face;
  EXPECT_EQ(std::memcmp(&zero, &setting, sizeof(setting)), 0) << "the spot-inspection group changes nothing";
}

TEST_F(MessageFiltersTest, RetentionDaysFollowTheCategories) {
  const RecordedNotice n = Answer(SDKMSG_GET_MSG_SAVE_DAYS, [] { return Sdk_Get_Msg_SaveDays(); });
  EXPECT_EQ(n.Result().nCode, 0);
  EXPECT_EQ(LastTarget(kStandard, "/common/config/message/group"),
            "/common/config/message/group?token=" + Token() + "&av=1&platform=pc");
  const SdkMsgSaveDaysInfo info = Record<SdkMsgSaveDaysInfo>(n.extra);
  // The position in the array is the category number, so category 13 keeps its messages for 20
  // days. Slots without a retention time stay 0.
  const int32_t expected[16] = {30, 7, 15, 60, 90, 30, 30, 45, 30, 0, 0, 0, 0, 20, 0, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(info.days[i], expected[i]) << "category " << i;
}

// Each request after a dropped connection, a body that is not JSON and a
// refusal of the service: its code, and the record it still carries.
TEST_F(MessageFiltersTest, FailuresCarryTheirCodeAndTheRecordTheyMayHave) {
  MsgFilterSetting request{};
  // One group gets a non-zero id, so that the request returned after a failed change can be told
  // from an empty record.
  request.event = {1, 0};
  MsgFilterSetting zero{};
  SdkMsgSaveDaysInfo fresh{};
  // Slot 0 holds 30 days even when the answer gives none, while the other slots are 0.
  fresh.days[0] = 30;
  struct Row {
    int msgId;
    int service;
    const char* path;
    // Points at one of the three records above, which must outlive the table.
    const void* record;  // what the extra holds once an answer came
    size_t size;
  };
  const Row rows[] = {
      {SDKMSG_GET_FILTER_MSG, kBase, "/user/unpush_list", &zero, sizeof(zero)},
      {SDKMSG_SET_FILTER_MSG, kBase, "/user/unpush", &request, sizeof(request)},
      {SDKMSG_GET_MSG_SAVE_DAYS, kStandard, "/common/config/message/group", &fresh, sizeof(fresh)},
  };
  const auto ask = [&](int msgId) {
    return Answer(msgId, [&] {
      if (msgId == SDKMSG_GET_FILTER_MSG) return Sdk_Get_Filter_Msg();
      if (msgId == SDKMSG_SET_FILTER_MSG) return Sdk_Set_Filter_Msg(&request);
      return Sdk_Get_Msg_SaveDays();
    });
  };
  for (const Row& row : rows) {
    Fault(row.service, row.path, cloudsim::Fault::Close());
    const RecordedNotice dropped = ask(row.msgId);
    EXPECT_EQ(dropped.Result().nCode, 1) << row.path;
    // Without any answer there is no record at all, so a receiver must look at the size of the
    // extra before reading it.
    EXPECT_TRUE(dropped.extra.empty()) << row.path;
    // Clearing after each step makes the next one meet only the behaviour set up for it.
    sim_->ClearScripts();

    ScriptBody(row.service, row.path, "<html>busy</html>");
    const RecordedNotice garbled = ask(row.msgId);
    EXPECT_EQ(garbled.Result().nCode, 2) << row.path;
    // The size is asserted first, because the comparison below reads that many bytes from the
    // extra.
    ASSERT_EQ(garbled.extra.size(), row.size) << row.path;
    EXPECT_EQ(std::memcmp(garbled.extra.data(), row.record, row.size), 0) << row.path;
    sim_->ClearScripts();

    // The refusal carries usable data on purpose: 9 days for the system category. The record must
    // still equal the one expected without data, so a refused answer gives its message but none of
    // its values.
    ScriptBody(row.service, row.path,
               R"({"code":300003,"msg":"refused","data":{"items":[{"title":"system","save_days":"9"}]}})");
    const RecordedNotice refused = ask(row.msgId);
    EXPECT_NE(refused.Result().nCode, 0) << row.path;
    EXPECT_STREQ(refused.Result().achReserved, "refused") << row.path;
    EXPECT_EQ(std::memcmp(refused.extra.data(), row.record, row.size), 0) << row.path;
    sim_->ClearScripts();
  }
}

}  // namespace
