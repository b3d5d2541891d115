// One alarm's information, the plan stores, the stores with alarms and the
// operation log with its long texts, end to end against the simulator (the
// log answers scripted where the world has no such entries).
#include <map>
#include <string>
#include <vector>

#include "apigate/apigate.h"
#include "core/result_codes.h"
#include "human_alarm_fixture.h"

namespace {

// These tests send one call at a time through RunOne and judge the notice that comes back. The log
// is the exception: its long texts travel outside the notice, so each answer is followed by a
// separate read of what the library still holds.
class HumanLookups : public HumanAlarmFixture {
 protected:
  RecordedNotice Log(const SdkHumanAlarmOpQueryParam& query) {
    return RunOne([&] { return Sdk_Query_HumanAlarmOp(&query); }, SDKMSG_QUERY_HUMAN_ALARM_OP);
  }

  // Built from the byte range, not from a C string, so a NUL at the end stays in the text and can
  // be compared.
  static std::string Text(const RecordedNotice& notice) {
    return std::string(notice.extra.begin(), notice.extra.end());
  }

  // The id is written as a JSON string although the record holds a number, so the library has to
  // convert it.
  static std::string LogEntry(int id, size_t contentBytes) {
    return R"({"id":")" + std::to_string(id) + R"(","user_name":"bob","module":"human_alarm","contents":")" +
           std::string(contentBytes, 'x') + R"("})";
  }

  // The map starts with a stale key, -1. A read that only added to the map would leave that key in
  // it, so the sizes checked below also show that the caller's old contents are replaced.
  static std::map<int32_t, std::string> LongContents() {
    std::map<int32_t, std::string> contents{{-1, "stale"}};
    Get_OperateLogContent(&contents);
    return contents;
  }
};

TEST_F(HumanLookups, AnAlarmsInformationKeepsTenRectanglesAndNoNames) {
  RecordedNotice notice = RunOne([] { return Sdk_Get_HumanAlarm_Info(802); }, SDKMSG_GET_HUMAN_ALARM_INFO);
  EXPECT_EQ(notice.Result().nCode, 0);
  const auto info = Record<SdkHumanAlarmInfo>(notice.extra);
  EXPECT_EQ(info.id, 802);
  EXPECT_EQ(info.store_id, 301);
  EXPECT_EQ(info.device_auto_id, 7003);
  EXPECT_EQ(info.channel_id, 1);
  EXPECT_STREQ(info.alarm_time, "2024-05-10 23:40:00");
  EXPECT_STREQ(info.pic, "https://pictures.example/human/802.jpg");
  EXPECT_EQ(info.rect_count, 10);
  // With ten rectangles, index 9 is the last one.
  EXPECT_EQ(info.rects[9].y, 45);
  EXPECT_STREQ(info.store_name, "") << "the information names no store, device or camera";
  EXPECT_EQ(info.b_auto_id, 0);
  EXPECT_EQ(LastTarget(kBase, "/Human/alarm_info"), "/Human/alarm_info?token=" + Token() + "&av=1&platform=pc&id=802");

  // An unknown id is refused, yet the notice still carries a full-size record of zeros, so a host
  // may read the record whatever the code.
  notice = RunOne([] { return Sdk_Get_HumanAlarm_Info(999); }, SDKMSG_GET_HUMAN_ALARM_INFO);
  EXPECT_EQ(notice.Result().nCode, ServerCodeToSdkCode(300011));
  EXPECT_EQ(notice.extra, std::vector<uint8_t>(sizeof(SdkHumanAlarmInfo), 0));

  Script(kBase, "GET", "/Human/alarm_info", 0, "null");
  notice = RunOne([] { return Sdk_Get_HumanAlarm_Info(801); }, SDKMSG_GET_HUMAN_ALARM_INFO);
  EXPECT_EQ(notice.Result().nCode, 3) << "a success without data is told as empty";

  InjectFault("GET", "/Human/alarm_info", cloudsim::Fault::Refuse());
  notice = RunOne([] { return Sdk_Get_HumanAlarm_Info(801); }, SDKMSG_GET_HUMAN_ALARM_INFO);
  EXPECT_EQ(notice.Result().nCode, 1) << "the caller hears of a failed transfer";
}

TEST_F(HumanLookups, StoreListsAreIdsEachFollowedByAComma) {
  RecordedNotice notice = RunOne([] { return Sdk_Get_HumanAlarm_Store(); }, SDKMSG_GET_HUMAN_ALARM_STORE);
  EXPECT_EQ(notice.Result().nCode, 0);
  // The text "301,302," has 8 characters. The length 9 also takes in the literal's own NUL, so the
  // terminator must be part of the payload.
  EXPECT_EQ(Text(notice), std::string("301,302,", 9));
  EXPECT_EQ(LastTarget(kBase, "/Human/visible_plan_stores"),
            "/Human/visible_plan_stores?token=" + Token() + "&platform=pc");

  notice = RunOne([] { return Sdk_Get_HumanState_Store(); }, SDKMSG_GET_HUMAN_STATE_STORE);
  EXPECT_EQ(Text(notice), std::string("301,302,", 9));

  struct EmptyAnswer {
    const char* data;
    int code;
  };
  // An empty list and a missing one give the same result: code 3 and a payload of a single NUL,
  // which is still a terminated string.
  for (const EmptyAnswer& empty : {EmptyAnswer{"[]", 3}, EmptyAnswer{"null", 3}}) {
    Script(kBase, "GET", "/Human/getHadAlarm", 0, empty.data);
    notice = RunOne([] { return Sdk_Get_HumanState_Store(); }, SDKMSG_GET_HUMAN_STATE_STORE);
    EXPECT_EQ(notice.Result().nCode, empty.code) << empty.data;
    EXPECT_EQ(notice.extra, std::vector<uint8_t>(1, 0)) << empty.data;
  }
  InjectFault("GET", "/Human/visible_plan_stores", cloudsim::Fault::NonJson());
  notice = RunOne([] { return Sdk_Get_HumanAlarm_Store(); }, SDKMSG_GET_HUMAN_ALARM_STORE);
  EXPECT_EQ(notice.Result().nCode, 2);
  EXPECT_EQ(notice.extra, std::vector<uint8_t>(1, 0));
}

TEST_F(HumanLookups, TheLogKeepsLongTextsWholeForTheLastAnswer) {
  SdkHumanAlarmOpQueryParam query{};
  query.page_size = 10;
  query.page_num = 2;
  query.start_time = LocalSeconds(2020, 6, 1, 10);
  query.span = 86400;
  // Three entries sit around the limit: 600 bytes is over it, 500 is under it, and a null shows
  // that an unreadable element keeps its place in the page.
  Script(kBase, "POST", "/Human/operate_log", 0,
         R"({"page_num":2,"page_size":10,"total":13,"list":[)" + LogEntry(5, 600) + "," + LogEntry(6, 500) + ",null]}");
  RecordedNotice notice = Log(query);
  // The start is 10:00 on 1 June and the span is 86400 seconds, one day, so the end falls on 2
  // June. Only the dates are sent, without padding zeros, and the time of day is dropped.
  EXPECT_EQ(Sent(kBase, "/Human/operate_log").back().request.body,
            "&page_num=2&page_size=10&start_time=2020-6-1&end_time=2020-6-2");
  SdkPageHeader header{};
  const std::vector<SdkHumanAlarmOp> entries = Page<SdkHumanAlarmOp>(notice, &header);
  EXPECT_EQ(header.total, 13);
  ASSERT_EQ(entries.size(), 3u);
  // Of the 600 bytes the record keeps 511 and a NUL. The whole text is available only through the
  // separate read.
  EXPECT_EQ(std::string(entries[0].contents), std::string(511, 'x')) << "cut so that it ends in NUL";
  EXPECT_EQ(entries[1].id, 6);
  EXPECT_EQ(entries[2].id, 0) << "a null entry is a zero record";
  std::map<int32_t, std::string> contents = LongContents();
  // The one key left is 5: entry 6 fits its record, and the stale -1 is gone.
  ASSERT_EQ(contents.size(), 1u) << "500 bytes are not long";
  EXPECT_EQ(contents[5].size(), 600u);

  InjectFault("POST", "/Human/operate_log", cloudsim::Fault::NonJson());
  notice = Log(query);
  EXPECT_EQ(notice.Result().nCode, 2);
  EXPECT_TRUE(notice.extra.empty());
  EXPECT_EQ(LongContents().size(), 1u) << "an unreadable answer leaves the texts";

  sim_->ClearScripts();
  // Unlike the unreadable answer above, this one is well formed and carries an error code, and
  // that is enough to drop the texts of the earlier answer.
  InjectFault("POST", "/Human/operate_log", cloudsim::Fault::ServiceCode(300001, "busy"));
  notice = Log(query);
  EXPECT_EQ(notice.Result().nCode, ServerCodeToSdkCode(300001));
  EXPECT_TRUE(notice.extra.empty());
  EXPECT_TRUE(LongContents().empty()) << "a refusal empties the texts";
}

}  // namespace
