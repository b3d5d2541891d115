// The alarm-message request option: query and state-change URLs, and the
// parsers of the message list and the state change.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "apigate/apigate.h"
#include "core/main_manager.h"
#include "requests/reports/alarm_plan_option.h"

namespace {

// Checks exact request URLs and the values parsed from literal JSON answers, without any network
// exchange. The fixture registers a base address under service 14 and a token with the shared
// manager, and the URL builders draw on both. Builders write into a string the caller owns, while
// the list parser returns a result code and fills the option's own items. A fresh AlarmPlanOption
// is used wherever a test must show that nothing was kept.
class ApigateReportAlarm : public ::testing::Test {
 protected:
  void SetUp() override {
    CMainManager* manager = CMainManager::GetInstance();
    // A fatal failure here skips the test body, though TearDown still runs.
    ASSERT_NE(manager, nullptr);
    manager->AddDomain(14, "https://base.test");
    manager->SetToken("tok");
  }
  void TearDown() override { Sdk_Free(); }

  AlarmPlanOption option_;
};

}  // namespace

TEST_F(ApigateReportAlarm, QueryUrlAppendsOnlyTheFiltersThatAreSet) {
  // Zeroed, so empty texts and a zero type count as not set and stay out of the first URL.
  SdkAlarmInfoParam query{};
  query.nStatus = 1;
  query.nPage = 2;
  query.nLimit = 20;
  std::string url;
  option_.BuildQueryAlarmUrl(&url, &query);
  EXPECT_EQ(url, "https://base.test/service/msg_list?token=tok&av=1&platform=pc&status=1&page=2&limit=20");

  // The ampersand and equals sign must come out as %26 and %3D. Left raw, "type=9" would become a
  // parameter of its own beside the real type=4.
  std::strcpy(query.achStore, "North&type=9");
  std::strcpy(query.achCreateTime, "2024-01-01");
  std::strcpy(query.achDoTime, "2024-01-02");
  query.nType = 4;
  // The same string is reused on purpose: each build must replace the old URL, not append to it.
  option_.BuildQueryAlarmUrl(&url, &query);
  EXPECT_EQ(url,
            "https://base.test/service/msg_list?token=tok&av=1&platform=pc&status=1&page=2&limit=20"
            "&create_time=2024-01-01&do_time=2024-01-02&store=North%26type%3D9&type=4");
  option_.BuildModifyAlarmUrl(&url, "88", 3);
  EXPECT_EQ(url, "https://base.test/service/msg_status?token=tok&av=1&platform=pc&id=88&status=3");
}

TEST_F(ApigateReportAlarm, ListOfGroupsBecomesItemsWithIndexNumAndDigest) {
  const std::string answer = R"({"code":0,"data_md5":"0123456789abcdef0123456789abcdef","data":[
      {"num":2,"list":[{"id":"11","store_id":"41","type":"3","status":"1","times":"5x","msg":"door",
                        "alias":"cam","location":"back"},{"id":"12"}]},
      {"num":7,"list":[{"id":"21","device_auto_id":"500"},{"id":"22","channel_id":"2"}]}]})";
  ASSERT_EQ(option_.ParseQueryAlarmResponse(answer), 0);
  ASSERT_EQ(option_.items.size(), 4u);
  // The index restarts in each group, while num is copied from the group to its items: the second
  // group's num 7 goes to ids 21 and 22.
  const int expectedIndex[] = {0, 1, 0, 1};
  const int expectedNum[] = {2, 2, 7, 7};
  const int expectedId[] = {11, 12, 21, 22};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(option_.items[i].nIndex, expectedIndex[i]);
    EXPECT_EQ(option_.items[i].nNum, expectedNum[i]);
    EXPECT_EQ(option_.items[i].nId, expectedId[i]);
    EXPECT_STREQ(option_.items[i].achDataMd5, "0123456789abcdef0123456789abcdef");
  }
  // Numbers arrive as text and are read up to the first non-digit, so "5x" gives 5.
  EXPECT_EQ(option_.items[0].nTimes, 5);
  EXPECT_STREQ(option_.items[0].achMsg, "door");
  EXPECT_STREQ(option_.items[0].achLocation, "back");
  EXPECT_EQ(option_.items[2].nDeviceAutoId, 500);

  AlarmPlanOption other;
  EXPECT_EQ(other.ParseQueryAlarmResponse(R"({"code":0,"data":[]})"), 0);
  // The code may also be text. A non-zero one is returned as it is, and the item in data is not
  // kept.
  EXPECT_EQ(other.ParseQueryAlarmResponse(R"({"code":"304001","data":[{"num":1,"list":[{"id":"1"}]}]})"), 304001);
  EXPECT_EQ(other.ParseQueryAlarmResponse("not json"), -1);
  EXPECT_TRUE(other.items.empty());
}

TEST_F(ApigateReportAlarm, StateChangeKeepsTheMessageOnlyOnFailure) {
  std::string msg = "untouched";
  EXPECT_EQ(AlarmPlanOption::ParseModifyAlarmResponse(R"({"code":0,"msg":"ok"})", &msg), 0);
  EXPECT_EQ(msg, "untouched");
  // On failure the text replaces the old message, cut to its first 127 of 200 characters.
  EXPECT_EQ(AlarmPlanOption::ParseModifyAlarmResponse(R"({"code":5,"msg":")" + std::string(200, 'm') + "\"}", &msg), 5);
  EXPECT_EQ(msg, std::string(127, 'm'));
  // Valid JSON, but an array has no code to read, so it counts as unparsable.
  EXPECT_EQ(AlarmPlanOption::ParseModifyAlarmResponse("[]", &msg), -1);
}
