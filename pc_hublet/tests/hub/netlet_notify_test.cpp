// The record client's own notifications through hublet's link, queue and
// copy rules: every record netlet sends (list records, login answers, query
// results with their query, pushed messages, a lost keepalive) reaches the
// modules on the GUI thread as a copy equal byte for byte to what was sent.
// A tap between netlet and hublet's queue keeps what netlet sent.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <cloudsim/record_server.h>
#include <netlet/netlet.h>
#include <vexor/testsupport/scoped_clock.h>
#include <vexor/testsupport/temp_dir.h>

#include "hub/notify_queue.h"
#include "hub_test_support.h"
#include "hublet/netlet_link.h"

namespace {

// The simulated server accepts this token and no other, and Server() puts it into each login.
constexpr char kToken[] = "token-of-13800000001";

// One notification with its records as raw bytes. An empty string stands for a null record as well
// as for one of size zero.
struct Sent {
  int id;
  std::string data;
  std::string extra;
};

std::mutex g_tapLock;
std::vector<Sent> g_sent;
HubNotifyCallback g_hub = nullptr;

// Notes the notification before passing it on, so its sizes are already in g_sent when the module
// call for it looks them up. The lock is released first, so hublet's callback never runs under it.
int Tap(int id, void* data, void* extra, int dataSize, int extraSize) {
  {
    std::lock_guard<std::mutex> guard(g_tapLock);
    g_sent.push_back({id, data ? std::string(static_cast<const char*>(data), dataSize) : std::string(),
                      extra ? std::string(static_cast<const char*>(extra), extraSize) : std::string()});
  }
  return g_hub(id, data, extra, dataSize, extraSize);
}

// The link over libnetlet's exports, with the tap in front of hublet's
// callback.
class TappedLink final : public INetletLink {
 public:
  explicit TappedLink(INetletLink& library) : library_(library) {}
  int Net_SetNotify(HubNotifyCallback callback) override {
    // Set before Tap is registered, because Tap calls through this pointer without checking it.
    g_hub = callback;
    return library_.Net_SetNotify(callback ? &Tap : nullptr);
  }
  void Net_Free() override { library_.Net_Free(); }
  int Net_SetUserDirPath(const char* folder, int flag) override { return library_.Net_SetUserDirPath(folder, flag); }

 private:
  INetletLink& library_;
};

// Returns a copy made under the lock, so callers can walk it while further notifications arrive.
std::vector<Sent> SentSoFar() {
  std::lock_guard<std::mutex> guard(g_tapLock);
  return g_sent;
}

// Cuts text that is too long and still ends it with a zero byte.
void Fill(char* field, size_t size, const std::string& text) { std::snprintf(field, size, "%s", text.c_str()); }

class HubletNetletNotify : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard<std::mutex> guard(g_tapLock);
      g_sent.clear();
    }
    ASSERT_TRUE(server_.Start());
    // The tapped link has to be installed before the registration at the end of SetUp; otherwise
    // the client would get OnHubNotify directly and g_sent would stay empty.
    SetNetletLink(&tapped_);
    hubtest::JoinDriver(&probe_);
    probe_.inspect = [this](int id, void* data, void* extra) { Keep(id, data, extra); };
    ASSERT_EQ(NetletLink().Net_SetNotify(&OnHubNotify), 0);
  }
  void TearDown() override {
    // The client is freed and unregistered while NetletLink() still leads to the tapped link; only
    // then is the link taken away and the server stopped.
    NetletLink().Net_Free();
    NetletLink().Net_SetNotify(nullptr);
    SetNetletLink(nullptr);
    server_.Stop();
  }

  // During the module call: the bytes of the records, as long as netlet
  // said they were (the n-th call answers the n-th notification).
  void Keep(int id, void* data, void* extra) {
    const std::vector<Sent> sent = SentSoFar();
    // Module calls carry no sizes, so the length comes from the sent entry at the same position.
    // This works only while notifications are dispatched in the order sent, none left out or
    // repeated.
    const size_t n = delivered_.size();
    Sent copy{id, {}, {}};
    if (n < sent.size()) {
      if (data) copy.data.assign(static_cast<const char*>(data), sent[n].data.size());
      if (extra) copy.extra.assign(static_cast<const char*>(extra), sent[n].extra.size());
    }
    delivered_.push_back(copy);
  }

  bool Delivered(int id, size_t count = 1) {
    // Pumps this thread's messages, since the modules are called from here. The count covers the
    // whole test so far, so waiting for a second notification of one id needs count = 2.
    return hubtest::PumpUntil([&] {
      size_t seen = 0;
      for (const Sent& each : delivered_) seen += each.id == id;
      return seen >= count;
    });
  }

  // Fills in a login to the simulated server. The tests pass 3 for the message login and 1 for the
  // record query; the kind comes back in the key of a lost connection.
  NetServerParam Server(int kind) {
    NetServerParam server{};
    server.key.emType = kind;
    Fill(server.key.achDeviceSn, sizeof server.key.achDeviceSn, "SN-7");
    Fill(server.key.achSn, sizeof server.key.achSn, "SN-7");
    server.key.dwAutoID = 7;
    server.key.dwChannel = 2;
    Fill(server.achIP, sizeof server.achIP, "127.0.0.1");
    server.wPort = static_cast<uint16_t>(server_.Port());
    Fill(server.achUserName, sizeof server.achUserName, "13800000001");
    Fill(server.achToken, sizeof server.achToken, kToken);
    return server;
  }

  vextest::ScopedManualClock clock_;
  cloudsim::RecordServer server_{[](const std::string& token) { return token == kToken; }};
  // Bound while the fixture is constructed, before SetUp installs the tap, so it refers to the
  // link underneath and not to itself.
  TappedLink tapped_{NetletLink()};
  // Covers the whole id range, so no notification can pass the probe unseen. It must stay declared
  // before probe_, which is initialised from it.
  std::vector<int> ids_ = [] {
    std::vector<int> all;
    for (int id = NET_NTF_DOWNLOAD_LIST_LOADED; id <= NET_NTF_LOGIN_MSG_SERVER_RSP; ++id) all.push_back(id);
    return all;
  }();
  hubtest::ProbeModule probe_{ids_};
  std::vector<Sent> delivered_;
};

TEST_F(HubletNetletNotify, EveryRecordTheClientSendsReachesTheModulesWhole) {
  vextest::TempDir folder;
  NetletLink().Net_SetUserDirPath((folder.path() + "/").c_str(), 0);
  DownloadRecord record = FreshDownloadRecord();
  Fill(record.achRecordID, sizeof record.achRecordID, "hub-copy-1");
  // Larger than 32 bits can hold, so a size shortened on the way would be noticed below.
  record.dwFileSize = 5'000'000'000ULL;
  Net_Add_Download_Record(&record);
  Net_Dustbin_Download_Record("hub-copy-1");
  Net_Reduction_Download_Record("hub-copy-1");
  Net_Dustbin_Download_Record("hub-copy-1");
  Net_Remove_Download_Record("hub-copy-1");  // only a record in the dustbin can go

  cloudsim::RecordFaults closing;
  closing.closeAfterLogin = true;
  // Two sets of faults for the two logins that follow: the message login runs undisturbed, the
  // query login is closed right after it succeeds.
  server_.SetFaults({cloudsim::RecordFaults{}, closing});
  NetServerParam push = Server(3);
  ASSERT_EQ(Net_Login_Msg_Server(&push), 0);
  ASSERT_TRUE(Delivered(NET_NTF_LOGIN_MSG_SERVER_RSP));
  ASSERT_EQ(server_.Push(R"({"type":2,"sub_type":17,"widget_id":3,"text":"a pushed text"})"), 1);
  ASSERT_TRUE(Delivered(NET_NTF_PUSH_MESSAGE));

  NetServerParam query = Server(1);
  RecordQueryParam asked{};
  asked.key = query.key;
  asked.s_tm = 1700000000;
  asked.e_tm = 1700003600;
  Fill(asked.achLabel, sizeof asked.achLabel, "label");
  ASSERT_EQ(Net_Query_Record(&query, &asked), 0);
  ASSERT_TRUE(Delivered(NET_NTF_LOGIN_DOWNLOAD_RSP));
  ASSERT_TRUE(Delivered(NET_NTF_KEEPALIVE_FAILED)) << "the server closed the query connection after its login";

  const std::vector<Sent> sent = SentSoFar();
  // The loop below pairs both lists by index, so their lengths must agree first.
  ASSERT_EQ(delivered_.size(), sent.size());
  struct Expected {
    int id;
    size_t dataSize;
    size_t extraSize;
  };
  // The complete sequence in order of sending: list loaded, five steps of the download record,
  // message login, pushed text, query login, lost connection. Only the pushed message has an extra
  // record.
  const Expected expected[] = {
      {NET_NTF_DOWNLOAD_LIST_LOADED, 0, 0},     {NET_NTF_ADD_DOWN_RECORD, 4392, 0},
      {NET_NTF_DUSTBIN_DOWNLOAD_RECORD, 4392, 0}, {NET_NTF_REDUCTION_DOWN_RECORD, 4392, 0},
      {NET_NTF_DUSTBIN_DOWNLOAD_RECORD, 4392, 0}, {NET_NTF_REMOVE_DOWN_RECORD, 4392, 0},
      {NET_NTF_LOGIN_MSG_SERVER_RSP, 140, 0},   {NET_NTF_PUSH_MESSAGE, 140, 2924},
      {NET_NTF_LOGIN_DOWNLOAD_RSP, 888, 0},     {NET_NTF_KEEPALIVE_FAILED, 336, 0}};
  ASSERT_EQ(sent.size(), std::size(expected));
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].id, expected[i].id) << i;
    EXPECT_EQ(sent[i].data.size(), expected[i].dataSize) << sent[i].id;
    EXPECT_EQ(sent[i].extra.size(), expected[i].extraSize) << sent[i].id;
    EXPECT_EQ(delivered_[i].id, sent[i].id);
    // Compared inside EXPECT_TRUE so that a failure prints the id and not thousands of raw bytes.
    EXPECT_TRUE(delivered_[i].data == sent[i].data) << sent[i].id;
    EXPECT_TRUE(delivered_[i].extra == sent[i].extra) << sent[i].id;
  }
  DownloadRecord added{};
  // Positions 1, 7 and 9 are the added record, the pushed message and the lost connection in the
  // table above. The bytes are copied into a real struct because a string's buffer need not be
  // aligned for one.
  std::memcpy(&added, delivered_[1].data.data(), sizeof added);
  EXPECT_EQ(added.dwFileSize, 5'000'000'000ULL);
  PushMessage message{};
  std::memcpy(&message, delivered_[7].extra.data(), sizeof message);
  EXPECT_EQ(message.nSubType, 17);
  ServerKey lost{};
  std::memcpy(&lost, delivered_[9].data.data(), sizeof lost);
  // Kind 1 identifies the query connection; the message login used kind 3 with the same device id
  // 7.
  EXPECT_EQ(lost.emType, 1);
  EXPECT_EQ(lost.dwAutoID, 7u);
}

TEST_F(HubletNetletNotify, AQueryTimeOutCarriesTheQueryAsItsExtraRecord) {
  cloudsim::RecordFaults silentAfterLogin;
  silentAfterLogin.silentAfterLogin = true;
  server_.SetFaults({silentAfterLogin});
  NetServerParam query = Server(1);
  RecordQueryParam asked{};
  asked.key = query.key;
  // Changed only in the query, not in the server's key, so the 2 expected in the result must come
  // from the query.
  asked.key.dwQueryKind = 2;
  asked.s_tm = 1700000000;
  asked.e_tm = 1700003600;
  Fill(asked.achLabel, sizeof asked.achLabel, "label");
  ASSERT_EQ(Net_Query_Record(&query, &asked), 0);
  ASSERT_TRUE(Delivered(NET_NTF_LOGIN_DOWNLOAD_RSP));
  // The clock is manual: moving it just past ten seconds triggers the time-out without a real
  // wait.
  clock_->AdvanceMs(10001);
  ASSERT_TRUE(Delivered(NET_NTF_QUERY_RECORD_RSP));
  const Sent& timeout = delivered_.back();
  // Must hold before the comparison, which reads a whole RecordQueryParam from these bytes.
  ASSERT_EQ(timeout.extra.size(), sizeof(RecordQueryParam));
  EXPECT_EQ(std::memcmp(timeout.extra.data(), &asked, sizeof asked), 0);
  NetResult result{};
  std::memcpy(&result, timeout.data.data(), sizeof result);
  EXPECT_EQ(result.dwQueryKind, 2u);
  EXPECT_STREQ(result.achReserved, "Query Record Req Timeout!");
}

}  // namespace
