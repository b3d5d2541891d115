// The failures of a scan-code request: the statistics reach the caller with
// their own result (a refused connection 1, an answer that is no JSON
// object 2, a service code its mapped code); the detail and the deletion
// report every answer that arrives the same way, and nothing when the
// transfer failed; the commodity lists and the channel readings report only
// an answer the service gave with code 0 (a "data" of the wrong type is
// code 3), and the setting write reports nothing at all. The simulator's own routes answer;
// its faults make the failures.
#include <algorithm>
#include <functional>
#include <string>

#include "core/result_codes.h"
#include "scan_fixture.h"

namespace {

struct FailureRow {
  const char* name;
  int service;
  const char* method;
  const char* path;
  const char* wrongMember;  // the member read as "data" or a list; null: data is not read
  int msgId;
  std::function<int()> post;
  bool answersFailures = true;      // an answer that is no JSON object or a refusal
  bool answersLostTransfer = true;  // no answer at all (the statistics keep it: the page's
                                    // search waits for the stores, and its chart would say
                                    // there were no scans)
};

const FailureRow kRows[] = {
    {"stores", kScanReport, "POST", "/scan/statistic/store", "data.list", SDKMSG_SCAN_GET_STORE_STATISTICS,
     [] { return Sdk_Scan_Get_Store_Statistics("301", "2026-12-01", "2026-12-14"); }},
    {"hourly", kScanReport, "POST", "/scan/statistic/hourly/sum", "data.list", SDKMSG_SCAN_GET_STATISTICS_HOURLY,
     [] { return Sdk_Scan_Get_Statistics_Hourly("301", "2026-12-14"); }},
    {"daily", kScanReport, "POST", "/scan/statistic/daily/sum", "data.current_cycle", SDKMSG_SCAN_GET_STATISTICS_DAILY,
     [] { return Sdk_Scan_Get_Statistics_Daily("301", "2026-12-01", "2026-12-14"); }},
    {"cursor list", kScanReport, "GET", "/scan/commodity/cursor", "data.items", SDKMSG_SCAN_GET_COMMMODITY_LIST,
     [] { return Sdk_Scan_Get_Commmodity_List(0, 1, 20, 0, 301, "2026-12-01", "2026-12-14", 0); }, false, false},
    {"page list", kScanReport, "GET", "/scan/commodity/page", "data", SDKMSG_SCAN_GET_COMMMODITY_LIST2,
     [] { return Sdk_Scan_Get_Commmodity_List2(0, 1, 20, 301, "2026-12-01", "2026-12-14", 0); }, false, false},
    {"detail", kScanReport, "GET", "/scan/commodity/detail", "data", SDKMSG_SCAN_GET_COMMODITY_DETAIL2,
     [] { return Sdk_Scan_Get_Commodity_Detail(301, "c-9"); }, true, false},
    {"channel", kScanBase, "GET", "/device/get_setting", "data", SDKMSG_SCAN_CODE_DEVICE_GET,
     [] { return Sdk_ScanCode_Device_Get(7003, 2); }, false, false},
    {"channels", kScanBase, "GET", "/device/store_devices_with_settings", "data", SDKMSG_SCAN_CODE_GET_DEVICE_LIST,
     [] { return Sdk_ScanCode_Get_Device_List(301); }, false, false},
    {"setting write", kScanBase, "GET", "/device/set_setting", nullptr, SDKMSG_SCAN_CODE_DEVICE_GET,
     [] { return Sdk_ScanCode_Device_Set(7003, 2, 1); }, false, false},
    {"delete", kScanReport, "POST", "/scan/commodity/destroy", nullptr, SDKMSG_DESTROY_SCAN_COMMODITY_INFO,
     [] { return Sdk_Destroy_Scan_Commodity_Info(2, 5); }, true, false},
};

class ScanFailures : public ScanFixture {
 protected:
  ScanNotice Run(const FailureRow& row) {
    const size_t mark = Mark();
    EXPECT_EQ(row.post(), 0);
    return Next(row.msgId, mark);
  }
  static cloudsim::RouteKey Route(const FailureRow& row) {
    return cloudsim::RouteKey{row.service, row.method, row.path};
  }
  // Once the service has seen the request, a store statistics request
  // posted after it is answered, while the request's own result never
  // comes.
  void ExpectSilent(int service, const char* path, int msgId, const std::function<int()>& post) {
    const size_t seen = sim_->JournalFor(service, path).size();
    const size_t mark = Mark();
    ASSERT_EQ(post(), 0);
    ASSERT_TRUE(vextest::WaitUntil([&] { return sim_->JournalFor(service, path).size() > seen; }));
    ASSERT_EQ(Sdk_Scan_Get_Store_Statistics("301", "2026-12-01", "2026-12-14"), 0);
    Next(SDKMSG_SCAN_GET_STORE_STATISTICS, mark);
    const std::vector<int> ids = IdsSince(mark);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), msgId), 0) << "a failure was reported";
  }
  void ExpectSilent(const FailureRow& row) { ExpectSilent(row.service, row.path, row.msgId, row.post); }
};

TEST_F(ScanFailures, AServiceCodeArrivesMappedWithItsMessage) {
  for (const FailureRow& row : kRows) {
    SCOPED_TRACE(row.name);
    sim_->InjectFault(Route(row), cloudsim::Fault::ServiceCode(10004, "busy"));
    if (row.answersFailures) {
      const ScanNotice notice = Run(row);
      EXPECT_EQ(notice.result.nCode, ServerCodeToSdkCode(10004));
      EXPECT_STREQ(notice.result.achReserved, "busy");
    } else {
      ExpectSilent(row);
    }
    sim_->ClearScripts();
  }
}

// The routes' own refusals of what the world does not hold.
TEST_F(ScanFailures, TheServiceRefusesWhatTheWorldLacks) {
  struct Refusal {
    const char* name;
    int msgId;
    std::function<int()> post;
    int serviceCode;
  };
  const Refusal refusals[] = {
      {"unknown store", SDKMSG_SCAN_GET_STORE_STATISTICS,
       [] { return Sdk_Scan_Get_Store_Statistics("301,999", "2026-12-01", "2026-12-14"); }, 300003},
      {"reversed period", SDKMSG_SCAN_GET_STATISTICS_DAILY,
       [] { return Sdk_Scan_Get_Statistics_Daily("301", "2026-12-14", "2026-12-01"); }, 300001},
      {"unknown commodity", SDKMSG_SCAN_GET_COMMODITY_DETAIL2, [] { return Sdk_Scan_Get_Commodity_Detail(0, "c-0"); },
       300001},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    const size_t mark = Mark();
    ASSERT_EQ(refusal.post(), 0);
    const ScanNotice notice = Next(refusal.msgId, mark);
    EXPECT_EQ(notice.result.nCode, ServerCodeToSdkCode(refusal.serviceCode));
    EXPECT_NE(notice.result.nCode, 0);
  }
  // The channel readings refused report nothing.
  ExpectSilent(kScanBase, "/device/get_setting", SDKMSG_SCAN_CODE_DEVICE_GET,
               [] { return Sdk_ScanCode_Device_Get(41, 2); });
  ExpectSilent(kScanBase, "/device/get_setting", SDKMSG_SCAN_CODE_DEVICE_GET,
               [] { return Sdk_ScanCode_Device_Get(7003, 9); });
  ExpectSilent(kScanBase, "/device/store_devices_with_settings", SDKMSG_SCAN_CODE_GET_DEVICE_LIST,
               [] { return Sdk_ScanCode_Get_Device_List(999); });
}

TEST_F(ScanFailures, ADataOfTheWrongTypeIsCodeThreeWithAnEmptyRecord) {
  for (const FailureRow& row : kRows) {
    if (row.wrongMember == nullptr) continue;
    SCOPED_TRACE(row.name);
    sim_->InjectFault(Route(row), cloudsim::Fault::WrongJsonType(row.wrongMember));
    const ScanNotice notice = Run(row);
    EXPECT_EQ(notice.result.nCode, 3);
    EXPECT_TRUE(notice.stores.empty() && notice.hourly.hours.empty() && notice.daily.days.empty() &&
                notice.list.items.empty() && notice.channels.empty());
    EXPECT_EQ(notice.hourly.current_cycle_count, "");
    EXPECT_EQ(notice.daily.current_cycle_count, "");
    EXPECT_EQ(notice.record.id, "");
    EXPECT_EQ(notice.channel.device_name, "");
    sim_->ClearScripts();
  }
}

TEST_F(ScanFailures, AnAnswerThatIsNoJsonObjectIsCodeTwo) {
  for (const FailureRow& row : kRows) {
    SCOPED_TRACE(row.name);
    sim_->InjectFault(Route(row), cloudsim::Fault::NonJson());
    if (row.answersFailures) {
      EXPECT_EQ(Run(row).result.nCode, 2);
    } else {
      ExpectSilent(row);
    }
    sim_->ClearScripts();
  }
}

// A setting write reports nothing, whether the service took it or not.
TEST_F(ScanFailures, ASettingWriteReportsNothing) {
  size_t mark = Mark();
  ASSERT_EQ(Sdk_ScanCode_Device_Set(7003, 2, 1), 0);
  ASSERT_TRUE(vextest::WaitUntil([&] { return sim_->JournalFor(kScanBase, "/device/set_setting").size() == 1; }));
  ASSERT_EQ(Sdk_ScanCode_Device_Get(7003, 2), 0);
  EXPECT_EQ(Next(SDKMSG_SCAN_CODE_DEVICE_GET, mark).channel.scan_code_setting, "1") << "the read, not the write";
  EXPECT_EQ(IdsSince(mark).size(), 1u);
  sim_->InjectFault(cloudsim::RouteKey{kScanBase, "GET", "/device/set_setting"},
                    cloudsim::Fault::ServiceCode(10004, "busy"));
  ExpectSilent(kScanBase, "/device/set_setting", SDKMSG_SCAN_CODE_DEVICE_GET,
               [] { return Sdk_ScanCode_Device_Set(7003, 2, 0); });
}

TEST_F(ScanFailures, AFailedTransferIsCodeOneOrNothing) {
  for (const FailureRow& row : kRows) {
    SCOPED_TRACE(row.name);
    if (row.answersLostTransfer) {
      sim_->InjectFault(Route(row), cloudsim::Fault::Refuse());
      EXPECT_EQ(Run(row).result.nCode, 1);
    } else {
      // A dropped connection fails the transfer of this route alone, so the
      // statistics request that follows still goes through.
      sim_->InjectFault(Route(row), cloudsim::Fault::Close(0));
      ExpectSilent(row);
    }
    sim_->ClearScripts();
  }
  sim_->InjectFault(cloudsim::RouteKey{kScanReport, "POST", "/scan/statistic/export"}, cloudsim::Fault::Refuse());
  const size_t mark = Mark();
  ASSERT_EQ(Sdk_Scan_Get_Statistics_Export("301", "2026-12-01", "2026-12-14"), 0);
  const ScanNotice notice = Next(SDKMSG_SCAN_GET_STATISTICS_EXPORT, mark);
  EXPECT_EQ(notice.result.nCode, 1);
  EXPECT_EQ(notice.body, "");
}

}  // namespace
