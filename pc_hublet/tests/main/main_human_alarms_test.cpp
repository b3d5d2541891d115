// Human alarms end to end: the three paged queries kept as pages of
// record copies (index 0 after each asking call), the lists of the
// settings answer, the store managers, and the plain forwards; a logout
// drops everything the account's answers left.
#include <apigate/human_alarm_api.h>
#include <cloudsim/services.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hublet/wm_hub_ids.h"
#include "main_test_support.h"

namespace {

using maintest::Seen;

// The path of the settings query, which the failure test makes the service refuse.
constexpr char kGuardPlanPath[] = "/Human/list_store_alarm";

class MainHumanAlarms : public maintest::MainHub {
 protected:
  // The page index a query notification names.
  static int PageIndexOf(const Seen& seen) { return static_cast<int>(static_cast<intptr_t>(seen.wParam)); }

  // Counts the notifications before asking and waits for one more, so a second call in the same
  // test takes its own answer and not the earlier one. It uses EXPECT because a gtest ASSERT
  // cannot be used in a function that returns a value.
  Seen QueryAlarms(int pageSize) {
    SdkHumanAlarmQueryParam query{};
    query.page_size = pageSize;
    query.page_num = 1;
    const size_t before = CountOf(WM_HUB_QUERY_HUMAN_ALARM_RSP);
    EXPECT_EQ(Main().QueryHumanAlarm(&query, ""), 1);
    return WaitFor(WM_HUB_QUERY_HUMAN_ALARM_RSP, before + 1);
  }

  Seen QuerySettings() {
    SdkHumanAlarmSetQueryParam query{};
    query.page_size = 10;
    query.page_num = 1;
    // The zeroed struct would ask for plans of status 0, so the value for any status has to be set
    // explicitly.
    query.status = kHumanAlarmSetAnyStatus;
    const size_t before = CountOf(WM_HUB_QUERY_HUMAN_SET_RSP);
    EXPECT_EQ(Main().QueryHumanAlarmSet(&query), 1);
    return WaitFor(WM_HUB_QUERY_HUMAN_SET_RSP, before + 1);
  }
};

TEST_F(MainHumanAlarms, AnAlarmPageIsKeptAsACopyAndEachQueryStartsAtPageZero) {
  ASSERT_TRUE(SignIn());
  const Seen first = QueryAlarms(2);
  EXPECT_EQ(PageIndexOf(first), 0);
  EXPECT_EQ(RequestsOf(cloudsim::kBaseService, "/Human/alarm_list"), 1u);

  HumanAlarmPage page{};
  ASSERT_EQ(Main().GetHumanAlarmPage(0, &page), 1);
  ASSERT_EQ(page.nCount, 2);
  EXPECT_EQ(page.nPageNo, 1);
  EXPECT_EQ(page.nPageSize, 2);
  EXPECT_GE(page.nTotal, 2);
  ASSERT_NE(page.pRecords, nullptr);
  // pRecords has no type of its own: the getter decides what it points to. Alarm pages hold
  // SdkHumanAlarmInfo, settings pages SdkHumanAlarmSet and log pages SdkHumanAlarmOp. The compiler
  // does not notice a cast that does not fit the getter.
  const auto* alarms = static_cast<const SdkHumanAlarmInfo*>(page.pRecords);
  EXPECT_NE(alarms[0].id, 0);
  EXPECT_NE(alarms[1].id, alarms[0].id);

  HumanAlarmPage untouched{};
  // One page is held, so index 1 is just past the end. The return value is 1 there as for a real
  // page, so a caller cannot tell from it that nothing was filled in. The marker 77 shows that the
  // struct was left alone.
  untouched.nCount = 77;
  EXPECT_EQ(Main().GetHumanAlarmPage(1, &untouched), 1) << "an index at the page count still answers 1";
  EXPECT_EQ(untouched.nCount, 77);

  // Had the new page been added to the old one it would be index 1. Asking for three records where
  // the first query took two also shows that page 0 holds the new answer.
  EXPECT_EQ(PageIndexOf(QueryAlarms(3)), 0) << "the asking call cleared the pages of the last query";
  ASSERT_EQ(Main().GetHumanAlarmPage(0, &page), 1);
  EXPECT_EQ(page.nCount, 3);

  Main().Reset();
  HumanAlarmPage gone{};
  gone.nCount = 55;
  Main().GetHumanAlarmPage(0, &gone);
  EXPECT_EQ(gone.nCount, 55) << "the pages of the account that left are dropped";
}

TEST_F(MainHumanAlarms, TheSettingsAnswerBringsItsPlansWithTheirAliasesDevicesAndReceivers) {
  ASSERT_TRUE(SignIn());
  const Seen answer = QuerySettings();
  ASSERT_EQ(PageIndexOf(answer), 0);
  HumanAlarmPage page{};
  Main().GetHumanAlarmSetPage(0, &page);
  ASSERT_EQ(page.nCount, 2);
  const auto* plans = static_cast<const SdkHumanAlarmSet*>(page.pRecords);
  EXPECT_EQ(plans[0].id, 61);
  EXPECT_EQ(plans[1].store_id, 302);

  std::vector<SdkHumanAlarmSetDevice> devices;
  std::vector<SdkUserInfo> users;
  std::vector<std::string> aliases;
  Main().GetHumanSetDevices(&devices);
  Main().GetHumanSetUsers(&users);
  Main().GetHumanSetAliases(&aliases);
  EXPECT_EQ(devices.size(), 3u) << "two cameras of plan 61, one of plan 62";
  EXPECT_FALSE(users.empty());
  // Plan 61 names its cameras by their 1-based places in the device list.
  ASSERT_GE(plans[0].device_first, 1);
  EXPECT_EQ(devices[static_cast<size_t>(plans[0].device_first) - 1].nDeviceAutoId, 7001);
}

TEST_F(MainHumanAlarms, AFailedSettingsAnswerAddsNoPageAndLeavesTheListsEmpty) {
  ASSERT_TRUE(SignIn());
  // A good answer comes first, so that there is a page and device list for the failing query to
  // drop.
  ASSERT_EQ(PageIndexOf(QuerySettings()), 0);
  Fault(cloudsim::kBaseService, kGuardPlanPath, cloudsim::Fault::ServiceCode(500, "busy"));
  // A failed answer has no page to name, so wParam carries -1. PageIndexOf goes through a signed
  // type of pointer width to get that -1 back.
  EXPECT_EQ(PageIndexOf(QuerySettings()), -1);
  HumanAlarmPage page{};
  page.nCount = 9;
  Main().GetHumanAlarmSetPage(0, &page);
  EXPECT_EQ(page.nCount, 9) << "the asking call dropped the earlier pages";
  // The vector starts with one element, so finding it empty shows that the getter clears the
  // caller's vector even when it has nothing to give.
  std::vector<SdkHumanAlarmSetDevice> devices{SdkHumanAlarmSetDevice{}};
  Main().GetHumanSetDevices(&devices);
  EXPECT_TRUE(devices.empty());
}

TEST_F(MainHumanAlarms, TheOperationLogAndTheStoreManagersAreKept) {
  ASSERT_TRUE(SignIn());
  SdkHumanAlarmOpQueryParam query{};
  query.page_size = 10;
  query.page_num = 1;
  query.start_time = 1715212800;  // 2024-05-09, the day of the world's entry
  // The span is in seconds: 86400 is one day, so the query covers the day that begins at
  // start_time.
  query.span = 86400;
  ASSERT_EQ(Main().QueryHumanAlarmOp(&query), 1);
  const Seen log = WaitFor(WM_HUB_QUERY_HUMAN_OP_RSP);
  ASSERT_EQ(PageIndexOf(log), 0);
  HumanAlarmPage page{};
  Main().GetHumanAlarmOpPage(0, &page);
  ASSERT_EQ(page.nCount, 1);
  // The record is read through the page, whose nCount was asserted to be 1 just before. Without
  // that check an empty page would be read past its end.
  EXPECT_STREQ(static_cast<const SdkHumanAlarmOp*>(page.pRecords)->contents, "opened guard plan 61");

  ASSERT_EQ(Main().GetHumanStoreManager("301,302", 7), 1);
  WaitFor(WM_HUB_HUMAN_STORE_MANAGER_RSP);
  std::vector<SdkHumanStoreManager> managers;
  EXPECT_EQ(Main().GetHumanStoreManagerData(&managers), 0);
  ASSERT_FALSE(managers.empty());
  EXPECT_EQ(managers[0].store_id, 301);

  ASSERT_EQ(Main().GetHumanStoreManager("301,302", 7), 1);
  WaitFor(WM_HUB_HUMAN_STORE_MANAGER_RSP, 2);
  std::vector<SdkHumanStoreManager> again;
  Main().GetHumanStoreManagerData(&again);
  // If the second answer were added to the first, the list would be twice as long.
  EXPECT_EQ(again.size(), managers.size()) << "asking again replaces the list";

  std::vector<SdkHumanStoreManager> second;
  Main().GetHumanStoreManagerData2(&second);
  EXPECT_TRUE(second.empty()) << "the second query keeps a list of its own";
}

TEST_F(MainHumanAlarms, TheCountAndAnAlarmsInformationReachTheClientWithTheirRecords) {
  ASSERT_TRUE(SignIn());
  EXPECT_EQ(Main().GetHumanAlarmCount(), 1);
  const Seen count = WaitFor(WM_HUB_HUMAN_ALARM_COUNT_RSP);
  EXPECT_NE(count.wParam, 0u);
  EXPECT_NE(count.lParam, 0);
  // Calls in this module do not share one value for success: the count and the three paged queries
  // return 1 when taken, while this one and the state update return 0.
  ASSERT_EQ(Main().GetHumanAlarmInfo(801), 0);
  const Seen info = WaitFor(WM_HUB_HUMAN_ALARM_INFO_RSP);
  // Here wParam is a code and lParam the record. In the count's notification above wParam is not a
  // code, as it must be other than 0 for a good answer.
  EXPECT_EQ(info.wParam, 0u) << "the code";
  EXPECT_NE(info.lParam, 0);
  ASSERT_EQ(Main().UpdateHumanAlarmSetState("61", 0), 0);
  const Seen state = WaitFor(WM_HUB_UPDATE_HUMAN_SET_STATE_RSP);
  EXPECT_EQ(state.wParam, 0u);
  EXPECT_EQ(RequestsOf(cloudsim::kBaseService, "/Human/status_store_alarm"), 1u);
}

}  // namespace
