// Store-duty alarm infos end to end against the simulator's base service:
// pages of infos grouped by store, a status change seen by the next query,
// user texts in the filters, and answers that are not JSON.
#include <cstring>
#include <string>
#include <vector>

#include "apigate/store_keep_api.h"
#include "duty_fixture.h"

namespace {

// Each test builds a filter with Query, posts it through Ask and reads the infos back with Items.
// Ask waits for the closing SDKMSG_SEND_ALARM_INFO3, so it suits only queries that succeed; a
// failed one ends with its first notice.
class StoreDutyAlarms : public DutyFixture {
 protected:
  // The braces clear the type and the filter texts, so a test narrows the query only by the fields
  // it sets afterwards.
  static SdkAlarmInfoParam Query(int32_t status, int32_t page, int32_t limit) {
    SdkAlarmInfoParam query{};
    query.nStatus = status;
    query.nPage = page;
    query.nLimit = limit;
    return query;
  }

  std::vector<RecordedNotice> Ask(const SdkAlarmInfoParam& query) {
    return Run([&] { return Sdk_Send_AlarmInfo(&query); }, SDKMSG_SEND_ALARM_INFO3);
  }

  // The info records travel in a notice's extra bytes, not in its data. Notices of other ids are
  // passed over, and the order of arrival is kept.
  static std::vector<SdkAlarmInfoItem> Items(const std::vector<RecordedNotice>& notices) {
    std::vector<SdkAlarmInfoItem> items;
    for (const RecordedNotice& n : OfId(notices, SDKMSG_SEND_ALARM_INFO2)) {
      items.push_back(Record<SdkAlarmInfoItem>(n.extra));
    }
    return items;
  }
};

TEST_F(StoreDutyAlarms, PagesOfInfosAndAStatusChangeSeenByTheNextQuery) {
  auto notices = Ask(Query(0, 1, 3));
  EXPECT_EQ(Ids(notices), (std::vector<int>{SDKMSG_SEND_ALARM_INFO, SDKMSG_SEND_ALARM_INFO2, SDKMSG_SEND_ALARM_INFO2,
                                            SDKMSG_SEND_ALARM_INFO2, SDKMSG_SEND_ALARM_INFO3}));
  EXPECT_EQ(LastTarget(kBase, "/service/msg_list"),
            "/service/msg_list?token=" + Token() + "&av=1&platform=pc&status=0&page=1&limit=3");
  const SdkResult head = notices[0].Result();
  EXPECT_EQ(head.nCode, 0);
  EXPECT_EQ(head.nExtra, 0);
  EXPECT_EQ(std::strlen(head.achReserved), 32u) << "the answer's digest";
  std::vector<SdkAlarmInfoItem> items = Items(notices);
  // Infos 1101 and 1102 of store 301 form one group, 1103 of store 302 the next.
  EXPECT_EQ(items[0].nId, 1101);
  // nIndex restarts at 0 with each store: 1101 and 1102 get 0 and 1, then 1103 gets 0 again.
  EXPECT_EQ(items[0].nIndex, 0);
  EXPECT_EQ(items[1].nIndex, 1);
  // nNum counts the store's untreated infos over all pages: store 301 shows two infos here but
  // reports 3.
  EXPECT_EQ(items[0].nNum, 3) << "store 301 has three untreated infos";
  EXPECT_EQ(items[2].nId, 1103);
  EXPECT_EQ(items[2].nIndex, 0);
  EXPECT_EQ(items[2].nNum, 2);
  EXPECT_STREQ(items[0].achMsg, "motion at the door");
  EXPECT_STREQ(items[0].achDataMd5, head.achReserved);
  EXPECT_EQ(items[1].nType, 2);

  // Stores 301 and 302 hold 3 + 2 = 5 untreated infos, so the second page of three has two left.
  EXPECT_EQ(Items(Ask(Query(0, 2, 3))).size(), 2u);
  // A page past the end still gets its opening and closing notice, with no info between them and
  // an empty digest.
  notices = Ask(Query(0, 3, 3));
  EXPECT_EQ(Ids(notices), (std::vector<int>{SDKMSG_SEND_ALARM_INFO, SDKMSG_SEND_ALARM_INFO3}));
  EXPECT_EQ(notices[0].Result().achReserved[0], '\0');

  notices = Run([] { return Sdk_Modify_AlarmInfo("1101,1103", 1); }, SDKMSG_MODIFY_ALARM_INFO);
  EXPECT_EQ(notices.back().Result().nCode, 0);
  EXPECT_STREQ(notices.back().Result().achReserved, "1101,1103");
  EXPECT_EQ(LastTarget(kBase, "/service/msg_status"),
            "/service/msg_status?token=" + Token() + "&av=1&platform=pc&id=1101,1103&status=1");
  // Two of the five infos have left status 0, so three remain.
  EXPECT_EQ(Items(Ask(Query(0, 1, 10))).size(), 3u);
  items = Items(Ask(Query(1, 1, 10)));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].nStatus, 1);
}

TEST_F(StoreDutyAlarms, FilterTextsReachTheServiceAsTheyStand) {
  SdkAlarmInfoParam query = Query(0, 1, 10);
  // An unescaped ampersand would split the value into a further key and a hash would cut the query
  // short; the quotes, spaces and non-ASCII letters must survive as well.
  const std::string store = "Nord \"Eins\" & #1 北店";
  std::strcpy(query.achStore, store.c_str());
  std::strcpy(query.achCreateTime, "2024-05-11 01");
  query.nType = 1;
  const std::vector<SdkAlarmInfoItem> items = Items(Ask(query));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].nId, 1105);
  const cloudsim::Request sent = Sent(kBase, "/service/msg_list").back().request;
  EXPECT_EQ(sent.Value("store"), store);
  EXPECT_EQ(sent.Value("create_time"), "2024-05-11 01");
  EXPECT_EQ(sent.Value("type"), "1");
  // Nine keys are the six of a plain query plus store, create_time and type.
  EXPECT_EQ(sent.query.size(), 9u) << "the texts added no keys";
}

TEST_F(StoreDutyAlarms, AnswersThatAreNoJsonAndRefusedChangesKeepTheirCodes) {
  ScriptBody(kBase, "/service/msg_list", "not json");
  const SdkAlarmInfoParam query = Query(0, 1, 3);
  // The wait is for the first notice, because no closing one comes after a failure.
  auto notices = Run([&] { return Sdk_Send_AlarmInfo(&query); }, SDKMSG_SEND_ALARM_INFO);
  EXPECT_EQ(Ids(notices), (std::vector<int>{SDKMSG_SEND_ALARM_INFO})) << "nothing follows a failed query";
  EXPECT_EQ(notices[0].Result().nCode, -1);

  // The list is 5 + 200 = 205 characters, longer than the text a result can carry.
  const std::string ids = "1101," + std::string(200, '9');
  notices = Run([&] { return Sdk_Modify_AlarmInfo(ids.c_str(), 1); }, SDKMSG_MODIFY_ALARM_INFO);
  const SdkResult result = notices.back().Result();
  EXPECT_EQ(result.nCode, 300001) << "the service's own code";
  // The result keeps the first 131 characters, which are "1101," and 126 nines.
  EXPECT_EQ(std::string(result.achReserved), ids.substr(0, 131));
  EXPECT_EQ(SentValue(kBase, "/service/msg_status", "id"), ids) << "the whole list is sent";
}

}  // namespace
