// Human alarms end to end against the simulator's base service: the
// overview, lists by handling state, dates and stores, an alarm handled
// with a remark full of user text, its handling record and the operation
// log that shows it, and the requests refused or failed.
#include <algorithm>
#include <string>
#include <vector>

#include "core/param_block.h"
#include "core/request_codes.h"
#include "core/result_codes.h"
#include "human_alarm_fixture.h"

namespace {

// Runs the alarm requests through the public Sdk calls against a simulated base service and checks
// both ends: the notice that comes back, with its code, text and result block, and the request as
// the simulator received it. A query record is posted, its notice awaited, and the page in the
// notice's extra bytes unpacked into records or bare ids. The checks on what was sent take the
// last request on a path, so they must follow the wait for its notice. Handling an alarm changes
// the simulator's data, so later steps of a test see the effect of earlier ones.
class HumanAlarmRequests : public HumanAlarmFixture {
 protected:
  // Fields left at zero are mostly not sent: Query(1) goes out as "&is_deal=1", without paging or
  // dates. The handling state is the exception, as its 0 is a real filter and appears as
  // "is_deal=0".
  static SdkHumanAlarmQueryParam Query(int32_t isDeal, int32_t pageSize = 0, int32_t pageNum = 0) {
    SdkHumanAlarmQueryParam query{};
    query.is_deal = isDeal;
    query.page_size = pageSize;
    query.page_num = pageNum;
    return query;
  }

  // Captures the query by reference, which holds because RunOne posts before it returns. An empty
  // store list leaves store_id out of the form.
  RecordedNotice List(const SdkHumanAlarmQueryParam& query, const char* storeIds = "") {
    return RunOne([&] { return Sdk_Query_HumanAlarm(&query, storeIds); }, SDKMSG_QUERY_HUMAN_ALARM);
  }

  // Keeps the order of the page, so comparing with a literal list checks the order as well as the
  // members.
  static std::vector<int32_t> AlarmIds(const RecordedNotice& notice) {
    std::vector<int32_t> ids;
    for (const SdkHumanAlarmInfo& alarm : Page<SdkHumanAlarmInfo>(notice)) ids.push_back(alarm.id);
    return ids;
  }
};

TEST_F(HumanAlarmRequests, OverviewCountsTheGuardedStoresCamerasAndAlarms) {
  const RecordedNotice notice = RunOne([] { return Sdk_Get_HumanAlarmCount(); }, SDKMSG_GET_HUMAN_ALARM_COUNT);
  EXPECT_EQ(notice.Result().nCode, 0);
  const auto count = Record<SdkHumanAlarmCount>(notice.extra);
  EXPECT_EQ(count.open_store, 1) << "plan 61 guards store 301";
  EXPECT_EQ(count.count_store, 2);
  EXPECT_EQ(count.open_device, 2);
  EXPECT_EQ(count.alarm_count, 5);
  EXPECT_EQ(count.alarm_device, 3);
  EXPECT_STREQ(count.alarm_time_during, "22:00-06:00");
  EXPECT_EQ(LastTarget(kBase, "/Human/alarm_count"), "/Human/alarm_count?token=" + Token() + "&platform=pc");
}

TEST_F(HumanAlarmRequests, ListsPageByStateDatesAndStores) {
  SdkPageHeader header{};
  // Asks for two per page out of four matching alarms: the header's total counts the matches, not
  // the records that follow it.
  RecordedNotice notice = List(Query(0, 2, 1));
  ASSERT_EQ(notice.Result().nCode, 0);
  std::vector<SdkHumanAlarmInfo> alarms = Page<SdkHumanAlarmInfo>(notice, &header);
  EXPECT_EQ(header.total, 4);
  EXPECT_EQ(header.page_size, 2);
  ASSERT_EQ(alarms.size(), 2u);
  EXPECT_EQ(alarms[0].id, 801);
  EXPECT_EQ(alarms[0].store_id, 301);
  EXPECT_EQ(alarms[0].device_auto_id, 7001);
  EXPECT_STREQ(alarms[0].device_id, "VXT0000001");
  EXPECT_STREQ(alarms[0].store_name, "North One");
  EXPECT_STREQ(alarms[0].alias, "Door");
  EXPECT_STREQ(alarms[0].alarm_time, "2024-05-10 22:15:00");
  EXPECT_EQ(alarms[0].rect_count, 1);
  EXPECT_EQ(alarms[0].rects[0].h, 120);
  EXPECT_EQ(alarms[1].rect_count, 10) << "twelve rectangles, the first ten kept";
  // Index 9 is the tenth rectangle, the last one kept.
  EXPECT_EQ(alarms[1].rects[9].x, 90);
  EXPECT_EQ(Sent(kBase, "/Human/alarm_list").back().request.body, "&page_size=2&page_num=1&is_deal=0");

  SdkHumanAlarmQueryParam byDay = Query(0);
  // One in the morning, local time, tells local dates from UTC ones: at UTC+8 this moment is still
  // 17:00 on 10 May in UTC, yet the form must say 2024-5-11. One day on gives the end date
  // 2024-5-12, and months and days go out without padding.
  byDay.start_time = LocalSeconds(2024, 5, 11, 1);
  byDay.days = 1;
  notice = List(byDay, "302");
  EXPECT_EQ(Sent(kBase, "/Human/alarm_list").back().request.body,
            "&start_time=2024-5-11&end_time=2024-5-12&is_deal=0&store_id=302");
  alarms = Page<SdkHumanAlarmInfo>(notice);
  ASSERT_EQ(alarms.size(), 2u);
  EXPECT_EQ(alarms[0].id, 803);
  EXPECT_EQ(alarms[0].rect_count, 2) << "a null rectangle keeps its slot";
  EXPECT_EQ(alarms[0].rects[0].w, 0);
  EXPECT_EQ(alarms[0].rects[1].w, 3);
  EXPECT_EQ(alarms[1].id, 804);
  EXPECT_EQ(alarms[1].rect_count, 0);

  EXPECT_EQ(AlarmIds(List(Query(1))), (std::vector<int32_t>{805}));
  EXPECT_EQ(Sent(kBase, "/Human/alarm_list").back().request.body, "&is_deal=1");
}

TEST_F(HumanAlarmRequests, TwoListsPostedBackToBackBothRun) {
  const SdkHumanAlarmQueryParam open = Query(0);
  const SdkHumanAlarmQueryParam handled = Query(1);
  // Taken before the first post, so that neither notice can be missed however fast it arrives.
  // RunOne would not do here, as it waits for one result before the next request could be posted.
  const size_t before = host_.Notices().size();
  ASSERT_EQ(Sdk_Query_HumanAlarm(&open, ""), 0);
  ASSERT_EQ(Sdk_Query_HumanAlarm(&handled, ""), 0);
  ASSERT_TRUE(vextest::WaitUntil([&] { return OfId(Since(before), SDKMSG_QUERY_HUMAN_ALARM).size() == 2; }));
  std::vector<size_t> counts;
  for (const RecordedNotice& notice : OfId(Since(before), SDKMSG_QUERY_HUMAN_ALARM)) {
    counts.push_back(Page<SdkHumanAlarmInfo>(notice).size());
  }
  // The two may finish in either order, so {4, 1} and {1, 4} must compare alike: four alarms are
  // open and one is handled.
  std::sort(counts.begin(), counts.end());
  EXPECT_EQ(counts, (std::vector<size_t>{1, 4})) << "the second did not replace the first";
}

TEST_F(HumanAlarmRequests, AnAlarmHandledShowsItsRecordAndTheOperationLog) {
  const std::string remark = "Checked " + kHumanUserText + " twice";
  SdkHumanAlarmDeal deal{};
  deal.deal_way = 2;
  // Filled although this way of handling names no event: the form must leave it out, while the
  // block returned with the notice still carries it.
  std::strcpy(deal.event_id, "E-17");
  std::strcpy(deal.contents, remark.c_str());
  RecordedNotice notice = RunOne([&] { return Sdk_Deal_HumanAlarm("801,802", &deal); }, SDKMSG_DEAL_HUMAN_ALARM);
  EXPECT_EQ(notice.Result().nCode, 0);
  ASSERT_EQ(notice.extra.size(), sizeof(deal));
  // The block is the caller's record byte for byte, so alarm_id, never set here, comes back as 0
  // and not as 801.
  EXPECT_EQ(std::memcmp(notice.extra.data(), &deal, sizeof(deal)), 0) << "the request's own record";
  const cloudsim::Request sent = Sent(kBase, "/Human/alarm_deal").back().request;
  EXPECT_EQ(sent.Value("contents"), remark);
  EXPECT_EQ(sent.Value("id"), "801,802");
  EXPECT_EQ(sent.Find("event_id"), nullptr) << "only a handling by event names one";
  // The remark holds an '&', which would split it and raise this count if it were sent unescaped.
  EXPECT_EQ(sent.form.size(), 5u) << "token, id, contents, deal_way, platform: the remark added no keys";

  // One post named two alarms; looking up the second shows that each got a handling record.
  notice = RunOne([] { return Sdk_Look_HumanAlarm_Deal(802); }, SDKMSG_LOOK_HUMAN_ALARM_DEAL);
  const auto record = Record<SdkHumanAlarmDeal>(notice.extra);
  EXPECT_EQ(record.alarm_id, 802);
  EXPECT_EQ(record.deal_way, 2);
  EXPECT_STREQ(record.contents, remark.c_str());
  EXPECT_STREQ(record.event_id, "");
  EXPECT_NE(record.create_time[0], '\0');
  EXPECT_EQ(AlarmIds(List(Query(1))), (std::vector<int32_t>{801, 802, 805}));

  SdkHumanAlarmOpQueryParam logQuery{};
  logQuery.page_size = 20;
  logQuery.page_num = 1;
  // The window opens a day ago and lasts two, so it ends a day from now and holds the entries just
  // made, also around midnight.
  logQuery.start_time = static_cast<int32_t>(time(nullptr)) - 86400;
  logQuery.span = 2 * 86400;
  std::strcpy(logQuery.user_name, "13800000001");
  notice = RunOne([&] { return Sdk_Query_HumanAlarmOp(&logQuery); }, SDKMSG_QUERY_HUMAN_ALARM_OP);
  ASSERT_EQ(notice.Result().nCode, 0);
  const std::vector<SdkHumanAlarmOp> entries = Page<SdkHumanAlarmOp>(notice);
  ASSERT_EQ(entries.size(), 2u) << "today's two handlings, newest first";
  // With the newest first, the last entry belongs to 801, the first id in the post.
  EXPECT_EQ(std::string(entries[1].contents), "handled alarm 801: " + remark);
  EXPECT_STREQ(entries[1].user_name, "13800000001");
  EXPECT_STREQ(entries[1].module, "human_alarm");

  std::strcpy(logQuery.user_name, kHumanUserText.c_str());
  notice = RunOne([&] { return Sdk_Query_HumanAlarmOp(&logQuery); }, SDKMSG_QUERY_HUMAN_ALARM_OP);
  EXPECT_EQ(Page<SdkHumanAlarmOp>(notice).size(), 0u);
  EXPECT_EQ(SentValue(kBase, "/Human/operate_log", "user_name"), kHumanUserText);
  EXPECT_EQ(Sent(kBase, "/Human/operate_log").back().request.form.size(), 5u);
}

TEST_F(HumanAlarmRequests, ADealByEventNamesItAndAnEmptyRemarkIsNotSent) {
  SdkHumanAlarmDeal deal{};
  deal.deal_way = kHumanAlarmDealByEvent;
  std::strcpy(deal.event_id, "EV 9 & 10");
  RunOne([&] { return Sdk_Deal_HumanAlarm("803", &deal); }, SDKMSG_DEAL_HUMAN_ALARM);
  const cloudsim::Request sent = Sent(kBase, "/Human/alarm_deal").back().request;
  EXPECT_EQ(sent.Value("event_id"), "EV 9 & 10");
  // The zeroed record leaves the remark empty, and then the key itself is missing, not sent with
  // an empty value.
  EXPECT_EQ(sent.Find("contents"), nullptr);
  const RecordedNotice notice = RunOne([] { return Sdk_Look_HumanAlarm_Deal(803); }, SDKMSG_LOOK_HUMAN_ALARM_DEAL);
  EXPECT_STREQ(Record<SdkHumanAlarmDeal>(notice.extra).event_id, "EV 9 & 10");
}

TEST_F(HumanAlarmRequests, NullRecordsAndShortBlocksAreRefusedUnsent) {
  const SdkHumanAlarmSet plan{};
  const std::vector<SdkHumanAlarmSetDevice> devices;
  const std::vector<SdkUserInfo> users;
  EXPECT_EQ(Sdk_Query_HumanAlarm(nullptr, "301"), -1);
  EXPECT_EQ(Sdk_Deal_HumanAlarm("801", nullptr), -1);
  EXPECT_EQ(Sdk_Query_HumanAlarmSet(nullptr), -1);
  EXPECT_EQ(Sdk_Add_HumanAlarmSet(nullptr, &devices, &users), -1);
  EXPECT_EQ(Sdk_Update_HumanAlarmSet(nullptr, &devices, &users), -1);
  EXPECT_EQ(Sdk_Query_HumanAlarmOp(nullptr), -1);
  EXPECT_EQ(Sdk_Update_Human_Store_Manager(nullptr, 4), -1);
  // A null record is refused at once with -1, but null lists are accepted, so this post does run
  // and its result is awaited before going on.
  EXPECT_EQ(Sdk_Add_HumanAlarmSet(&plan, nullptr, nullptr), 0) << "no lists is an empty list";
  WaitFor(SDKMSG_ADD_HUMAN_ALARM_SET, 1);

  struct ShortPost {
    int command;
    int resultId;
    const char* path;
  };
  // Each row pairs a command with the id its result is reported under and the path that must stay
  // unused. The add above goes to /Human/set_store_alarm, so a row for that path would find a
  // request already there.
  const ShortPost posts[] = {
      {humanalarmcmd::kQueryList, SDKMSG_QUERY_HUMAN_ALARM, "/Human/alarm_list"},
      {humanalarmcmd::kDealAlarm, SDKMSG_DEAL_HUMAN_ALARM, "/Human/alarm_deal"},
      {humanalarmcmd::kQuerySetList, SDKMSG_QUERY_HUMAN_ALARM_SET, "/Human/list_store_alarm"},
      {humanalarmcmd::kUpdateAlarmSet, SDKMSG_UPDATE_HUMAN_ALARM_SET, "/Human/edit_store_alarm"},
      {humanalarmcmd::kQueryOpList, SDKMSG_QUERY_HUMAN_ALARM_OP, "/Human/operate_log"},
  };
  for (const ShortPost& post : posts) {
    const RecordedNotice notice =
        RunOne([&] { return manager_->Post(requestgroup::kHumanAlarm, post.command, NewZeroBlock(8), nullptr, false); },
               post.resultId);
    EXPECT_EQ(notice.Result().nCode, 1) << post.command;
    EXPECT_TRUE(notice.extra.empty()) << post.command;
    EXPECT_TRUE(Sent(kBase, post.path).empty()) << post.command << " read past its block";
  }
}

TEST_F(HumanAlarmRequests, FailuresKeepTheShapeOfTheirResults) {
  InjectFault("GET", "/Human/alarm_count", cloudsim::Fault::NonJson());
  RecordedNotice notice = RunOne([] { return Sdk_Get_HumanAlarmCount(); }, SDKMSG_GET_HUMAN_ALARM_COUNT);
  // The codes tell failures apart: 2 for an answer that is not JSON, 1 when the connection closes
  // without one, and a mapped code when the service itself refuses.
  EXPECT_EQ(notice.Result().nCode, 2);
  EXPECT_EQ(notice.extra, std::vector<uint8_t>(sizeof(SdkHumanAlarmCount), 0)) << "a zero overview";

  InjectFault("POST", "/Human/alarm_list", cloudsim::Fault::ServiceCode(300011, "no such alarms"));
  notice = List(Query(0));
  EXPECT_EQ(notice.Result().nCode, ServerCodeToSdkCode(300011));
  EXPECT_STREQ(notice.Result().achReserved, "no such alarms");
  // Unlike the overview, which fails with a zeroed record, a failed list carries no block at all,
  // not even a page header.
  EXPECT_TRUE(notice.extra.empty());

  InjectFault("POST", "/Human/alarm_deal", cloudsim::Fault::Close());
  SdkHumanAlarmDeal deal{};
  deal.deal_way = 2;
  notice = RunOne([&] { return Sdk_Deal_HumanAlarm("801", &deal); }, SDKMSG_DEAL_HUMAN_ALARM);
  EXPECT_EQ(notice.Result().nCode, 1);
  EXPECT_EQ(notice.extra.size(), sizeof(deal)) << "the request's record, also when nothing came back";

  // No fault is set for this path: the service itself refuses an alarm it has no handling record
  // for.
  notice = RunOne([] { return Sdk_Look_HumanAlarm_Deal(999); }, SDKMSG_LOOK_HUMAN_ALARM_DEAL);
  EXPECT_EQ(notice.Result().nCode, ServerCodeToSdkCode(300011));
  EXPECT_EQ(notice.extra, std::vector<uint8_t>(sizeof(SdkHumanAlarmDeal), 0));
}

}  // namespace
