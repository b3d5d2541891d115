// The discovery service's record node names the simulator's record and
// push-message server, in process and in the program, and that server logs
// in exactly the tokens the simulator's sessions hold live.
#include "curl_client.h"
#include "server/digest.h"
#include "server/json_util.h"
#include "sim_start.h"
#include <vexor/testsupport/temp_dir.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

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

// Logs in to a record server over a raw loopback connection; the answer's
// "error", or -1 when no answer came.
int RecordLogin(int port, const std::string& token) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  int error = -1;
  const std::string login =
      "{\"cmd\":\"client_login_download_req\",\"data\":{\"token\":\"" + token + "\"},\"serial\":\"1\"}\r\n\r\n";
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      send(fd, login.data(), login.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(login.size())) {
    std::string answer;
    char chunk[512];
    pollfd wait{fd, POLLIN, 0};
    while (answer.find("\r\n\r\n") == std::string::npos && poll(&wait, 1, 5000) > 0) {
      const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      answer.append(chunk, static_cast<size_t>(got));
    }
    Json::Value root;
    if (ParseJson(answer.substr(0, answer.find("\r\n\r\n")), &root)) error = root["error"].asInt();
  }
  close(fd);
  return error;
}

// Logs in to a record server and asks the download of a record; the
// start answer's "error", or -1 when no answer came.
int RecordDownloadStart(int port, const std::string& token, int64_t deviceId, int channel,
                        const std::string& recordName) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const std::string asks =
      "{\"cmd\":\"client_login_download_req\",\"data\":{\"token\":\"" + token + "\"},\"serial\":\"1\"}\r\n\r\n" +
      "{\"cmd\":\"start_download_req\",\"serial\":\"2\",\"data\":{\"device_id\":" + std::to_string(deviceId) +
      ",\"channel\":" + std::to_string(channel) + ",\"record_name\":\"" + recordName + "\"}}\r\n\r\n";
  int error = -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      send(fd, asks.data(), asks.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(asks.size())) {
    std::string answers;
    char chunk[4096];
    pollfd wait{fd, POLLIN, 0};
    while (error == -1 && poll(&wait, 1, 60000) > 0) {
      const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      answers.append(chunk, static_cast<size_t>(got));
      for (size_t end = answers.find("\r\n\r\n"); end != std::string::npos; end = answers.find("\r\n\r\n")) {
        Json::Value root;
        if (ParseJson(answers.substr(0, end), &root) && root["cmd"].asString() == "start_download_ack")
          error = root["error"].asInt();
        answers.erase(0, end + 4);
      }
    }
  }
  close(fd);
  return error;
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
  std::string auth, discovery;
  for (const Json::Value& service : program.Ready()["services"]) {
    if (service["short_name"].asString() == "auth") auth = service["base"].asString();
    if (service["short_name"].asString() == "discovery") discovery = service["base"].asString();
  }
  ASSERT_FALSE(discovery.empty());
  const testing::HttpResult login = testing::HttpGet(auth + "/access/login?account=13800000001&av=3&pwd=" +
                                                     Md5Hex("small-pass-1") + "&platform=pc&user_type=1");
  Json::Value root;
  ASSERT_TRUE(ParseJson(login.body, &root)) << login.body;
  const std::string token = root["data"]["token"].asString();
  ASSERT_FALSE(token.empty()) << login.body;
  const RecordNode node = AskRecordNode(discovery, "", token);
  ASSERT_GT(node.port, 0);
  EXPECT_NE(program.Output().find("record server   127.0.0.1:" + std::to_string(node.port)), std::string::npos);
  EXPECT_EQ(RecordLogin(node.port, token), 0);
  EXPECT_NE(RecordLogin(node.port, "not-a-token"), 0);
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
  EXPECT_EQ(RecordDownloadStart(node.port, token, 7001, 1, "VXT0000001_1_1700000000"), 0);
  EXPECT_EQ(RecordDownloadStart(node.port, token, 7001, 1, "VXT0000001_1_1"), 404) << "an unknown record";
  EXPECT_EQ(program.Stop(), 0);
}

}  // namespace
}  // namespace cloudsim
