// Scan statistics end to end: the simulator answers the report service,
// and the host copies the records with texts and lists during the call.
#include <string>

#include "scan_fixture.h"

namespace {

// Scripts answers of the report service and checks the copied statistics and the form body that
// was sent. The export differs: its result is raw bytes, so a RawResponder serves it and
// PointReportAt moves the session's report address there. The tests also fix how gaps in an answer
// read: a missing text is empty, an empty hourly count is 0, and neither is an error.
class ScanStatistics : public ScanFixture {
 protected:
  // The session again, with the report service at another address.
  void PointReportAt(const std::string& base) {
    // The token is copied out before ResetSession and set again afterwards, so the session goes on
    // with the same one.
    const std::string token = manager_->GetToken();
    manager_->ResetSession();
    manager_->SetToken(token);
    // The report address is registered ahead of the loop that adds the simulator's own addresses;
    // keep this order, since the export test relies on its requests reaching the given base.
    manager_->AddDomain(kScanReport, base);
    for (const int index : cloudsim::ServiceIndexes()) manager_->AddDomain(index, sim_->BaseUrl(index));
  }
};

TEST_F(ScanStatistics, StoresOfAMonthArriveWithTheIdsEncodedInTheBody) {
  // One count is quoted and the other a bare number; both must arrive as text, "17" and "5".
  Script(kScanReport, "POST", "/scan/statistic/store", 0,
         R"({"list":[{"store_id":"301","store_name":"North","count":"17"},{"store_id":"302","count":5}]})");
  const size_t mark = Mark();
  ASSERT_EQ(Sdk_Scan_Get_Store_Statistics("301,302", "2026-11-01", "2026-11-30"), 0);
  const ScanNotice notice = Next(SDKMSG_SCAN_GET_STORE_STATISTICS, mark);
  EXPECT_EQ(notice.result.nCode, 0);
  ASSERT_EQ(notice.stores.size(), 2u);
  EXPECT_EQ(notice.stores[0].store_name, "North");
  EXPECT_EQ(notice.stores[0].count, "17");
  // The second element lacks a name: it starts empty, nothing carries over.
  EXPECT_EQ(notice.stores[1].store_name, "");
  EXPECT_EQ(notice.stores[1].count, "5");
  EXPECT_EQ(LastBody(kScanReport, "/scan/statistic/store"),
            "&store_ids=301%2C302&start_date=2026-11-01&end_date=2026-11-30");
  // The common parameters travel in the query even for a POST, while the request's own values go
  // in the body.
  EXPECT_NE(LastQuery(kScanReport, "/scan/statistic/store").find("&av=1&platform=pc"), std::string::npos);
}

TEST_F(ScanStatistics, TwoRequestsPostedBackToBackBothReport) {
  Script(kScanReport, "POST", "/scan/statistic/store", 0, R"({"list":[]})");
  // One mark before both posts, so that the wait below can count two notices.
  const size_t mark = Mark();
  ASSERT_EQ(Sdk_Scan_Get_Store_Statistics("", "2026-11-01", "2026-11-30"), 0);
  ASSERT_EQ(Sdk_Scan_Get_Store_Statistics("", "2026-11-01", "2026-11-30"), 0);
  ASSERT_TRUE(vextest::WaitUntil([&] { return IdsSince(mark).size() == 2; }));
  // An empty id list still sends its key, with nothing after the equals sign.
  EXPECT_EQ(LastBody(kScanReport, "/scan/statistic/store"), "&store_ids=&start_date=2026-11-01&end_date=2026-11-30");
}

TEST_F(ScanStatistics, HoursOfADayAreNumbersAndAnEmptyCountIsZero) {
  // Hours and counts are quoted in the answer but come out as integers, so "7" and "12" are
  // compared as 7 and 12. The two cycle counts remain text.
  Script(kScanReport, "POST", "/scan/statistic/hourly/sum", 0,
         R"({"current_cycle_count":"19","previous_cycle_count":"4",)"
         R"("list":[{"hour":"7","count":"12"},{"hour":"8","count":""}]})");
  const size_t mark = Mark();
  ASSERT_EQ(Sdk_Scan_Get_Statistics_Hourly("301", "2026-12-14"), 0);
  const ScanNotice notice = Next(SDKMSG_SCAN_GET_STATISTICS_HOURLY, mark);
  EXPECT_EQ(notice.result.nCode, 0);
  EXPECT_EQ(notice.hourly.current_cycle_count, "19");
  EXPECT_EQ(notice.hourly.previous_cycle_count, "4");
  ASSERT_EQ(notice.hourly.hours.size(), 2u);
  EXPECT_EQ(notice.hourly.hours[0].hour, 7);
  EXPECT_EQ(notice.hourly.hours[0].count, 12);
  EXPECT_EQ(notice.hourly.hours[1].hour, 8);
  EXPECT_EQ(notice.hourly.hours[1].count, 0);
  EXPECT_EQ(LastBody(kScanReport, "/scan/statistic/hourly/sum"), "&store_ids=301&date=2026-12-14");
}

// The answer has the previous count but no "previous_cycle" object. The count is a key of its own
// and still reads "21", while the two dates that would come from the object stay empty.
TEST_F(ScanStatistics, DaysOfAPeriodWithoutThePreviousCycleStillFillTheRest) {
  Script(kScanReport, "POST", "/scan/statistic/daily/sum", 0,
         R"({"current_cycle_count":"30","previous_cycle_count":"21",)"
         R"("current_cycle":{"start_date":"2026-12-01","end_date":"2026-12-14"},)"
         R"("list":[{"date":"2026-12-01","count":"3"},{"date":"2026-12-02"}]})");
  const size_t mark = Mark();
  ASSERT_EQ(Sdk_Scan_Get_Statistics_Daily("301", "2026-12-01", "2026-12-14"), 0);
  const ScanNotice notice = Next(SDKMSG_SCAN_GET_STATISTICS_DAILY, mark);
  EXPECT_EQ(notice.result.nCode, 0);
  EXPECT_EQ(notice.daily.current_cycle_count, "30");
  EXPECT_EQ(notice.daily.current_start_date, "2026-12-01");
  EXPECT_EQ(notice.daily.current_end_date, "2026-12-14");
  EXPECT_EQ(notice.daily.previous_cycle_count, "21");
  EXPECT_EQ(notice.daily.previous_start_date, "");
  EXPECT_EQ(notice.daily.previous_end_date, "");
  ASSERT_EQ(notice.daily.days.size(), 2u);
  EXPECT_EQ(notice.daily.days[0].count, "3");
  EXPECT_EQ(notice.daily.days[1].date, "2026-12-02");
  // A missing daily count stays empty text, unlike the hourly count, which is a number and reads 0
  // when empty.
  EXPECT_EQ(notice.daily.days[1].count, "");
}

TEST_F(ScanStatistics, AnAnswerWithoutDataIsAnEmptySuccess) {
  // Two ways of having nothing to read: an empty script text for the stores and an empty object
  // for the hours. Both give code 0 with empty lists, whereas data of the wrong type gives code 3
  // in the failure tests.
  Script(kScanReport, "POST", "/scan/statistic/store", 0, "");
  Script(kScanReport, "POST", "/scan/statistic/hourly/sum", 0, "{}");
  size_t mark = Mark();
  ASSERT_EQ(Sdk_Scan_Get_Store_Statistics("301", "2026-12-01", "2026-12-14"), 0);
  const ScanNotice stores = Next(SDKMSG_SCAN_GET_STORE_STATISTICS, mark);
  EXPECT_EQ(stores.result.nCode, 0);
  EXPECT_TRUE(stores.stores.empty());
  // A fresh mark keeps the stores notice out of the second search.
  mark = Mark();
  ASSERT_EQ(Sdk_Scan_Get_Statistics_Hourly("301", "2026-12-14"), 0);
  const ScanNotice hourly = Next(SDKMSG_SCAN_GET_STATISTICS_HOURLY, mark);
  EXPECT_EQ(hourly.result.nCode, 0);
  EXPECT_EQ(hourly.hourly.current_cycle_count, "");
  EXPECT_TRUE(hourly.hourly.hours.empty());
}

// The spreadsheet's headers come in the order the service writes them
// (Content-Type before Content-Disposition), so a raw responder serves it.
std::string SpreadsheetAnswer(const std::string& disposition, const std::string& body) {
  // The disposition is either a whole header line with its own line end or empty, so it can be
  // pasted in between the others. Content-Length counts the body's zero bytes too.
  return "HTTP/1.1 200 OK\r\nContent-Type: application/vnd.ms-excel\r\n" + disposition +
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

TEST_F(ScanStatistics, TheExportHandsOverTheBodyByteForByteWithOrWithoutAFileName) {
  // The explicit length is needed because the text holds zero bytes: 4 for the signature, 2 zeros,
  // 5 for "cells", 1 zero and 3 for "end" make 15. Without it the string would stop after the
  // first 4.
  const std::string sheet("PK\x03\x04\0\0cells\0end", 15);
  for (const std::string& disposition :
       {std::string("Content-Disposition: attachment; filename=\"scan.xls\"\r\n"), std::string()}) {
    SCOPED_TRACE(disposition);
    // Each pass starts its own responder, which must exist before PointReportAt can ask for its
    // address and must outlive the wait for the notice.
    RawResponder responder(SpreadsheetAnswer(disposition, sheet));
    PointReportAt(responder.Url(""));
    const size_t mark = Mark();
    ASSERT_EQ(Sdk_Scan_Get_Statistics_Export("301", "2026-12-01", "2026-12-14"), 0);
    const ScanNotice notice = Next(SDKMSG_SCAN_GET_STATISTICS_EXPORT, mark);
    EXPECT_EQ(notice.result.nCode, 0);
    EXPECT_EQ(notice.body, sheet);
  }
}

// The test expects result 0 and finds the service's 10004 only as text inside the body, unlike the
// JSON requests, where a service code is mapped into nCode.
TEST_F(ScanStatistics, AnExportAnswerThatIsAnErrorObjectIsStillHandedOver) {
  Script(kScanReport, "POST", "/scan/statistic/export", 10004, "");
  const size_t mark = Mark();
  ASSERT_EQ(Sdk_Scan_Get_Statistics_Export("301", "2026-12-01", "2026-12-14"), 0);
  const ScanNotice notice = Next(SDKMSG_SCAN_GET_STATISTICS_EXPORT, mark);
  EXPECT_EQ(notice.result.nCode, 0);
  EXPECT_NE(notice.body.find("10004"), std::string::npos);
}

}  // namespace
