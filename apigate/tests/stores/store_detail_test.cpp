// Store details with the district follow-up, store reports read back
// through the synchronous export, the widget check and the company's
// client configuration, end to end.
#include <cstdlib>
#include <ctime>

#include "requests/stores/webinterface_stores.h"
#include "store_fixture.h"

namespace {

// Adds nothing to StoreFixture except the suite name under which these tests run.
class ApigateStoreDetail : public StoreFixture {};

TEST_F(ApigateStoreDetail, DetailNamesTheDistrictThroughTheFollowUpRequest) {
  ASSERT_EQ(Sdk_Get_Stores_Detail(301), 0);
  // WaitNotices takes the total since the test began, not the number of new notices, so the
  // argument grows with each request and the latest answer sits at the end.
  auto notices = WaitNotices(1);
  ASSERT_EQ(notices[0].msgId, SDKMSG_GET_STORES_DETAIL);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  auto detail = Record<SdkStoreDetailInfo>(notices[0].extra);
  EXPECT_EQ(detail.nStoreId, 301);
  EXPECT_STREQ(detail.achStoreName, "North One");
  EXPECT_STREQ(detail.achShopownerName, "Alice Owner");
  EXPECT_STREQ(detail.achMorePhone, "010-5550102,010-5550103");
  // The names of province, city and area are joined to the street without separators: "Beijing",
  // "Beijing City", "Chaoyang" and "1 North Road".
  EXPECT_STREQ(detail.achAddr, "BeijingBeijing CityChaoyang1 North Road");
  const auto lookups = Sent(kStandard, "/common/district");
  ASSERT_EQ(lookups.size(), 1u);
  // One lookup is enough: asking for code 110000 yields the names of all three levels.
  EXPECT_EQ(lookups[0].request.Value("adcode"), "110000");

  // An area the directory does not know keeps the address alone.
  ASSERT_EQ(Sdk_Get_Stores_Detail(302), 0);
  notices = WaitNotices(2);
  detail = Record<SdkStoreDetailInfo>(notices[1].extra);
  EXPECT_STREQ(detail.achAddr, "2 South Road");
  EXPECT_STREQ(detail.achMorePhone, "--");
  // The count covers the whole test. Store 302 did cause a second lookup, and its failure changed
  // only the address, not whether the store was reported.
  EXPECT_EQ(Sent(kStandard, "/common/district").size(), 2u);

  // No area code: no district request; two elements: an all-zero record.
  Script(kBase, "GET", "/store/store_detail", 0,
         R"([{"store_id":"5","addr":"x","prov":"110000","city":"110100","area":"","more_phone":[]}])");
  ASSERT_EQ(Sdk_Get_Stores_Detail(5), 0);
  notices = WaitNotices(3);
  detail = Record<SdkStoreDetailInfo>(notices[2].extra);
  EXPECT_STREQ(detail.achAddr, "x");
  // The count stays at two: an empty area suppresses the lookup although province and city are
  // given.
  EXPECT_EQ(Sent(kStandard, "/common/district").size(), 2u);
  sim_->ClearScripts();
  Script(kBase, "GET", "/store/store_detail", 0, R"([{"store_id":"5"},{"store_id":"6"}])");
  ASSERT_EQ(Sdk_Get_Stores_Detail(5), 0);
  notices = WaitNotices(4);
  // Two elements still count as success, so the code alone does not tell that the record is empty;
  // the store id of 0 does.
  EXPECT_EQ(notices[3].Result().nCode, 0);
  EXPECT_EQ(Record<SdkStoreDetailInfo>(notices[3].extra).nStoreId, 0);
}

// Only a store the service described is reported: a refusal and an answer
// that is no JSON object report nothing.
TEST_F(ApigateStoreDetail, RefusedOrUnreadableDetailReportsNothing) {
  ASSERT_EQ(Sdk_Get_Stores_Detail(999), 0);
  // A later request of the command replaces a pending one: the first is sent
  // before the second is posted.
  ASSERT_TRUE(vextest::WaitUntil([&] { return sim_->JournalFor(kBase, "/store/store_detail").size() == 1; }));
  // The fault is set only after the first request has been journaled, so store 999 meets the
  // service's own refusal and store 301 the unreadable answer.
  sim_->InjectFault(cloudsim::RouteKey{kBase, "GET", "/store/store_detail"}, cloudsim::Fault::NonJson());
  ASSERT_EQ(Sdk_Get_Stores_Detail(301), 0);
  ASSERT_TRUE(vextest::WaitUntil([&] { return sim_->JournalFor(kBase, "/store/store_detail").size() == 2; }));
  Sdk_Free();  // joins the workers: whatever they reported is in
  // The check means something only after the workers are joined; before that, a late notice could
  // still arrive.
  EXPECT_TRUE(host_.Notices().empty());
}

TEST_F(ApigateStoreDetail, StoresHaveReportFlagsEveryStoreInIdOrder) {
  // The ids are given in descending order to show that the reports are sorted while the request
  // keeps the caller's order.
  const std::vector<int32_t> ids = {302, 301};
  ASSERT_EQ(Sdk_Stores_Have_Report(&ids), 0);
  // One notice for each of the two stores, then a closing one with id 0 and no flag byte.
  auto notices = WaitNotices(3);
  EXPECT_EQ(Record<int32_t>(notices[0].data), 301);
  EXPECT_EQ(notices[0].extra, std::vector<uint8_t>{1});
  EXPECT_EQ(Record<int32_t>(notices[1].data), 302);
  EXPECT_EQ(notices[1].extra, std::vector<uint8_t>{0});
  EXPECT_EQ(Record<int32_t>(notices[2].data), 0);
  EXPECT_TRUE(notices[2].extra.empty());
  const auto posted = Sent(kStandard, "/business/assistant/recordation/page");
  ASSERT_EQ(posted.size(), 1u);
  // rfind with position 0 tests for a prefix. The dates depend on the day of the run, so the body
  // is checked only before and after them.
  EXPECT_EQ(posted[0].request.body.rfind("&store_ids=302,301&start_date=", 0), 0u);
  EXPECT_NE(posted[0].request.body.find("&page=1&count=999&status=2"), std::string::npos);

  // A store the answer names without being asked is added; a refusal
  // still reports every requested store, unflagged.
  Script(kStandard, "POST", "/business/assistant/recordation/page", 0, R"({"items":[{"store_id":"9"},null]})");
  ASSERT_EQ(Sdk_Stores_Have_Report(&ids), 0);
  // The three earlier notices are followed by stores 9, 301 and 302 and the closing one; the null
  // element is skipped and adds nothing.
  notices = WaitNotices(3 + 4);
  EXPECT_EQ(Record<int32_t>(notices[3].data), 9) << "ascending ids";
  EXPECT_EQ(notices[3].extra, std::vector<uint8_t>{1});
  EXPECT_EQ(Record<int32_t>(notices[4].data), 301);
  EXPECT_EQ(notices[4].extra, std::vector<uint8_t>{0});
  sim_->ClearScripts();
  Script(kStandard, "POST", "/business/assistant/recordation/page", 300001, "");
  ASSERT_EQ(Sdk_Stores_Have_Report(&ids), 0);
  // Seven notices exist by now; the refusal adds stores 301 and 302 with flag 0 and the closing
  // notice.
  notices = WaitNotices(7 + 3);
  EXPECT_EQ(notices[7].extra, std::vector<uint8_t>{0});
  EXPECT_EQ(notices[8].extra, std::vector<uint8_t>{0});
}

TEST_F(ApigateStoreDetail, ReportPageIsReadBackThroughTheExport) {
  ASSERT_EQ(Sdk_Request_Stores_Detail(301), 0);
  auto notices = WaitNotices(1);
  EXPECT_EQ(notices[0].msgId, SDKMSG_REQUEST_STORES_DETAIL_ITEM);
  EXPECT_EQ(Record<int32_t>(notices[0].data), 301);
  std::vector<SdkStoreReportInfo> reports;
  // The notice carries only the store id. The report records stay behind in the library and are
  // fetched with this synchronous call, so it belongs after the notice.
  EXPECT_EQ(Sdk_Get_Store_Report_Detail(&reports), 1);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_STREQ(reports[0].achGroupName, "North One");
  EXPECT_STREQ(reports[0].achRealName, "Alice Owner");
  EXPECT_NE(std::string(reports[0].achPicUrl[1]), "");
  // The report has two pictures; the slot after them is an empty text.
  EXPECT_STREQ(reports[0].achPicUrl[2], "");

  Script(kStandard, "POST", "/business/assistant/recordation/page", 0,
         R"({"items":[{"id":"4","standard_pic_url":"a,b,c,d,e"}]})");
  ASSERT_EQ(Sdk_Request_Stores_Detail(301), 0);
  WaitNotices(2);
  // Clearing the vector first ensures that whatever it holds afterwards came from this call.
  reports.clear();
  Sdk_Get_Store_Report_Detail(&reports);
  ASSERT_EQ(reports.size(), 1u);
  // The picture text is split at its commas: "a" lands in slot 0 and "c" in slot 2.
  EXPECT_STREQ(reports[0].achPicUrl[0], "a");
  EXPECT_STREQ(reports[0].achPicUrl[2], "c");

  sim_->ClearScripts();
  Script(kStandard, "POST", "/business/assistant/recordation/page", 300001, "");
  ASSERT_EQ(Sdk_Request_Stores_Detail(301), 0);
  // A refused request is announced with the same notice and store id as a successful one; only the
  // emptied list shows the difference.
  notices = WaitNotices(3);
  EXPECT_EQ(Record<int32_t>(notices[2].data), 301);
  reports.clear();
  Sdk_Get_Store_Report_Detail(&reports);
  EXPECT_TRUE(reports.empty()) << "a refusal empties the list";
}

TEST_F(ApigateStoreDetail, WidgetCheckReturnsTheCallerWords) {
  // The -5 is a marker no answer uses: it shows whether nIsWidgetExpired was written. The values
  // 11 to 14 are the caller's own and must come back unchanged.
  SdkStoreWidgetParam param{302, 1000091, {11, 12, 13}, -5, 14};
  ASSERT_EQ(Sdk_Check_Store_Widget(&param), 0);
  auto notices = WaitNotices(1);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  auto back = Record<SdkStoreWidgetParam>(notices[0].extra);
  EXPECT_EQ(back.nIsWidgetExpired, 1) << "out of date";
  EXPECT_EQ(back.anCaller1[2], 13);
  EXPECT_EQ(back.nCaller2, 14);

  sim_->InjectFault(cloudsim::RouteKey{kStandard, "GET", "/business/group/check_store_widget"},
                    cloudsim::Fault::Refuse());
  ASSERT_EQ(Sdk_Check_Store_Widget(&param), 0);
  notices = WaitNotices(2);
  EXPECT_EQ(notices[1].Result().nCode, 1);
  back = Record<SdkStoreWidgetParam>(notices[1].extra);
  // A check that could not be sent leaves the marker in place, so the field may be read only when
  // the code is 0.
  EXPECT_EQ(back.nIsWidgetExpired, -5);
  EXPECT_EQ(back.anCaller1[0], 11);

  // Lifts the refused connection, so the check of the second widget reaches the service.
  sim_->ClearScripts();
  SdkStoreWidgetParam open{302, 1000092, {11, 12, 13}, -5, 14};
  ASSERT_EQ(Sdk_Check_Store_Widget(&open), 0);
  notices = WaitNotices(3);
  EXPECT_EQ(Record<SdkStoreWidgetParam>(notices[2].extra).nIsWidgetExpired, 0) << "a widget in use is open";
}

TEST_F(ApigateStoreDetail, CompanyConfigurationCarriesTheWatermark) {
  ASSERT_EQ(Sdk_Get_Bus_Config_Detail(), 0);
  auto notices = WaitNotices(1);
  auto config = Record<SdkBusConfigInfo>(notices[0].extra);
  EXPECT_EQ(config.nPasswordLevel, 2);
  EXPECT_EQ(config.nAutoCloseTime, 30);
  EXPECT_EQ(config.nIsKa, 1);
  EXPECT_EQ(config.nReserved, -1);
  EXPECT_EQ(config.nIsWatermark, 1);
  // The comparison is unsigned because the top byte is 0xFF, which makes the signed field
  // negative.
  EXPECT_EQ(static_cast<uint32_t>(config.nTypefaceColor), 0xFF880060u);
  EXPECT_EQ(config.nTypefaceSize, 24);

  Script(kStandard, "GET", "/business/config/detail", 0,
         R"({"is_ka":1,"is_watermark":"0","typeface_color":"#FFFFFF","typeface_size":"30"})");
  ASSERT_EQ(Sdk_Get_Bus_Config_Detail(), 0);
  notices = WaitNotices(2);
  config = Record<SdkBusConfigInfo>(notices[1].extra);
  // The answer gives is_ka as the number 1 and not as a string, so the field stays at -1.
  EXPECT_EQ(config.nIsKa, -1) << "an integer is not read";
  // With is_watermark at "0", colour and size stay 0 although the answer names both.
  EXPECT_EQ(config.nTypefaceColor, 0);
  EXPECT_EQ(config.nTypefaceSize, 0);

  ASSERT_EQ(Sdk_Get_Project_Angle(9001, 501), 0);
  notices = WaitNotices(3);
  const auto angle = Record<SdkProjectAngleInfo>(notices[2].extra);
  EXPECT_EQ(angle.nExamineCount, 8);
  EXPECT_EQ(angle.nEventCount, 2);
}

TEST(ApigateStoreReportDates, LeapDayStartsOnTheSameDayAYearBefore) {
  const char* old = std::getenv("TZ");
  // The text is copied because a later setenv may invalidate what getenv returned. The pointer
  // itself is used only to tell an unset variable from one that is set.
  const std::string saved = old ? old : "";
  // The range is built from local calendar dates, so the zone is fixed. In a zone twelve hours or
  // more ahead of UTC, this noon would already be 1 March.
  setenv("TZ", "UTC", 1);
  tzset();
  std::string start;
  std::string end;
  ReportDateRange(1709208000000LL, &start, &end);  // 2024-02-29 12:00 UTC
  // Only the year is lowered while month and day are kept, which yields 2023-02-29, a day that
  // year does not have.
  EXPECT_EQ(start, "2023-02-29");
  EXPECT_EQ(end, "2024-02-29");
  // Restores the zone of the process for the tests that follow; a variable that was unset is
  // removed again and not left empty.
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
