// Logins of every kind and the refusal codes, against the client's codec.
#include <gtest/gtest.h>

#include "stream_fixture.h"
#include "vexor/testsupport/temp_dir.h"

namespace streamtest {
namespace {

using cloudsim::stream::StreamChannel;
using cloudsim::stream::StreamServerConfig;
using cloudsim::stream::StreamSwitches;

// These are bits of the login's option word. kListOnly (0x05) contains the kRecorded bit (0x01),
// so a list-only login also tests true for 0x01 alone; telling the two apart needs bit 0x04.
constexpr uint32_t kRecorded = 0x01;
constexpr uint32_t kListOnly = 0x05;
constexpr uint32_t kControl = 0x08;

// One login and the result code it must get. setUp edits the configuration before the server
// starts, and expected 0 means the login is accepted, which also changes the mask the answer must
// carry.
struct RefusalCase {
  const char* name;
  void (*setUp)(StreamServerConfig&);
  std::string token;
  uint32_t options;
  uint16_t linkWord;
  int32_t expected;
};

class CloudsimStreamLoginTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CloudsimStreamLoginTest, RefusesWithItsCode) {
  const RefusalCase& refusal = GetParam();
  StreamServerConfig config = BaseConfig();
  refusal.setUp(config);
  auto server = StartServer(config);
  auto peer = KeyedPeer(*server);
  qznet::ClientLoginResponse answer;
  // Login returns true once an answer arrives and decodes, even a refusal, so the code has to be
  // checked separately.
  ASSERT_TRUE(peer->Login(kDeviceId, 1, refusal.token, &answer, refusal.options, refusal.linkWord));
  EXPECT_EQ(answer.result.code, refusal.expected);
  // An accepted answer has the five low mask bits set, a refused one only the lowest.
  EXPECT_EQ(answer.mask, refusal.expected == 0 ? 0x1Fu : 0x01u);
  ASSERT_EQ(server->Logins().size(), 1u);
  EXPECT_EQ(server->Logins()[0].result, refusal.expected);
  // Only refusals are checked for silence, since an accepted login may well be sent media. The 300
  // ms is spent in full when nothing arrives.
  if (refusal.expected != 0) {
    EXPECT_TRUE(peer->Frames(1, 300).empty()) << "a refused login gets no media";
  }
}

// Cases that need no change still pass a function, because the test calls setUp without a null
// check.
void Nothing(StreamServerConfig&) {}
void Offline(StreamServerConfig& c) { c.channels[0].online = false; }
void NoCard(StreamServerConfig& c) { c.channels[0].hasTfCard = false; }
// Offers link words 1 and 2 only, so a login asking for 3 gets -3 and one asking for 2 is
// accepted.
void Rates(StreamServerConfig& c) { c.channels[0].linkWords = {1, 2}; }

// Some rows differ in one input to pin down which rule answers. An offline device gives -2 to a
// plain login but -7 to a list-only one. Without a card, options 0x01 give -8 while 0x05 is
// accepted, so the card check cannot look at bit 0x01 alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloudsimStreamLoginTest,
    ::testing::Values(RefusalCase{"Accepted", Nothing, kToken, 0, 0, 0},
                      RefusalCase{"WrongToken", Nothing, "stream-other-1", 0, 0, -5},
                      RefusalCase{"Offline", Offline, kToken, 0, 0, -2},
                      RefusalCase{"OfflineListOnly", Offline, kToken, kListOnly, 0, -7},
                      RefusalCase{"RateNotOffered", Rates, kToken, 0, 3, -3},
                      RefusalCase{"RateOffered", Rates, kToken, 0, 2, 0},
                      RefusalCase{"RecordedWithoutCard", NoCard, kToken, kRecorded, 0, -8},
                      RefusalCase{"ListOnlyWithoutCard", NoCard, kToken, kListOnly, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Two clients log in to the same channel while both stay connected, and only the second may be
// refused. A limit of 0 sets no limit, as the last case shows. A second control login gets -9 with
// no limits set, a full session count gives -6 and a full stream count -10. With maxStreams 1, a
// recorded login after a live one is still accepted, so it does not use up the live stream's
// place.
TEST(CloudsimStreamLoginLimitsTest, SecondLoginsMeetTheLimits) {
  struct Case {
    uint32_t first, second;
    size_t maxSessions, maxStreams;
    int32_t expected;
  };
  for (const Case& each : {Case{kControl, kControl, 0, 0, -9}, Case{0, kControl, 1, 0, -6},
                           Case{0, 0, 0, 1, -10}, Case{0, kRecorded, 0, 1, 0}, Case{0, kControl, 0, 0, 0}}) {
    StreamServerConfig config = BaseConfig();
    config.maxSessions = each.maxSessions;
    config.maxStreamsPerChannel = each.maxStreams;
    auto server = StartServer(config);
    auto first = KeyedPeer(*server);
    auto second = KeyedPeer(*server);
    qznet::ClientLoginResponse answer;
    ASSERT_TRUE(first->Login(kDeviceId, 1, kToken, &answer, each.first));
    ASSERT_EQ(answer.result.code, 0);
    ASSERT_TRUE(second->Login(kDeviceId, 1, kToken, &answer, each.second));
    EXPECT_EQ(answer.result.code, each.expected) << each.first << " then " << each.second;
  }
}

// Both logins ask for control and maxSessions is 1, so the second succeeds only if the first gave
// back its session and its control.
TEST(CloudsimStreamLoginLimitsTest, ASessionThatLeftNoLongerCounts) {
  StreamServerConfig config = BaseConfig();
  config.maxSessions = 1;
  auto server = StartServer(config);
  qznet::ClientLoginResponse answer;
  {
    auto first = KeyedPeer(*server);
    ASSERT_TRUE(first->Login(kDeviceId, 1, kToken, &answer, kControl));
    ASSERT_EQ(answer.result.code, 0);
  }
  // The server notices the closed socket in its own time; logging in before the count drops to 0
  // could still meet the old session.
  ASSERT_TRUE(vextest::WaitUntil([&] { return server->OpenConnections() == 0; }));
  auto second = KeyedPeer(*server);
  ASSERT_TRUE(second->Login(kDeviceId, 1, kToken, &answer, kControl));
  EXPECT_EQ(answer.result.code, 0);
}

// Device, channel and token are all valid here, so -4 can come only from the switch. The refusal
// must also carry a text.
TEST(CloudsimStreamLoginSwitchTest, ForcedResultRefusesEveryLogin) {
  auto server = StartServer(BaseConfig());
  StreamSwitches switches;
  switches.loginResult = -4;
  server->SetSwitches(switches);
  auto peer = KeyedPeer(*server);
  qznet::ClientLoginResponse answer;
  ASSERT_TRUE(peer->Login(kDeviceId, 1, kToken, &answer));
  EXPECT_EQ(answer.result.code, -4);
  EXPECT_FALSE(answer.result.text.empty());
}

TEST(CloudsimStreamLoginSwitchTest, RecordsWhatTheLoginCarried) {
  auto server = StartServer(BaseConfig());
  auto peer = KeyedPeer(*server);
  qznet::ClientLoginResponse answer;
  // The result code is left unchecked because this test is about what the server recorded, not
  // whether it accepted.
  ASSERT_TRUE(peer->Login(kDeviceId, 1, kToken, &answer, kListOnly, 7));
  ASSERT_EQ(server->Logins().size(), 1u);
  const auto request = server->Logins()[0].request;
  EXPECT_EQ(request.userName, "tester");
  EXPECT_EQ(request.deviceId, kDeviceId);
  EXPECT_EQ(request.options, kListOnly);
  EXPECT_EQ(request.linkWord, 7);
  EXPECT_EQ(request.version, "1.17.08.");
  EXPECT_EQ(request.platform, "Windows");
  // SendLogin writes this fixed port into the message; it is not the port of the peer's real
  // socket.
  EXPECT_EQ(request.local.port, 40000);
  const auto messages = server->Messages();
  // Message 0 is the key exchange and message 1 the login, the first one sent after the key is in
  // place.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_FALSE(messages[0].scrambled) << "the exchange travels plain";
  EXPECT_TRUE(messages[1].scrambled);
  EXPECT_EQ(messages[1].command, 0x04030001u);
}

// The peer is built directly, not by KeyedPeer, so no key exists and the login leaves unscrambled.
// SendLogin still returns true, since that only says the socket took the bytes.
TEST(CloudsimStreamKeyExchangeTest, ALoginBeforeTheExchangeClosesTheConnection) {
  auto server = StartServer(BaseConfig());
  StreamPeer peer(server->Port());
  ASSERT_TRUE(peer.SendLogin(kDeviceId, 1, kToken));
  EXPECT_TRUE(peer.ClosedByServer());
  EXPECT_TRUE(server->Logins().empty());
}

TEST(CloudsimStreamKeyExchangeTest, AnErrorCodeLeavesTheClientUnready) {
  auto server = StartServer(BaseConfig());
  StreamSwitches switches;
  switches.keyExchangeError = 7;
  server->SetSwitches(switches);
  StreamPeer peer(server->Port());
  EXPECT_FALSE(peer.ExchangeKeys());
  EXPECT_FALSE(peer.Exchange().IsReady());
  // An exchange answered with an error is not counted.
  EXPECT_EQ(server->KeyExchanges(), 0);
}

TEST(CloudsimStreamKeyExchangeTest, ASilentServerNeverAnswersTheExchange) {
  auto server = StartServer(BaseConfig());
  StreamSwitches switches;
  switches.silentKeyExchange = true;
  server->SetSwitches(switches);
  StreamPeer peer(server->Port());
  ASSERT_TRUE(peer.Exchange().IsReady() == false);
  // A separate exchange object builds the request, so the peer stays unkeyed and sends it plain.
  // Calling ExchangeKeys instead would wait for the answer with the default 5000 ms.
  qznet::KeyExchange exchange;
  ASSERT_TRUE(exchange.Init());
  uint8_t buffer[128];
  qznet::ByteStream writer(buffer, sizeof(buffer));
  ASSERT_TRUE(peer.SendBytes(Bytes(buffer, buffer + exchange.BuildRequest(writer))));
  Bytes message;
  EXPECT_FALSE(peer.Next(&message, 300));
  // The request did arrive, so the missing answer is the server's silence and not a lost message.
  EXPECT_EQ(server->Messages().size(), 1u);
}

TEST(CloudsimStreamKeyExchangeTest, TheConfiguredKeyLengthReachesTheClient) {
  // Lengths outside 1 to 64 are held to that range: the key has 64 bytes.
  for (const auto& [configured, sent] : {std::pair{64, 64}, std::pair{5, 5}, std::pair{0, 1}, std::pair{300, 64}}) {
    StreamServerConfig config = BaseConfig();
    config.keyLength = static_cast<uint16_t>(configured);
    auto server = StartServer(config);
    auto peer = KeyedPeer(*server);
    EXPECT_EQ(peer->Exchange().KeyLength(), sent);
    qznet::ClientLoginResponse answer;
    // A scrambled login and its answer must make the round trip, which shows that both sides use
    // the same key length and do not merely report it.
    ASSERT_TRUE(peer->Login(kDeviceId, 1, kToken, &answer)) << configured;
    EXPECT_EQ(answer.result.code, 0);
  }
}

}  // namespace
}  // namespace streamtest
