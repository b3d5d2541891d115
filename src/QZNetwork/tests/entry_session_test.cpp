// The entry session end to end against the simulated entry servers on
// loopback, on a clock that moves in lock-step with the session thread.
#include <gtest/gtest.h>

#include "JWNet/entry/entry_session.h"
#include "entry_fixture.h"
#include "vexor/testsupport/temp_dir.h"

namespace qznet::testing {
namespace {

using cloudsim::entry::EntryServer;

class QZNetEntrySession : public ::testing::Test {
 protected:
  // The session thread sleeps on the stepped clock: release it first so the
  // session can be stopped and joined.
  void TearDown() override {
    clock->Release();
    session.Final();
  }
  void StartSession(int servers = 1) {
    world = std::make_unique<EntryWorld>(servers);
    ASSERT_EQ(0, session.Init(&notices, &sink, folder.path(), world->list.BaseUrl().c_str()));
    ASSERT_TRUE(StepUntil(*clock, [&] { return notices.Has(play_state::kEntryConfigFirstLoad); }));
  }
  EntryServer& Server(size_t i = 0) { return *world->servers[i]; }
  bool AddLiveQuery() {
    session.SetToken(key, "alice", TokenOf("login-token"), 0);
    return session.AddQuery(key, 0, 0, 0, 0);
  }
  size_t Found() {
    size_t count = 0;
    for (const QueryResult& result : sink.Results()) count += result.found ? 1 : 0;
    return count;
  }

  ScopedSteppedClock clock;
  vextest::TempDir folder;
  RecordingCameraCallback notices;
  RecordingEntrySink sink;
  std::unique_ptr<EntryWorld> world;
  EntrySession session;
  const DcKey key = KeyOf(kSerial, 2, 5);
};

TEST_F(QZNetEntrySession, UdpAnswerGivesTheStreamServerAndToken) {
  StartSession();
  ASSERT_TRUE(AddLiveQuery());
  ASSERT_TRUE(StepOnceThenWait(*clock, [&] { return Server().AnswersSent() >= 1; }));
  ASSERT_TRUE(StepUntil(*clock, [&] { return !sink.Results().empty(); }, 30, 5));

  const QueryResult result = sink.Results().front();
  EXPECT_TRUE(result.found);
  EXPECT_TRUE(result.key == key);
  EXPECT_EQ("127.0.0.1:7100", result.response.streamServer.Text());
  const std::string token(reinterpret_cast<const char*>(result.response.streamToken.bytes),
                          result.response.streamToken.length);
  EXPECT_EQ("stream-AQID-2", token);
  EXPECT_TRUE(notices.Has(play_state::kChannelQuerySucceeded,
                          "query stream server for device(AQID-2-5) with udp success"));
  // What the entry server read: scrambled datagram, login name and token,
  // the channel, and its own address.
  const EntryServer::Received request = Server().Requests().front();
  EXPECT_TRUE(request.scrambled);
  EXPECT_EQ("alice", request.request.userName);
  EXPECT_EQ("login-token", std::string(request.request.token.begin(), request.request.token.end()));
  EXPECT_EQ(2, request.request.channel);
  EXPECT_EQ(5, request.request.linkWord);
  EXPECT_EQ(0x0100007Fu, request.request.entryAddress);
  EXPECT_EQ("1.17.08.", request.request.version);
  // An accepted answer ends the query: no more datagrams, no TCP.
  for (int i = 0; i < 60; ++i) clock->Advance(30);
  EXPECT_EQ(1u, Server().UdpRequests());
  EXPECT_EQ(0u, Server().TcpRequests());
  EXPECT_EQ(1u, sink.Results().size());
}

// A page of cells asks for many channels at once and every server of the
// group answers each: one pass takes all the answers waiting, not one.
TEST_F(QZNetEntrySession, OnePassTakesTheAnswersToEveryQueryAskedAtOnce) {
  constexpr int kServers = 3;
  constexpr size_t kChannels = 8;
  StartSession(kServers);
  for (size_t channel = 1; channel <= kChannels; ++channel) {
    const DcKey each = KeyOf(kSerial, static_cast<uint8_t>(channel), 5);
    session.SetToken(each, "alice", TokenOf("login-token"), 0);
    ASSERT_TRUE(session.AddQuery(each, 0, 0, 0, 0));
  }
  const auto answersSent = [&] {
    size_t sent = 0;
    for (int i = 0; i < kServers; ++i) sent += Server(static_cast<size_t>(i)).AnswersSent();
    return sent;
  };
  ASSERT_TRUE(StepOnceThenWait(*clock, [&] { return answersSent() >= kServers * kChannels; }));
  ASSERT_TRUE(StepOnceThenWait(*clock, [&] { return sink.Results().size() >= kChannels; }));
  EXPECT_EQ(kChannels, Found());
  EXPECT_EQ(kChannels, sink.Results().size()) << "the later answers to an answered query change nothing";
}

TEST_F(QZNetEntrySession, UdpLossFallsBackToTcpAfterOneSecond) {
  StartSession();
  Server().SetSwitches(Switch([](auto& s) { s.dropUdp = true; }));
  const uint64_t added = clock->MonotonicMs();
  ASSERT_TRUE(AddLiveQuery());
  ASSERT_TRUE(StepOnceThenWait(*clock, [&] { return Server().UdpRequests() >= 1; }));
  ASSERT_TRUE(StepUntil(*clock, [&] { return Found() == 1; }, 30, 60));

  // Datagrams first, at once and then on the resend schedule; the one TCP
  // query only once the first second is over, and it ends the query.
  const std::vector<EntryServer::Received> requests = Server().Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_FALSE(requests[0].tcp);
  const EntryServer::Received& last = requests.back();
  EXPECT_TRUE(last.tcp);
  EXPECT_FALSE(last.scrambled);
  EXPECT_GT(last.atMs - added, 1000u);
  EXPECT_LE(last.atMs - added, 1060u);
  EXPECT_EQ(1u, Server().TcpRequests());
  EXPECT_TRUE(notices.Has(play_state::kChannelQuerySucceeded, "query stream server for device(AQID-2-5) success"));
  EXPECT_EQ("127.0.0.1:7100", sink.Results().back().response.streamServer.Text());
}

TEST_F(QZNetEntrySession, AnswersFromAServerThatWasNotAskedAreIgnored) {
  StartSession();
  Server().SetSwitches(Switch([](auto& s) { s.answerFromOtherPort = true; }));
  ASSERT_TRUE(AddLiveQuery());
  ASSERT_TRUE(StepOnceThenWait(*clock, [&] { return Server().AnswersSent() >= 1; }));
  ASSERT_TRUE(StepUntil(*clock, [&] { return !sink.Results().empty(); }, 30, 60));
  // The forged-looking datagram changed nothing; the TCP fallback answered.
  EXPECT_EQ(1u, sink.Results().size());
  EXPECT_TRUE(sink.Results().front().found);
  EXPECT_GE(Server().TcpRequests(), 1u);
  EXPECT_FALSE(notices.Has(play_state::kChannelQuerySucceeded,
                           "query stream server for device(AQID-2-5) with udp success"));
  EXPECT_FALSE(notices.Has(play_state::kChannelQueryFailed,
                           "query stream server for device(AQID-2-5) with udp failed"));
}

TEST_F(QZNetEntrySession, ErrorCodesReportFailureAndRefreshTheList) {
  StartSession();
  Server().SetSwitches(Switch([](auto& s) {
    s.errorCode = 7;
    s.errorText = "device offline";
  }));
  const int listRequests = world->list.Requests();
  ASSERT_TRUE(AddLiveQuery());
  ASSERT_TRUE(StepOnceThenWait(*clock, [&] { return Server().AnswersSent() >= 1; }));
  ASSERT_TRUE(StepUntil(*clock, [&] { return Server().TcpRequests() >= 1 && sink.Results().size() >= 3; }, 30, 80));

  // UDP error: reported, but the query goes on to the TCP fallback; its
  // error too; then the last server gave up and the list is fetched again.
  EXPECT_TRUE(notices.Has(play_state::kChannelQueryFailed, "query stream server for device(AQID-2-5) with udp failed"));
  EXPECT_TRUE(notices.Has(play_state::kEntryQueryError,
                          "errorcode from entry :  errcode=7 description=device offline"));
  EXPECT_TRUE(notices.Has(play_state::kChannelQueryFailed, "query stream server for device(AQID-2-5) with tcp failed"));
  EXPECT_EQ(0u, Found());
  EXPECT_GT(world->list.Requests(), listRequests);
  const size_t afterGivingUp = Server().Requests().size();
  for (int i = 0; i < 40; ++i) clock->Advance(30);
  EXPECT_EQ(afterGivingUp, Server().Requests().size());
}

TEST_F(QZNetEntrySession, TcpAnswersWithNewServersOrWithoutTheChannel) {
  StartSession();
  Server().SetSwitches(Switch([](auto& s) {
    s.dropUdp = true;
    s.newEntryServers = {cloudsim::entry::LoopbackEndpoint(9100)};
  }));
  ASSERT_TRUE(AddLiveQuery());
  ASSERT_TRUE(StepUntil(*clock, [&] { return Found() == 1; }, 30, 60));
  EXPECT_TRUE(notices.Has(play_state::kNewEntryServers));

  Server().SetSwitches(Switch([](auto& s) {
    s.dropUdp = true;
    s.withoutChannel = true;
  }));
  ASSERT_TRUE(session.AddQuery(key, 0, 0, 0, 0));
  ASSERT_TRUE(StepUntil(*clock, [&] { return sink.Results().size() >= 3; }, 30, 60));
  EXPECT_TRUE(notices.Has(play_state::kChannelQueryFailed, "query stream server for device(AQID-2-5) with tcp failed"));
  EXPECT_FALSE(sink.Results().back().found);
}

TEST_F(QZNetEntrySession, QueriesNeedAListAndAToken) {
  world = std::make_unique<EntryWorld>(1);
  world->list.SetFailureStatus(503);
  ASSERT_EQ(0, session.Init(&notices, &sink, folder.path(), world->list.BaseUrl().c_str()));
  ASSERT_TRUE(StepUntil(*clock, [&] { return world->list.Requests() >= 2; }));
  // Past the pause after the second failed download: the first fetch is over.
  StepUntil(*clock, [] { return false; }, 30, 10);
  EXPECT_FALSE(session.AddQuery(key, 0, 0, 0, 0));
  EXPECT_EQ((std::vector<int>{101, 102}), notices.Codes());
  EXPECT_TRUE(notices.Has(play_state::kEntryConfigNoGroup));
  EXPECT_EQ("AQID", notices.Notices().front().serial);

  // With the list but no token for the channel nothing is queued.
  world->list.SetFailureStatus(0);
  ASSERT_TRUE(StepUntil(*clock, [&] { return notices.Has(play_state::kEntryConfigFirstLoad); }, 1000, 400));
  EXPECT_FALSE(session.AddQuery(KeyOf(kSerial, 9, 0), 0, 0, 0, 0));
  for (int i = 0; i < 5; ++i) clock->Advance(30);
  EXPECT_EQ(0u, Server().UdpRequests());
}

// A play asked at start-up, before the first fetch of the list has ended
// (no list kept from before): it waits for the list instead of being
// refused, and is answered once the list is there.
TEST_F(QZNetEntrySession, AQueryAskedBeforeTheListArrivesIsSentWhenItDoes) {
  world = std::make_unique<EntryWorld>(1);
  ASSERT_EQ(0, session.Init(&notices, &sink, folder.path(), world->list.BaseUrl().c_str()));
  // The clock has not moved: the session's first fetch cannot have ended.
  ASSERT_FALSE(notices.Has(play_state::kEntryConfigFirstLoad));
  EXPECT_TRUE(AddLiveQuery());
  ASSERT_TRUE(StepUntil(*clock, [&] { return Found() == 1; }, 30, 600));
  EXPECT_TRUE(notices.Has(play_state::kEntryConfigFirstLoad));
  EXPECT_FALSE(notices.Has(play_state::kEntryConfigNoGroup)) << "the query was not refused";
  EXPECT_EQ(1u, sink.Results().size());
}

TEST_F(QZNetEntrySession, TheDeviceGroupIsAsked) {
  // Four groups of one server each; the identifier's bytes sum to 6, so
  // group 2 serves the device and no other server hears of it.
  world = std::make_unique<EntryWorld>(4);
  std::vector<std::vector<cloudsim::entry::ListEntry>> groups;
  for (const auto& server : world->servers) groups.push_back({{"127.0.0.1", "", server->Port()}});
  world->list.SetList(cloudsim::entry::ListJson(groups));
  ASSERT_EQ(0, session.Init(&notices, &sink, folder.path(), world->list.BaseUrl().c_str()));
  ASSERT_TRUE(StepUntil(*clock, [&] { return notices.Has(play_state::kEntryConfigFirstLoad); }));
  ASSERT_TRUE(AddLiveQuery());
  ASSERT_TRUE(StepOnceThenWait(*clock, [&] { return Server(2).AnswersSent() >= 1; }));
  ASSERT_TRUE(StepUntil(*clock, [&] { return Found() == 1; }, 30, 5));
  for (size_t i : {0u, 1u, 3u}) EXPECT_EQ(0u, Server(i).Requests().size()) << i;
}

TEST_F(QZNetEntrySession, AskingAgainKeepsTheFirstCreationTime) {
  StartSession();
  Server().SetSwitches(Switch([](auto& s) { s.dropUdp = true; }));
  const uint64_t added = clock->MonotonicMs();
  ASSERT_TRUE(AddLiveQuery());
  for (int i = 0; i < 20; ++i) clock->Advance(30);
  ASSERT_TRUE(session.AddQuery(key, 0, 0, 0, 0));
  ASSERT_TRUE(StepUntil(*clock, [&] { return Server().TcpRequests() == 1; }, 30, 60));
  EXPECT_LE(Server().Requests().back().atMs - added, 1060u);
}

TEST(QZNetEntrySessionSchedule, ResendsFollowTheQueryAge) {
  struct Case {
    uint32_t sinceLastSend, age;
    bool allowed;
  };
  const Case cases[] = {{999, 100, false},  {1000, 100, true},  {1200, 2500, true}, {1500, 4000, false},
                        {2000, 4000, true}, {2999, 7000, false}, {3000, 7000, true}, {1999, 6000, false}};
  for (const Case& each : cases) {
    EXPECT_EQ(each.allowed, EntrySession::MaySendUdp(each.sinceLastSend, each.age))
        << each.sinceLastSend << " " << each.age;
  }
}

TEST(QZNetEntrySessionInit, RefusesMissingSinks) {
  ScopedSteppedClock clock;
  RecordingEntrySink sink;
  EntrySession session;
  EXPECT_EQ(-1, session.Init(nullptr, &sink, "", nullptr));
  EXPECT_EQ(std::string("https://127.0.0.1") + EntrySession::kListPath, session.ListUrl());
}

}  // namespace
}  // namespace qznet::testing
