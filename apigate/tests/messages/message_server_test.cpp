// The push-message server node end to end: the simulator's node list hands
// out the record and push server of cloudsim/record, the answer fills
// netlet's login record, and netlet's push login succeeds with it.
#include <netlet/netlet.h>

#include <cstring>
#include <mutex>
#include <string>

#include <cloudsim/record_server.h>
#include <vexor/win32/windows.h>

#include "apigate/message_records.h"
#include "vexor/base/text.h"
#include "widgets/widget_fixture.h"

namespace {

constexpr char kNodePath[] = "/middleware/tws/node_sorted_get";
constexpr int kServerDiscovery = 17;

// Guards the login codes, which the notify callback writes and the waiting test reads, possibly on
// different threads.
std::mutex g_loginLock;
std::vector<uint32_t> g_loginCodes;

// Only a login result of the exact size is read as a NetResult. Other notices reach the same
// callback and are dropped before the cast.
void CollectLogin(int32_t id, void* data, void*, int32_t dataSize, int32_t) {
  if (id != NET_NTF_LOGIN_MSG_SERVER_RSP || dataSize != sizeof(NetResult)) return;
  std::lock_guard<std::mutex> guard(g_loginLock);
  g_loginCodes.push_back(static_cast<const NetResult*>(data)->dwErrID);
}

// Returns a copy, so the caller can look through the codes without holding the lock.
std::vector<uint32_t> LoginCodes() {
  std::lock_guard<std::mutex> guard(g_loginLock);
  return g_loginCodes;
}

class MessageServerTest : public WidgetFixture {
 protected:
  void AdjustOptions(cloudsim::Options& options) override {
    // The push server has to be listening before its port can be put into the simulator's options,
    // which is why it starts here and not in the test body.
    ASSERT_TRUE(push_.Start());
    options.pushServerPort = push_.Port();
  }
  // The client is released first and its callback removed, then the push server stops. The base
  // fixture goes last, because the server's token check calls Token().
  void TearDown() override {
    Net_Free();
    Net_SetNotify(nullptr);
    push_.Stop();
    WidgetFixture::TearDown();
  }

  RecordedNotice AskServer() {
    const size_t before = OfId(host_.Notices(), SDKMSG_GET_MSG_SERVER).size();
    EXPECT_EQ(Sdk_Get_Msg_Server(), 0);
    WaitFor(SDKMSG_GET_MSG_SERVER, before + 1);
    return OfId(host_.Notices(), SDKMSG_GET_MSG_SERVER).back();
  }

  void ScriptNodes(const std::string& body) { ScriptBody(kServerDiscovery, kNodePath, body); }

  // The push server takes the tokens of the simulator's live sessions.
  cloudsim::RecordServer push_{[this](const std::string& token) { return token == Token(); }};
};

TEST_F(MessageServerTest, TheNodeFillsNetletsRecordAndThePushLoginSucceeds) {
  const RecordedNotice n = AskServer();
  EXPECT_EQ(n.Result().nCode, 0);
  EXPECT_EQ(LastTarget(kServerDiscovery, kNodePath),
            std::string(kNodePath) + "?token=" + Token() + "&av=1&platform=pc&type_id=10007");
  // The size is checked before the extra is read as a record, since a failed request may come
  // without one.
  ASSERT_EQ(n.extra.size(), sizeof(NetServerParam));
  NetServerParam server = Record<NetServerParam>(n.extra);
  EXPECT_EQ(server.dwReserved, 0u);
  EXPECT_EQ(server.key.emType, 3);
  EXPECT_EQ(server.key.dwAutoID, 0u);
  EXPECT_STREQ(server.achIP, "127.0.0.1");
  EXPECT_EQ(server.wPort, push_.Port());
  EXPECT_STREQ(server.achUserName, "");
  EXPECT_EQ(vexbase::FieldText(server.achToken), Token());

  // The business layer adds the user's name and logs in to the push server.
  vexbase::CopyToField(kOwner, server.achUserName, sizeof(server.achUserName));
  // The callback is set before the login starts, so a quick result cannot be missed.
  Net_SetNotify(&CollectLogin);
  ASSERT_EQ(Net_Login_Msg_Server(&server), 0);
  // Each try first dispatches the window messages waiting on this thread. Anything delivered
  // through a window of this thread would otherwise never run, and the wait would end without a
  // code.
  ASSERT_TRUE(vextest::WaitUntil([] {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    return !LoginCodes().empty();
  }));
  EXPECT_EQ(LoginCodes().front(), kNetOk);
  ASSERT_FALSE(push_.Connections().empty());
  EXPECT_TRUE(push_.Connections()[0].loggedIn);
  EXPECT_EQ(push_.Connections()[0].token, Token());
}

TEST_F(MessageServerTest, OnlyTheFirstNodeCountsAndThePortKeepsItsLowBits) {
  // The port field has 16 bits, so 70000 becomes 70000 - 65536 = 4464. The other two nodes are
  // there to show that they are ignored.
  ScriptNodes(R"({"code":0,"message":"nodes","data":[{"ip":"10.0.0.1","port":70000},)"
              R"({"ip":"10.0.0.2","port":2},{"ip":"10.0.0.3","port":3}]})");
  const RecordedNotice n = AskServer();
  EXPECT_EQ(n.Result().nCode, 0);
  EXPECT_STREQ(n.Result().achReserved, "nodes") << "the answer's \"message\"";
  const NetServerParam server = Record<NetServerParam>(n.extra);
  EXPECT_STREQ(server.achIP, "10.0.0.1");
  EXPECT_EQ(server.wPort, 4464);
}

// Once an answer came the record always comes with it; without an address
// unless the service named a node with success.
TEST_F(MessageServerTest, FailuresKeepTheKindAndTokenButNoAddress) {
  struct Row {
    const char* body;
    // A value of -1 means that the exact code is not compared, only that it differs from 0.
    int32_t code;
  };
  // An empty list and a missing one both give code 3: the service agreed but named no node. The
  // refused answer does name one, and its address must still not reach the record.
  const Row rows[] = {
      {R"({"code":0,"message":"none","data":[]})", 3},
      {R"({"code":0,"message":"none"})", 3},
      {R"({"code":300003,"message":"refused","data":[{"ip":"10.0.0.9","port":9}]})", -1},
      {"not json", 2},
  };
  for (const Row& row : rows) {
    ScriptNodes(row.body);
    const RecordedNotice n = AskServer();
    if (row.code >= 0) {
      EXPECT_EQ(n.Result().nCode, row.code) << row.body;
    }
    EXPECT_NE(n.Result().nCode, 0) << row.body;
    ASSERT_EQ(n.extra.size(), sizeof(NetServerParam)) << row.body;
    const NetServerParam server = Record<NetServerParam>(n.extra);
    // The kind and the token do not come from the answer, so they are filled in even when the
    // answer cannot be read.
    EXPECT_EQ(server.key.emType, 3) << row.body;
    EXPECT_STREQ(server.achIP, "") << row.body;
    EXPECT_EQ(server.wPort, 0) << row.body;
    EXPECT_EQ(vexbase::FieldText(server.achToken), Token()) << row.body;
    sim_->ClearScripts();
  }
  // With no answer there is no record either, not even one with kind and token.
  Fault(kServerDiscovery, kNodePath, cloudsim::Fault::Close());
  const RecordedNotice dropped = AskServer();
  EXPECT_EQ(dropped.Result().nCode, 1);
  EXPECT_TRUE(dropped.extra.empty());
}

TEST_F(MessageServerTest, ATokenWithAPercentSignIsCopiedAsItStands) {
  ScriptNodes(R"({"code":0,"message":"ok","data":[{"ip":"10.0.0.1","port":1}]})");
  // Decoding the percent sign would turn %41 into the letter A and give "tokAen", a different
  // token.
  manager_->SetToken("tok%41en");
  const RecordedNotice n = AskServer();
  EXPECT_STREQ(Record<NetServerParam>(n.extra).achToken, "tok%41en");
}

}  // namespace
