// Record queries: the answer's files as segments (table of answers), and
// queries end to end through netlet's exports against the simulator's
// record server, which lists the records of its world's channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <cloudsim/record_server.h>
#include <sim_start.h>
#include <vexor/testsupport/scoped_clock.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/win32/windows.h>

#include "net_text.h"
#include "netlet/netlet.h"
#include "records/record_query.h"
#include "server/server_manager.h"
#include "server/server_proc.h"
#include "session_hold.h"

namespace netlet {
namespace {

RecordQueryParam Query(uint32_t kind, int64_t start, int64_t end) {
  RecordQueryParam query{};
  query.key.emType = 1;
  CopyText(query.key.achDeviceSn, "VXT0000001");
  CopyText(query.key.achSn, "VXT0000001");
  CopyText(query.key.achSecondText, "ch1");
  query.key.dwAutoID = 7001;
  query.key.dwChannel = 1;
  query.key.dwQueryKind = kind;
  query.s_tm = start;
  query.e_tm = end;
  CopyText(query.achLabel, "label");
  return query;
}

// A query of the world's channel 1, which the record server counts from 0.
RecordQueryParam WorldQuery(uint32_t kind, int64_t start, int64_t end) {
  RecordQueryParam query = Query(kind, start, end);
  query.key.dwChannel = 0;
  return query;
}

std::string Answer(const std::string& data) {
  return R"({"cmd":"query_record_ack","error":0,"serial":"3","data":)" + data + "}";
}

TEST(NetletQueryAnswer, FilesAreSortedByTheirEnd) {
  const RecordQueryParam query = Query(0, 0, 1000);
  const QueryAnswer answer = ReadQueryAnswer(
      Answer(R"({"unit":"MB","record_list":[{"record_name":"c","size":3,"s_tm":250,"e_tm":300},)"
             R"({"record_name":"a","size":1,"s_tm":50,"e_tm":100},{"record_name":"b","size":2,"s_tm":150,"e_tm":200}]})"),
      query, query.key);
  ASSERT_EQ(answer.code, kNetOk);
  ASSERT_EQ(answer.segments.size(), 3u);
  EXPECT_EQ(FieldText(answer.segments[0].achRecordName), "a");
  EXPECT_EQ(FieldText(answer.segments[2].achRecordName), "c");
  EXPECT_EQ(answer.segments[2].dwFileSize, 3u * 1048576u);
  EXPECT_EQ(answer.segments[2].tEnd, 300);
  EXPECT_EQ(FieldText(answer.segments[0].achRecordID), "VXT0000001#7001@1&a");
}

// A size in a large unit keeps its every byte: 4 and 5 GiB are no longer
// cut to 32 bits (0 and 1 GiB), also when a merged file is scaled.
TEST(NetletQueryAnswer, SizesPastFourGiBKeepTheirSixtyFourBits) {
  struct Row {
    int kind;
    std::string unit;
    int size;
    int64_t askedStart;
    uint64_t expected;
  };
  const Row rows[] = {
      {0, "GB", 4, 0, 4ull << 30},
      {0, "GB", 5, 0, 5ull << 30},
      {0, "MB", 6000, 0, 6000ull << 20},
      {2, "GB", 8, 1500, 4ull << 30},  // the second half of the file
  };
  for (const Row& row : rows) {
    const RecordQueryParam query = Query(row.kind, row.askedStart, 3000);
    const QueryAnswer answer = ReadQueryAnswer(Answer(R"({"unit":")" + row.unit +
                                                      R"(","record_list":[{"record_name":"big","size":)" +
                                                      std::to_string(row.size) + R"(,"s_tm":1000,"e_tm":2000}]})"),
                                               query, query.key);
    ASSERT_EQ(answer.segments.size(), 1u) << row.size << row.unit;
    EXPECT_EQ(answer.segments[0].dwFileSize, row.expected) << row.size << row.unit;
  }
}

TEST(NetletQueryAnswer, AMergedQueryIsClippedToTheAskedRangeAndScaled) {
  struct Row {
    int64_t askedStart, askedEnd;
    int64_t start, end;
    uint32_t size;
  };
  const Row rows[] = {
      {1030, 1570, 1030, 1570, 900},  // 30 s cut at each end of 1000..1600 (1000 bytes)
      {995, 1570, 1000, 1570, 950},   // starting 5 s before the asked start: that end stays
      {900, 1700, 1000, 1600, 1000},  // the asked range covers the file
      // An asked range beside the file keeps a span inside it, of no size,
      // instead of a reversed one with a size wrapped round.
      {1700, 1900, 1600, 1600, 0},
      {100, 500, 1000, 1000, 0},
      {1700, 200, 1600, 1600, 0},  // reversed
  };
  for (const Row& row : rows) {
    const RecordQueryParam query = Query(2, row.askedStart, row.askedEnd);
    const QueryAnswer answer = ReadQueryAnswer(
        Answer(R"({"unit":"B","record_list":[{"record_name":"later","size":5,"s_tm":1700,"e_tm":1800},)"
               R"({"record_name":"f","size":1000,"s_tm":1000,"e_tm":1600}]})"),
        query, query.key);
    ASSERT_EQ(answer.segments.size(), 1u);
    const RecordSegment& merged = answer.segments[0];
    EXPECT_EQ(merged.tStart, row.start) << row.askedStart;
    EXPECT_EQ(merged.tEnd, row.end) << row.askedStart;
    EXPECT_EQ(merged.dwFileSize, row.size) << row.askedStart;
    EXPECT_EQ(FieldText(merged.achLabel), "label");
    EXPECT_EQ(FieldText(merged.achRecordID), "VXT0000001#ch1#" + std::to_string(row.askedStart + 60));
  }
}

TEST(NetletQueryAnswer, AnswersWithoutFilesAreFailures) {
  struct Row {
    std::string text;
    uint32_t code;
    std::string reason;
  };
  const Row rows[] = {
      {"", kNetNoText, "has no data"},
      {R"({"cmd":"query_record_ack","error":5,"reason":"no %s device"})", kNetServerError, "no %s device"},
      {Answer("{}"), kNetEmptyList, "has no record_list"},
      {Answer(R"({"record_list":[]})"), kNetEmptyList, "record_list no data"},
      {Answer(R"({"record_list":[{"record_name":"z","size":0,"s_tm":1,"e_tm":2},{"size":4,"s_tm":1,"e_tm":2},)"
              R"({"record_name":"n","size":4,"s_tm":-1,"e_tm":2}]})"),
       kNetEmptyList, "record_list size zero"},
  };
  const RecordQueryParam query = Query(0, 0, 10);
  for (const Row& row : rows) {
    const QueryAnswer answer = ReadQueryAnswer(row.text, query, query.key);
    EXPECT_EQ(answer.code, row.code) << row.text;
    EXPECT_EQ(answer.text, row.reason) << row.text;
  }
}

// A number that is no 32-bit integer (far out of range, or beyond the
// 32 bits the service sends) makes its file unreadable, never a wrapped
// time; a fraction reads as its whole part.
TEST(NetletQueryAnswer, FilesWithNumbersOutsideTheServicesRangeAreSkipped) {
  const RecordQueryParam query = Query(0, 0, 1000);
  const QueryAnswer answer = ReadQueryAnswer(
      Answer(R"({"unit":"B","record_list":[{"record_name":"huge","size":1,"s_tm":50,"e_tm":9e73},)"
             R"({"record_name":"wide","size":4294967296,"s_tm":50,"e_tm":60},)"
             R"({"record_name":"below","size":1,"s_tm":-9e73,"e_tm":60},)"
             R"({"record_name":"negative","size":1,"s_tm":-3,"e_tm":60},)"
             R"({"record_name":"fraction","size":7.9,"s_tm":100.7,"e_tm":200.2}]})"),
      query, query.key);
  ASSERT_EQ(answer.code, kNetOk);
  ASSERT_EQ(answer.segments.size(), 1u);
  EXPECT_EQ(FieldText(answer.segments[0].achRecordName), "fraction");
  EXPECT_EQ(answer.segments[0].tStart, 100);
  EXPECT_EQ(answer.segments[0].tEnd, 200);
  EXPECT_EQ(answer.segments[0].dwFileSize, 7u);
}

struct QuerySeen {
  int id;
  NetResult result;
  RecordSegment segment;
};
std::mutex g_queryLock;
std::vector<QuerySeen> g_querySeen;

void CollectQuery(int32_t id, void* data, void*, int32_t dataSize, int32_t) {
  QuerySeen seen{id, {}, {}};
  if (dataSize == sizeof(NetResult)) std::memcpy(&seen.result, data, sizeof seen.result);
  if (dataSize == sizeof(RecordSegment)) std::memcpy(&seen.segment, data, sizeof seen.segment);
  std::lock_guard<std::mutex> guard(g_queryLock);
  g_querySeen.push_back(seen);
}

class NetletQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard<std::mutex> guard(g_queryLock);
      g_querySeen.clear();
    }
    std::string error;
    ASSERT_TRUE(sim_.Start(&error)) << error;
    token_ = sim_.SignIn("13800000001");
    Net_SetNotify(&CollectQuery);
  }
  void TearDown() override {
    Net_Free();
    Net_SetNotify(nullptr);
  }

  NetServerParam ServerOf(const RecordQueryParam& query) {
    NetServerParam server{};
    server.key = query.key;
    CopyText(server.achIP, "127.0.0.1");
    server.wPort = static_cast<uint16_t>(sim_.record().Port());
    CopyText(server.achToken, token_);
    return server;
  }

  // Queries and waits for the end of the answer (2222) or a failure (2220).
  std::vector<QuerySeen> Ask(RecordQueryParam query) {
    NetServerParam server = ServerOf(query);
    EXPECT_EQ(Net_Query_Record(&server, &query), 0);
    std::vector<QuerySeen> seen;
    EXPECT_TRUE(vextest::WaitUntil([&] {
      std::lock_guard<std::mutex> guard(g_queryLock);
      seen = g_querySeen;
      for (const QuerySeen& each : seen) {
        if (each.id == NET_NTF_QUERY_RECORD_FIN || each.id == NET_NTF_QUERY_RECORD_RSP) return true;
      }
      return false;
    }, testing::kEventWaitMs));
    return seen;
  }

  vextest::ScopedManualClock clock_;
  cloudsim::testing::StartedSimulator sim_{cloudsim::testing::WorldOptions("small")};
  std::string token_;
};

TEST_F(NetletQuery, TheWorldsRecordsOfAChannelArriveOneByOneThenTheEnd) {
  const std::vector<QuerySeen> seen = Ask(WorldQuery(0, 1700000000, 1700002000));
  std::vector<int> ids;
  for (const QuerySeen& each : seen) ids.push_back(each.id);
  EXPECT_EQ(ids, (std::vector<int>{NET_NTF_LOGIN_DOWNLOAD_RSP, NET_NTF_QUERY_RECORD_NTF, NET_NTF_QUERY_RECORD_NTF,
                                   NET_NTF_QUERY_RECORD_FIN}));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1].segment.tStart, 1700000000);
  EXPECT_EQ(seen[1].segment.dwFileSize, 600u * 32 * 1024);
  EXPECT_EQ(FieldText(seen[1].segment.achRecordName), "VXT0000001_1_1700000000");
  EXPECT_EQ(seen[2].segment.tEnd, 1700001500);
  EXPECT_EQ(seen[3].segment.tEnd, 1700001500) << "the end carries the last file";
}

TEST_F(NetletQuery, AMergedQueryOfTheWorldIsClippedAndScaled) {
  const std::vector<QuerySeen> seen = Ask(WorldQuery(2, 1700000100, 1700000400));
  ASSERT_FALSE(seen.empty());
  const QuerySeen& end = seen.back();
  ASSERT_EQ(end.id, NET_NTF_QUERY_RECORD_FIN);
  EXPECT_EQ(end.segment.tStart, 1700000100);
  EXPECT_EQ(end.segment.tEnd, 1700000400);
  EXPECT_EQ(end.segment.dwFileSize, 300u * 32 * 1024);
}

TEST_F(NetletQuery, AnUnknownChannelIsRefusedAndReportedWithItsQuery) {
  RecordQueryParam query = Query(0, 1700000000, 1700002000);
  query.key.dwChannel = 9;
  const std::vector<QuerySeen> seen = Ask(query);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().id, NET_NTF_QUERY_RECORD_RSP);
  EXPECT_EQ(seen.back().result.dwErrID, static_cast<uint32_t>(kNetServerError));
  EXPECT_STREQ(seen.back().result.achReserved, "device not found");
}

// The session takes requests before answers: the time-out's request must
// not fail a query whose answer came before the time ran out and waits
// behind it, and the list must not come after a reported failure.
TEST_F(NetletQuery, AnAnswerThatCameBeforeItsTimeRanOutIsTheQuerysOnlyOutcome) {
  cloudsim::RecordFaults faults;
  faults.silentAfterLogin = true;
  sim_.record().server().SetFaults({faults});
  const RecordQueryParam query = WorldQuery(0, 1700000000, 1700002000);
  testing::SessionHold hold(&CollectQuery);
  Net_SetNotify(&testing::SessionHold::Notice);
  NetServerParam server = ServerOf(query);
  ASSERT_EQ(Net_Query_Record(&server, const_cast<RecordQueryParam*>(&query)), 0);
  ASSERT_TRUE(testing::WaitForCommand(sim_.record().server(), 0, "query_record_req"));
  std::shared_ptr<CServerProc> session = CServerManager::Instance().Registry().FindServer(query.key);
  ASSERT_TRUE(session);
  // Held once it is through the query it sent (its time-out set), while
  // the answer comes and then the time runs out.
  ASSERT_TRUE(hold.Hold(*session));
  testing::PostAnswer(*session, NET_EVT_QUERY_RECORD_ACK,
                      Answer(R"({"unit":"B","record_list":[{"record_name":"a","size":1,"s_tm":1700000000,)"
                             R"("e_tm":1700000600}]})"));
  clock_->AdvanceMs(kQueryTimeoutMs + 1);
  testing::PumpSessionWindows();
  hold.Release();

  ASSERT_TRUE(vextest::WaitUntil([&] {
    std::lock_guard<std::mutex> guard(g_queryLock);
    return std::any_of(g_querySeen.begin(), g_querySeen.end(), [](const QuerySeen& each) {
      return each.id == NET_NTF_QUERY_RECORD_FIN || each.id == NET_NTF_QUERY_RECORD_RSP;
    });
  }, testing::kEventWaitMs));
  std::lock_guard<std::mutex> guard(g_queryLock);
  const auto failure = std::find_if(g_querySeen.begin(), g_querySeen.end(),
                                    [](const QuerySeen& each) { return each.id == NET_NTF_QUERY_RECORD_RSP; });
  EXPECT_TRUE(failure == g_querySeen.end()) << "reported as failed: " << failure->result.achReserved;
  EXPECT_TRUE(std::any_of(g_querySeen.begin(), g_querySeen.end(),
                          [](const QuerySeen& each) { return each.id == NET_NTF_QUERY_RECORD_FIN; }));
}

}  // namespace
}  // namespace netlet
