// Sessions through netlet's exports against the simulator's record server on
// loopback. Timers run on the manual clock and tick on this thread's hidden
// session windows, which the test pumps.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <cloudsim/record_server.h>
#include <vexor/testsupport/proc_stat.h>
#include <vexor/testsupport/scoped_clock.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/win32/windows.h>

#include "net_text.h"
#include "netlet/netlet.h"

namespace netlet {
namespace {

// The one token that the servers' check in these tests accepts; any other is refused at login.
constexpr char kGoodToken[] = "token-of-13800000001";

struct Seen {
  int id;
  uint32_t code;
  int32_t kind;  // PushMessage kind, login nErrno for 2217
  std::string text;
};

// Guards g_seen, which is filled from the notice callback while the test's thread reads it.
std::mutex g_seenLock;
std::vector<Seen> g_seen;

// Copies what the tests check out of each notice while its data is at hand. The sizes tell which
// structure was passed, so a notice of another shape is still recorded by its id, with code and
// kind left 0.
void Collect(int32_t id, void* data, void* extra, int32_t dataSize, int32_t extraSize) {
  Seen seen{id, 0, 0, {}};
  if (dataSize == sizeof(NetResult)) {
    const auto* result = static_cast<const NetResult*>(data);
    seen.code = result->dwErrID;
    seen.text = FieldText(result->achReserved);
  }
  if (id == NET_NTF_LOGIN_DOWNLOAD_RSP && dataSize == sizeof(NetLoginResponse)) {
    seen.kind = static_cast<const NetLoginResponse*>(data)->nErrno;
  }
  if (id == NET_NTF_PUSH_MESSAGE && extraSize == sizeof(PushMessage)) {
    seen.kind = static_cast<const PushMessage*>(extra)->nKind;
  }
  std::lock_guard<std::mutex> guard(g_seenLock);
  g_seen.push_back(seen);
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// Hands back a copy, so callers can go through it without holding the lock while new notices come
// in.
std::vector<Seen> SeenOf(int id) {
  std::lock_guard<std::mutex> guard(g_seenLock);
  std::vector<Seen> out;
  for (const Seen& seen : g_seen) {
    if (seen.id == id) out.push_back(seen);
  }
  return out;
}

// Pumps on every check, because a timer that has come due is only delivered through this thread's
// message queue. The count is the total since SetUp, not the number of new notices: a test waiting
// for its second loss has to ask for 2.
bool WaitFor(int id, size_t count = 1) {
  return vextest::WaitUntil([&] {
    Pump();
    return SeenOf(id).size() >= count;
  });
}

class NetletSession : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard<std::mutex> guard(g_seenLock);
      // The list outlives each fixture, so notices of the previous test would otherwise count
      // towards this one's waits.
      g_seen.clear();
    }
    ASSERT_TRUE(server_.Start());
    Net_SetNotify(&Collect);
  }
  void TearDown() override {
    // Comes first, while the callback and the server are both still in place.
    Net_Free();
    Net_SetNotify(nullptr);
    server_.Stop();
  }

  // The tests pass kind 3 for a push login and 1 for a record query. The rest of the key is the
  // same each time, so the kind alone sets the two apart.
  NetServerParam Server(int kind, const char* token = kGoodToken) {
    NetServerParam server{};
    server.key.emType = kind;
    CopyText(server.key.achDeviceSn, "SN-1");
    CopyText(server.key.achSn, "SN-1");
    server.key.dwAutoID = 11;
    server.key.dwChannel = 1;
    CopyText(server.achIP, "127.0.0.1");
    server.wPort = static_cast<uint16_t>(server_.Port());
    CopyText(server.achUserName, "13800000001");
    CopyText(server.achToken, token);
    return server;
  }

  bool LoginPush(const char* token = kGoodToken) { return LoginPushAt(server_.Port(), token); }
  bool LoginPushAt(int port, const char* token = kGoodToken) {
    NetServerParam server = Server(3, token);
    server.wPort = static_cast<uint16_t>(port);
    // True means that an answer came, not that the login succeeded; the outcome is in
    // LastPushAnswer. The counter goes up only when the call was taken, and makes the wait ask for
    // this login's answer instead of an earlier one.
    return Net_Login_Msg_Server(&server) == 0 && WaitFor(NET_NTF_LOGIN_MSG_SERVER_RSP, ++pushAnswers_);
  }
  // Needs at least one push answer, as back() on an empty list is undefined; call it after a
  // successful wait.
  Seen LastPushAnswer() { return SeenOf(NET_NTF_LOGIN_MSG_SERVER_RSP).back(); }

  // Connections are counted from 0 in the order the server lists them, and one that is not there
  // yet just keeps the wait going.
  bool ServerSaw(const std::string& command, size_t connection = 0) {
    return vextest::WaitUntil([&] {
      const auto all = server_.Connections();
      if (all.size() <= connection) return false;
      for (const std::string& seen : all[connection].commands) {
        if (seen == command) return true;
      }
      return false;
    });
  }

  // One keepalive interval on the clock; true when the server counted a
  // keepalive.
  bool KeepAliveAfterInterval() {
    // Just past 30 seconds on the manual clock. The check below asks for at least one keepalive on
    // the newest connection, so it shows a new one only if none was counted before.
    clock_->AdvanceMs(30001);
    return vextest::WaitUntil([&] {
      Pump();
      const auto all = server_.Connections();
      return !all.empty() && all.back().keepAlives >= 1;
    });
  }

  vextest::ScopedManualClock clock_;
  cloudsim::RecordServer server_{[](const std::string& token) { return token == kGoodToken; }};
  size_t pushAnswers_ = 0;
};

TEST_F(NetletSession, PushLoginKeepAliveAndOneMessageOfEverySubType) {
  ASSERT_TRUE(LoginPush());
  EXPECT_EQ(LastPushAnswer().code, kNetOk);
  EXPECT_EQ(server_.Connections().at(0).token, kGoodToken);
  const int subTypes[] = {0, 1, 8, 17, 18, 20, 21, 22, 23, 36, 37, 42, 43, 47, 50, 58};
  // Pairs with subTypes by position: sub type 8 is reported as kind 7 and 17 as kind 11. Several
  // share a kind, as 20, 22 and 43 all give 4. A new sub type needs an entry in both arrays.
  const int kinds[] = {2, 2, 7, 11, 6, 4, 3, 4, 5, 9, 10, 12, 4, 2, 13, 2};
  for (int subType : subTypes) {
    // Push returns how many connections it reached, here the single logged-in one.
    ASSERT_EQ(server_.Push("{\"type\":2,\"widget_id\":1,\"sub_type\":" + std::to_string(subType) + "}"), 1);
  }
  ASSERT_EQ(server_.Push("{\"type\":2,\"sub_type\":99}"), 1);  // not reported
  ASSERT_TRUE(WaitFor(NET_NTF_PUSH_MESSAGE, std::size(subTypes)));
  ASSERT_TRUE(ServerSaw("client_login_pushmessage_req"));
  const std::vector<Seen> pushed = SeenOf(NET_NTF_PUSH_MESSAGE);
  ASSERT_EQ(pushed.size(), std::size(kinds));
  for (size_t i = 0; i < pushed.size(); ++i) EXPECT_EQ(pushed[i].kind, kinds[i]) << subTypes[i];
  EXPECT_TRUE(KeepAliveAfterInterval());
  EXPECT_TRUE(SeenOf(NET_NTF_KEEPALIVE_FAILED).empty());
}

// A logged-in session with nothing asked sleeps until its next message: the
// keepalive tick wakes it, it sends the keepalive and sleeps again.
TEST_F(NetletSession, AnIdleSessionSleepsUntilItsNextMessage) {
  ASSERT_TRUE(LoginPush());
  const std::vector<pid_t> sessions = vextest::ThreadsNamed("netlet session");
  // One login makes one session thread; more would make it unclear which one is being watched.
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_TRUE(vextest::WaitUntil([&] { return vextest::AsleepWithoutDeadline(sessions[0]); }))
      << "the session wakes again on its own with nothing queued";
  EXPECT_TRUE(KeepAliveAfterInterval());
  EXPECT_TRUE(vextest::WaitUntil([&] { return vextest::AsleepWithoutDeadline(sessions[0]); }));
}

TEST_F(NetletSession, RefusedTokenIsAFailureAndTheNextLoginConnectsAgain) {
  // Passes although the token is refused, since a refusal is an answer too.
  ASSERT_TRUE(LoginPush("wrong"));
  EXPECT_EQ(LastPushAnswer().code, kNetServerError);
  EXPECT_EQ(LastPushAnswer().text, "token invalid");
  ASSERT_TRUE(LoginPush());
  EXPECT_EQ(LastPushAnswer().code, kNetOk);
  // The refused login's connection is not used again, so the second login adds another.
  EXPECT_EQ(server_.Connections().size(), 2u);
}

TEST_F(NetletSession, RefusedConnectIsReportedAsAFailure) {
  server_.RefuseConnections(true);
  ASSERT_TRUE(LoginPush());
  // A loopback connect may be refused at once (not started) or on the poll
  // after it (failed, with the login response of a failed connect).
  const uint32_t code = LastPushAnswer().code;
  EXPECT_TRUE(code == kNetLoginFailed || code == kNetConnectNotStarted) << code;
  if (code == kNetLoginFailed) {
    ASSERT_EQ(SeenOf(NET_NTF_LOGIN_DOWNLOAD_RSP).size(), 1u);
    // The login response carries a nonzero nErrno for a failed connect, where a successful login
    // gives 0.
    EXPECT_EQ(SeenOf(NET_NTF_LOGIN_DOWNLOAD_RSP)[0].kind, 1);
  }
  server_.RefuseConnections(false);
  ASSERT_TRUE(LoginPush());
  EXPECT_EQ(LastPushAnswer().code, kNetOk);
}

TEST_F(NetletSession, SilentServerTimesOutAndTheLoginCanBeRetried) {
  cloudsim::RecordFaults silent;
  silent.silence = true;
  // One entry per connection: the first login meets silence, the retry a server without faults.
  server_.SetFaults({silent, cloudsim::RecordFaults{}});
  NetServerParam server = Server(3);
  // Calls the export directly, because LoginPush would wait for an answer that cannot come before
  // the clock is moved.
  ASSERT_EQ(Net_Login_Msg_Server(&server), 0);
  // The request must have reached the server before the clock jumps, so that it is the unanswered
  // login that runs out of time.
  ASSERT_TRUE(ServerSaw("client_login_pushmessage_req"));
  clock_->AdvanceMs(10001);
  ASSERT_TRUE(WaitFor(NET_NTF_LOGIN_MSG_SERVER_RSP));
  // Keeps the count in step for the answer not fetched through LoginPush; otherwise the next
  // LoginPush would be satisfied by this time-out.
  ++pushAnswers_;
  EXPECT_EQ(LastPushAnswer().code, kNetTimeout);
  ASSERT_TRUE(LoginPush());
  EXPECT_EQ(LastPushAnswer().code, kNetOk);
}

TEST_F(NetletSession, MisframedAnswersResynchronise) {
  cloudsim::RecordFaults garbage, badJson, split;
  garbage.garbageFirst = true;
  badJson.badJsonFirst = true;
  split.splitWrites = true;
  for (const cloudsim::RecordFaults& faults : {garbage, badJson, split}) {
    server_.SetFaults({faults});
    ASSERT_TRUE(LoginPush());
    EXPECT_EQ(LastPushAnswer().code, kNetOk);
    // Ends the session so that the next round connects afresh and meets its own fault. The notices
    // seen are kept, and pushAnswers_ counts on through all three rounds.
    Net_Free();
  }
}

TEST_F(NetletSession, OversizedFrameOrPeerCloseEndsTheConnection) {
  cloudsim::RecordFaults oversized, closing;
  oversized.oversizedFrame = true;
  closing.closeAfterLogin = true;
  size_t lost = 0;
  for (const cloudsim::RecordFaults& faults : {oversized, closing}) {
    server_.SetFaults({faults});
    ASSERT_TRUE(LoginPush());
    EXPECT_EQ(LastPushAnswer().code, kNetOk);
    // The login itself succeeds and the loss follows as a notice of its own. The total grows over
    // the rounds, so the first waits for 1 and the second for 2.
    EXPECT_TRUE(WaitFor(NET_NTF_KEEPALIVE_FAILED, ++lost));
    Net_Free();
  }
}

TEST_F(NetletSession, ADroppedPushConnectionLogsInAgainWhereverTheServerIsNamedNext) {
  // The push server goes away twice; each time the client is told of the
  // loss and logs in at the address named next: another server, then the
  // first one again. Messages pushed after each return arrive.
  cloudsim::RecordServer moved{[](const std::string& token) { return token == kGoodToken; }};
  ASSERT_TRUE(moved.Start());
  ASSERT_TRUE(LoginPush());
  cloudsim::RecordServer* current = &server_;
  // Where each login goes after a drop: server_ is dropped first and moved takes over, then moved
  // is dropped and server_ takes over again. That leaves moved with one connection and server_
  // with two.
  cloudsim::RecordServer* const next[] = {&moved, &server_};
  for (size_t drop = 0; drop < std::size(next); ++drop) {
    ASSERT_EQ(current->DropPushConnections(), 1) << drop;
    // The login waits for the reported loss, so that it does not meet a session that still counts
    // as connected.
    ASSERT_TRUE(WaitFor(NET_NTF_KEEPALIVE_FAILED, drop + 1)) << drop;
    EXPECT_EQ(current->Push("{\"type\":2,\"sub_type\":42}"), 0) << "no connection is left to reach";
    current = next[drop];
    ASSERT_TRUE(LoginPushAt(current->Port())) << drop;
    EXPECT_EQ(LastPushAnswer().code, kNetOk) << drop;
    ASSERT_EQ(current->Push("{\"type\":2,\"sub_type\":42,\"text\":\"after drop\"}"), 1) << drop;
    ASSERT_TRUE(WaitFor(NET_NTF_PUSH_MESSAGE, drop + 1)) << drop;
  }
  EXPECT_EQ(moved.Connections().size(), 1u);
  EXPECT_EQ(server_.Connections().size(), 2u);
  // Kind 12 is what sub type 42 is reported as.
  for (const Seen& pushed : SeenOf(NET_NTF_PUSH_MESSAGE)) EXPECT_EQ(pushed.kind, 12);
  moved.Stop();
}

TEST_F(NetletSession, AnUnansweredQueryTimesOut) {
  cloudsim::RecordFaults silentAfterLogin;
  // The login is answered and only the query is left open, so the time-out seen below is the
  // query's own.
  silentAfterLogin.silentAfterLogin = true;
  server_.SetFaults({silentAfterLogin});
  NetServerParam server = Server(1);
  RecordQueryParam query{};
  query.key = server.key;
  query.s_tm = 1700000000;
  query.e_tm = 1700003600;
  ASSERT_EQ(Net_Query_Record(&server, &query), 0);
  ASSERT_TRUE(WaitFor(NET_NTF_LOGIN_DOWNLOAD_RSP));
  EXPECT_EQ(SeenOf(NET_NTF_LOGIN_DOWNLOAD_RSP)[0].kind, 0);
  EXPECT_TRUE(ServerSaw("query_record_req"));
  // Just past 10 seconds; moved only after the query was looked for at the server.
  clock_->AdvanceMs(10001);
  ASSERT_TRUE(WaitFor(NET_NTF_QUERY_RECORD_RSP));
  EXPECT_EQ(SeenOf(NET_NTF_QUERY_RECORD_RSP)[0].code, kNetTimeout);
}

TEST_F(NetletSession, DownloadListThroughTheExports) {
  vextest::TempDir first, second;
  EXPECT_FALSE(Net_SetUserDirPath(first.path().c_str(), false));
  // The list is loaded in the background, so records are added only after the notice that it is
  // there.
  ASSERT_TRUE(WaitFor(NET_NTF_DOWNLOAD_LIST_LOADED));
  DownloadRecord record = FreshDownloadRecord();
  CopyText(record.achRecordID, "rec-1");
  record.emRecordState = kRecordWaiting;
  EXPECT_EQ(Net_Add_Download_Record(&record), 0);
  DownloadRecord out{};
  EXPECT_EQ(Net_GetDownloadRecord("rec-1", &out), 1);
  EXPECT_EQ(Net_RecordDownloadState("rec-1", &out), kRecordWaiting);
  EXPECT_EQ(Net_Dustbin_Download_Record("rec-1"), 0);
  // The record is already in the dustbin, so a second move is refused.
  EXPECT_EQ(Net_Dustbin_Download_Record("rec-1"), -1);
  // Each folder has its own list: the second one starts empty, and going back to the first brings
  // its record back.
  Net_SetUserDirPath(second.path().c_str(), false);
  std::vector<DownloadRecord> list;
  Net_GetDownloadFileList(&list);
  EXPECT_TRUE(list.empty());
  Net_SetUserDirPath(first.path().c_str(), true);
  Net_GetDownloadFileList(&list);
  ASSERT_EQ(list.size(), 1u);
  // Moving to the dustbin changes the record's state and keeps its entry, also across the change
  // of folders.
  EXPECT_EQ(list[0].emRecordState, kRecordDustbin);
}

}  // namespace
}  // namespace netlet
