// Scan statistics end to end: the simulator counts the small world's scan
// records (store 301: one on 30 November, one on 13 December, three on
// 14 December at 07:05, 07:40 and 10:00; store 302: one on 2 December,
// one on 14 December), and the host copies the records with texts and
// lists during the call.
#include <string>

#include "core/result_codes.h"
#include "scan_fixture.h"

namespace {

class ScanStatistics : public ScanFixture {
 protected:
  // The session again, with the report service at another address.
  void PointReportAt(const std::string& base) {
    const std::string token = manager_->GetToken();
    manager_->ResetSession();
    manager_->SetToken(token);
    manager_->AddDomain(kScanReport, base);
    for (const int index : cloudsim::ServiceIndexes()) manager_->AddDomain(index, sim_->BaseUrl(index));
  }
};

TEST_F(ScanStatistics, EachStoreOfAMonthIsCountedWithTheIdsEncodedInTheBody) {
  struct Month {
    const char* first;
    const char* last;
    const char* northCount;
    const char* southCount;
  };
  for (const Month& month :
       {Month{"2026-11-01", "2026-11-30", "1", "0"}, Month{"2026-12-01", "2026-12-31", "4", "2"}}) {
    SCOPED_TRACE(month.first);
    const size_t mark = Mark();
    ASSERT_EQ(Sdk_Scan_Get_Store_Statistics("301,302", month.first, month.last), 0);
    const ScanNotice notice = Next(SDKMSG_SCAN_GET_STORE_STATISTICS, mark);
    EXPECT_EQ(notice.result.nCode, 0);
    ASSERT_EQ(notice.stores.size(), 2u);
    EXPECT_EQ(notice.stores[0].store_id, "301");
    EXPECT_EQ(notice.stores[0].store_name, "North One");
    EXPECT_EQ(notice.stores[0].count, month.northCount);
    EXPECT_EQ(notice.stores[1].store_name, "South One");
    EXPECT_EQ(notice.stores[1].count, month.southCount);
    EXPECT_EQ(LastBody(kScanReport, "/scan/statistic/store"),
              std::string("&store_ids=301%2C302&start_date=") + month.first + "&end_date=" + month.last);
  }
  EXPECT_NE(LastQuery(kScanReport, "/scan/statistic/store").find("&av=1&platform=pc"), std::string::npos);
}

TEST_F(ScanStatistics, TwoRequestsPostedBackToBackBothReport) {
  const size_t mark = Mark();
  ASSERT_EQ(Sdk_Scan_Get_Store_Statistics("", "2026-12-01", "2026-12-31"), 0);
  ASSERT_EQ(Sdk_Scan_Get_Store_Statistics("", "2026-12-01", "2026-12-31"), 0);
  ASSERT_TRUE(vextest::WaitUntil([&] { return IdsSince(mark).size() == 2; }));
  EXPECT_EQ(Sent(kScanReport, "/scan/statistic/store").size(), 2u);
  // No store ids: the service counts every store.
  EXPECT_EQ(Next(SDKMSG_SCAN_GET_STORE_STATISTICS, mark).stores.size(), 2u);
}

TEST_F(ScanStatistics, TheHoursOfADayAreNumbersWithTheDayBeforeAsThePreviousCycle) {
  const size_t mark = Mark();
  ASSERT_EQ(Sdk_Scan_Get_Statistics_Hourly("301", "2026-12-14"), 0);
  const ScanNotice notice = Next(SDKMSG_SCAN_GET_STATISTICS_HOURLY, mark);
  EXPECT_EQ(notice.result.nCode, 0);
  EXPECT_EQ(notice.hourly.current_cycle_count, "3");
  EXPECT_EQ(notice.hourly.previous_cycle_count, "1");
  ASSERT_EQ(notice.hourly.hours.size(), 24u);
  for (int hour = 0; hour < 24; ++hour) {
    EXPECT_EQ(notice.hourly.hours[hour].hour, hour);
    EXPECT_EQ(notice.hourly.hours[hour].count, hour == 7 ? 2 : hour == 10 ? 1 : 0) << hour;
  }
  EXPECT_EQ(LastBody(kScanReport, "/scan/statistic/hourly/sum"), "&store_ids=301&date=2026-12-14");
}

TEST_F(ScanStatistics, TheDaysOfAPeriodComeWithThePeriodBeforeIt) {
  const size_t mark = Mark();
  ASSERT_EQ(Sdk_Scan_Get_Statistics_Daily("301", "2026-12-01", "2026-12-14"), 0);
  const ScanNotice notice = Next(SDKMSG_SCAN_GET_STATISTICS_DAILY, mark);
  EXPECT_EQ(notice.result.nCode, 0);
  EXPECT_EQ(notice.daily.current_cycle_count, "4");
  EXPECT_EQ(notice.daily.current_start_date, "2026-12-01");
  EXPECT_EQ(notice.daily.current_end_date, "2026-12-14");
  EXPECT_EQ(notice.daily.previous_cycle_count, "1");
  EXPECT_EQ(notice.daily.previous_start_date, "2026-11-17");
  EXPECT_EQ(notice.daily.previous_end_date, "2026-11-30");
  ASSERT_EQ(notice.daily.days.size(), 14u);
  EXPECT_EQ(notice.daily.days[0].date, "2026-12-01");
  EXPECT_EQ(notice.daily.days[0].count, "0");
  EXPECT_EQ(notice.daily.days[12].date, "2026-12-13");
  EXPECT_EQ(notice.daily.days[12].count, "1");
  EXPECT_EQ(notice.daily.days[13].count, "3");
  EXPECT_EQ(LastBody(kScanReport, "/scan/statistic/daily/sum"),
            "&store_ids=301&start_date=2026-12-01&end_date=2026-12-14");
}

// The service always sends every key; what a reply lacks reads empty.
TEST_F(ScanStatistics, KeysAnAnswerLacksReadEmptyAndStillSucceed) {
  Script(kScanReport, "POST", "/scan/statistic/store", 0, "");
  Script(kScanReport, "POST", "/scan/statistic/hourly/sum", 0, "{}");
  Script(kScanReport, "POST", "/scan/statistic/daily/sum", 0,
         R"({"current_cycle_count":"30","current_cycle":{"start_date":"2026-12-01"},"list":[{"date":"2026-12-02"}]})");
  size_t mark = Mark();
  ASSERT_EQ(Sdk_Scan_Get_Store_Statistics("301", "2026-12-01", "2026-12-14"), 0);
  const ScanNotice stores = Next(SDKMSG_SCAN_GET_STORE_STATISTICS, mark);
  EXPECT_EQ(stores.result.nCode, 0);
  EXPECT_TRUE(stores.stores.empty());
  mark = Mark();
  ASSERT_EQ(Sdk_Scan_Get_Statistics_Hourly("301", "2026-12-14"), 0);
  const ScanNotice hourly = Next(SDKMSG_SCAN_GET_STATISTICS_HOURLY, mark);
  EXPECT_EQ(hourly.result.nCode, 0);
  EXPECT_EQ(hourly.hourly.current_cycle_count, "");
  EXPECT_TRUE(hourly.hourly.hours.empty());
  mark = Mark();
  ASSERT_EQ(Sdk_Scan_Get_Statistics_Daily("301", "2026-12-01", "2026-12-14"), 0);
  const ScanNotice daily = Next(SDKMSG_SCAN_GET_STATISTICS_DAILY, mark);
  EXPECT_EQ(daily.result.nCode, 0);
  EXPECT_EQ(daily.daily.current_cycle_count, "30");
  EXPECT_EQ(daily.daily.current_end_date, "");
  EXPECT_EQ(daily.daily.previous_start_date, "");
  ASSERT_EQ(daily.daily.days.size(), 1u);
  EXPECT_EQ(daily.daily.days[0].count, "");
}

TEST_F(ScanStatistics, TheSpreadsheetOfTheServiceIsHandedOverWhole) {
  const size_t mark = Mark();
  ASSERT_EQ(Sdk_Scan_Get_Statistics_Export("301,302", "2026-12-01", "2026-12-31"), 0);
  const ScanNotice notice = Next(SDKMSG_SCAN_GET_STATISTICS_EXPORT, mark);
  EXPECT_EQ(notice.result.nCode, 0);
  // The service's workbook is a zip archive, handed over with its zero bytes.
  ASSERT_GT(notice.body.size(), 1000u);
  EXPECT_EQ(notice.body.substr(0, 4), std::string("PK\x03\x04", 4));
  EXPECT_NE(notice.body.find('\0'), std::string::npos);
}

// The spreadsheet's headers come in the order the service writes them
// (Content-Type before Content-Disposition), which the simulator's HTTP
// library cannot keep, so a raw responder serves it.
std::string ScanSpreadsheetAnswer(const std::string& disposition, const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/vnd.ms-excel\r\n" + disposition +
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

TEST_F(ScanStatistics, TheExportHandsOverTheBodyByteForByteWithOrWithoutAFileName) {
  const std::string sheet("PK\x03\x04\0\0cells\0end", 15);
  for (const std::string& disposition :
       {std::string("Content-Disposition: attachment; filename=\"scan.xls\"\r\n"), std::string()}) {
    SCOPED_TRACE(disposition);
    RawResponder responder(ScanSpreadsheetAnswer(disposition, sheet));
    PointReportAt(responder.Url(""));
    const size_t mark = Mark();
    ASSERT_EQ(Sdk_Scan_Get_Statistics_Export("301", "2026-12-01", "2026-12-14"), 0);
    const ScanNotice notice = Next(SDKMSG_SCAN_GET_STATISTICS_EXPORT, mark);
    EXPECT_EQ(notice.result.nCode, 0);
    EXPECT_EQ(notice.body, sheet);
  }
}

// The service's refusal (an envelope, where a spreadsheet is no JSON)
// arrives as its code and message with no bytes, so that it is never saved
// as the file.
TEST_F(ScanStatistics, AnExportRefusalOfTheServiceArrivesAsItsCodeWithoutBytes) {
  const size_t mark = Mark();
  ASSERT_EQ(Sdk_Scan_Get_Statistics_Export("999", "2026-12-01", "2026-12-14"), 0);
  const ScanNotice notice = Next(SDKMSG_SCAN_GET_STATISTICS_EXPORT, mark);
  EXPECT_EQ(notice.result.nCode, ServerCodeToSdkCode(300003));
  EXPECT_STRNE(notice.result.achReserved, "");
  EXPECT_EQ(notice.body, "");
}

}  // namespace
