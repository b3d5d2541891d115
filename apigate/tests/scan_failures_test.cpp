// Every failure of a scan-code request reaches the caller with its own
// result: a refused connection (1), an answer that is no JSON object (2),
// a service code (its mapped code) and a "data" of the wrong type (3).
#include <functional>
#include <string>

#include "core/result_codes.h"
#include "scan_fixture.h"

namespace {

// Drives a table of scan requests through the same kinds of failure. Each FailureRow pairs a
// route, which the simulator is told to spoil, with a call that posts to that route and the
// message id its notice is expected under. The tests loop over the table, spoil one route at a
// time and let Run post the call and fetch the notice. A new JSON request is covered by adding a
// row, while the export is checked apart from the table.
struct FailureRow {
  const char* name;
  int service;
  const char* method;
  const char* path;
  const char* wrongData;  // a "data" of the wrong type; null: data is not read
  int msgId;
  std::function<int()> post;
};

// The delete row must stay last, because TheDeleteReportsItsTagWhateverTheAnswer picks it by
// position. Wrong data comes at two depths: some rows spoil "data" itself, such as 17 for the
// detail, others a list inside it, such as items set to 7.
const FailureRow kRows[] = {
    {"stores", kScanReport, "POST", "/scan/statistic/store", R"({"list":"x"})", SDKMSG_SCAN_GET_STORE_STATISTICS,
     [] { return Sdk_Scan_Get_Store_Statistics("301", "2026-12-01", "2026-12-14"); }},
    {"hourly", kScanReport, "POST", "/scan/statistic/hourly/sum", R"({"list":{}})", SDKMSG_SCAN_GET_STATISTICS_HOURLY,
     [] { return Sdk_Scan_Get_Statistics_Hourly("301", "2026-12-14"); }},
    {"daily", kScanReport, "POST", "/scan/statistic/daily/sum", R"("text")", SDKMSG_SCAN_GET_STATISTICS_DAILY,
     [] { return Sdk_Scan_Get_Statistics_Daily("301", "2026-12-01", "2026-12-14"); }},
    {"cursor list", kScanReport, "GET", "/scan/commodity/cursor", R"({"items":7})", SDKMSG_SCAN_GET_COMMMODITY_LIST,
     [] { return Sdk_Scan_Get_Commmodity_List(0, 1, 20, 0, 301, "2026-12-01", "2026-12-14", 0); }},
    {"page list", kScanReport, "GET", "/scan/commodity/page", "[]", SDKMSG_SCAN_GET_COMMMODITY_LIST2,
     [] { return Sdk_Scan_Get_Commmodity_List2(0, 1, 20, 301, "2026-12-01", "2026-12-14", 0); }},
    {"detail", kScanReport, "GET", "/scan/commodity/detail", "17", SDKMSG_SCAN_GET_COMMODITY_DETAIL2,
     [] { return Sdk_Scan_Get_Commodity_Detail(301, "c-9"); }},
    {"channel", kScanBase, "GET", "/device/get_setting", "[]", SDKMSG_SCAN_CODE_DEVICE_GET,
     [] { return Sdk_ScanCode_Device_Get(41, 2); }},
    {"channels", kScanBase, "GET", "/device/store_devices_with_settings", "{}", SDKMSG_SCAN_CODE_GET_DEVICE_LIST,
     [] { return Sdk_ScanCode_Get_Device_List(301); }},
    {"delete", kScanReport, "POST", "/scan/commodity/destroy", nullptr, SDKMSG_DESTROY_SCAN_COMMODITY_INFO,
     [] { return Sdk_Destroy_Scan_Commodity_Info(88, 5); }},
};

class ScanFailures : public ScanFixture {
 protected:
  // The post must return 0 even when the request is going to fail, since the failure is reported
  // only through the notice. The mark comes first, so a notice left from an earlier row cannot be
  // taken for this one. EXPECT is used because ASSERT needs a function that returns void.
  ScanNotice Run(const FailureRow& row) {
    const size_t mark = Mark();
    EXPECT_EQ(row.post(), 0);
    return Next(row.msgId, mark);
  }
  static cloudsim::RouteKey Route(const FailureRow& row) { return cloudsim::RouteKey{row.service, row.method, row.path}; }
};

TEST_F(ScanFailures, AServiceCodeArrivesMappedWithItsMessage) {
  for (const FailureRow& row : kRows) {
    SCOPED_TRACE(row.name);
    Script(row.service, row.method, row.path, 10004, "");
    const ScanNotice notice = Run(row);
    EXPECT_EQ(notice.result.nCode, ServerCodeToSdkCode(10004));
    EXPECT_STREQ(notice.result.achReserved, "scripted");
  }
}

TEST_F(ScanFailures, ADataOfTheWrongTypeIsCodeThreeWithAnEmptyRecord) {
  for (const FailureRow& row : kRows) {
    // The delete row has no data to spoil, so it is skipped here.
    if (row.wrongData == nullptr) continue;
    SCOPED_TRACE(row.name);
    Script(row.service, row.method, row.path, 0, row.wrongData);
    const ScanNotice notice = Run(row);
    EXPECT_EQ(notice.result.nCode, 3);
    // Every list is checked for every row, so a half-read answer would show up whichever request
    // it belongs to.
    EXPECT_TRUE(notice.stores.empty() && notice.hourly.hours.empty() && notice.daily.days.empty() &&
                notice.list.items.empty() && notice.channels.empty());
    EXPECT_EQ(notice.record.id, "");
    EXPECT_EQ(notice.channel.device_name, "");
  }
}

TEST_F(ScanFailures, AnAnswerThatIsNoJsonObjectIsCodeTwo) {
  for (const FailureRow& row : kRows) {
    SCOPED_TRACE(row.name);
    // Answers with status 200 and a plain text body, so code 2 can only come from the body and not
    // from the HTTP status.
    sim_->Script(Route(row), cloudsim::Answer::Text(200, "<html>busy</html>"));
    EXPECT_EQ(Run(row).result.nCode, 2);
  }
}

TEST_F(ScanFailures, ARefusedConnectionIsCodeOne) {
  for (const FailureRow& row : kRows) {
    SCOPED_TRACE(row.name);
    sim_->InjectFault(Route(row), cloudsim::Fault::Refuse());
    EXPECT_EQ(Run(row).result.nCode, 1);
    // Drops what was set up for this row before the next one starts.
    sim_->ClearScripts();
  }
  // The export has no row in the table, so its refusal is tested here. It is set up after the
  // loop, whose last step clears the scripts.
  sim_->InjectFault(cloudsim::RouteKey{kScanReport, "POST", "/scan/statistic/export"}, cloudsim::Fault::Refuse());
  const size_t mark = Mark();
  ASSERT_EQ(Sdk_Scan_Get_Statistics_Export("301", "2026-12-01", "2026-12-14"), 0);
  const ScanNotice notice = Next(SDKMSG_SCAN_GET_STATISTICS_EXPORT, mark);
  EXPECT_EQ(notice.result.nCode, 1);
  EXPECT_EQ(notice.body, "");
}

TEST_F(ScanFailures, TheDeleteReportsItsTagWhateverTheAnswer) {
  // Takes the last row, which must be the delete.
  const FailureRow& row = kRows[std::size(kRows) - 1];
  Script(row.service, row.method, row.path, 0, "");
  ScanNotice notice = Run(row);
  EXPECT_EQ(notice.result.nCode, 0);
  // The row posts the call with 88 and 5: 88 goes out as the id, while 5 is not sent and comes
  // back in the notice as the tag.
  EXPECT_EQ(notice.tag, 5);
  EXPECT_EQ(LastBody(kScanReport, "/scan/commodity/destroy"), "&id=88");
  Script(row.service, row.method, row.path, 10004, "");
  // The tag must also survive a service code, so that a caller can tell which delete failed.
  EXPECT_EQ(Run(row).tag, 5);
}

}  // namespace
