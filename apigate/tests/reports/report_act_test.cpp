// Activity reports and operation logs against the simulator: the bodies
// are read back from its journal.
#include <json/json.h>

#include "account/account_fixture.h"
#include "requests/reports/webinterface_reports.h"

namespace {

using cloudsim::Fault;
using cloudsim::RouteKey;

// Service numbers select the simulator's journal and fault entries. The activity list and the
// operation log go to 16, the single activity report to 20.
constexpr int kStandard = 16;
constexpr int kActMarking = 20;

// Value initialisation zeroes the fields a test does not set. The expected bodies rely on this:
// unset ids, times and texts have no member there, while is_finished is written even when 0.
SdkActReportItem Report(int operation, int start, int end) {
  SdkActReportItem report{};
  report.nOperation = operation;
  report.nStartTime = start;
  report.nEndTime = end;
  return report;
}

}  // namespace

class ApigateReportAct : public AccountFixture {
 protected:
  // The "data" values the service received and answered on this path, in
  // order. A request is journalled on arrival and its status set once the
  // answer is made, so the wait is for answered entries.
  std::vector<std::string> Bodies(int service, const char* path, size_t atLeast) {
    std::vector<std::string> bodies;
    // Each poll rebuilds the list from the whole journal; without the clear, entries from earlier
    // polls would be counted again. One unanswered entry makes the poll start over.
    vextest::WaitUntil([&] {
      bodies.clear();
      for (const cloudsim::JournalEntry& entry : sim_.JournalFor(service, path)) {
        if (entry.answerStatus == 0) return false;
        bodies.push_back(entry.request.Value("data"));
      }
      return bodies.size() >= atLeast;
    });
    // This check does not stop the test, so callers assert on the size before they index the list.
    EXPECT_GE(bodies.size(), atLeast) << path;
    return bodies;
  }
};

TEST(ApigateReportActTime, TimeTextIsLocalDateAndTime) {
  // The expected text holds only in a fixed zone, and tzset makes the C library take up the new TZ
  // value. Other tests build their expected times with ReportTimeText, so they hold in any zone.
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(ReportTimeText(1700000000), "2023-11-14 22:13:20");
  // The value is taken as unsigned seconds.
  EXPECT_EQ(ReportTimeText(-1), "2106-02-07 06:28:15");
}

TEST_F(ApigateReportAct, BodyCarriesMembersInOrderWithTheRememberedLoginTime) {
  SignIn("13800000001", "small-pass-1");
  // The start time of this login report, not the moment of SignIn, becomes login_time in the
  // reports after it. The login entry itself has no such member.
  SdkActReportItem login = Report(1, 1700000000, 0);
  std::strcpy(login.achMac, "AA-BB-CC-DD-EE-FF");
  login.bFinished = 1;
  login.nDownloadStartTime = 1700000100;  // not sent for a login
  SdkActReportItem view = Report(2, 1700000200, 1700000300);
  view.nDeviceAutoId = 7;
  view.nChannelId = 2;
  SdkActReportItem download = Report(3, 1700000400, 1700000500);
  download.bFinished = 1;
  download.nDownloadStartTime = 1700000600;
  download.nDownloadEndTime = 1700000700;
  download.nFlow = 100;
  download.nFunction = 4;
  const std::vector<SdkActReportItem> reports = {login, view, download};
  ASSERT_EQ(Sdk_Report_Act(&reports), 0);

  const std::string loginTime = ReportTimeText(1700000000);
  auto T = [](int seconds) { return "\"" + ReportTimeText(seconds) + "\""; };
  // The comparison is on the exact text, so a change in member order fails the test even if the
  // JSON means the same.
  const std::string expected =
      "[{\"mac\":\"AA-BB-CC-DD-EE-FF\",\"is_finished\":1,\"operation\":\"login\",\"start_time\":" + T(1700000000) +
      "},{\"is_finished\":0,\"operation\":\"view\",\"device_auto_id\":7,\"channel_id\":2,\"start_time\":" +
      T(1700000200) + ",\"end_time\":" + T(1700000300) + ",\"login_time\":\"" + loginTime +
      "\"},{\"is_finished\":1,\"operation\":\"download\",\"start_time\":" + T(1700000400) + ",\"end_time\":" +
      T(1700000500) + ",\"download_start_time\":" + T(1700000600) + ",\"download_end_time\":" + T(1700000700) +
      ",\"flow\":100,\"function\":4,\"login_time\":\"" + loginTime + "\"}]";
  // A return of 0 from Sdk_Report_Act does not mean the request was answered, so the body is read
  // through the waiting helper.
  const auto bodies = Bodies(kStandard, "/act/log/add", 1);
  ASSERT_FALSE(bodies.empty());
  EXPECT_EQ(bodies[0], expected);
  const auto entry = sim_.JournalFor(kStandard, "/act/log/add").front();
  EXPECT_EQ(entry.request.Value("av"), "2");
  EXPECT_EQ(entry.answerStatus, 200);
}

TEST_F(ApigateReportAct, ReportsThatCouldNotBeSentGoWithTheNextAttempt) {
  SignIn("13800000001", "small-pass-1");
  // The fault is set before the first report, and the call below still returns 0: a refused
  // transfer shows up in the log, not in the return value.
  sim_.InjectFault(RouteKey{kStandard, "POST", "/act/log/add"}, Fault::Refuse());
  const std::vector<SdkActReportItem> first = {Report(4, 1700000000, 0)};
  ASSERT_EQ(Sdk_Report_Act(&first), 0);
  // The log line marks the failed attempt. Clearing the fault before it appears could let the
  // first report through alone, and the two would no longer share one request.
  WebLogHolding("[OnReportAct]Request to send timeout, please check whether the network is normal.");
  sim_.ClearScripts();

  const std::vector<SdkActReportItem> second = {Report(5, 1700000100, 0)};
  ASSERT_EQ(Sdk_Report_Act(&second), 0);
  const auto bodies = Bodies(kStandard, "/act/log/add", 1);
  // One request carries both reports, with the older one first: operation 4 is "screenshot" and 5
  // is "view_record".
  ASSERT_EQ(bodies.size(), 1u);
  Json::Value sent;
  ASSERT_TRUE(Json::Reader().parse(bodies[0], sent));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["operation"].asString(), "screenshot");
  EXPECT_EQ(sent[1]["operation"].asString(), "view_record");
}

TEST_F(ApigateReportAct, HostTextStaysOneJsonStringAndOneFormValue) {
  SignIn("13800000001", "small-pass-1");
  SdkActReportItem report = Report(7, 0, 0);  // no operation member
  // The quote and backslash need JSON escaping, while "&" and "=" need form encoding. Missing
  // either step would break the parse below or cut the data value short.
  std::strcpy(report.achMac, "a\"b&data=x\\");
  const std::vector<SdkActReportItem> reports = {report};
  ASSERT_EQ(Sdk_Report_Act(&reports), 0);
  const auto bodies = Bodies(kStandard, "/act/log/add", 1);
  ASSERT_FALSE(bodies.empty());
  Json::Value sent;
  ASSERT_TRUE(Json::Reader().parse(bodies[0], sent)) << bodies[0];
  EXPECT_EQ(sent[0]["mac"].asString(), "a\"b&data=x\\");
  EXPECT_FALSE(sent[0].isMember("operation"));
  EXPECT_EQ(sent[0]["is_finished"].asInt(), 0);
}

TEST_F(ApigateReportAct, SecondReportAndOperationLogReachTheirServices) {
  SignIn("13800000001", "small-pass-1");
  SdkActReportItem report = Report(3, 1700000000, 1700000060);
  report.nDeviceAutoId = 9;  // not sent by this report
  report.bFinished = 1;
  // This call takes one report, not a list, yet posts it as an array with one element. Its
  // operation numbers also differ: 3 is "view" here but "download" in Sdk_Report_Act, and
  // operation is written before is_finished.
  ASSERT_EQ(Sdk_Report_Act_Quellin(&report), 0);
  ASSERT_EQ(Sdk_Report_Log_Operation(12, 34), 0);
  // Both names of the export post the one request.
  ASSERT_EQ(Sdk_Report_Act_VaduZo(&report), 0);

  // Waiting for two entries covers both exports; equal bodies show that they build the same
  // request from the same report.
  const auto bodies = Bodies(kActMarking, "/dianjian/users/act/add", 2);
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[1], bodies[0]);
  EXPECT_EQ(bodies[0], "[{\"operation\":\"view\",\"is_finished\":1,\"start_time\":\"" + ReportTimeText(1700000000) +
                           "\",\"end_time\":\"" + ReportTimeText(1700000060) + "\"}]");
  // Only the number of answered requests matters here; module and operation are separate form
  // values, read from the journal entry below.
  ASSERT_EQ(Bodies(kStandard, "/common/log/operation/report", 1).size(), 1u);
  const auto log = sim_.JournalFor(kStandard, "/common/log/operation/report").front();
  EXPECT_EQ(log.request.Value("module"), "12");
  EXPECT_EQ(log.request.Value("operation"), "34");
  EXPECT_EQ(log.answerStatus, 200);
}
