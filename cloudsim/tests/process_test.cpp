// The cloudsim program started as a process on ephemeral ports: it writes its
// ready file, answers the curl command line over HTTPS, obeys its control
// endpoint and stops cleanly.
#include "curl_client.h"
#include "server/digest.h"
#include "server/json_util.h"

#include <vexor/testsupport/temp_dir.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>

namespace cloudsim {
namespace {

class CloudsimProcess : public ::testing::Test {
 protected:
  void Launch(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{CLOUDSIM_PROGRAM, "--world", std::string(CLOUDSIM_WORLDS_DIR) + "/small.json",
                                  "--run-dir", dir_.File("run"), "--ready-file", ReadyPath()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, dir_.File("stdout.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    ASSERT_TRUE(vextest::WaitUntil([this] { return std::ifstream(ReadyPath()).good(); }, 10000))
        << "no ready file";
    ASSERT_TRUE(ParseJson(vextest::ReadFile(ReadyPath()), &ready_));
  }

  int WaitForExit() {
    int status = 0;
    for (int i = 0; i < 1000; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(10'000);
    }
    return -2;
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  std::string ReadyPath() const { return dir_.File("ready.json"); }

  // Runs the curl program and gives its output.
  std::string Curl(const std::string& arguments) {
    FILE* pipe = popen(("curl -sS " + arguments + " 2>&1").c_str(), "r");
    std::string output;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    if (pipe) pclose(pipe);
    return output;
  }

  vextest::TempDir dir_;
  pid_t pid_ = -1;
  Json::Value ready_;
};

TEST_F(CloudsimProcess, ReadyFileNamesEveryAddressAndAnswersCurl) {
  Launch({"--app-key", "00112233445566778899aabbccddeeff"});
  EXPECT_TRUE(ready_["tls"].asBool());
  EXPECT_EQ(ready_["app_key"].asString(), "00112233445566778899aabbccddeeff");
  ASSERT_EQ(ready_["services"].size(), 21u);
  for (const Json::Value& service : ready_["services"]) {
    EXPECT_EQ(service["base"].asString(),
              "https://127.0.0.1:" + std::to_string(service["port"].asInt()));
  }
  EXPECT_EQ(ready_["accounts"][0]["account"].asString(), "13800000001");
  const std::string settings = vextest::ReadFile(ready_["client_settings"].asString());
  EXPECT_NE(settings.find("domain_service=" + ready_["domain_service"].asString()), std::string::npos);

  const std::string account = "13800000001";
  const std::string url = ready_["domain_service"].asString() +
                          "/domain/get_list?user_type=1&platform=pc&account=" + account +
                          "&rt=" + std::to_string(std::time(nullptr)) + "&s=" +
                          Md5Hex(account + ready_["app_key"].asString());
  const std::string answer =
      Curl("--cacert '" + ready_["ca_file"].asString() + "' '" + url + "'");
  Json::Value root;
  ASSERT_TRUE(ParseJson(answer, &root)) << answer;
  EXPECT_EQ(root["code"].asInt(), 0);
  EXPECT_EQ(root["data"].size(), 20u);

  const std::string printed = vextest::ReadFile(dir_.File("stdout.txt"));
  EXPECT_NE(printed.find("small-pass-1"), std::string::npos) << "credentials are printed";
}

TEST_F(CloudsimProcess, ControlEndpointScriptsJournalsAndShutsDown) {
  Launch({"--plain"});
  const std::string control = ready_["control"].asString();
  std::string base;
  for (const Json::Value& service : ready_["services"]) {
    if (service["short_name"].asString() == "auth") base = service["base"].asString();
  }
  ASSERT_EQ(base.rfind("http://127.0.0.1:", 0), 0u);
  const auto posted = testing::HttpPost(
      control + "/script",
      "{\"service\":13,\"method\":\"GET\",\"path\":\"/hello\",\"body\":\"{\\\"code\\\":5}\"}");
  EXPECT_EQ(posted.status, 200) << posted.body;
  EXPECT_EQ(Curl("'" + base + "/hello?x=1&a=2'"), "{\"code\":5}");

  Json::Value journal;
  ASSERT_TRUE(ParseJson(testing::HttpGet(control + "/journal").body, &journal));
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0]["target"].asString(), "/hello?x=1&a=2");
  EXPECT_EQ(journal[0]["answered_by"].asString(), "script");

  EXPECT_EQ(testing::HttpPost(control + "/fault", "{\"kind\":\"nonsense\"}").status, 400);
  EXPECT_EQ(testing::HttpPost(control + "/shutdown", "").status, 200);
  EXPECT_EQ(WaitForExit(), 0);
  EXPECT_FALSE(std::ifstream(ReadyPath()).good()) << "the ready file goes with the process";
}

TEST_F(CloudsimProcess, StopsOnSigterm) {
  Launch({"--plain"});
  kill(pid_, SIGTERM);
  EXPECT_EQ(WaitForExit(), 0);
}

TEST_F(CloudsimProcess, RefusesABadApplicationKey) {
  const std::string command = std::string(CLOUDSIM_PROGRAM) + " --plain --app-key NOTHEX 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  const int status = pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(output.find("32 lower-case hexadecimal digits"), std::string::npos) << output;
}

}  // namespace
}  // namespace cloudsim
