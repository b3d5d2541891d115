// The discovery service's record node names the simulator's record and
// push-message server, in process and in the program, and that server logs
// in exactly the tokens the simulator's sessions hold live. The program's
// record server lists the record periods its device chain's stream servers
// play, and a download's connection leaves no thread behind once it ends.
#include <vexor/testsupport/loopback_socket.h>
#include <vexor/testsupport/temp_dir.h>
#include "cloudsim/device_naming.h"
#include "cloudsim/entry/entry_server.h"
#include "cloudsim/record_server.h"
#include "cloudsim/stream/stream_media.h"
#include "codec/base64.h"
#include "curl_client.h"
#include "loopback_ports.h"
#include "server/digest.h"
#include "server/json_util.h"
#include "sim_start.h"
#include "stream_peer.h"

#include <poll.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace cloudsim {
namespace {

struct RecordNode {
  std::string ip;
  int port = 0;
};

// The first node of the discovery answer; port 0 when there is none.
RecordNode AskRecordNode(const std::string& discoveryBase, const std::string& caFile, const std::string& token) {
  testing::HttpOptions http;
  http.caFile = caFile;
  const testing::HttpResult result =
      testing::HttpGet(discoveryBase + "/middleware/tws/node_sorted_get?token=" + token + "&type_id=1", http);
  Json::Value root;
  RecordNode node;
  if (!ParseJson(result.body, &root) || !root["data"].isArray() || root["data"].empty()) return node;
  node.ip = root["data"][0]["ip"].asString();
  node.port = root["data"][0]["port"].asInt();
  return node;
}

std::string LoginFrame(const std::string& token) {
  return "{\"cmd\":\"client_login_download_req\",\"data\":{\"token\":\"" + token + "\"},\"serial\":\"1\"}\r\n\r\n";
}

std::string DownloadFrame(int64_t deviceId, int channel, const std::string& recordName) {
  return "{\"cmd\":\"start_download_req\",\"serial\":\"2\",\"data\":{\"device_id\":" + std::to_string(deviceId) +
         ",\"channel\":" + std::to_string(channel) + ",\"record_name\":\"" + recordName + "\"}}\r\n\r\n";
}

// Sends `asks` on a fresh connection to a record server and collects what
// comes back until `enough` says so, the server closes or waitMs pass
// without a byte; the connection is closed after. Empty when it cannot
// connect.
std::string RecordExchange(int port, const std::string& asks, const std::function<bool(const std::string&)>& enough,
                           int waitMs = 60000) {
  const int fd = vextest::ConnectLoopback(port);
  if (fd < 0) return "";
  std::string received;
  if (send(fd, asks.data(), asks.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(asks.size())) {
    char chunk[4096];
    pollfd wait{fd, POLLIN, 0};
    while (!enough(received) && poll(&wait, 1, waitMs) > 0) {
      const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      received.append(chunk, static_cast<size_t>(got));
    }
  }
  close(fd);
  return received;
}

// The first JSON frame (ended by an empty line) of `cmd` in what a record
// server sent; null when there is none.
Json::Value FrameOf(const std::string& received, const std::string& cmd) {
  size_t at = 0;
  for (size_t end = received.find("\r\n\r\n"); end != std::string::npos; end = received.find("\r\n\r\n", at)) {
    Json::Value root;
    if (ParseJson(received.substr(at, end - at), &root) && root["cmd"].asString() == cmd) return root;
    at = end + 4;
  }
  return Json::Value();
}

bool HasFrame(const std::string& received, const std::string& cmd) { return !FrameOf(received, cmd).isNull(); }

// The "error" of the answer `cmd`, or -1 when it did not come.
int AnswerError(const std::string& received, const std::string& cmd) {
  const Json::Value frame = FrameOf(received, cmd);
  return frame.isNull() ? -1 : frame["error"].asInt();
}

// Logs in to a record server over a raw loopback connection; the answer's
// "error", or -1 when no answer came.
int RecordLogin(int port, const std::string& token) {
  const std::string received = RecordExchange(
      port, LoginFrame(token), [](const std::string& got) { return HasFrame(got, "client_login_download_ack"); }, 5000);
  return AnswerError(received, "client_login_download_ack");
}

// Logs in to a record server and asks the download of a record; the
// start answer's "error", or -1 when no answer came.
int RecordDownloadStart(int port, const std::string& token, int64_t deviceId, int channel,
                        const std::string& recordName) {
  const std::string received =
      RecordExchange(port, LoginFrame(token) + DownloadFrame(deviceId, channel, recordName),
                     [](const std::string& got) { return HasFrame(got, "start_download_ack"); });
  return AnswerError(received, "start_download_ack");
}

// Logs in, downloads a record to its finish notice and hangs up; false
// when the notice did not come.
bool RecordDownloadToItsEnd(int port, const std::string& token, const std::string& recordName) {
  const std::string finish = "download_finish_notify";
  const std::string received =
      RecordExchange(port, LoginFrame(token) + DownloadFrame(1, 1, recordName),
                     [&](const std::string& got) { return got.find(finish) != std::string::npos; });
  return received.find(finish) != std::string::npos;
}

using Periods = std::vector<std::pair<int64_t, int64_t>>;

// The (start, end) of every record a record server lists for the device's
// channel over the range; false when no list came.
bool RecordListing(int port, const std::string& token, int64_t deviceId, int channel, int64_t start, int64_t end,
                   Periods* periods) {
  const std::string query =
      "{\"cmd\":\"query_record_req\",\"serial\":\"2\",\"data\":{\"device_id\":" + std::to_string(deviceId) +
      ",\"channel\":" + std::to_string(channel) + ",\"s_tm\":" + std::to_string(start) +
      ",\"e_tm\":" + std::to_string(end) + "}}\r\n\r\n";
  const Json::Value answer =
      FrameOf(RecordExchange(port, LoginFrame(token) + query,
                             [](const std::string& got) { return HasFrame(got, "query_record_ack"); }),
              "query_record_ack");
  if (answer.isNull() || answer["error"].asInt() != 0) return false;
  for (const Json::Value& file : answer["data"]["record_list"]) {
    periods->emplace_back(file["s_tm"].asInt64(), file["e_tm"].asInt64());
  }
  return true;
}

// The program's auth and discovery bases.
struct ProgramBases {
  std::string auth;
  std::string discovery;
};
ProgramBases BasesOf(const testing::ProgramProcess& program) {
  ProgramBases bases;
  for (const Json::Value& service : program.Ready()["services"]) {
    if (service["short_name"].asString() == "auth") bases.auth = service["base"].asString();
    if (service["short_name"].asString() == "discovery") bases.discovery = service["base"].asString();
  }
  return bases;
}

std::string ProgramToken(const ProgramBases& bases) {
  const testing::HttpResult login = testing::HttpGet(bases.auth + "/access/login?account=13800000001&av=3&pwd=" +
                                                     Md5Hex("small-pass-1") + "&platform=pc&user_type=1");
  Json::Value root;
  if (!ParseJson(login.body, &root)) return "";
  return root["data"]["token"].asString();
}

TEST(CloudsimRecordNode, InProcessTheNodeIsTheRecordServerThatLogsInLiveTokens) {
  testing::StartedSimulator sim(testing::WorldOptions("small"));
  std::string error;
  ASSERT_TRUE(sim.Start(&error)) << error;
  const std::string token = sim.SignIn("13800000001");
  ASSERT_FALSE(token.empty());
  const RecordNode node = AskRecordNode(sim.BaseUrl(kDiscoveryService), sim.CaFile(), token);
  EXPECT_EQ(node.ip, "127.0.0.1");
  ASSERT_EQ(node.port, sim.record().Port());
  EXPECT_EQ(RecordLogin(node.port, token), 0);
  EXPECT_NE(RecordLogin(node.port, "not-a-token"), 0);
  sim.ExpireTokens();
  EXPECT_NE(RecordLogin(node.port, token), 0) << "an expired session logs in nowhere";
  EXPECT_EQ(sim.record().server().Connections().size(), 3u);
}

TEST(CloudsimRecordNode, WithoutARecordServerTheNodeListIsEmpty) {
  Simulator sim(testing::WorldOptions("small"));
  std::string error;
  ASSERT_TRUE(sim.Start(&error)) << error;
  const std::string token = sim.SignIn("13800000001");
  EXPECT_EQ(AskRecordNode(sim.BaseUrl(kDiscoveryService), sim.CaFile(), token).port, 0);
}

TEST(CloudsimRecordNode, TheProgramStartsTheRecordServerItsDiscoveryNames) {
  testing::ProgramProcess program;
  std::string error;
  ASSERT_TRUE(program.Launch(testing::WorldFile("small"), {"--plain"}, &error)) << error;
  const ProgramBases bases = BasesOf(program);
  ASSERT_FALSE(bases.discovery.empty());
  const std::string token = ProgramToken(bases);
  ASSERT_FALSE(token.empty()) << "the program's login";
  const RecordNode node = AskRecordNode(bases.discovery, "", token);
  ASSERT_GT(node.port, 0);
  EXPECT_NE(program.Output().find("record server   127.0.0.1:" + std::to_string(node.port)), std::string::npos);
  EXPECT_EQ(RecordLogin(node.port, token), 0);
  EXPECT_NE(RecordLogin(node.port, "not-a-token"), 0);
  EXPECT_EQ(program.Stop(), 0);
}

// Reads from a connection until `enough` says so, it ends, or 5 s pass
// without a byte; false when it ended.
bool ReadUntil(int fd, std::string* received, const std::function<bool(const std::string&)>& enough) {
  char chunk[4096];
  pollfd wait{fd, POLLIN, 0};
  while (!enough(*received) && poll(&wait, 1, 5000) > 0) {
    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    received->append(chunk, static_cast<size_t>(got));
  }
  return true;
}

// A test outside the process pushes a message to the program's push
// connections and ends them, as a push-message server that goes away.
TEST(CloudsimRecordNode, TheProgramsControlEndpointPushesToAndDropsThePushConnections) {
  testing::ProgramProcess program;
  std::string error;
  ASSERT_TRUE(program.Launch(testing::WorldFile("small"), {"--plain"}, &error)) << error;
  const ProgramBases bases = BasesOf(program);
  const std::string control = program.Ready()["control"].asString();
  const std::string token = ProgramToken(bases);
  ASSERT_FALSE(token.empty()) << "the program's login";
  const RecordNode node = AskRecordNode(bases.discovery, "", token);
  ASSERT_GT(node.port, 0);

  EXPECT_EQ(testing::HttpPost(control + "/push", "{\"message\":{\"type\":2}}").body, "{\"reached\":0}");
  const int fd = vextest::ConnectLoopback(node.port);
  ASSERT_GE(fd, 0);
  const std::string pushLogin =
      "{\"cmd\":\"client_login_pushmessage_req\",\"data\":{\"token\":\"" + token + "\"},\"serial\":\"1\"}\r\n\r\n";
  ASSERT_EQ(send(fd, pushLogin.data(), pushLogin.size(), MSG_NOSIGNAL), static_cast<ssize_t>(pushLogin.size()));
  std::string received;
  ASSERT_TRUE(ReadUntil(fd, &received, [](const std::string& got) { return HasFrame(got, "client_login_pushmessage_ack"); }));
  EXPECT_EQ(AnswerError(received, "client_login_pushmessage_ack"), 0);

  EXPECT_EQ(testing::HttpPost(control + "/push", "{\"message\":{\"type\":2,\"sub_type\":42,\"text\":\"hi\"}}").body,
            "{\"reached\":1}");
  ASSERT_TRUE(ReadUntil(fd, &received, [](const std::string& got) { return HasFrame(got, "push_message_req"); }));
  EXPECT_EQ(FrameOf(received, "push_message_req")["data"]["message"]["text"].asString(), "hi");
  EXPECT_EQ(testing::HttpPost(control + "/push", "{\"text\":\"no message\"}").status, 400);

  EXPECT_EQ(testing::HttpPost(control + "/push/drop", "").body, "{\"dropped\":1}");
  EXPECT_FALSE(ReadUntil(fd, &received, [](const std::string&) { return false; })) << "the connection ended";
  close(fd);
  // The server lets go of a dropped connection on its own thread, soon after
  // the client has seen it end.
  const auto noneHeld = [&] { return testing::HttpPost(control + "/push/drop", "").body == "{\"dropped\":0}"; };
  EXPECT_TRUE(vextest::WaitUntil(noneHeld)) << "a dropped connection is forgotten";
  EXPECT_EQ(RecordLogin(node.port, token), 0) << "the server still takes connections";
  EXPECT_EQ(program.Stop(), 0);
}

// A download of the program's record server sends the device's clip that
// the device chain made for the live streams, so no clip is made when the
// first download starts: the program started with an ffmpeg on its PATH
// that makes nothing (its chain reads the clips an earlier start left in
// the media folder) still starts a record's download.
TEST(CloudsimRecordNode, TheProgramsRecordDownloadSendsTheClipItsDeviceChainMade) {
  std::string error;
  {
    testing::ProgramProcess first;  // leaves the world's clips in the media folder
    ASSERT_TRUE(first.Launch(testing::WorldFile("small"), {"--plain"}, &error)) << error;
    EXPECT_EQ(first.Stop(), 0);
  }
  vextest::TempDir tools;
  vextest::WriteFile(tools.File("ffmpeg"), "#!/bin/sh\nexit 1\n");
  ASSERT_EQ(chmod(tools.File("ffmpeg").c_str(), 0755), 0);
  const char* path = std::getenv("PATH");
  const std::string searchPath = path ? path : "";
  setenv("PATH", tools.path().c_str(), 1);
  testing::ProgramProcess program;
  const bool launched = program.Launch(testing::WorldFile("small"), {"--plain"}, &error);
  setenv("PATH", searchPath.c_str(), 1);
  ASSERT_TRUE(launched) << error;
  const ProgramBases bases = BasesOf(program);
  const std::string token = ProgramToken(bases);
  ASSERT_FALSE(token.empty());
  const RecordNode node = AskRecordNode(bases.discovery, "", token);
  ASSERT_GT(node.port, 0);
  EXPECT_EQ(RecordDownloadStart(node.port, token, 7001, 0, "VXT0000001_1_1700000000"), 0);
  EXPECT_EQ(RecordDownloadStart(node.port, token, 7001, 0, "VXT0000001_1_1"), 404) << "an unknown record";
  EXPECT_EQ(program.Stop(), 0);
}

// The stream server that the program's device chain started for a device.
uint16_t StreamServerPortOf(const Json::Value& ready, int64_t deviceId) {
  for (const Json::Value& server : ready["device_chain"]["stream_servers"]) {
    for (const Json::Value& device : server["devices"]) {
      if (device.asInt64() == deviceId) return static_cast<uint16_t>(server["port"].asUInt());
    }
  }
  return 0;
}

// A device's identifier on the stream road, as the bytes a login carries.
streamtest::Bytes StreamIdBytes(const std::string& serial) {
  const std::string id = StreamDeviceId(serial);
  uint8_t bytes[64];
  size_t length = sizeof bytes;
  return streamtest::Bytes(bytes, bytes + qznet::Base64Decode(id.data(), id.size(), bytes, &length));
}

// The record periods of the first kind a stream server lists for the
// device's channel over the range, asked by a list-only login.
bool StreamServerPeriods(uint16_t port, const std::string& serial, uint8_t channel, uint32_t start, uint32_t end,
                         Periods* periods) {
  constexpr uint32_t kListOnlyLogin = 0x05;
  const std::string id = StreamDeviceId(serial);
  const streamtest::Bytes deviceId = StreamIdBytes(serial);
  streamtest::StreamPeer peer(port);
  qznet::ClientLoginResponse login;
  if (!peer.connected() || !peer.ExchangeKeys() ||
      !peer.Login(deviceId, channel, entry::StreamToken(id, channel), &login, kListOnlyLogin) ||
      login.result.code != 0) {
    return false;
  }
  qznet::C2SNVRHistoryListQuery query;
  query.mask = 0x07;
  query.deviceId = streamtest::WireDeviceId(deviceId);
  query.channel = channel;
  query.startTime = start;
  query.endTime = end;
  query.queryKind = 1;
  if (!peer.SendRecord(query)) return false;
  qznet::S2CNVRHistoryListNotify answer;
  do {
    streamtest::Bytes message;
    if (!peer.NextOf(qznet::CID_S2CNVRHistoryListNotify, &message) || !streamtest::Decode(message, &answer)) {
      return false;
    }
    for (const qznet::NvrRecordPeriod& period : answer.periods) periods->emplace_back(period.startTime, period.endTime);
  } while (answer.continuation & 0x80000000u);
  return true;
}

// The small world with the first device's records dated back from the
// moment the world is read, in `folder`.
std::string WorldWithRecentRecords(const vextest::TempDir& folder) {
  std::ifstream in(testing::WorldFile("small"));
  std::stringstream text;
  text << in.rdbuf();
  Json::Value world;
  if (!ParseJson(text.str(), &world)) return "";
  Json::Value records(Json::arrayValue);
  for (const auto& [start, end] : Periods{{-7200, -3600}, {-1800, -60}}) {
    Json::Value period(Json::objectValue);
    period["start"] = Json::Int64(start);
    period["end"] = Json::Int64(end);
    records.append(period);
  }
  world["devices"][0]["records"] = records;
  vextest::WriteFile(folder.File("recent.json"), Json::writeString(Json::StreamWriterBuilder(), world));
  return folder.File("recent.json");
}

// An ffmpeg on PATH that waits a second before it runs the real one, so
// the device chain spends seconds making its clips; the old PATH comes
// back when it goes.
class SlowFfmpeg {
 public:
  explicit SlowFfmpeg(const vextest::TempDir& folder) {
    const char* path = std::getenv("PATH");
    searchPath_ = path ? path : "";
    std::string real;
    std::istringstream folders(searchPath_);
    for (std::string each; real.empty() && std::getline(folders, each, ':');) {
      if (!each.empty() && access((each + "/ffmpeg").c_str(), X_OK) == 0) real = each + "/ffmpeg";
    }
    vextest::WriteFile(folder.File("ffmpeg"), "#!/bin/sh\nsleep 1\nexec " + real + " \"$@\"\n");
    ready_ = !real.empty() && chmod(folder.File("ffmpeg").c_str(), 0755) == 0;
    setenv("PATH", (folder.path() + ":" + searchPath_).c_str(), 1);
  }
  ~SlowFfmpeg() { setenv("PATH", searchPath_.c_str(), 1); }
  bool ready() const { return ready_; }

 private:
  std::string searchPath_;
  bool ready_ = false;
};

// The program reads its world once: the record periods its record server
// lists are those its device chain's stream servers play, though they are
// dated from the moment the world is read and the chain spends seconds
// making its clips (in a media folder of its own, with an ffmpeg that
// waits) before the web services and the record server start.
TEST(CloudsimRecordNode, TheProgramsRecordServerListsThePeriodsItsStreamServersPlay) {
  vextest::TempDir folder;
  vextest::TempDir media;
  const std::string worldFile = WorldWithRecentRecords(folder);
  ASSERT_FALSE(worldFile.empty());
  testing::ProgramProcess program;
  std::string error;
  {
    const SlowFfmpeg slow(folder);
    ASSERT_TRUE(slow.ready());
    ASSERT_TRUE(program.Launch(worldFile, {"--plain"}, &error, 120000, CLOUDSIM_PROGRAM, media.path())) << error;
  }
  const ProgramBases bases = BasesOf(program);
  const std::string token = ProgramToken(bases);
  ASSERT_FALSE(token.empty());
  const RecordNode node = AskRecordNode(bases.discovery, "", token);
  ASSERT_GT(node.port, 0);
  const int64_t now = std::time(nullptr);
  Periods listed;
  ASSERT_TRUE(RecordListing(node.port, token, 7001, 0, now - 86400, now + 3600, &listed));
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_NEAR(static_cast<double>(listed[0].first), static_cast<double>(now - 7200), 600.0)
      << "the records are dated from the program's start";
  Periods played;
  ASSERT_TRUE(StreamServerPeriods(StreamServerPortOf(program.Ready(), 7001), "VXT0000001", 1,
                                  static_cast<uint32_t>(now - 86400), static_cast<uint32_t>(now + 3600), &played));
  EXPECT_EQ(listed, played);
  EXPECT_EQ(program.Stop(), 0);
}

// The program on the small world, with its control endpoint and the port
// of the stream server of device 7001.
void LaunchWithItsStreamServer(testing::ProgramProcess* program, std::string* control, uint16_t* port) {
  std::string error;
  ASSERT_TRUE(program->Launch(testing::WorldFile("small"), {"--plain"}, &error)) << error;
  *control = program->Ready()["control"].asString();
  *port = StreamServerPortOf(program->Ready(), 7001);
  ASSERT_GT(*port, 0);
}

constexpr char kLiveSerial[] = "VXT0000001";

// The peer logged in to the live stream of that device's first channel.
void LogInLive(streamtest::StreamPeer* peer) {
  qznet::ClientLoginResponse login;
  ASSERT_TRUE(peer->connected() && peer->ExchangeKeys() &&
              peer->Login(StreamIdBytes(kLiveSerial), 1, entry::StreamToken(StreamDeviceId(kLiveSerial), 1), &login));
  ASSERT_EQ(login.result.code, 0);
}

// A test outside the process breaks one message of a stream server's next
// live stream and counts the server's admitted logins; an unknown fault or
// server is refused.
TEST(CloudsimRecordNode, TheProgramsControlEndpointBreaksAStreamServersNextStream) {
  testing::ProgramProcess program;
  std::string control;
  uint16_t port = 0;
  ASSERT_NO_FATAL_FAILURE(LaunchWithItsStreamServer(&program, &control, &port));
  EXPECT_EQ(testing::HttpPost(control + "/stream/fault", R"({"server":0,"kind":"nonsense"})").status, 400);
  EXPECT_EQ(testing::HttpPost(control + "/stream/fault", R"({"server":9,"kind":"bad-body"})").status, 404);
  EXPECT_EQ(testing::HttpPost(control + "/stream/fault", R"({"server":0,"kind":"bad-body","at_frame":-1})").status,
            400);
  ASSERT_EQ(testing::HttpPost(control + "/stream/fault", R"({"server":0,"kind":"drop-connection","at_frame":5})").status,
            200);

  const auto admitted = [&control](const char* server) {
    const testing::HttpResult reply = testing::HttpPost(control + "/stream/logins", server);
    Json::Value answer;
    return reply.status == 200 && ParseJson(reply.body, &answer) ? answer["logins"].asInt()
                                                                 : -static_cast<int>(reply.status);
  };
  EXPECT_EQ(admitted(R"({"server":0})"), 0);
  EXPECT_EQ(admitted(R"({"server":9})"), -404);

  streamtest::StreamPeer peer(port);
  ASSERT_NO_FATAL_FAILURE(LogInLive(&peer));
  EXPECT_EQ(admitted(R"({"server":0})"), 1) << "the control endpoint counts the admitted login";
  EXPECT_FALSE(peer.Frames(5).empty()) << "the stream plays up to the fault";
  EXPECT_TRUE(peer.ClosedByServer(10000)) << "then the server ends it";
  EXPECT_EQ(program.Stop(), 0);
}

// A test outside the process lists a stream server's logged-in connections
// with the pictures each was sent, and silences the one it names: its
// client is given what it had been sent and no more. A connection that is
// not logged in there, or a server that is not there, is refused.
TEST(CloudsimRecordNode, TheControlEndpointListsAStreamServersSessionsAndSilencesTheOneNamed) {
  testing::ProgramProcess program;
  std::string control;
  uint16_t port = 0;
  ASSERT_NO_FATAL_FAILURE(LaunchWithItsStreamServer(&program, &control, &port));
  const auto sessions = [&control](const char* server) {
    const testing::HttpResult reply = testing::HttpPost(control + "/stream/sessions", server);
    Json::Value answer;
    return reply.status == 200 && ParseJson(reply.body, &answer) ? answer["sessions"] : Json::Value(reply.status);
  };
  EXPECT_EQ(sessions(R"({"server":9})"), Json::Value(404));
  EXPECT_EQ(sessions(R"({"server":0})"), Json::Value(Json::arrayValue)) << "nobody logged in yet";

  streamtest::StreamPeer peer(port);
  ASSERT_NO_FATAL_FAILURE(LogInLive(&peer));
  std::vector<streamtest::PeerFrame> frames = peer.Frames(5);
  ASSERT_EQ(frames.size(), 5u);
  const Json::Value before = sessions(R"({"server":0})");
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0]["serial"].asString(), StreamDeviceId(kLiveSerial));
  EXPECT_EQ(before[0]["channel"].asInt(), 1);
  EXPECT_TRUE(before[0]["live"].asBool());
  EXPECT_GT(before[0]["pictures_sent"].asUInt64(), 0u);
  EXPECT_FALSE(before[0].isMember("pictures_at_fault"));

  const int connection = before[0]["connection"].asInt();
  const std::string other = R"({"server":0,"kind":"silence","connection":)" + std::to_string(connection + 1) + "}";
  EXPECT_EQ(testing::HttpPost(control + "/stream/fault", other).status, 404);
  EXPECT_EQ(testing::HttpPost(control + "/stream/fault", R"({"server":0,"kind":"silence","connection":-1})").status, 400);
  const std::string named = R"({"server":0,"kind":"silence","connection":)" + std::to_string(connection) + "}";
  ASSERT_EQ(testing::HttpPost(control + "/stream/fault", named).status, 200);
  Json::Value hit;
  ASSERT_TRUE(vextest::WaitUntil([&] {
    hit = sessions(R"({"server":0})");
    return hit.size() == 1 && hit[0].isMember("pictures_at_fault");
  }));
  const std::vector<streamtest::PeerFrame> rest = peer.Frames(100000, 2000);
  frames.insert(frames.end(), rest.begin(), rest.end());
  const auto pictures = std::count_if(frames.begin(), frames.end(), [](const streamtest::PeerFrame& f) { return !f.audio; });
  EXPECT_EQ(static_cast<uint64_t>(pictures), hit[0]["pictures_at_fault"].asUInt64())
      << "the client is given the pictures it had been sent and no more";
  EXPECT_EQ(program.Stop(), 0);
}

// Every download's connection has a thread of the server's; once the
// client hangs up the server joins it, so a long run holds threads only
// for the connections still open, however many downloads it served.
TEST(CloudsimRecordServer, ADownloadsThreadIsJoinedOnceItsConnectionEnds) {
  vextest::TempDir folder;
  const auto media = std::make_shared<const stream::StreamMedia>(
      stream::MakeTestMedia(stream::VideoCodec::kH264, folder.path(), 400, false));
  ASSERT_FALSE(media->empty());
  RecordServer server([](const std::string& token) { return token == "live-token"; });
  server.SetMediaSource([&](const RecordDownloadAsk&) { return media; });
  ASSERT_TRUE(server.Start());
  constexpr size_t kDownloads = 8;
  for (size_t i = 0; i < kDownloads; ++i) {
    ASSERT_TRUE(RecordDownloadToItsEnd(server.Port(), "live-token", "clip_" + std::to_string(i))) << i;
  }
  EXPECT_TRUE(vextest::WaitUntil([&] { return server.ConnectionThreads() == 0; }))
      << server.ConnectionThreads() << " threads held after " << kDownloads << " downloads ended";
  const std::vector<RecordConnectionInfo> served = server.Connections();
  ASSERT_EQ(served.size(), kDownloads) << "what each connection did is still told";
  for (const RecordConnectionInfo& info : served) {
    EXPECT_TRUE(info.closed);
    EXPECT_EQ(info.downloads.size(), 1u);
  }

  const int open = vextest::ConnectLoopback(server.Port());
  ASSERT_GE(open, 0);
  EXPECT_TRUE(vextest::WaitUntil([&] { return server.Connections().size() == kDownloads + 1; }));
  EXPECT_EQ(server.ConnectionThreads(), 1u) << "an open connection keeps its thread";
  close(open);
  EXPECT_TRUE(vextest::WaitUntil([&] { return server.ConnectionThreads() == 0; }));
}

}  // namespace
}  // namespace cloudsim
